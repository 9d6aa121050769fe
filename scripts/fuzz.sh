#!/usr/bin/env bash
# Builds a libFuzzer target (assembler, preprocessor, source miner or virtual machine) with clang, ASan and UBSan
# in build/fuzz and fuzzes it for the given number of seconds (default 600).
#   scripts/fuzz.sh [seconds] [asm_parse|asm_assemble|vm_object|vm_debug_packet|pre_reader|pre_source|vaded_source|bookgen_source|extension_record]
# asm_parse (default): scanner, parser and module building; asm_assemble: whole sources
# (parse, analysis, generation, object writing); vm_object: object files loaded by the
# virtual machine; vm_debug_packet: packets received by the debug server; pre_reader: the
# preprocessor's source reader; pre_source: whole sources through the preprocessor (read,
# parse, blocks, interpreter); vaded_source: whole sources through the source miner (preprocess,
# per-line parsing, analysis, XML document); bookgen_source: intermediate sources through bookgen -i
# in memory (scanner, grammar, size analysis, copybook writer); extension_record: the records of
# extensions in place, as any writer of a file may forge them.
# FUZZ_JOBS=n runs n fuzzing processes in parallel (logs in build/fuzz/<target>/fuzz-<i>.log).
# Crash, leak and timeout reproducers land in build/fuzz/artifacts/<target>/.
set -euo pipefail
seconds=${1:-600}
target=${2:-asm_parse}
jobs=${FUZZ_JOBS:-1}
top=$(cd "$(dirname "$0")/.." && pwd)
dir="$top/build/fuzz"

# Per target: dictionary, seed corpus and memory limit. The preprocessor keeps the trees of
# every run until the process ends: pre_source grows by tens of KB per input.
rss=2048
case "$target" in
  asm_parse|asm_assemble|vm_object|vm_debug_packet|extension_record)
    dict="$top/tests/fuzz/$target.dict"; seeds="$top/tests/fuzz/corpus/$target" ;;
  pre_reader) dict="$top/tests/fuzz/pre_source.dict"; seeds="$top/tests/pre_reader/corpus" ;;
  pre_source) dict="$top/tests/fuzz/pre_source.dict"; seeds="$top/tests/pre_fuzz/corpus"; rss=4096 ;;
  vaded_source) dict="$top/tests/fuzz/pre_source.dict"; seeds="$top/tests/fuzz/corpus/vaded_source"; rss=4096 ;;
  bookgen_source) dict="$top/tests/fuzz/bookgen_source.dict"; seeds="$top/tests/fuzz/corpus/bookgen_source" ;;
  *) echo "usage: $0 [seconds] [asm_parse|asm_assemble|vm_object|vm_debug_packet|pre_reader|pre_source|vaded_source|bookgen_source|extension_record]" >&2; exit 2 ;;
esac

"$top/scripts/install-deps.sh" test
"$top/scripts/build.sh" fuzz "${target}_fuzz"

# New inputs go to the first (scratch) corpus; the seed corpus stays as it is.
mkdir -p "$dir/corpus/$target" "$dir/artifacts/$target" "$dir/$target"
cd "$dir/$target"
args=(
  -max_total_time="$seconds" -timeout=10 -rss_limit_mb="$rss" -max_len=4096
  -close_fd_mask=1 -print_final_stats=1
  -dict="$dict"
  -artifact_prefix="$dir/artifacts/$target/"
)
if [[ "$jobs" -gt 1 ]]; then
  args+=(-jobs="$jobs" -workers="$jobs")
fi
exec "$dir/bin/${target}_fuzz" "${args[@]}" "$dir/corpus/$target" "$seeds"
