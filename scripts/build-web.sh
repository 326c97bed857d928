#!/usr/bin/env bash
# Builds Lifter for the browser (WebAssembly) into BUILD_DIR/site (default build-web/site), a
# folder that any static web server can serve.
#
# The compiler is Debian's emscripten; its download ports cannot be used offline, so SDL2,
# SDL2_ttf (with FreeType and HarfBuzz, as Debian builds it) and Box2D are built from Debian's
# source packages, once, into BUILD_DIR/deps. The source packages come through a private apt
# configuration under BUILD_DIR: the machine's own apt sources are read, never changed.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(realpath -m "${1:-$root/build-web}")
jobs=${LIFTER_WEB_JOBS:-4}
deps=$build/deps
prefix=$deps/prefix
mkdir -p "$build"

log() { echo "build-web: $*" >&2; }

# ---- packages -----------------------------------------------------------------------------
packages=(emscripten dpkg-dev debian-archive-keyring libstb-dev nlohmann-json3-dev cmake
  ninja-build fonts-dejavu-core fonts-wqy-microhei python3 python3-fonttools chromium nodejs npm)
missing=()
for package in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null || true)
  [[ "$status" == installed ]] || missing+=("$package")
done
# Node may come from elsewhere than Debian's package; any node and npm on the path will do.
if command -v node > /dev/null && command -v npm > /dev/null; then
  filtered=()
  for package in "${missing[@]}"; do
    [[ "$package" == nodejs || "$package" == npm ]] || filtered+=("$package")
  done
  missing=("${filtered[@]}")
fi
if ((${#missing[@]} > 0)); then
  log "installing ${missing[*]}"
  as_root=()
  ((EUID == 0)) || as_root=(sudo)
  "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
  "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# em++ -O2 runs its JavaScript optimizer, which needs Debian's node modules (acorn).
export NODE_PATH=/usr/share/nodejs:/usr/lib/nodejs${NODE_PATH:+:$NODE_PATH}

# ---- source packages through a private apt configuration ---------------------------------
fetch_sources() {
  local apt=$build/apt
  mkdir -p "$apt/lists/partial" "$apt/cache/archives/partial" "$deps/src"
  # One deb-src line per URI and suite of the machine's own Debian sources, signed by Debian's
  # archive keyring.
  {
    for file in /etc/apt/sources.list.d/*.sources; do
      [[ -f "$file" ]] || continue
      awk 'BEGIN { RS = ""; FS = "\n" }
        {
          types = uris = suites = comps = ""
          for (i = 1; i <= NF; i++) {
            line = $i; key = line; sub(/:.*/, "", key); sub(/^[^:]*:[ \t]*/, "", line)
            if (key == "Types") types = line
            else if (key == "URIs") uris = line
            else if (key == "Suites") suites = line
            else if (key == "Components") comps = line
          }
          if (types !~ /(^| )deb( |$)/ || comps == "") next
          nu = split(uris, u, " "); ns = split(suites, s, " ")
          for (a = 1; a <= nu; a++) for (b = 1; b <= ns; b++)
            print u[a], s[b], comps
        }' "$file"
    done
    for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
      [[ -f "$file" ]] || continue
      # "deb [options] uri suite components…"; options are dropped, the keyring is ours.
      sed -E -n 's/^[[:space:]]*deb[[:space:]]+(\[[^]]*\][[:space:]]+)?//p' "$file"
    done
  } | awk '$1 ~ /debian/ && !seen[$0]++ {
        printf "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] %s\n", $0 }' \
    > "$apt/sources.list"
  if [[ ! -s "$apt/sources.list" ]]; then
    log "no Debian apt source on this machine to take the source packages from"
    exit 1
  fi
  local options=(-o "Dir::Etc::SourceList=$apt/sources.list" -o Dir::Etc::SourceParts=-
    -o "Dir::State::Lists=$apt/lists" -o "Dir::Cache=$apt/cache")
  apt-get "${options[@]}" update -q
  (cd "$deps/src" && apt-get "${options[@]}" source -q "$@")
}

source_dir() { # the unpacked source folder of a source package
  local dir
  dir=$(find "$deps/src" -maxdepth 1 -mindepth 1 -type d -name "$1-[0-9]*" | sort | tail -n 1)
  [[ -n "$dir" ]] || {
    log "source package $1 is missing"
    exit 1
  }
  echo "$dir"
}

# ---- libraries ---------------------------------------------------------------------------
lib_flags="-O2 -msimd128"
cmake_lib() { # name source-dir cmake-options…
  local name=$1 src=$2
  shift 2
  log "building $name"
  rm -rf "$deps/build/$name"
  mkdir -p "$deps/build/$name"
  emcmake cmake -G Ninja -S "$src" -B "$deps/build/$name" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_C_FLAGS="$lib_flags" -DCMAKE_CXX_FLAGS="$lib_flags" \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" \
    -DCMAKE_FIND_ROOT_PATH="$prefix" -DBUILD_SHARED_LIBS=OFF "$@" > "$deps/build/$name.log" 2>&1 ||
    {
      tail -n 40 "$deps/build/$name.log"
      exit 1
    }
  cmake --build "$deps/build/$name" -j "$jobs" >> "$deps/build/$name.log" 2>&1 &&
    cmake --install "$deps/build/$name" >> "$deps/build/$name.log" 2>&1 || {
    tail -n 40 "$deps/build/$name.log"
    exit 1
  }
}

# FreeType flattens the curves of its outlines one way where SSE2 is (as on the native
# x86-64 build) and by halving them elsewhere, which shades some glyph edges a level or two
# apart; with SSE2 (wasm SIMD underneath) it takes the native way and draws the same pixels.
freetype_flags="$lib_flags -msse2"
source_packages=(libsdl2 freetype harfbuzz libsdl2-ttf box2d)
stamp=$deps/libraries.stamp
recipe="${source_packages[*]} $lib_flags; freetype $freetype_flags"
if [[ ! -f "$stamp" || "$(cat "$stamp")" != "$recipe" ]]; then
  rm -rf "$deps"
  mkdir -p "$deps"
  fetch_sources "${source_packages[@]}"
  cmake_lib SDL2 "$(source_dir libsdl2)" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF \
    -DSDL_PTHREADS=OFF
  # Debian's FreeType: no bzip2, no HarfBuzz (its configure flags); the compressed font
  # formats it also reads are not used by the game's fonts.
  cmake_lib freetype "$(source_dir freetype)" -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON \
    -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON \
    -DCMAKE_C_FLAGS="$freetype_flags"
  cmake_lib harfbuzz "$(source_dir harfbuzz)" -DHB_HAVE_FREETYPE=ON -DHB_HAVE_GLIB=OFF \
    -DHB_HAVE_ICU=OFF -DHB_BUILD_SUBSET=OFF -DHB_BUILD_UTILS=OFF \
    -DCMAKE_CXX_FLAGS="$lib_flags -DHB_NO_MT"
  cmake_lib SDL2_ttf "$(source_dir libsdl2-ttf)" -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=ON \
    -DSDL2TTF_SAMPLES=OFF
  cmake_lib box2d "$(source_dir box2d)" -DBOX2D_BUILD_UNIT_TESTS=OFF -DBOX2D_BUILD_TESTBED=OFF \
    -DBOX2D_BUILD_DOCS=OFF
  echo "$recipe" > "$stamp"
fi

# ---- headers the game takes from Debian as they are ----------------------------------------
mkdir -p "$prefix/include" "$prefix/share/cmake"
rm -rf "$prefix/include/nlohmann" "$prefix/include/stb" "$prefix/share/cmake/nlohmann_json"
cp -r /usr/include/nlohmann /usr/include/stb "$prefix/include/"
cp -r /usr/share/cmake/nlohmann_json "$prefix/share/cmake/"

# ---- the game ----------------------------------------------------------------------------
game=$build/game
site=$build/site
log "building lifter"
compat="-isystem $root/web/compat/include -include $root/web/compat/compat.h"
compat+=" -Wno-deprecated-experimental-coroutine"
emcmake cmake -G Ninja -S "$root" -B "$game" -DCMAKE_BUILD_TYPE=Release \
  -DLIFTER_BUILD_TESTS=OFF -DLIFTER_BUILD_BENCH=OFF \
  -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" \
  -DCMAKE_CXX_FLAGS="-O2 -msimd128 -fexceptions $compat" \
  -DCMAKE_CXX_FLAGS_RELEASE="-DNDEBUG" > "$build/game-configure.log" 2>&1 || {
  tail -n 40 "$build/game-configure.log"
  exit 1
}

# The data: the game's content, its fonts, and the CJK font cut to the glyphs the tables use.
fonts=$build/fonts
mkdir -p "$fonts"
cp /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf "$fonts/"
/usr/bin/python3 "$root/scripts/subset-cjk-font.py" /usr/share/fonts/truetype/wqy/wqy-microhei.ttc \
  "$fonts/wqy-microhei.ttf" "$root/content/data/texts" \
  "$(source_dir freetype)/src/autofit/afblue.dat"

link="-O2 -msimd128 -fexceptions -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=134217728"
link+=" -sFORCE_FILESYSTEM=1 -lidbfs.js -sEXPORTED_RUNTIME_METHODS=FS,addRunDependency,removeRunDependency"
link+=" -sENVIRONMENT=web -sEXIT_RUNTIME=0"
# SDL's browser audio calls these runtime helpers (a file: the build's shell would eat the $).
echo '["$autoResumeAudioContext", "$dynCall"]' > "$build/runtime-helpers.json"
link+=" -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@$build/runtime-helpers.json"
link+=" --preload-file $game/share/lifter@/content --preload-file $fonts@/fonts"
cmake "$game" -DCMAKE_EXE_LINKER_FLAGS="$link" > /dev/null
cmake --build "$game" -j "$jobs" --target lifter

rm -rf "$site"
mkdir -p "$site"
cp "$root/web/index.html" "$game/app/lifter.js" "$game/app/lifter.wasm" "$game/app/lifter.data" "$site/"
for file in lifter.wasm lifter.data lifter.js; do
  log "$file: $(stat -c %s "$site/$file") bytes, $(gzip -9 -c "$site/$file" | wc -c) gzipped"
done
log "done: serve $site, e.g. python3 -m http.server -d $site -b 127.0.0.1 8000"
