#!/bin/sh
# Installs the Debian packages the build, the game, the tests and the data
# generators of tools/data and the level player (tools/play-levels.sh) need.
# Does nothing when everything is already there; needs root (or sudo) otherwise.
set -e
PKGS="cmake ninja-build ccache g++ lld pkg-config libbox2d-dev libsfml-dev libtinyxml-dev \
libpng-dev libjpeg-dev libstb-dev libglm-dev libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth \
libgl1-mesa-dri libgl-dev libopenal-dev mesa-utils-bin xdotool \
python3 libfreetype-dev zlib1g-dev fonts-dejavu-core colord-data"
# The fuzz targets (tools/run-fuzz.sh) need clang and its libFuzzer runtime.
[ -n "$VARNEL_SETUP_FUZZ" ] && PKGS="$PKGS clang libclang-rt-dev"
missing=""
for p in $PKGS; do
    dpkg -s "$p" >/dev/null 2>&1 || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
echo "installing:$missing"
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends $missing
