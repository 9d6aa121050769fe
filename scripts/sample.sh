#!/usr/bin/env bash
# Installs what is missing, builds the optimized tree and runs the bundled sample.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh"
"$top/scripts/build.sh" release
export TAVIX_HOME="$top/build/release"
"$TAVIX_HOME/bin/tavix" --list
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$top/samples/HELLO.asmi" "$work/"
"$TAVIX_HOME/bin/tavixa" -i "$work/HELLO.asmi" -o "$work/HELLO.asmo"
