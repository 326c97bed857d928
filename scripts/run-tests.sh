#!/usr/bin/env bash
# Installs what is missing, builds everything into build/ and runs the test suite.
# Extra arguments go to ctest (for example -R Transform).
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" "$root/build"

# Tests that open a real window get a virtual display when there is none.
runner=()
if [[ -z "${DISPLAY:-}" ]] && command -v xvfb-run > /dev/null; then
  runner=(xvfb-run -a)
fi
"${runner[@]}" ctest --test-dir "$root/build" --output-on-failure -j "$(nproc)" \
  --no-tests=error --timeout 600 "$@"
