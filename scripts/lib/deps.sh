# Debian packages the build, the tests and the app need; sourced by scripts/run and scripts/test.
GRAMZEL_PACKAGES=(
  g++ cmake ninja-build pkg-config
  libpixman-1-dev libsdl2-dev libfreetype-dev libspng-dev zlib1g-dev libdeflate-dev
  libturbojpeg0-dev libjpeg62-turbo-dev libexif-dev libwebp-dev libheif-dev libheif-examples nlohmann-json3-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libopencv-dev opencv-data
  fonts-dejavu-core fonts-liberation2 fonts-comic-neue fonts-material-design-icons-iconfont
  fonts-noto-color-emoji fonts-kaushanscript fonts-roboto-unhinted
  zenity
  pngquant
)

# Installs whatever is missing (one apt-get update first), or says the one command to run.
ensure_packages() {
  local missing=() p
  for p in "${GRAMZEL_PACKAGES[@]}" "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=""
  if [ "$(id -u)" -ne 0 ]; then
    if command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then sudo="sudo"; else
      echo "Missing Debian packages. Install them with:" >&2
      echo "  sudo apt-get update && sudo apt-get install -y ${missing[*]}" >&2
      return 1
    fi
  fi
  echo "Installing: ${missing[*]}" >&2
  $sudo apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q "${missing[@]}"
}

# Configures and builds everything into build/ with all cores.
build_all() {
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build build -j"$(nproc)"
}

# Builds into DIR with extra CMake arguments (the sanitizer and fuzz builds); TARGETS after "--".
build_variant() {
  local dir="$1"; shift
  local args=() targets=()
  while [ $# -gt 0 ] && [ "$1" != "--" ]; do args+=("$1"); shift; done
  [ "${1:-}" = "--" ] && shift
  targets=("$@")
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${args[@]}" >/dev/null
  if [ ${#targets[@]} -eq 0 ]; then cmake --build "$dir" -j"$(nproc)"
  else cmake --build "$dir" -j"$(nproc)" --target "${targets[@]}"; fi
}

# The sanitizer build: AddressSanitizer (leaks included) and UndefinedBehaviorSanitizer.
SANITIZER_DIR="${SANITIZER_DIR:-build-sanitize}"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:halt_on_error=1}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/lsan.supp}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}"
build_sanitized() {
  build_variant "$SANITIZER_DIR" -DGRAMZEL_SANITIZE=address,undefined
}

# clang and its libFuzzer runtime, for the fuzz build.
ensure_fuzz_packages() {
  ensure_packages clang
  local major
  major="$(clang --version | sed -n 's/.*clang version \([0-9]*\).*/\1/p' | head -1)"
  ensure_packages "libclang-rt-${major}-dev"
}
