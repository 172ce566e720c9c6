#!/bin/sh
# Runs a Windows program under Wine the same way every time:
#   wine-run.sh wine64|wine program.exe [args...]
# One prefix (build/wineprefix, or $HUE_WINEPREFIX) is created once and reused;
# a fixed locale pins the ANSI code page to 1252; no Mono/Gecko prompts.
loader=$1; shift
here=$(cd "$(dirname "$0")" && pwd)
hue_env_self="$here/wine-run.sh"
. "$here/wine-env.sh"
hue_wine_prefix_ready || exit 1
# Wine's background processes inherit the first program's output handles and
# would hold a caller's pipe open (CTest would wait for them): the program
# writes into a file, which is passed on when it ends and then removed.
# CTest ends a test that runs out of time with SIGKILL, which no trap sees:
# the file then stays, beside a note of the command, in HUE_WINE_OUTPUT_DIR
# (test.sh sets it and shows what such tests wrote before they were stopped).
outdir=${HUE_WINE_OUTPUT_DIR:-${TMPDIR:-/tmp}}
mkdir -p "$outdir" 2>/dev/null
out=$(mktemp "$outdir/hue-wine.XXXXXX") || exit 1
trap 'rm -f "$out" "$out.cmd"' EXIT
[ -n "${HUE_WINE_OUTPUT_DIR:-}" ] && echo "$*" >"$out.cmd"
trap 'exit 143' TERM INT HUP
run() {
    "/usr/lib/wine/$loader" "$@" >"$out" 2>&1 </dev/null
    rc=$?
}
run "$@"
# A program that ends with an error before writing a single byte never reached
# its tests: every test program prints (and flushes) GoogleTest's header
# before the first test, and a test that fails or crashes leaves at least its
# "[ RUN ]" line. That is Wine losing the start, not a result: it is said
# plainly, logged (HUE_LOST_STARTS names the file; test.sh counts them), and
# the program is started once more. A program that wrote anything is never run
# again, so a product failure cannot be retried into a pass; one that dies
# before its first line every time fails the second time too.
if [ "$rc" -ne 0 ] && [ ! -s "$out" ]; then
    lost="wine-run: $(basename "$1") ended with exit code $rc before writing anything: Wine did not start it"
    [ -n "${HUE_LOST_STARTS:-}" ] && echo "$lost: $*" >>"$HUE_LOST_STARTS"
    echo "$lost; starting it once more"
    run "$@"
    if [ "$rc" -ne 0 ] && [ ! -s "$out" ]; then
        echo "wine-run: $(basename "$1") again ended with exit code $rc before writing anything: it cannot be started under Wine here (no test ran)"
        exit "$rc"
    fi
fi
cat "$out"
exit $rc
