#!/usr/bin/env bash
# Plays the game in a window under Xvfb with keys, a click and a resize from xdotool, recording it
# (--record), then replays the recording headless (--replay) and checks that both runs end
# with the same perstData.txt and the same last picture, byte for byte.
# Usage: scripts/check-replay.sh [BUILD_DIR]   (default build/); LIFTER_REPLAY_KEEP=DIR keeps
# the recording, the logs and both pictures in DIR.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
lifter="$build/app/lifter"

if [[ -z "${LIFTER_CHECK_REPLAY_IN_XVFB:-}" ]]; then
  for tool in xvfb-run xdotool; do
    if ! command -v "$tool" > /dev/null; then
      echo "check-replay: needs $tool (apt-get install ${tool/xvfb-run/xvfb})" >&2
      exit 1
    fi
  done
  [[ -x "$lifter" ]] || { echo "check-replay: no game at $lifter; build it first" >&2; exit 1; }
  # A display of its own, of the window's size, so that nothing else takes the focus.
  exec env LIFTER_CHECK_REPLAY_IN_XVFB=1 xvfb-run -a -s "-screen 0 1280x720x24" "$0" "$build"
fi

work=$(mktemp -d)
game=""
cleanup() {
  [[ -n "$game" ]] && kill "$game" 2> /dev/null || true
  if [[ -n "${LIFTER_REPLAY_KEEP:-}" ]]; then
    mkdir -p "$LIFTER_REPLAY_KEEP" && cp -r "$work"/. "$LIFTER_REPLAY_KEEP"/
  fi
  rm -rf "$work"
}
trap cleanup EXIT

# Real frame times, not --fixed-step: the replay must follow the recorded ones.
"$lifter" --record "$work/r.txt" --data-dir "$work/window" --screenshot "$work/window.png" \
  > "$work/window.log" 2>&1 &
game=$!
window=$(timeout 60 xdotool search --sync --onlyvisible --name '^Lifter$' | head -1)
xdotool windowfocus --sync "$window" 2> /dev/null || true
sleep 1
# A click starts the walk; space stops the timing bar, then taps the tapping bar full.
xdotool mousemove --window "$window" 640 400 click 1
sleep 1.5
xdotool key --window "$window" space
sleep 1
for _ in $(seq 1 30); do
  xdotool key --window "$window" space
  sleep 0.08
done
sleep 2
# A smaller window, and the pause screen opened and closed: both must replay.
xdotool windowsize --sync "$window" 960 540 2> /dev/null || xdotool windowsize "$window" 960 540
sleep 1
xdotool key --window "$window" Escape
sleep 1
xdotool key --window "$window" Escape
sleep 1
# SDL turns the signal into a close of the window: the game saves and ends as a player's would.
kill -TERM "$game"
status=0
wait "$game" || status=$?
game=""
if ((status != 0)); then
  echo "check-replay: the windowed game failed ($status):" >&2
  cat "$work/window.log" >&2
  exit 1
fi

"$lifter" --headless --replay "$work/r.txt" --data-dir "$work/replay" \
  --screenshot "$work/replay.png" > "$work/replay.log" 2>&1 || {
  echo "check-replay: the replay failed:" >&2
  cat "$work/replay.log" >&2
  exit 1
}

frames=$(grep -c '^frame ' "$work/r.txt")
keys=$(grep -c '^key-down ' "$work/r.txt" || true)
sizes=$(grep -c '^size ' "$work/r.txt" || true)
failed=0
for file in perstData.txt; do
  if ! cmp "$work/window/$file" "$work/replay/$file"; then
    echo "check-replay: $file differs" >&2
    diff <(cat "$work/window/$file") <(cat "$work/replay/$file") >&2 || true
    failed=1
  fi
done
if ! cmp "$work/window.png" "$work/replay.png"; then
  echo "check-replay: the last pictures differ" >&2
  failed=1
fi
((failed == 0)) || exit 1
# Whether the presses hit the timing bar's good zone depends on the real frame times.
outcome="the level was lost"
grep -q '"_currentLevel":0,' "$work/window/perstData.txt" || outcome="a level was won"
echo "check-replay: ok ($frames frames, $keys key presses and a click, $((sizes - 1)) resizes," \
  "$outcome; same progress and picture)"
