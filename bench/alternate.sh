#!/usr/bin/env bash
# Compares one benchmark of two release builds, run in turn on one pinned core:
#   bench/alternate.sh <old build dir> <new build dir> <bench> <filter> [pairs=10] [core=1]
# e.g. bench/alternate.sh /tmp/old/build/release build/release vm_loop_bench vm_tight_insn
# Prints the first counter of each run, the medians and the new/old ratio of the medians.
set -euo pipefail
old=$1 new=$2 bench=$3 filter=$4 pairs=${5:-10} core=${6:-1}
runOnce() {
  TMPDIR=${TMPDIR:-/dev/shm} taskset -c "$core" "$1/bin/$bench" --benchmark_filter="$filter" 2>/dev/null |
    grep -o '[a-z_]*_per_sec=[0-9.]*' | head -1 | cut -d= -f2
}
results=$(for ((i = 0; i < pairs; i++)); do
  echo "old $(runOnce "$old")"
  echo "new $(runOnce "$new")"
done)
echo "$results"
python3 - "$results" <<'PY'
import statistics, sys
runs = {"old": [], "new": []}
for line in sys.argv[1].splitlines():
    build, value = line.split()
    runs[build].append(float(value))
old, new = statistics.median(runs["old"]), statistics.median(runs["new"])
print(f"median old {old:g}  new {new:g}  new/old {new / old:.4f}")
PY
