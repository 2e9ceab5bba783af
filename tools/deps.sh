#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Rowshift need.
# Sourced by tools/play and tools/test; does nothing when everything is already there.
set -euo pipefail

ROWSHIFT_PACKAGES=(
    g++ cmake ninja-build pkg-config
    libgtest-dev libgmock-dev libbenchmark-dev
    libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev
    libpugixml-dev zlib1g-dev libpng-dev libcli11-dev nlohmann-json3-dev
    libegl-dev libgles-dev libegl-mesa0 libgl1-mesa-dri
    default-jdk-headless
    clang libclang-rt-dev
    valgrind
)

rowshift_install_deps() {
    local missing=()
    local p
    for p in "${ROWSHIFT_PACKAGES[@]}"; do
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
