#!/usr/bin/env bash
# torvik-cli against torvik-esc-sim over loopback TCP: cli_loopback.sh CLI SIM
set -euo pipefail
cli=$1
sim=$2
work=$(mktemp -d)
# Backups and the flash journal go here, not to the user's folders.
export XDG_DATA_HOME="$work/data"
export XDG_STATE_HOME="$work/state"
sim_pid=""
cleanup() {
  [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null && wait "$sim_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

start_sim() {
  [ -n "$sim_pid" ] && { kill "$sim_pid"; wait "$sim_pid" 2>/dev/null || true; }
  "$sim" --port 0 "$@" >"$work/sim.log" 2>&1 &
  sim_pid=$!
  for _ in $(seq 100); do
    port=$(grep -o 'listening on 127.0.0.1:[0-9]*' "$work/sim.log" | cut -d: -f2 || true)
    [ -n "$port" ] && return 0
    sleep 0.05
  done
  echo "the simulator did not start"; cat "$work/sim.log"; exit 1
}
fail() { echo "FAIL: $*"; exit 1; }

start_sim --table gt
out=$("$cli" --adapter "tcp:127.0.0.1:$port" identify)
grep -qx 'modelCode=0x5A' <<<"$out" || fail "identify: $out"
grep -qx 'version=V2.1' <<<"$out" || fail "identify: $out"

"$cli" --adapter "tcp:127.0.0.1:$port" read-params "$work/p.bin" | grep -q 'code 0x83' || fail "read-params"
"$cli" --adapter "tcp:127.0.0.1:$port" write-params "$work/p.bin" | grep -q 'done' || fail "write-params"
grep -q 'block accepted' "$work/sim.log" || fail "the simulator saw no accepted block"

# Settings round trip: save, change a value behind the file's back, load it again.
"$cli" --adapter "tcp:127.0.0.1:$port" save-settings "$work/s.tvsettings" | grep -q 'saved to' \
  || fail "save-settings"
python3 - "$work/p.bin" "$work/changed.bin" <<'PY'
import sys
block = bytearray(open(sys.argv[1], "rb").read())
block[12] ^= 0x03  # the first row of the first profile
open(sys.argv[2], "wb").write(block)
PY
"$cli" --adapter "tcp:127.0.0.1:$port" write-params "$work/changed.bin" >/dev/null || fail "write-params"
set +e
"$cli" --adapter "tcp:127.0.0.1:$port" load-settings "$work/s.tvsettings" </dev/null >"$work/load.out" 2>&1
[ $? -eq 1 ] || fail "load-settings without --yes must not write: $(cat "$work/load.out")"
set -e
grep -q 'not written (use --yes)' "$work/load.out" || fail "load-settings: $(cat "$work/load.out")"
out=$("$cli" --adapter "tcp:127.0.0.1:$port" load-settings "$work/s.tvsettings" --yes)
[ "$(grep -c ' -> ' <<<"$out")" -eq 1 ] || fail "load-settings comparison: $out"
grep -q 'read back' <<<"$out" || fail "load-settings: $out"
"$cli" --adapter "tcp:127.0.0.1:$port" read-params "$work/p3.bin" >/dev/null
cmp -s "$work/p.bin" "$work/p3.bin" || fail "the loaded block differs from the saved one"

start_sim --table gt --no-answer 0x83
"$cli" --adapter "tcp:127.0.0.1:$port" read-params "$work/p2.bin" 2>/dev/null | grep -q 'code 0x82' \
  || fail "read-params did not fall back to 0x82"

python3 - "$work/fw.fwu" <<'PY'
import struct, sys
n = 12
image = bytes((i * 31 + i // 1028) & 0xFF for i in range(n * 1028))
open(sys.argv[1], "wb").write(struct.pack("<HH", 1028, 9) + bytes([ord("Z"), 0xA8, ord("V"), 22, n]) + image)
PY
start_sim --table gt --known-firmware "$work/fw.fwu"
out=$("$cli" --adapter "tcp:127.0.0.1:$port" flash "$work/fw.fwu")
grep -q 'flashing: 12 of 12 blocks' <<<"$out" || fail "flash: $out"
grep -qx 'Firmware check: the ESC reports V2.2, as written.' <<<"$out" || fail "flash check: $out"
grep -q "backup of the ESC's settings: $work/data/torvik-panel/backups/" <<<"$out" || fail "flash backup: $out"
"$cli" backups | grep -q 'Zentra GT (0x5A)' || fail "backups: $("$cli" backups 2>&1)"
[ "$(grep -c 'block accepted' "$work/sim.log")" -ge 12 ] || fail "the simulator did not accept 12 blocks"

# A write cut off after 3 blocks; the ESC comes back as a recovery loader and gets it again.
start_sim --table gt --known-firmware "$work/fw.fwu" --restart-after-block 3 --restart-as recovery-loader
set +e
"$cli" --adapter "tcp:127.0.0.1:$port" flash "$work/fw.fwu" >"$work/cut.out" 2>&1
[ $? -eq 1 ] || fail "a cut-off flash must exit with 1: $(cat "$work/cut.out")"
set -e
grep -q 'the write stopped after 3 of 12 blocks' "$work/cut.out" || fail "cut flash: $(cat "$work/cut.out")"
out=$("$cli" --adapter "tcp:127.0.0.1:$port" flash --resume)
grep -qx 'Firmware check: the ESC reports V2.2, as written.' <<<"$out" || fail "flash --resume: $out"
grep -q 'the ESC restarts as model 0xFE V2.1' "$work/sim.log" || fail "the simulator did not come back as a recovery loader"

start_sim --table gt --blackbox-layout standard --blackbox-runs 2
out=$("$cli" --adapter "tcp:127.0.0.1:$port" blackbox --csv "$work/bb.csv" --all-runs)
grep -q '^Latest Session: [0-9]* minute [0-9]* seconds$' <<<"$out" || fail "blackbox: $out"
grep -q '^Max. ESC Temperature: [0-9]*°F / [0-9.]*°C$' <<<"$out" || fail "blackbox: $out"
head -n1 "$work/bb.csv" | grep -qx 'time \[s\],run,status,battery voltage \[V\],motor speed \[rpm\],ESC temperature \[°C\],motor temperature \[°C\],MOSFET temperature \[°C\]' \
  || fail "blackbox CSV header: $(head -n1 "$work/bb.csv")"

start_sim --table gt --blackbox-layout none
set +e
"$cli" --adapter "tcp:127.0.0.1:$port" blackbox >"$work/none.out" 2>/dev/null
[ $? -eq 1 ] || fail "a failed BlackBox read must exit with 1"
[ -s "$work/none.out" ] && fail "a failed BlackBox read printed: $(cat "$work/none.out")"

"$cli" --adapter "tcp:127.0.0.1:1" --timeout 1 identify 2>/dev/null
[ $? -eq 3 ] || fail "no adapter must exit with 3"
set -e
echo "1 passed, 0 failed"
