#!/usr/bin/env bash
# Tests the web build (scripts/build-web.sh) in Debian's Chromium, headless: a seeded frame
# against the native build's, the loading bar, sound after the first tap, no scroll or zoom,
# the browser's language, a level won by taps (portrait, landscape, small) and kept over a
# reload, the pause on a hidden tab, the frames per second and the web/native frame time.
# Pictures go to BUILD_DIR/test-shots.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(realpath -m "${1:-$root/build-web}")
native=${LIFTER_NATIVE_BUILD:-$root/build}
site=$build/site
[[ -f "$site/lifter.wasm" ]] || {
  echo "test-web: no web build in $site; run scripts/build-web.sh first" >&2
  exit 1
}
started=$(date +%s)

# The driver's one package, at the pinned version; it never downloads a browser.
tools=$build/test-tools
if ! cmp -s "$root/web/package.json" "$tools/package.json" 2>/dev/null ||
  [[ ! -d "$tools/node_modules/puppeteer-core" ]]; then
  mkdir -p "$tools"
  cp "$root/web/package.json" "$tools/package.json"
  PUPPETEER_SKIP_DOWNLOAD=1 npm install --prefix "$tools" --no-audit --no-fund --silent
fi

# The native pictures of the same seeded frames.
[[ -x "$native/app/lifter" ]] || "$root/scripts/build.sh" "$native"
reference=$build/test-native
rm -rf "$reference" "$build/test-shots"
mkdir -p "$reference"
"$native/app/lifter" --headless --size 1280x720 --autoplay win --seed 7 --language en \
  --frames 900 --data-dir "$reference/data-bot" --screenshot "$reference/bot-run.png"
"$native/app/lifter" --headless --size 1280x720 --seed 7 --language zh --frames 120 \
  --data-dir "$reference/data-zh" --screenshot "$reference/Chinese-text.png"
# The native frame time of the same run, every frame drawn: 840 frames past the first 60,
# whose start-up (content, fonts) the page's figure leaves out too.
run_ms() {
  local begin
  begin=$(date +%s%N)
  "$native/app/lifter" --headless --render-all --size 1280x720 --autoplay win --seed 7 \
    --language en --frames "$1" --data-dir "$reference/data-time-$1" > /dev/null 2>&1
  echo $((($(date +%s%N) - begin) / 1000000))
}
native_frame_ms=$(python3 -c "print(($(run_ms 900) - $(run_ms 60)) / 840)")

# A server of our own on a free port of 127.0.0.1, stopped when the test ends.
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
python3 -m http.server -d "$site" -b 127.0.0.1 "$port" > "$build/test-server.log" 2>&1 &
server=$!
trap 'kill "$server" 2> /dev/null || true' EXIT
for _ in $(seq 50); do
  curl -sf -o /dev/null "http://127.0.0.1:$port/" && break
  sleep 0.1
done

code=0
LIFTER_URL="http://127.0.0.1:$port/" LIFTER_CHROMIUM=$(command -v chromium) \
  LIFTER_NATIVE_DIR="$reference" LIFTER_SHOTS="$build/test-shots" \
  LIFTER_NATIVE_FRAME_MS="$native_frame_ms" \
  PUPPETEER_CORE="$tools/node_modules/puppeteer-core/lib/esm/puppeteer/puppeteer-core.js" \
  node "$root/web/test-driver.mjs" || code=$?
echo "test-web: $((code == 0 ? 1 : 0)) pass, took $(($(date +%s) - started)) s; pictures in $build/test-shots"
exit "$code"
