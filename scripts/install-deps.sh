#!/usr/bin/env bash
# Installs, from Debian, what a fresh machine lacks for the build, the tests, the
# format check and the demo.
set -euo pipefail
packages=(
  build-essential cmake ninja-build pkg-config git clang-format
  qt6-base-dev qt6-serialport-dev libgl-dev qt6-translations-l10n
  libsqlite3-dev sqlite3 libcurl4-openssl-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  poppler-utils libpoppler-cpp-dev
  zlib1g-dev libjpeg-dev
  socat xvfb openssl fonts-dejavu-core fonts-liberation
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  SUDO=""; [ "$(id -u)" = 0 ] || SUDO=sudo
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
