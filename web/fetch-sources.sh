#!/usr/bin/env bash
# Fetches the Debian source packages the web build compiles to WebAssembly (pugixml, zlib) into
# DIR and unpacks their upstream sources there. The system's apt setup is left as it is: a
# private source list in DIR names the same archive as the system's own (with its signing key),
# so apt checks the archive's signature and every file's hash as usual.
#   web/fetch-sources.sh DIR
set -euo pipefail
dir="$1"
shift
packages=(pugixml zlib)
mkdir -p "$dir"
cd "$dir"
if [ -f unpacked.stamp ]; then exit 0; fi

. /etc/os-release
suite="${VERSION_CODENAME:?no VERSION_CODENAME in /etc/os-release}"
# The system's own archive for this release, from its binary index.
base="$(apt-get indextargets --format '$(URI)' 'Created-By: Packages' 2>/dev/null |
        sed -n "s#^\(.*\)/dists/${suite}/main/binary-[^/]*/Packages\$#\1#p" | head -n 1)"
if [ -z "$base" ]; then
    echo "fetch-sources: no Debian archive for \"$suite\" in the apt setup" >&2
    exit 1
fi
keyring=/usr/share/keyrings/debian-archive-keyring.gpg
mkdir -p apt/lists/partial apt/cache/archives/partial apt/parts
echo "deb-src [signed-by=$keyring] $base $suite main" > apt/sources.list
apt_opts=(-o "Dir::Etc::sourcelist=$PWD/apt/sources.list"
          -o "Dir::Etc::sourceparts=$PWD/apt/parts"
          -o "Dir::State::Lists=$PWD/apt/lists"
          -o "Dir::Cache=$PWD/apt/cache"
          -o "APT::Sandbox::User=root"
          -qq)
apt-get "${apt_opts[@]}" update
apt-get "${apt_opts[@]}" --download-only source "${packages[@]}"
for p in "${packages[@]}"; do
    tarball="$(ls "${p}"_*.orig.tar.* | head -n 1)"
    rm -rf "$p"
    mkdir "$p"
    tar -xf "$tarball" -C "$p" --strip-components=1
done
touch unpacked.stamp
