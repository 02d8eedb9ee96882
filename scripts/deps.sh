#!/usr/bin/env bash
# Installs every Debian package the build, the program and the tests need.
# Idempotent: asks apt only for what is missing.
set -euo pipefail
pkgs=(
  build-essential cmake pkg-config git
  clang libclang-rt-14-dev
  libsdl2-dev libfreetype-dev libpng-dev libcjson-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  dosfstools mtools
  xvfb xauth xdotool x11-utils imagemagick libx11-dev
  python3 python3-fonttools python3-pil
  fonts-dejavu-core fonts-noto-cjk fonts-font-awesome fonts-material-design-icons-iconfont fonts-materialdesignicons-webfont
  iproute2 util-linux
  help2man lintian desktop-file-utils appstream man-db dpkg-dev file
)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
sudo=""
[ "$(id -u)" = 0 ] || sudo="sudo"
echo "installing: ${missing[*]}"
$sudo env DEBIAN_FRONTEND=noninteractive apt-get update -q
$sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
