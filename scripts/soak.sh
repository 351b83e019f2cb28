#!/usr/bin/env bash
# The soak: qmsim with faults at random (answers with a code, delays, drops, cuts before, after
# and anywhere in an answer, malformed frames, refused logins) and qmsoak driving all six
# interfaces against it with CONNECTIONS connections (a hundredth of them slow readers) for
# MINUTES minutes; then qmsoak checks every transaction, message, billing record and subscriber
# and qmsim's and its own descriptors, memory and pools. Prints the figures, exits 0 when every
# check held.
#
#   scripts/soak.sh [MINUTES] [CONNECTIONS]      (defaults: 3 minutes, 1000 connections)
#
# QM_SOAK_SECONDS gives the time in seconds instead; QM_SOAK_SEED the faults' seed (default: one
# at random, printed); QM_SOAK_PEAK_MB the bound of qmsim's peak resident memory (default 768,
# 0: none); QM_SOAK_SLOW_READERS the number of slow readers (default a hundredth of the
# connections).
# Without QMSIM, QMSOAK and QMCLI (the programs to run) it builds them in build/ first.
set -euo pipefail
cd "$(dirname "$0")/.."

minutes=${1:-3}
connections=${2:-1000}
seconds=${QM_SOAK_SECONDS:-$((minutes * 60))}
seed=${QM_SOAK_SEED:-$RANDOM$RANDOM}
peak_mb=${QM_SOAK_PEAK_MB:-768}
slow=${QM_SOAK_SLOW_READERS:-$((connections / 100 > 0 ? connections / 100 : 1))}

if [ -z "${QMSIM:-}" ] || [ -z "${QMSOAK:-}" ] || [ -z "${QMCLI:-}" ]; then
    [ -f build/build.ninja ] || cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >&2
    cmake --build build --target qmsim qmsoak qmcli >&2
    QMSIM=build/tools/qmsim/qmsim
    QMSOAK=build/tools/qmsoak/qmsoak
    QMCLI=build/tools/qmcli/qmcli
fi

data=$(mktemp -d "${TMPDIR:-/tmp}/qmsoak.XXXXXX")
sim_pid=
cleanup() {
    if [ -n "$sim_pid" ] && kill -0 "$sim_pid" 2>/dev/null; then
        kill -TERM "$sim_pid"
        wait "$sim_pid" || true
    fi
    rm -rf "$data"
}
trap cleanup EXIT

# The codes the answer faults use, each of its interface's family.
ssi_busy=0x4120001F
cmi_full=0x4170000F
dpi_full=0x41000501
sdi_locked=0x41A00000
sqi_locked=0x41900000
bad_account=0x41100203
cat >"$data/faults.cfg" <<FAULTS
file faults; version 1; license 0; dataversion 0; minreadgroup 0; minwritegroup 0;
{
    node fault[1] { string interface="ssi"; string pdu="Alarm_Get"; string action="answer"; u32 code=$ssi_busy; u32 percent=3; }
    node fault[2] { string interface="ssi"; string pdu="SysFile_Get"; string action="cut"; string when="mid-frame"; string bytes="random"; u32 percent=2; }
    node fault[3] { string interface="ssi"; string pdu="GetCompIndex"; string action="drop"; u32 percent=1; }
    node fault[4] { string interface="ssi"; string pdu="GetCompIndex"; string action="delay"; u32 ms=1500; u32 percent=3; }
    node fault[5] { string interface="cmi"; string pdu="QPMsg"; string action="answer"; u32 code=$cmi_full; u32 percent=2; }
    node fault[6] { string interface="cmi"; string pdu="QPMsg"; string action="cut"; string when="mid-frame"; string bytes="random"; u32 percent=1; }
    node fault[7] { string interface="cmi"; string pdu="QPMsg"; string action="cut"; string when="after"; u32 percent=1; }
    node fault[8] { string interface="dpi"; string pdu="AddAccount"; string action="cut"; string when="before"; u32 percent=2; }
    node fault[9] { string interface="dpi"; string pdu="AddAccount"; string action="answer"; u32 code=$dpi_full; u32 percent=2; }
    node fault[10] { string interface="dpi"; string pdu="GetAccount"; string action="malformed"; binary data=00 01 02 03; u32 percent=1; }
    node fault[11] { string interface="sdi"; string pdu="PageDir"; string action="delay"; u32 ms=800; u32 percent=5; }
    node fault[12] { string interface="sdi"; string pdu="PageSubscribe"; string action="answer"; u32 code=$sdi_locked; u32 percent=3; }
    node fault[13] { string interface="sqi"; string pdu="GetDir"; string action="cut"; string when="before"; u32 percent=2; }
    node fault[14] { string interface="sqi"; string pdu="GetPageSum"; string action="answer"; u32 code=$sqi_locked; u32 percent=3; }
    node fault[15] { string interface="sqi"; string pdu="GetPageSum"; string action="malformed"; binary data=f0 ff; u32 percent=1; }
    node fault[16] { string action="refuse"; u32 code=$bad_account; u32 percent=2; }
}
FAULTS

"$QMSIM" -a auto -d "$data" --faults "$data/faults.cfg" --fault-seed "$seed" \
    --tx-queue-limit 262144 >"$data/qmsim.out" 2>"$data/qmsim.err" &
sim_pid=$!
for _ in $(seq 300); do
    grep -q "qmsim: ready" "$data/qmsim.out" && break
    kill -0 "$sim_pid" 2>/dev/null || { cat "$data/qmsim.err" >&2; exit 1; }
    sleep 0.1
done
address=$(sed -n 's/^qmsim: serving \([0-9.]*\):.*/\1/p' "$data/qmsim.out")
[ -n "$address" ] || { echo "soak: qmsim did not start" >&2; exit 1; }
grep -E "fault chances|faults active" "$data/qmsim.out"

"$QMCLI" sim stats -d "$data" >"$data/stats-before.json"
verdict=0
QUILLMOR_PASSWORD=$(sed -n 's/.*string password="\([^"]*\)".*/\1/p' "$data/accounts.cfg") \
    "$QMSOAK" -H "$address" -s "$seconds" -c "$connections" --slow-readers "$slow" \
    --ca-file "$data/ca.pem" --server-pid "$sim_pid" \
    --peak-mb "$peak_mb" \
    --fault-code $ssi_busy --fault-code $cmi_full --fault-code $dpi_full \
    --fault-code $sdi_locked --fault-code $sqi_locked --fault-code $bad_account || verdict=$?

# Every pool of qmsim back to what it held at the start (qmsoak waited for every session to
# end), within what the sessions still held for resumption may hold.
"$QMCLI" sim stats -d "$data" >"$data/stats-after.json"
python3 - "$data/stats-before.json" "$data/stats-after.json" <<'PY' || verdict=1
import json, sys
before, after = (json.load(open(p)) for p in sys.argv[1:])
used = {p["Name"]: p["Used"] for p in before["Pools"]}
failed = False
for pool in after["Pools"]:
    start = used.get(pool["Name"], 0)
    print(f"qmsim pool {pool['Name']}: {start} bytes in use before, {pool['Used']} after, "
          f"{pool['Mallocs']} allocations, {pool['MallocFails']} refused")
    failed |= pool["Used"] > start + 65536
faults = {name: f["Faults"] for name, f in after["Interfaces"].items()}
print("qmsim faults applied by interface:", ", ".join(f"{n} {c}" for n, c in faults.items()))
sys.exit(1 if failed else 0)
PY

kill -INT "$sim_pid"
wait "$sim_pid" || verdict=1
sim_pid=
grep "faults applied" "$data/qmsim.out" || true
# Its log task drops lines it has no room for (and says so here) when the faults' lines come
# faster than the log file takes them.
if [ -s "$data/qmsim.err" ]; then
    echo "soak: qmsim's standard error ($(wc -l <"$data/qmsim.err") lines), first lines:"
    head -4 "$data/qmsim.err"
fi
echo "soak: seed $seed, $connections connections, $seconds s: $([ $verdict = 0 ] && echo passed || echo FAILED)"
exit $verdict
