#!/usr/bin/env bash
# Cross-builds the static libraries of tarn.exe for x86-64 Windows from
# Debian's source packages, with Debian's patches applied.
#
#   scripts/windows/winlibs.sh PREFIX [PACKAGE...]
#
# Each source package is built once into a cache outside the repository,
# keyed by its version: ${XDG_CACHE_HOME:-$HOME/.cache}/tarn-mingw/<pkg>_<version>/
# (set TARN_MINGW_CACHE to move it). A later run with the same versions only
# copies the cached builds into PREFIX, which the CMake toolchain file reads;
# a changed recipe (this script) builds them again.
# PACKAGE names extra optional packages to build (libzip, pugixml, and
# googletest for the Windows tests, which is never linked into the program).
set -euo pipefail

OUT=${1:?usage: winlibs.sh PREFIX [PACKAGE...]}
shift
REPO=$(cd "$(dirname "$0")/../.." && pwd)
CACHE=${TARN_MINGW_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/tarn-mingw}
HOST=x86_64-w64-mingw32
JOBS=${JOBS:-$(nproc)}
TOOLCHAIN=$REPO/cmake/mingw-toolchain.cmake
export CC=$HOST-gcc-posix CXX=$HOST-g++-posix AR=$HOST-ar RANLIB=$HOST-ranlib

# Dependencies come first: every package sees the ones before it in PREFIX.
PACKAGES=(zlib libpng1.6 libjpeg-turbo giflib tiff libwebp freetype simdjson "$@")

say() { echo "winlibs: $*"; }

# A build is reused while this script (the recipes) stays the same.
RECIPE=$(sha256sum "$0" | cut -c1-16)

# deb-src entries derived from the machine's own Debian sources, once.
enable_sources() {
  if apt-get source --print-uris zlib 2>/dev/null | grep -q '\.dsc '; then return; fi
  say "enabling Debian source packages"
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    sed -e 's/^Types:.*/Types: deb-src/' /etc/apt/sources.list.d/debian.sources \
      > /etc/apt/sources.list.d/tarn-deb-src.sources
  elif [ -f /etc/apt/sources.list ]; then
    sed -n -e 's/^deb \(.*debian.*\)/deb-src \1/p' /etc/apt/sources.list \
      > /etc/apt/sources.list.d/tarn-deb-src.list
  fi
  apt-get update -qq
}

# The source versions apt knows, newest first (the security archive may not
# be reachable from every machine; an older point release then serves).
source_versions() {
  apt-cache showsrc --only-source "$1" 2>/dev/null | awk '/^Version:/ {print $2}' | sort -u | sort_versions
}
sort_versions() {
  local vs=() v out=()
  while read -r v; do vs+=("$v"); done
  for v in "${vs[@]}"; do
    local i=0
    while [ $i -lt ${#out[@]} ] && dpkg --compare-versions "${out[$i]}" ge "$v"; do i=$((i + 1)); done
    out=("${out[@]:0:$i}" "$v" "${out[@]:$i}")
  done
  printf '%s\n' "${out[@]}"
}

# Unpacks version ver of the source package into a fresh folder work/.
unpack() {
  local pkg=$1 ver=$2 work=$3
  rm -rf "$work" && mkdir -p "$work"
  (cd "$work" && apt-get source -qq "$pkg=$ver" >/dev/null 2>&1)
}

cmake_lib() {  # src build prefix [options...]
  local src=$1 bld=$2 prefix=$3
  shift 3
  cmake -S "$src" -B "$bld" -G Ninja -Wno-dev -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" \
    -DTARN_WINLIBS="$OUT" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DBUILD_SHARED_LIBS=OFF -DBUILD_TESTING=OFF "$@" >"$bld.log" 2>&1 &&
    cmake --build "$bld" -j "$JOBS" >>"$bld.log" 2>&1 &&
    cmake --install "$bld" >>"$bld.log" 2>&1 ||
    { tail -n 40 "$bld.log" >&2; echo "winlibs: build failed, log $bld.log" >&2; exit 1; }
}

# Compiles the named C files of src into PREFIX/lib/libNAME.a.
static_archive() {  # src prefix name files...
  local src=$1 prefix=$2 name=$3
  shift 3
  mkdir -p "$prefix/include" "$prefix/lib" "$src/objs"
  local f pids=()
  for f in "$@"; do "$CC" -O2 -c "$src/$f.c" -I"$src" -o "$src/objs/$f.o" & pids+=($!); done
  for f in "${pids[@]}"; do wait "$f" || { echo "winlibs: compiling $name failed" >&2; exit 1; }; done
  "$AR" rcs "$prefix/lib/lib$name.a" "$src"/objs/*.o
}

build_zlib() {
  local src=$1 prefix=$2
  static_archive "$src" "$prefix" z adler32 compress crc32 deflate gzclose gzlib gzread gzwrite \
    infback inffast inflate inftrees trees uncompr zutil
  cp "$src/zlib.h" "$src/zconf.h" "$prefix/include/"
  local ver
  ver=$(sed -n 's/^#define ZLIB_VERSION "\(.*\)"/\1/p' "$src/zlib.h")
  mkdir -p "$prefix/lib/pkgconfig"
  printf 'prefix=%s\nlibdir=${prefix}/lib\nincludedir=${prefix}/include\n\nName: zlib\nDescription: zlib compression library\nVersion: %s\nLibs: -L${libdir} -lz\nCflags: -I${includedir}\n' \
    "$prefix" "$ver" >"$prefix/lib/pkgconfig/zlib.pc"
}

build_giflib() {
  local src=$1 prefix=$2
  static_archive "$src" "$prefix" gif dgif_lib egif_lib gifalloc gif_err gif_font gif_hash \
    openbsd-reallocarray quantize
  cp "$src/gif_lib.h" "$prefix/include/"
}

build_one() {  # pkg src build prefix
  local pkg=$1 src=$2 bld=$3 prefix=$4
  case $pkg in
    zlib) build_zlib "$src" "$prefix" ;;
    giflib) build_giflib "$src" "$prefix" ;;
    libpng1.6) cmake_lib "$src" "$bld" "$prefix" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF \
      -DPNG_EXECUTABLES=OFF -DPNG_FRAMEWORK=OFF -DSKIP_INSTALL_PROGRAMS=ON ;;
    libjpeg-turbo) cmake_lib "$src" "$bld" "$prefix" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON \
      -DWITH_TURBOJPEG=OFF -DREQUIRE_SIMD=OFF -DCMAKE_ASM_NASM_COMPILER=nasm ;;
    tiff) cmake_lib "$src" "$bld" "$prefix" -Dtiff-tools=OFF -Dtiff-tests=OFF -Dtiff-contrib=OFF \
      -Dtiff-docs=OFF -Dtiff-deprecated=OFF -Dcxx=OFF -Dzlib=ON -Djpeg=ON -Dold-jpeg=OFF -Djpeg12=OFF \
      -Djbig=OFF -Dlerc=OFF -Dlzma=OFF -Dzstd=OFF -Dwebp=OFF -Dlibdeflate=OFF ;;
    libwebp) cmake_lib "$src" "$bld" "$prefix" -DWEBP_BUILD_ANIM_UTILS=OFF -DWEBP_BUILD_CWEBP=OFF \
      -DWEBP_BUILD_DWEBP=OFF -DWEBP_BUILD_GIF2WEBP=OFF -DWEBP_BUILD_IMG2WEBP=OFF -DWEBP_BUILD_VWEBP=OFF \
      -DWEBP_BUILD_WEBPINFO=OFF -DWEBP_BUILD_WEBPMUX=OFF -DWEBP_BUILD_EXTRAS=OFF ;;
    # zlib from PREFIX: FreeType's own copy would clash with it at the static link.
    freetype) cmake_lib "$src" "$bld" "$prefix" -DFT_REQUIRE_ZLIB=ON -DFT_DISABLE_BZIP2=ON \
      -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON ;;
    simdjson) cmake_lib "$src" "$bld" "$prefix" -DSIMDJSON_DEVELOPER_MODE=OFF -DSIMDJSON_ENABLE_THREADS=OFF ;;
    googletest) cmake_lib "$src" "$bld" "$prefix" -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON ;;
    pugixml) cmake_lib "$src" "$bld" "$prefix" -DPUGIXML_BUILD_TESTS=OFF ;;
    libzip) cmake_lib "$src" "$bld" "$prefix" -DENABLE_BZIP2=OFF -DENABLE_LZMA=OFF -DENABLE_ZSTD=OFF \
      -DENABLE_GNUTLS=OFF -DENABLE_MBEDTLS=OFF -DENABLE_OPENSSL=OFF -DENABLE_WINDOWS_CRYPTO=OFF \
      -DENABLE_COMMONCRYPTO=OFF -DBUILD_TOOLS=OFF -DBUILD_REGRESS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_DOC=OFF ;;
    *) echo "winlibs: no recipe for $pkg" >&2; exit 1 ;;
  esac
}

enable_sources
rm -rf "$OUT"
mkdir -p "$OUT" "$CACHE"
for pkg in "${PACKAGES[@]}"; do
  prefix=
  while read -r ver; do
    key=$CACHE/${pkg}_${ver#*:}
    if [ "$(cat "$key/.done" 2>/dev/null)" = "$RECIPE" ]; then prefix=$key; break; fi
    work=$CACHE/work/$pkg
    unpack "$pkg" "$ver" "$work" </dev/null || { say "$pkg $ver cannot be fetched, trying an older one"; continue; }
    say "building $pkg $ver"
    src=$(find "$work" -mindepth 1 -maxdepth 1 -type d | head -n 1)
    rm -rf "$key"
    build_one "$pkg" "$src" "$work/build" "$key" </dev/null
    # The package's licence travels with the library into the release zip.
    mkdir -p "$key/share/licenses/$pkg"
    cp "$src/debian/copyright" "$key/share/licenses/$pkg/copyright"
    echo "$RECIPE" >"$key/.done"
    rm -rf "$work"
    prefix=$key
    break
  done < <(source_versions "$pkg")
  [ -n "$prefix" ] || { echo "winlibs: no source of $pkg can be fetched" >&2; exit 1; }
  cp -a "$prefix/." "$OUT/"
  rm -f "$OUT/.done"
done
say "libraries ready in $OUT"
