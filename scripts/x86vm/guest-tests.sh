#!/bin/bash
# Runs inside the x86 guest (run-in-vm.sh, started by scripts/test.sh): every
# test program of a build folder, one after another, under one Xvfb and one
# wineserver, for the host to count.
#   guest-tests.sh BUILD_DIR RESULTS_DIR [PROGRAM...]
# For each BUILD_DIR/bin/test_*.exe it writes into RESULTS_DIR:
#   NAME.list  the program's --gtest_list_tests (what it should run)
#   NAME.out   its run, all tests, in one process (a Wine start costs ~1 s here)
#   NAME.rc    its exit code (124: it ran out of time)
# The guest is an emulated machine: Win32 calls ~15 times slower than on the
# host. HUE_EMULATED=1 makes the endurance tests short (see Rounds there).
set -u
build=$1 results=$2
shift 2
only=" $* "  # test programs to run (names without .exe); all when empty
mkdir -p "$results" && rm -f "$results"/*
export LC_ALL=C.UTF-8 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" HUE_EMULATED=1
unset HUE_SOAK
dispfile=$(mktemp)
Xvfb -displayfd 9 -screen 0 1600x1200x24 -nolisten tcp 9>"$dispfile" >/dev/null 2>&1 </dev/null &
for _ in $(seq 300); do [ -s "$dispfile" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$dispfile")"
wineserver -p
# Windows destroyed without a window manager wait 2 s unless Wine manages them.
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1 </dev/null
# A crashing program gets winedbg's backtrace on its output, not a crash
# window that waits on the display for a click until the time runs out.
wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1 </dev/null
# Programs run from the guest's own disk: executed from the 9p share (no page
# cache), some code pages come in unreadable and a program dies at a call
# into one (a page fault at the entry of main(), reading 00000002). Data (the
# corpus, fixtures) is only read and stays on the share, where the programs
# were built to find it. The local copy keeps the build folders' layout
# (<presets>/<preset>/bin) with the other presets' plug-ins, which the tests of
# the plug-in files look for beside their own.
presets=$(cd "$build/.." && pwd) preset=$(basename "$build")
local_presets=/root/hue-build
rm -rf "$local_presets"
for other in "$presets"/*/bin; do
    name=$(basename "$(dirname "$other")")
    mkdir -p "$local_presets/$name/bin"
    if [ "$name" = "$preset" ]; then
        cp -r "$other"/. "$local_presets/$name/bin/"
    else
        cp "$other"/Hueport.* "$other"/Huelens.* "$local_presets/$name/bin/" 2>/dev/null
    fi
done
bin=$local_presets/$preset/bin
# Keeps the desktop up between programs (as cmake/wine-env.sh does on the host).
anchor=$(mktemp -u); mkfifo "$anchor"
wine cmd.exe <>"$anchor" >/dev/null 2>&1 &
# run SECONDS OUTFILE PROGRAM ARGS...: as cmake/wine-run.sh, a program that
# ends with an error before writing a byte never started (Wine lost it): that
# is said, and it is started once more; one that wrote anything never is.
run() {
    local seconds=$1 out=$2; shift 2
    timeout "$seconds" wine "$@" >"$out" 2>&1 </dev/null
    local rc=$?
    if [ $rc -ne 0 ] && [ ! -s "$out" ]; then
        echo "$(basename "$1") ended with exit code $rc before writing anything: Wine did not start it; starting it once more" \
            | tee -a "$results/lost-starts"
        timeout "$seconds" wine "$@" >"$out" 2>&1 </dev/null
        rc=$?
    fi
    return $rc
}
# One program: its test list, then all its tests in one process.
run_program() {
    local exe=$1 name start
    name=$(basename "$exe" .exe)
    start=$(date +%s)
    run 300 "$results/$name.list" "$exe" --gtest_list_tests
    run 1800 "$results/$name.out" "$exe"
    echo $? >"$results/$name.rc"
    echo "$name: exit code $(cat "$results/$name.rc"), $(( $(date +%s) - start )) s"
}
# Two programs at a time (the guest has two processors, and one program keeps
# barely more than one busy); the ones that take longest here first, the
# others after them, so the run does not end on a long one alone. Measured
# here: import ~460 s (five whole-corpus listings), viewer ~240, hostcolors
# and commands ~120, roundtrip ~100, badinput ~90, pool ~80, core ~70, the
# others under 40.
programs=()
for name in test_import test_viewer test_hostcolors test_commands test_roundtrip test_badinput test_pool test_core; do
    [ -f "$bin/$name.exe" ] && programs+=("$bin/$name.exe")
done
for exe in "$bin"/test_*.exe; do
    [[ " ${programs[*]} " == *" $exe "* ]] || programs+=("$exe")
done
running=()
for exe in "${programs[@]}"; do
    name=$(basename "$exe" .exe)
    [ "$only" = "  " ] || [[ "$only" == *" $name "* ]] || continue
    while :; do
        alive=()
        for pid in "${running[@]}"; do kill -0 "$pid" 2>/dev/null && alive+=("$pid"); done
        running=("${alive[@]}")
        [ ${#running[@]} -lt 2 ] && break
        sleep 1
    done
    run_program "$exe" &
    running+=($!)
done
[ ${#running[@]} -eq 0 ] || wait "${running[@]}"
wineserver -k
