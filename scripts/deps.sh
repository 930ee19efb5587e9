#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the demo run need, and any named on the
# command line (scripts/package.sh adds its own).
set -euo pipefail
PACKAGES=(
  build-essential cmake ninja-build pkg-config git
  libgtkmm-3.0-dev libwebkit2gtk-4.1-dev libsoup-3.0-dev libglib2.0-dev-bin
  libpugixml-dev libsimpleini-dev libsodium-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
  xvfb xauth xdotool x11-utils imagemagick fonts-noto-cjk trayer openbox
  python3 hyperfine desktop-file-utils appstream
  libarchive-dev minisign
  libayatana-appindicator3-dev dbus-daemon python3-gi
  pulseaudio pulseaudio-utils gstreamer1.0-plugins-good
  "$@"
)
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y "${missing[@]}"
fi
