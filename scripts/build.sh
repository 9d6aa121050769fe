#!/usr/bin/env bash
# Configures (once) and builds one build tree: "asan" (tests) or "release" (-O2: sample, benchmarks).
# Further arguments name the targets to build; without them every target is built.
set -euo pipefail
kind=${1:-release}
shift || true
top=$(cd "$(dirname "$0")/.." && pwd)
dir="$top/build/$kind"
case "$kind" in
  asan)    flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g" -DTAVIX_SANITIZE=ON) ;;
  release) flags=(-DCMAKE_BUILD_TYPE=Release) ;;
  *) echo "usage: $0 asan|release [target ...]" >&2; exit 2 ;;
esac
if [[ ! -f "$dir/build.ninja" ]]; then
  cmake -S "$top" -B "$dir" -G Ninja "${flags[@]}" >/dev/null
fi
targets=()
[[ $# -eq 0 ]] || targets=(--target "$@")
cmake --build "$dir" "${targets[@]}" -- -j"$(nproc)"
