#!/usr/bin/env bash
# Parallel CICS update transactions against one key-sequenced cluster:
#   bench/cics_update_load.sh [build dir=build/release] [transactions per worker=200] [workers=1 8 32]
# Each worker runs tavixcics CICSUPD (READ UPDATE, add 1, REWRITE; from
# tests/cics_host/programs) that many times in turn, each on a random one of
# 1,000 records. Prints per worker count the transactions per second, the
# failures (a status other than 0 or a RESP other than NORMAL) and whether
# the counters add up to the transactions that succeeded. Works under
# TAVIX_BENCH_DIR (default /dev/shm).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$top/build/release}" && pwd)
perWorker=${2:-200}
shift $(($# < 2 ? $# : 2))
counts=("$@")
[[ ${#counts[@]} -gt 0 ]] || counts=(1 8 32)
records=1000
work=$(mktemp -d "${TAVIX_BENCH_DIR:-/dev/shm}/tavix_cics_update_XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"
export TAVIX_HOME=$build STONEGATE_HOME=$build TAVIX_DSROOT=$work/root STEPLIB=$work DD_CICSKS=DSN=LOAD.KSDS
unset TAVIX_LOG
mkdir -p root
cp "$top/tests/cics_host/programs/CICSUPD.asm" .
"$build/bin/tavix" --enable-cics CICSUPD.asm >/dev/null 2>&1 || { echo "cannot compile CICSUPD" >&2; exit 1; }
for ((i = 0; i < records; i++)); do printf '%04d000000\n' "$i"; done >records.txt
printf '\0\0\0\0\n' >normal.bin

worker() {
  local failures=0 i key
  for ((i = 0; i < perWorker; i++)); do
    printf -v key '%04d' $((RANDOM % records))
    if ! "$build/bin/tavixcics" CICSUPD --commarea "$key" 2>>errors.txt | cmp -s - normal.bin; then
      failures=$((failures + 1))
    fi
  done
  echo "$failures" >"failures.$1"
}

# The sum of the counters (zoned digits, their low halves).
counterSum() {
  "$build/bin/tavixds" unload LOAD.KSDS unloaded.txt
  python3 -c 'import sys
total = 0
for line in open("unloaded.txt", "rb").read().split(b"\n"):
    if len(line) >= 10: total += int("".join(str(b & 15) for b in line[4:10]))
print(total)'
}

printf '%8s %12s %10s %10s\n' workers "trans/s" failures counters
for n in "${counts[@]}"; do
  "$build/bin/tavixds" delete LOAD.KSDS >/dev/null 2>&1 || true
  "$build/bin/tavixds" define LOAD.KSDS --ksds --keylen 4 --keyoff 0 --lrecl 10 >/dev/null
  "$build/bin/tavixds" load LOAD.KSDS records.txt >/dev/null
  rm -f failures.* errors.txt
  start=$(date +%s.%N)
  for ((w = 0; w < n; w++)); do worker "$w" & done
  wait
  end=$(date +%s.%N)
  failed=$(cat failures.* | paste -sd+ | bc)
  total=$((n * perWorker))
  sum=$(counterSum)
  agree=$([[ $sum -eq $((total - failed)) ]] && echo ok || echo "$sum")
  printf '%8d %12.1f %10d %10s\n' "$n" "$(echo "$total / ($end - $start)" | bc -l)" "$failed" "$agree"
done
