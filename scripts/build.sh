#!/usr/bin/env bash
# Configures (once) and builds one build tree: "asan" (tests), "release" (-O2: sample, benchmarks)
# or "fuzz" (clang, libFuzzer, ASan and UBSan: the fuzz targets, for scripts/fuzz.sh).
# Further arguments name the targets to build; without them every target is built. The release
# tree builds the tests and the benchmarks when their libraries are installed
# (scripts/install-deps.sh test); the asan and fuzz trees require them.
set -euo pipefail
kind=${1:-release}
shift || true
top=$(cd "$(dirname "$0")/.." && pwd)
dir="$top/build/$kind"
cxx=""
case "$kind" in
  # -g1: line tables and inlined frames, all the sanitizer reports need, without the variable
  # tracking that -g adds to every -O1 compile.
  asan)    flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" -DTAVIX_SANITIZE=ON
    -DTAVIX_TESTS=ON -DTAVIX_BENCH=ON) ;;
  release) flags=(-DCMAKE_BUILD_TYPE=Release) ;;
  fuzz)
    cxx=clang++
    flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g"
      -DCMAKE_C_FLAGS=-fsanitize=fuzzer-no-link -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link
      -DTAVIX_SANITIZE=ON -DTAVIX_FUZZ=ON -DTAVIX_TESTS=ON -DTAVIX_BENCH=OFF) ;;
  *) echo "usage: $0 asan|release|fuzz [target ...]" >&2; exit 2 ;;
esac
# A tree configured with another compiler is configured anew.
if [[ -n "$cxx" && -f "$dir/CMakeCache.txt" ]] && ! grep -q "^CMAKE_CXX_COMPILER:.*/$cxx\$" "$dir/CMakeCache.txt"; then
  echo "$dir: configured with another compiler; configuring it anew with $cxx" >&2
  rm -rf "$dir"
fi
# A tree that left out the tests or the benchmarks, their libraries missing, looks for them again.
if [[ ! -f "$dir/build.ninja" ]] || grep -q '^TAVIX_LEFT_OUT:INTERNAL=.' "$dir/CMakeCache.txt"; then
  if [[ -n "$cxx" ]]; then
    export CC=clang CXX="$cxx"
  fi
  cmake -S "$top" -B "$dir" -G Ninja "${flags[@]}" >/dev/null
fi
targets=()
[[ $# -eq 0 ]] || targets=(--target "$@")
cmake --build "$dir" "${targets[@]}" -- -j"$(nproc)"
