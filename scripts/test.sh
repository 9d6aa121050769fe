#!/usr/bin/env bash
# Installs what is missing, builds with the sanitizers and runs every test. The fuzz targets are
# built with clang too (build/fuzz-check, libraries included) and run once over their seeds.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh"
"$top/scripts/build.sh" asan
"$top/scripts/build.sh" fuzz-check fuzz_targets
(cd "$top/build/fuzz-check" && ctest --output-on-failure -j"$(nproc)" -R '_fuzz_corpus$')
cd "$top/build/asan"
ctest --output-on-failure -j"$(nproc)" --timeout 600
