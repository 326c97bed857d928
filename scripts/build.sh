#!/usr/bin/env bash
# Configures (Ninja, release with debug info unless a -DCMAKE_BUILD_TYPE is given) and builds
# Lifter into a build folder.
# Usage: scripts/build.sh BUILD_DIR [--target NAME]... [CMAKE_OPTION]...
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
if (($# < 1)); then
  echo "usage: $0 BUILD_DIR [--target NAME]... [CMAKE_OPTION]..." >&2
  exit 2
fi
build_dir=$1
shift

targets=()
options=()
build_type=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
while (($# > 0)); do
  case $1 in
    --target)
      targets+=(--target "$2")
      shift 2
      ;;
    -DCMAKE_BUILD_TYPE=*)
      build_type=("$1")  # a given build type wins over the default
      shift
      ;;
    *)
      options+=("$1")
      shift
      ;;
  esac
done

# An existing folder keeps the generator it was made with; cmake refuses to switch.
generator=(-G Ninja)
if [[ -f "$build_dir/CMakeCache.txt" ]]; then
  generator=()
fi

# LIFTER_DEBUG_INFO=0 drops the debug info of the default build type: a quarter of the compile
# time, for builds nobody steps through (CI).
if [[ "${LIFTER_DEBUG_INFO:-1}" == 0 ]]; then
  options+=("-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -DNDEBUG")
else
  options+=("-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g -DNDEBUG")  # back, if a folder went without
fi

cmake -S "$root" -B "$build_dir" "${generator[@]}" "${build_type[@]}" "${options[@]}"
cmake --build "$build_dir" -j "$(nproc)" "${targets[@]}"
