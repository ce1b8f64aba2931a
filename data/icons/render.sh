#!/usr/bin/env bash
# Renders the PNG sizes of Lintrel's icon from its SVG (needs rsvg-convert, Debian package
# librsvg2-bin). The PNGs are kept in the repository, so building does not need this.
set -euo pipefail
cd "$(dirname "$0")/hicolor"
for size in 16 22 24 32 48 64 128 256; do
    mkdir -p "${size}x${size}/apps"
    rsvg-convert -w "$size" -h "$size" scalable/apps/lintrel.svg -o "${size}x${size}/apps/lintrel.png"
done
