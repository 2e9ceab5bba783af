#!/usr/bin/env bash
# Installs the Debian packages Rowshift needs. Sourced by tools/play and tools/test; does nothing
# when everything is already there.
#   rowshift_install_deps play   what building and playing need
#   rowshift_install_deps test   that, and what the tests, benchmarks and sanitizer build need
set -euo pipefail

ROWSHIFT_PLAY_PACKAGES=(
    g++ cmake ninja-build pkg-config
    libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev
    libpugixml-dev zlib1g-dev libpng-dev libcli11-dev nlohmann-json3-dev
    libegl-dev libgles-dev libegl-mesa0 libgl1-mesa-dri
)
ROWSHIFT_TEST_PACKAGES=(
    libgtest-dev libgmock-dev libbenchmark-dev
    default-jdk-headless
    clang libclang-rt-dev
    valgrind
    desktop-file-utils
)

rowshift_install_deps() {
    local wanted=("${ROWSHIFT_PLAY_PACKAGES[@]}")
    case "${1:-test}" in
        play) ;;
        test) wanted+=("${ROWSHIFT_TEST_PACKAGES[@]}") ;;
        *) echo "rowshift_install_deps: play or test, not '$1'" >&2; return 2 ;;
    esac
    local missing=()
    local p
    for p in "${wanted[@]}"; do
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
