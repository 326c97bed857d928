#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing Lifter need.
# A machine that already has all of them does no network work.
set -euo pipefail

packages=(
  build-essential clang libclang-rt-14-dev cmake ninja-build pkg-config clang-format
  libsdl2-dev libsdl2-ttf-dev libbox2d-dev nlohmann-json3-dev libstb-dev libfontconfig-dev
  fonts-dejavu-core fonts-wqy-microhei
  desktop-file-utils appstream
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  xvfb xauth xdotool
)

missing=()
for package in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null || true)
  [[ "$status" == installed ]] || missing+=("$package")
done

if ((${#missing[@]} == 0)); then
  exit 0
fi

echo "install-deps: installing ${missing[*]}" >&2
as_root=()
if ((EUID != 0)); then
  as_root=(sudo)
fi
# `env` carries the setting past sudo, which resets the environment.
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
  apt-get install -y -q --no-install-recommends "${missing[@]}"
