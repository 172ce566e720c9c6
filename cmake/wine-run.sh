#!/bin/sh
# Runs a Windows program under Wine the same way every time:
#   wine-run.sh wine64|wine program.exe [args...]
# One prefix (build/wineprefix, or $HUE_WINEPREFIX) is created once and reused;
# a fixed locale pins the ANSI code page to 1252; no Mono/Gecko prompts.
loader=$1; shift
here=$(cd "$(dirname "$0")" && pwd)
. "$here/wine-env.sh"
hue_wine_prefix_ready || exit 1
exec "/usr/lib/wine/$loader" "$@"
