#!/usr/bin/env bash
# Builds the Debian package of the game from a build folder (default build/) into
# BUILD_DIR/package/ and prints the package's path.
# Usage: scripts/package.sh [BUILD_DIR]
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir=$(cd "${1:-$root/build}" && pwd)

cmake --build "$build_dir" -j "$(nproc)" >&2
rm -rf "$build_dir/package"
(cd "$build_dir" && cpack -G DEB -B "$build_dir/package" >&2)
rm -rf "$build_dir/package/_CPack_Packages"
package=$(ls "$build_dir"/package/lifter_*.deb)
echo "$package"
