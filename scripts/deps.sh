#!/usr/bin/env bash
# Installs the Debian packages Lintrel needs, only those that are missing.
# Usage: scripts/deps.sh [build|package|test|bench|screenshot]
#   package adds what making the Debian package needs; test adds that and what the test
#   run needs (the validators of the package's metadata, MIME type and man pages, an X
#   server with a window manager, a headless Wayland compositor with Qt's Wayland platform,
#   GNOME's Qt styles) and generates the German locale the number tests read under; bench
#   adds what the benchmarks under bench/ use: an X server and window manager, valgrind, bc,
#   and SpeedCrunch as a yardstick; screenshot what scripts/screenshot.sh needs.
set -euo pipefail

packages=(cmake g++ ninja-build pkg-config libgtest-dev libgmock-dev libbenchmark-dev
          qt6-base-dev libgl-dev libsqlite3-dev libedit-dev libintelrdfpmath-dev)
set_name=${1:-build}
if [ "$set_name" = package ] || [ "$set_name" = test ]; then
    packages+=(dpkg-dev file)
fi
if [ "$set_name" = test ]; then
    packages+=(clang libclang-rt-14-dev xvfb xauth xdotool x11-utils openbox wmctrl locales
               appstream desktop-file-utils groff-base bash-completion weston qt6-wayland
               adwaita-qt6 libxml2-utils shared-mime-info)
fi
if [ "$set_name" = bench ]; then
    packages+=(libx11-dev xvfb x11-utils openbox valgrind bc time speedcrunch)
fi
if [ "$set_name" = screenshot ]; then
    packages+=(xvfb x11-utils openbox xdotool imagemagick)
fi

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends \
        "${missing[@]}"
fi

# The tests read numbers under a locale whose decimal point is a comma.
if [ "$set_name" = test ] && ! locale -a 2>/dev/null | grep -qix 'de_DE.utf8'; then
    echo "Generating the locale de_DE.UTF-8"
    $sudo sed -i 's/^# *\(de_DE.UTF-8 UTF-8\)/\1/' /etc/locale.gen
    grep -q '^de_DE.UTF-8 UTF-8' /etc/locale.gen || echo 'de_DE.UTF-8 UTF-8' | $sudo tee -a /etc/locale.gen >/dev/null
    $sudo locale-gen >/dev/null
fi
