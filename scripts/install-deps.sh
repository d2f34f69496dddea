#!/usr/bin/env bash
# Installs the Debian packages that building, testing and running Tavix need.
# Quick when everything is there: it asks dpkg first and calls apt only for what is missing.
set -euo pipefail
packages=(cmake ninja-build g++ make pkg-config libgtest-dev libgmock-dev qt6-base-dev libgl-dev
          xvfb xauth x11-utils xdg-utils xdotool imagemagick fonts-dejavu-core fonts-dejavu-extra fonts-liberation
          openbox qt6-gtk-platformtheme
          desktop-file-utils hyperfine clang clang-format libclang-rt-14-dev locales
          libxxhash-dev libfuse3-dev fuse3 dosfstools rsync xfsprogs
          librsvg2-bin groff-base man-db)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
