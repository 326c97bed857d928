#!/usr/bin/env bash
# Plays the game headless with the mixed bot for a long run and watches its memory: fails when
# the resident size grows by more than 1 MiB after the warm-up, or when the log has an error.
# Usage: scripts/soak.sh [FRAMES] [LIFTER]   (defaults: 1000000 frames, build/app/lifter)
# Not part of CI: a million frames take about half an hour.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
frames=${1:-1000000}
lifter=${2:-$root/build/app/lifter}
# The first tenth of the run, at least 5 seconds, is warm-up: caches and pools fill there.
warmup_fraction=10
limit_kib=1024

work=$(mktemp -d "${TMPDIR:-/tmp}/lifter-soak-XXXXXX")
trap 'rm -rf "$work"' EXIT

"$lifter" --headless --autoplay mixed --seed 7 --frames "$frames" --data-dir "$work/data" \
  2> "$work/stderr" &
pid=$!

samples=()
start=$SECONDS
while kill -0 "$pid" 2> /dev/null; do
  rss=$(awk '/^VmRSS:/ {print $2}' "/proc/$pid/status" 2> /dev/null || true)
  [[ -n "$rss" ]] && samples+=("$rss")
  sleep 1
done
code=0
wait "$pid" || code=$?
elapsed=$((SECONDS - start))

if ((code != 0)); then
  echo "soak: lifter exited with $code" >&2
  cat "$work/stderr" >&2
  exit 1
fi
count=${#samples[@]}
if ((count < 2)); then
  echo "soak: the run ended before memory could be sampled; give more frames" >&2
  exit 1
fi
warm=$((count * warmup_fraction / 100))
((warm < 5)) && warm=5
((warm >= count)) && warm=$((count - 1))
first=${samples[0]}
warmed=${samples[$warm]}
last=${samples[$((count - 1))]}
peak=$warmed
for ((i = warm; i < count; ++i)); do
  ((samples[i] > peak)) && peak=${samples[i]}
done
growth=$((last - warmed))

echo "soak: $frames frames in ${elapsed}s, $count samples"
echo "soak: resident KiB at start $first, after warm-up (sample $warm) $warmed," \
  "at the end $last, peak after warm-up $peak; growth $growth KiB"

errors=$(grep -c '^\[error\]' "$work/stderr" || true)
if ((errors > 0)); then
  echo "soak: $errors error lines in the log:" >&2
  grep '^\[error\]' "$work/stderr" | head -20 >&2
  exit 1
fi
if ((growth > limit_kib)); then
  echo "soak: memory grew by more than $limit_kib KiB after the warm-up" >&2
  exit 1
fi
echo "soak: ok"
