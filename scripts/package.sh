#!/usr/bin/env bash
# Builds the Debian package (CPack) into build/package/ and checks it and its desktop files:
# lintian, desktop-file-validate and appstreamcli validate --no-net.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh lintian dpkg-dev file
BUILD_DIR=${BUILD_DIR:-build}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$BUILD_DIR" -j2
(cd "$BUILD_DIR" && cpack -G DEB)
deb=$(ls "$BUILD_DIR"/package/xingyoufang_*.deb)
desktop-file-validate data/org.xingyoufang.xingyoufang.desktop
appstreamcli validate --no-net "$BUILD_DIR"/install-data/org.xingyoufang.xingyoufang.metainfo.xml
# Errors fail the run; warnings and notes are listed.
lintian --tag-display-limit 0 -I --fail-on error "$deb"
echo "$deb"
