#!/usr/bin/env bash
# Installs what is missing, builds the optimized tree, compiles the bundled
# sample source with tavix and runs it in the virtual machine.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh"
"$top/scripts/build.sh" release
export TAVIX_HOME="$top/build/release"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$top/samples/SUMTAB.asm" "$work/"
cd "$work"
echo "== tavix SUMTAB.asm"
"$TAVIX_HOME/bin/tavix" SUMTAB.asm
echo "== SUMTAB.asmi (the preprocessed source)"
cat SUMTAB.asmi
echo "== SUMTAB run in the virtual machine: the return code is the sum of the table"
STEPLIB="$work" "$TAVIX_HOME/bin/vm_runner" SUMTAB
echo "== tavix MACDEMO.asm (macros, a SETA/AIF loop, COPY and a library macro from samples/maclib)"
cp "$top/samples/MACDEMO.asm" "$work/"
TAVIX_MACLIB="$top/samples/maclib" "$TAVIX_HOME/bin/tavix" MACDEMO.asm
echo "== MACDEMO run in the virtual machine: the return code is 42"
STEPLIB="$work" "$TAVIX_HOME/bin/vm_runner" MACDEMO
echo "== tavix SALESRPT.asm (a batch step on data sets, macros from samples/maclib)"
cp "$top/samples/SALESRPT.asm" "$top/samples/SALES.txt" "$work/"
TAVIX_MACLIB="$top/samples/maclib" "$TAVIX_HOME/bin/tavix" SALESRPT.asm
export TAVIX_DSROOT="$work/datasets"
echo "== tavixds define SALES.REPORT: the cataloged data set the step writes"
"$TAVIX_HOME/bin/tavixds" define SALES.REPORT --ps --recfm FB --lrecl 80
echo "== SALESRPT run: reads SALES.txt, totals the amounts, reports to the console and SALES.REPORT"
DD_SALES="$work/SALES.txt" DD_REPORT='SYSOUT=*' DD_SUMMARY='DSN=SALES.REPORT,DISP=OLD' \
  STEPLIB="$work" "$TAVIX_HOME/bin/vm_runner" SALESRPT
echo "== tavixds print SALES.REPORT"
"$TAVIX_HOME/bin/tavixds" print SALES.REPORT
echo "== tavix --enable-cics CICSDEMO.asm (a CICS transaction; EXEC CICS by our translator)"
cp "$top/samples/CICSDEMO.asm" "$top/samples/ACCOUNTS.txt" "$work/"
STONEGATE_HOME="$TAVIX_HOME" "$TAVIX_HOME/bin/tavix" --enable-cics CICSDEMO.asm
echo "== tavixds define and load DEMO.ACCOUNTS: the key-sequenced cluster the transaction reads"
"$TAVIX_HOME/bin/tavixds" define DEMO.ACCOUNTS --ksds --keylen 6 --keyoff 0 --lrecl 33
"$TAVIX_HOME/bin/tavixds" load DEMO.ACCOUNTS ACCOUNTS.txt
echo "== CICSDEMO run by tavixcics: deposit 250 on ACC002; the COMMAREA returned is printed"
STEPLIB="$work" DD_ACCOUNTS=DSN=DEMO.ACCOUNTS "$TAVIX_HOME/bin/tavixcics" CICSDEMO --commarea ACC0020000250
