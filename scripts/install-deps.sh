#!/usr/bin/env bash
# Installs the Debian packages one kind of work needs, and only those:
#   install-deps.sh build   what scripts/sample.sh builds and runs: every program and library
#   install-deps.sh test    that, and what the tests, their reference tools, the fuzz harnesses
#                           and the benchmarks need (scripts/test.sh, scripts/fuzz.sh)
# Idempotent: when everything is present it only checks and returns, asking for nothing.
# Without root it installs through sudo when sudo lets it (at once, or after a password typed
# at a terminal); otherwise it names the missing packages for an administrator and ends with
# status 1, installing nothing.
set -euo pipefail

# The programs and libraries, optimized (build/release): compiler, build tools, the scanner
# and parser generators, and the libraries the programs link.
build_packages=(
  g++ cmake ninja-build pkg-config
  bison flex libfl-dev
  libjsoncpp-dev libsqlite3-dev
)
# The tests and the benchmarks: their libraries (GoogleTest, tinyxml2 that checks the XML
# documents, Google Benchmark), lld that links the sanitizer build, the reference tools the
# tests compare with (an s390x assembler run by qemu, COBOL, an XML checker) and clang with
# libFuzzer for the fuzz harnesses.
test_packages=(
  lld
  libgtest-dev libgmock-dev libtinyxml2-dev libbenchmark-dev
  binutils-s390x-linux-gnu qemu-user
  gnucobol libxml2-utils strace
  clang libclang-rt-14-dev
)

case "${1:-}" in
  build) packages=("${build_packages[@]}") ;;
  test)  packages=("${build_packages[@]}" "${test_packages[@]}") ;;
  *) echo "usage: $0 build|test" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done

[[ ${#missing[@]} -eq 0 ]] && exit 0

# How this user may install: directly as root, through sudo without a password, or through
# sudo with a password asked at a terminal; nothing else is tried.
sudo_cmd=()
if [[ $(id -u) -ne 0 ]]; then
  if command -v sudo >/dev/null && { sudo -n true 2>/dev/null || { [[ -t 0 ]] && sudo -v; }; }; then
    sudo_cmd=(sudo)
  else
    cat >&2 <<EOF
$(basename "$0"): these Debian packages are missing: ${missing[*]}
They cannot be installed from here: this user is not root, and sudo is missing or refused
(sudo -n true failed, and no terminal took a password). Ask an administrator of this machine to run
  apt-get install ${missing[*]}
then run the command again: with every package present it goes on without asking for anything.
EOF
    exit 1
  fi
fi

echo "installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
