#!/usr/bin/env bash
# Builds the program and runs it against the demo home site on loopback.
#
#   bash scripts/run-demo.sh            # needs a display ($DISPLAY)
#   xvfb-run -a bash scripts/run-demo.sh   # without one: a virtual display
#
# The demo site stops when the shell ends.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
BUILD_DIR=${BUILD_DIR:-build}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD_DIR" -j2 --target xingyoufang skin_default xyf-webext

if [ -z "${DISPLAY:-}" ]; then
  echo "No display: \$DISPLAY is not set. Run it from a desktop session, or under a virtual display:" >&2
  echo "    xvfb-run -a bash scripts/run-demo.sh" >&2
  exit 2
fi

BIN="$BUILD_DIR/bin"
SITE_OUT=$(mktemp)
python3 tools/demosite/server.py --port 0 >"$SITE_OUT" &
SITE_PID=$!
trap 'kill "$SITE_PID" 2>/dev/null || true; wait "$SITE_PID" 2>/dev/null || true; rm -f "$SITE_OUT"' EXIT
PORT=""
for _ in $(seq 100); do
  PORT=$(awk '$1 == "PORT" {print $2}' "$SITE_OUT")
  [ -n "$PORT" ] && break
  kill -0 "$SITE_PID" 2>/dev/null || { echo "The demo site did not start." >&2; exit 1; }
  sleep 0.1
done
[ -n "$PORT" ] || { echo "The demo site did not report its port." >&2; exit 1; }
SITE="http://127.0.0.1:$PORT/"
echo "Demo site: $SITE"

# The settings file beside the program names the demo site as the home site; other keys stay.
python3 - "$BIN/xingyoufang.ini" "$SITE" <<'PY'
import os, re, sys
path, site = sys.argv[1], sys.argv[2]
text = open(path, encoding="utf-8").read() if os.path.exists(path) else ""
lines = text.splitlines()
out, section, done = [], None, False
for line in lines:
    m = re.match(r"\s*\[(.*)\]\s*$", line)
    if m:
        if section == "general" and not done:
            out.append("HomeSite=" + site); done = True
        section = m.group(1).strip().lower()
    elif section == "general" and re.match(r"\s*homesite\s*=", line, re.I):
        if not done:
            out.append("HomeSite=" + site); done = True
        continue
    out.append(line)
if not done:
    if section != "general":
        out.append("[General]")
    out.append("HomeSite=" + site)
tmp = path + ".tmp"
open(tmp, "w", encoding="utf-8", newline="\r\n").write("\n".join(out) + "\n")
os.replace(tmp, path)
PY

# The demo catalogue (its game addresses carry this run's port), stored the program's way.
python3 -c 'import sys, urllib.request; open(sys.argv[2], "wb").write(urllib.request.urlopen(sys.argv[1]).read())' \
  "${SITE}games.xml" "$BIN/games.xml.new"
"$BIN/xingyoufang" Encrypt "$BIN/games.xml.new"
mv "$BIN/games.xml.new" "$BIN/games.xml"

echo "Starting the shell; close its window to end the demo."
"$BIN/xingyoufang" >/dev/null
