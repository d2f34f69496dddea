#!/usr/bin/env bash
# Renders the icon, data/tavix.svg, as the PNG sizes the window and the icon themes take:
# data/icons/tavix-SIZE.png. Run it after a change of the SVG and commit the pictures.
#
# Needs rsvg-convert (librsvg2-bin).
set -euo pipefail
cd "$(dirname "$0")/.."
command -v rsvg-convert >/dev/null || { echo "rsvg-convert is missing (librsvg2-bin)." >&2; exit 1; }
mkdir -p data/icons
for size in 16 24 32 48 64 128 256; do
    rsvg-convert -w "$size" -h "$size" data/tavix.svg -o "data/icons/tavix-$size.png"
done
