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
# writes into a file, which is passed on when it ends.
out=$(mktemp "${TMPDIR:-/tmp}/hue-wine.XXXXXX") || exit 1
"/usr/lib/wine/$loader" "$@" >"$out" 2>&1 </dev/null
rc=$?
cat "$out"
rm -f "$out"
exit $rc
