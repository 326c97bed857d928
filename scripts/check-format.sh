#!/usr/bin/env bash
# Lists the tracked C++ files that are off the .clang-format style; fails when there is one.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
offenders=()
while IFS= read -r -d '' file; do
  if ! clang-format --dry-run -Werror "$file" > /dev/null 2>&1; then offenders+=("$file"); fi
done < <(git ls-files -z -- '*.cpp' '*.h')
if ((${#offenders[@]} > 0)); then
  printf 'off the format: %s\n' "${offenders[@]}" >&2
  echo "${#offenders[@]} file(s) need clang-format -i" >&2
  exit 1
fi
echo "format: ok"
