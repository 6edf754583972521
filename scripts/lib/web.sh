# The web build's toolchain and library prefix; sourced by scripts/web and scripts/web-deps.
source "$(dirname "${BASH_SOURCE[0]}")/deps.sh"

WEB_DEPS="${GRAMZEL_WEB_DEPS:-${XDG_CACHE_HOME:-$HOME/.cache}/gramzel-web}"
EM_TOOLCHAIN=/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake

# Debian's emcc -O2 loads node modules from the system folder; the 3.1.6 loader trips over node's
# built-in fetch, so it is switched off for everything emcc runs.
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"
export NODE_OPTIONS="${NODE_OPTIONS:---no-experimental-fetch}"

# emcmake adds a node flag node 20 refuses, so CMake gets the toolchain file directly.
EM_CMAKE_ARGS=(-DCMAKE_TOOLCHAIN_FILE="$EM_TOOLCHAIN" "-DCMAKE_CROSSCOMPILING_EMULATOR=/usr/bin/node;--no-experimental-fetch"
               -DCMAKE_FIND_ROOT_PATH="$WEB_DEPS" -DCMAKE_PREFIX_PATH="$WEB_DEPS")

ensure_web_toolchain() {
  ensure_packages emscripten nodejs "$@"
}
