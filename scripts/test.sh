#!/usr/bin/env bash
# Installs what is missing, builds with the sanitizers and runs every test. The same tree links
# each fuzz harness, compiled by clang++, with libFuzzer and its libraries (<target>_check) and
# runs it once over its seeds (tests <target>_corpus): every library is compiled once.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh" test
"$top/scripts/build.sh" asan
cd "$top/build/asan"
ctest --output-on-failure -j"$(nproc)" --timeout 600
