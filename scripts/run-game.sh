#!/usr/bin/env bash
# Installs what is missing, builds the game into build/ and runs it; arguments go to `lifter`
# (try --help, or --headless --frames 600 for a run without a window).
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" "$root/build" --target lifter >&2
exec "$root/build/app/lifter" "$@"
