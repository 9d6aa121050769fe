#!/usr/bin/env bash
# Configures (once) and builds one build tree: "asan" (tests) or "release" (-O2: sample, benchmarks).
set -euo pipefail
kind=${1:-release}
top=$(cd "$(dirname "$0")/.." && pwd)
dir="$top/build/$kind"
case "$kind" in
  asan)    flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g" -DTAVIX_SANITIZE=ON) ;;
  release) flags=(-DCMAKE_BUILD_TYPE=Release) ;;
  *) echo "usage: $0 asan|release" >&2; exit 2 ;;
esac
if [[ ! -f "$dir/build.ninja" ]]; then
  cmake -S "$top" -B "$dir" -G Ninja "${flags[@]}" >/dev/null
fi
cmake --build "$dir" -- -j"$(nproc)"
