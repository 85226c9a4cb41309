#!/usr/bin/env bash
# The control point on a demo database: builds what is needed, makes the demo
# plant's database once, and starts the stand-in host with the library.
# `demo.sh tracedlots` shows the traced-lots list of the same plant instead.
# The traceability service's test double answers on 127.0.0.1:8089, where the
# demo plant's integration rows point, so a confirmation goes the whole way.
# Without a display it runs offscreen and saves a picture of the screen.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
bash "$top/scripts/install-deps.sh"
build="${ZELTA_DEMO_BUILD_DIR:-$top/build/demo}"
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZELTA_BENCH=OFF > /dev/null
# pdf2txt puts the pre-summary import's converter (Pdf2Txt.exe, PDFtext.dll) beside zelta-host
cmake --build "$build" -j"$(nproc)" --target zelta-host tracepoint tracedlots hostdb pdf2txt

demo="$build/demo-plant"
mkdir -p "$demo"
chmod 700 "$demo"
if [ ! -f "$demo/demo.db" ]; then
  "$build/hostdb/hostdb" create "$demo/demo.db" --seed demo
fi
# labels go to a file instead of a printer; the serial ports are names in the
# demo folder, where a pseudo-terminal stands in for a reader (see the README),
# never the machine's own serial ports
cat > "$demo/station.ini" <<INI
[Devices]
COM1=$demo/COM1
COM2=$demo/COM2
COM3=$demo/COM3
COM4=$demo/COM4
[Security]
RolePasswordFile=$demo/demo.db.role_password
[Printing]
DefaultPrinterCommand=sh -c "cat >> '$demo/labels.prn'"
[Log]
StatementLog=$demo/statements.log
INI
chmod 600 "$demo/station.ini"
export ZELTA_STATION_INI="$demo/station.ini"
echo "Reader on COM1: start this in another terminal, before or after the screen opens, and type the readings (see the README):"
echo "  socat -d -d pty,raw,echo=0,link=$demo/COM1 STDIO"

if [ "${1:-}" = tracedlots ]; then
  shift
  args=(tracedlots --db "$demo/demo.db" --company 1)
else
  args=(tracepoint --db "$demo/demo.db" --company 1 --fake-service 8089)
fi
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  # a workstation's screen, not Qt's own 800x800 one, so the picture shows the screen whole
  export QT_QPA_PLATFORM="offscreen:configfile=$top/support/screens.json"
  args+=(--screenshot "$demo/screen.png" --quit-after 4000)
  echo "No display: running offscreen; the screen is saved to $demo/screen.png"
fi
exec "$build/host/zelta-host" "${args[@]}" "$@"
