#!/usr/bin/env bash
# Installs the Debian packages Rowshift needs. Sourced by tools/play and tools/test; does nothing
# when everything is already there.
#   rowshift_install_deps play   what building and playing need
#   rowshift_install_deps test   that, and what the tests, benchmarks and sanitizer build need
set -euo pipefail

ROWSHIFT_PLAY_PACKAGES=(
    g++ cmake ninja-build pkg-config
    libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev libmpg123-dev
    libpugixml-dev zlib1g-dev libpng-dev libcli11-dev
    libegl-dev libgles-dev libegl-mesa0 libgl1-mesa-dri
)
ROWSHIFT_TEST_PACKAGES=(
    libgtest-dev libgmock-dev libbenchmark-dev nlohmann-json3-dev
    default-jdk-headless
    clang libclang-rt-dev clang-format
    valgrind
    desktop-file-utils
)

# The web version: the compiler, stb's headers, pngquant (the page's lighter pictures), the
# browsers its tests run in (Chromium, Firefox ESR, WebKitGTK's MiniBrowser through its
# WebDriver) and the X server the last two draw in; node and npm only where the machine has none
# of its own.
ROWSHIFT_WEB_PACKAGES=(emscripten libstb-dev pngquant chromium firefox-esr webkit2gtk-driver xvfb xauth)

rowshift_install_deps() {
    case "${1:-test}" in
        play) rowshift_install_packages "${ROWSHIFT_PLAY_PACKAGES[@]}" ;;
        test) rowshift_install_packages "${ROWSHIFT_PLAY_PACKAGES[@]}" "${ROWSHIFT_TEST_PACKAGES[@]}" ;;
        *) echo "rowshift_install_deps: play or test, not '$1'" >&2; return 2 ;;
    esac
}

rowshift_install_web_deps() {
    local extra=()
    command -v node >/dev/null 2>&1 || extra+=(nodejs)
    command -v npm >/dev/null 2>&1 || extra+=(npm)
    rowshift_install_packages "${ROWSHIFT_WEB_PACKAGES[@]}" "${extra[@]}"
}

rowshift_install_packages() {
    local missing=()
    local p
    for p in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$p")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing Debian packages: ${missing[*]}"
    local sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        sudo=(sudo)
    fi
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}
