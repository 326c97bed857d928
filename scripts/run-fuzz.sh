#!/usr/bin/env bash
# Runs every fuzz target of a build made with -DLIFTER_FUZZ=ON over its seed corpus, with a
# fixed seed and run count so that a run repeats. New inputs go to a scratch folder; a finding
# is kept in it and named, and the script fails.
# Usage: scripts/run-fuzz.sh BUILD_DIR [RUNS]   (RUNS per target, default 6000: about a minute for the loaders)
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
if (($# < 1)); then
  echo "usage: $0 BUILD_DIR [RUNS]" >&2
  exit 2
fi
build_dir=$1
runs=${2:-6000}
targets=(progress_fuzz settings_fuzz json_serializer_fuzz asset_files_fuzz input_recording_fuzz)

scratch=$(mktemp -d "${TMPDIR:-/tmp}/lifter-fuzz-XXXXXX")
failed=0
for target in "${targets[@]}"; do
  program=$build_dir/tests/fuzz/$target
  if [[ ! -x "$program" ]]; then
    echo "run-fuzz: $program is missing; configure the build with -DLIFTER_FUZZ=ON" >&2
    exit 2
  fi
  mkdir -p "$scratch/$target/new" "$scratch/$target/found"
  start=$SECONDS
  if ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    "$program" -seed=1 -runs="$runs" -max_len=65536 -artifact_prefix="$scratch/$target/found/" \
    "$scratch/$target/new" "$root/tests/fuzz/corpus/$target" > "$scratch/$target/log" 2>&1; then
    echo "run-fuzz: $target: $runs runs in $((SECONDS - start)) s, nothing found"
  else
    failed=1
    echo "run-fuzz: $target FAILED; its input is kept in $scratch/$target/found/" >&2
    tail -40 "$scratch/$target/log" >&2
  fi
done
if ((failed)); then
  exit 1
fi
rm -rf "$scratch"
echo "run-fuzz: every target passed"
