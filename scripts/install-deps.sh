#!/usr/bin/env bash
# Installs every Debian package the project needs. Fast no-op when all are
# present, so both README commands call it every time.
set -euo pipefail
packages=(
    cmake ninja-build g++ pkg-config
    qt6-base-dev libqt6opengl6-dev libqt6sql6-mysql qt6-charts-dev qt6-multimedia-dev qt6-pdf-dev
    # Qt's camera backend on Debian is GStreamer: the webcams (v4l2) come from
    # the good plugins, the conversion of their frames from the base ones.
    gstreamer1.0-plugins-base gstreamer1.0-plugins-good
    libqrencode-dev libxlsxwriter-dev libssl-dev libcpp-httplib-dev libgtest-dev libbenchmark-dev
    mariadb-server mariadb-client libmariadb-dev openssl
    # scripts/cluster.sh: the Galera provider and the rsync state transfer
    # (dependencies of mariadb-server today, named so they stay)
    galera-4 rsync socat
    xvfb xauth fonts-dejavu-core poppler-utils ccache qt6-translations-l10n
    # the tests read written spreadsheets back
    unzip
    # zbarimg reads the cards' QR symbols back in the tests.
    zbar-tools
    # cpack's Debian package: dpkg-shlibdeps finds the packages of the
    # libraries linked.
    dpkg-dev
)
missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
