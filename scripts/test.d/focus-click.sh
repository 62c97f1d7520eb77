#!/usr/bin/env bash
# The first click on the game's window while another window has focus must reach the game: on a
# desktop with a window manager (Xvfb and openbox), a second window takes focus, a real click
# lands on the bottom bar's Settings tab, and the game's journey waits for the settings screen. Every wait is bounded; everything started here is stopped by its PID.
set -euo pipefail
trap 'echo "focus-click: failed at line $LINENO: $BASH_COMMAND" >&2' ERR
cd "$(dirname "$0")/../.."

preset=${TILES_TEST_PRESET:-asan}
game=${TILES_FOCUS_GAME:-build/$preset/bin/tiles}
if [ ! -x "$game" ]; then
  echo "focus-click: $game is not built" >&2
  exit 1
fi
for tool in Xvfb openbox xdotool xmessage; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "focus-click: $tool is missing (scripts/setup installs it)" >&2
    exit 1
  fi
done

work=$(mktemp -d /tmp/tiles-focus.XXXXXX)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# A display of our own: Xvfb picks a free number and writes it to the pipe.
exec {fd}<> <(:)
Xvfb -displayfd "$fd" -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
display=""
read -r -t 20 display <&"$fd" || true
if [ -z "$display" ]; then
  cat "$work/xvfb.log"
  echo "focus-click: Xvfb did not start"
  exit 1
fi
export DISPLAY=":$display"
openbox >"$work/wm.log" 2>&1 &
pids+=($!)

# A real X11 window, whatever the test run exported for the other suites (offscreen).
export SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy TILES_TEST=1
# The desktop bus library keeps a buffer for the life of the process once a display is set.
echo "leak:libdbus-1.so" >"$work/lsan.supp"
export LSAN_OPTIONS="suppressions=$work/lsan.supp"
data="$work/data"
timeout 90 "$game" --headless --offline --data-dir "$data" --until-home >"$work/first.log" 2>&1 || {
  tail -20 "$work/first.log"
  echo "focus-click: the first start failed"
  exit 1
}

cat >"$work/journey.txt" <<'EOF'
wait-scene IntroQuest within 60
key Escape
wait 1
wait-scene SettingUI within 20
EOF
"$game" --offline --no-ads --data-dir "$data" --window 540x900 --script "$work/journey.txt" \
  >"$work/game.log" 2>&1 &
game_pid=$!
pids+=("$game_pid")

timeout 60 xdotool search --sync --onlyvisible --name '^Tiles$' >/dev/null
# The home screen is up once the game has drawn for a while; the Settings tab of the bottom bar
# sits 85% of the way across the window and 93% of the way down.
sleep 4
if ! kill -0 "$game_pid" 2>/dev/null; then
  tail -20 "$work/game.log"
  echo "focus-click: the game ended before the click"
  exit 1
fi
window=$(xdotool search --onlyvisible --name '^Tiles$' | head -1)
xmessage -geometry +0+0 "focus holder" &
pids+=($!)
holder=$(timeout 20 xdotool search --sync --onlyvisible --name '^xmessage$' | head -1)
xdotool windowactivate --sync "$holder"
focused=$(xdotool getwindowfocus)
if [ "$focused" = "$window" ]; then
  echo "focus-click: the second window did not take focus"
  exit 1
fi
eval "$(xdotool getwindowgeometry --shell "$window")"
xdotool mousemove --sync $((X + WIDTH * 85 / 100)) $((Y + HEIGHT * 93 / 100)) click 1

status=0
if ! timeout 60 tail --pid="$game_pid" -f /dev/null; then status=1; fi
wait "$game_pid" || status=$?
if [ "$status" -ne 0 ]; then
  tail -20 "$work/game.log"
  echo "focus-click: the click that focused the window did not reach the game (exit $status)"
  exit 1
fi
echo "focus-click: the first click on the unfocused window opened the settings"
