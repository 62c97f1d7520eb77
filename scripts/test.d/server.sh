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
echo "== server: the server's functions"
timeout 120 node --test server/test/ 2>&1 | tail -n 12 || status=1

echo "== server: the game client against the server"
for tests in "$client_tests" "$screen_tests" "$journey_tests"; do
  SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy TILES_TEST=1 \
    timeout 180 "$tests" --gtest_filter='*LiveServer*' --gtest_brief=1 || status=1
done

echo "== server: load check, 2000 AddScore calls from 8 and from 32 clients"
timeout 120 node server/tools/loadtest.js --calls 2000 --clients 8 || status=1
timeout 120 node server/tools/loadtest.js --calls 2000 --clients 32 || status=1

# Last: the floods among them fill this address's limits for minutes.
echo "== server: what a client with the shipped keys tries, each refused"
timeout 120 node --test --test-reporter=spec server/attack/ 2>&1 || status=1

echo "server: done in $((SECONDS - started)) s"
exit $status
