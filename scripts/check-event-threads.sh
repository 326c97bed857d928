#!/usr/bin/env bash
# The events' cross-thread test under ThreadSanitizer. Only the event, the object table, the
# log and that test are built, so it takes seconds rather than a whole sanitizer build.
# Usage: scripts/check-event-threads.sh [BUILD_DIR]   (default build-tsan-events/)
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
out=${1:-$root/build-tsan-events}
mkdir -p "$out"
cd "$root"
start=$SECONDS
sources=(engine/core/event.cpp engine/core/main_thread.cpp engine/core/object.cpp
  engine/core/log.cpp tests/engine/core/event_threads_test.cpp)
objects=()
pids=()
for source in "${sources[@]}"; do
  object=$out/$(basename "$source" .cpp).o
  objects+=("$object")
  "${CXX:-g++}" -std=c++20 -O1 -g -fsanitize=thread -Wall -Wextra -Werror -I"$root" \
    -c "$source" -o "$object" &
  pids+=($!)
done
for pid in "${pids[@]}"; do wait "$pid"; done
"${CXX:-g++}" -fsanitize=thread "${objects[@]}" -lgtest -lgtest_main -pthread \
  -o "$out/event_threads_test"
# Repeated, so that the threads meet in more than one interleaving.
if ! TSAN_OPTIONS=halt_on_error=1 "$out/event_threads_test" --gtest_repeat=20 \
  > "$out/log" 2>&1; then
  cat "$out/log"
  exit 1
fi
echo "event threads under ThreadSanitizer: ok ($((SECONDS - start)) s)"
