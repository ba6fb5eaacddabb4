#!/usr/bin/env bash
# Makes sure the Debian packages Quillmere builds and tests with are installed.
# As root, installs what is missing with apt-get; otherwise prints the exact command and fails.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config
  qt6-base-dev libgl-dev fonts-dejavu-core
  libpng-dev libjpeg-dev libtiff-dev libgif-dev zlib1g-dev libisal-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  imagemagick tiled libdeflate-dev
  libimagequant-dev nodejs
  dpkg-dev desktop-file-utils appstream lintian
)
# npm comes with Debian's nodejs as a package of its own; a Node.js that brings its own npm needs none.
command -v npm >/dev/null 2>&1 || packages+=(npm)
if [ "${QM_WITH_FUZZ:-0}" = 1 ]; then
  packages+=(clang libclang-rt-dev)
fi

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [ "$status" = "install ok installed" ] || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  echo "Installing missing packages: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update
  apt-get install -y --no-install-recommends "${missing[@]}"
else
  echo "Quillmere needs these Debian packages, which are not installed:" >&2
  echo "  sudo apt-get update && sudo apt-get install -y --no-install-recommends ${missing[*]}" >&2
  exit 1
fi
