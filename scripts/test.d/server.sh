#!/usr/bin/env bash
# The game server's suite: starts PostgreSQL and Parse Server in a temporary folder through
# server/start (loopback only), runs the server's own tests, the game client's tests against it
# and the load check of best-score posting, then stops both by PID. Every wait is bounded.
set -euo pipefail
cd "$(dirname "$0")/../.."

preset=${TILES_TEST_PRESET:-asan}
client_tests="build/$preset/bin/online_tests"
screen_tests="build/$preset/bin/onlineui_tests"
journey_tests="build/$preset/bin/journey_tests"
if [ ! -x "$client_tests" ] || [ ! -x "$screen_tests" ] || [ ! -x "$journey_tests" ]; then
  cmake --build --preset "$preset" --target online_tests onlineui_tests journey_tests \
    -j "${TILES_JOBS:-$(nproc)}" >/dev/null
fi

# A fresh clone has no server packages yet: they come from the committed lockfile.
if [ ! -d server/node_modules/parse-server ]; then
  (cd server && timeout 240 npm ci --no-audit --no-fund --loglevel=error)
fi

data=$(mktemp -d /tmp/tiles-server.XXXXXX)
cleanup() {
  timeout 60 server/stop "$data" || true
  rm -rf "$data"
}
trap cleanup EXIT

started=$SECONDS
if ! timeout 150 server/start "$data" >"$data.env" 2>"$data.err"; then
  cat "$data.err"
  echo "server: the server did not start"
  rm -f "$data.env" "$data.err"
  exit 1
fi
set -a
# shellcheck disable=SC1090
. "$data.env"
set +a
rm -f "$data.env" "$data.err"
export TILES_SERVER_DATA="$data"
echo "server: started in $((SECONDS - started)) s at $PARSE_URL"

status=0
section() { echo "== server: $* (at $((SECONDS - started)) s)"; }
section "the server's functions"
timeout 120 node --test --test-reporter=spec server/test/ 2>&1 || status=1

section "the game client against the server"
for tests in "$client_tests" "$screen_tests" "$journey_tests"; do
  SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy TILES_TEST=1 \
    timeout 180 "$tests" --gtest_filter='*LiveServer*' --gtest_brief=1 || status=1
done

section "load check, AddScore calls from 8 and from 32 clients"
timeout 120 node server/tools/loadtest.js --calls 2000 --clients 8 || status=1
timeout 120 node server/tools/loadtest.js --calls 1000 --devices 200 --clients 32 || status=1

# Last: the floods among them fill this address's limits for minutes.
section "what a client with the shipped keys tries, each refused"
timeout 120 node --test --test-reporter=spec server/attack/ 2>&1 || status=1

section "Parse alone ends; server/start brings it back on the same address"
kill -KILL "$(cat "$data/parse.pid")"
if again=$(timeout 60 server/start "$data" 2>&1) && grep -qx "PARSE_URL=$PARSE_URL" <<<"$again" &&
  curl -fsS -m 5 "$PARSE_URL/health" | grep -q '"ok"'; then
  echo "server: restarted at $PARSE_URL"
else
  echo "$again"
  echo "server: the restart after Parse ended failed"
  status=1
fi

if [ "$(id -u)" -eq 0 ]; then
  section "a data folder the database user cannot reach is named, with what to do"
  locked=$(mktemp -d /tmp/tiles-locked.XXXXXX)
  chmod 700 "$locked"
  if said=$(timeout 30 server/start "$locked/inner/data" 2>&1); then
    echo "server: started in a folder postgres cannot reach"
    status=1
  elif grep -q "cannot reach $locked/inner/data" <<<"$said" && grep -q "cannot enter $locked" <<<"$said"; then
    echo "server: refused plainly: $(head -n1 <<<"$said")"
  else
    echo "$said"
    echo "server: the refusal does not say what is wrong"
    status=1
  fi
  rm -rf "$locked"
fi

section "three instances behind the balancer, on the same database"
timeout 60 server/stop "$data" >/dev/null
if timeout 120 server/start --instances 3 "$data" >"$data.env" 2>"$data.err"; then
  set -a
  # shellcheck disable=SC1090
  . "$data.env"
  set +a
  timeout 120 node --test --test-reporter=spec server/balancer/ 2>&1 || status=1
  # The balancer tests end the third instance: the first load check runs on two, one of
  # which ends mid-run; server/start brings both back, and one of three ends in the second.
  section "load check behind the balancer, an instance ended mid-run (8 clients on 2, 32 on 3)"
  timeout 120 node server/tools/loadtest.js --calls 1000 --devices 200 --clients 8 \
    --kill-after 350 --kill-pid "$(cat "$data/parse-2.pid")" || status=1
  timeout 120 server/start --instances 3 "$data" >/dev/null 2>"$data.err" || { cat "$data.err"; status=1; }
  timeout 120 node server/tools/loadtest.js --calls 1000 --devices 200 --clients 32 \
    --kill-after 350 --kill-pid "$(cat "$data/parse-1.pid")" || status=1
else
  cat "$data.err"
  echo "server: three instances did not start"
  status=1
fi
rm -f "$data.env" "$data.err"

echo "server: done in $((SECONDS - started)) s"
exit $status
