#!/usr/bin/env bash
# torvik-cli against torvik-esc-sim over loopback TCP: cli_loopback.sh CLI SIM
set -euo pipefail
cli=$1
sim=$2
work=$(mktemp -d)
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

start_sim --table gt --no-answer 0x83
"$cli" --adapter "tcp:127.0.0.1:$port" read-params "$work/p2.bin" 2>/dev/null | grep -q 'code 0x82' \
  || fail "read-params did not fall back to 0x82"

python3 - "$work/fw.fwu" <<'PY'
import struct, sys
n = 12
image = bytes((i * 31 + i // 1028) & 0xFF for i in range(n * 1028))
open(sys.argv[1], "wb").write(struct.pack("<HH", 1028, 9) + bytes([ord("Z"), 0xA8, ord("V"), 22, n]) + image)
PY
"$cli" --adapter "tcp:127.0.0.1:$port" flash "$work/fw.fwu" | grep -q 'flashing: 12 of 12 blocks' || fail "flash"
[ "$(grep -c 'block accepted' "$work/sim.log")" -ge 12 ] || fail "the simulator did not accept 12 blocks"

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
