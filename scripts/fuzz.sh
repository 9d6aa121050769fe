#!/usr/bin/env bash
# Builds the libFuzzer target of the assembler front end with clang, ASan and UBSan in
# build/fuzz and fuzzes it for the given number of seconds (default 600).
# FUZZ_JOBS=n runs n fuzzing processes in parallel (logs in build/fuzz/fuzz-<i>.log).
# Crash, leak and timeout reproducers land in build/fuzz/artifacts/.
set -euo pipefail
seconds=${1:-600}
jobs=${FUZZ_JOBS:-1}
top=$(cd "$(dirname "$0")/.." && pwd)
dir="$top/build/fuzz"

"$top/scripts/install-deps.sh"
if [[ ! -f "$dir/build.ninja" ]]; then
  CC=clang CXX=clang++ cmake -S "$top" -B "$dir" -G Ninja \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g" \
    -DCMAKE_C_FLAGS=-fsanitize=fuzzer-no-link -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link \
    -DTAVIX_SANITIZE=ON -DTAVIX_FUZZ=ON -DTAVIX_BENCH=OFF >/dev/null
fi
cmake --build "$dir" --target asm_parse_fuzz -- -j"$(nproc)"

# New inputs go to the first (scratch) corpus; the seed corpus stays as it is.
mkdir -p "$dir/corpus/asm_parse" "$dir/artifacts"
cd "$dir"
args=(
  -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=4096
  -close_fd_mask=1 -print_final_stats=1
  -dict="$top/tests/fuzz/asm_parse.dict"
  -artifact_prefix="$dir/artifacts/"
)
if [[ "$jobs" -gt 1 ]]; then
  args+=(-jobs="$jobs" -workers="$jobs")
fi
exec "$dir/bin/asm_parse_fuzz" "${args[@]}" "$dir/corpus/asm_parse" "$top/tests/fuzz/corpus/asm_parse"
