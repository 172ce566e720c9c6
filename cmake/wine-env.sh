# Sourced by wine-run.sh and the scripts: the fixed Wine environment.
hue_root=$(cd "$(dirname "${hue_env_self:-$0}")/.." 2>/dev/null && pwd)
: "${HUE_WINEPREFIX:=$hue_root/build/wineprefix}"
export WINEPREFIX="$HUE_WINEPREFIX"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
# The ANSI code page follows LC_ALL: C.UTF-8 gives 1252.
export LC_ALL=C.UTF-8
export WINEARCH=win64

# The prefix's readiness mark (.hue-ready) names the halves it was made with:
# "x64", or "x64 x86" when wine32 was installed and the kernel runs 32-bit
# programs at the time. wine64 alone makes a prefix whose 32-bit half
# (drive_c/windows/syswow64) stays empty, and such a prefix can never start
# an x86 program ("could not load kernel32.dll") even after wine32 arrives:
# the main job makes the prefix before the test command installs wine32, so
# a prefix without the half it is now asked for is made afresh. (A mark from
# before the halves were recorded is empty: it counts as "x64".)
hue_wine_x86_runnable() {
    [ -x /usr/lib/wine/wine ] && "$hue_root/scripts/kernel-runs-x86.sh"
}
# hue_wine_prefix_halves: the halves the prefix holds now (read from the
# prefix itself, not from the mark).
hue_wine_prefix_halves() {
    if [ -e "$WINEPREFIX/drive_c/windows/syswow64/kernel32.dll" ]; then echo "x64 x86"; else echo "x64"; fi
}
hue_wine_prefix_usable() {
    local mark
    [ -f "$WINEPREFIX/.hue-ready" ] || return 1
    mark=$(cat "$WINEPREFIX/.hue-ready")
    [ "$mark" = "x64 x86" ] && return 0
    # Made with the 64-bit half only: enough unless wine32 could run here now.
    ! hue_wine_x86_runnable
}
# Creates the prefix once (serialised, so parallel test runs wait for it),
# and again when it lacks the 32-bit half that wine32 could now run.
hue_wine_prefix_ready() {
    hue_wine_prefix_usable && return 0
    mkdir -p "$(dirname "$WINEPREFIX")"
    (
        flock 9
        if ! hue_wine_prefix_usable; then
            if [ -e "$WINEPREFIX" ]; then
                echo "Wine prefix $WINEPREFIX: made without the 32-bit half that wine32 can run now; making it afresh" >&2
                /usr/lib/wine/wineserver -k >/dev/null 2>&1
                rm -rf "$WINEPREFIX"
            fi
            /usr/lib/wine/wine64 wineboot -i >/dev/null 2>&1 </dev/null
            # Without a window manager, destroying a visible window waits 2 s
            # unless Wine manages its windows itself.
            /usr/lib/wine/wine64 reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1 </dev/null
            # A crash prints winedbg's backtrace into the test's output
            # instead of opening a window that waits for a click.
            /usr/lib/wine/wine64 reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1 </dev/null
            /usr/lib/wine/wineserver -w
            halves=$(hue_wine_prefix_halves)
            if [ "$halves" != "x64 x86" ] && hue_wine_x86_runnable; then
                echo "Wine prefix $WINEPREFIX: wine32 is installed and the kernel runs 32-bit programs, but wineboot made no 32-bit half (drive_c/windows/syswow64 holds no kernel32.dll)" >&2
                exit 1
            fi
            [ -d "$WINEPREFIX/drive_c" ] || { echo "Wine prefix $WINEPREFIX: wineboot made no prefix" >&2; exit 1; }
            echo "$halves" >"$WINEPREFIX/.hue-ready"
        fi
    ) 9>"$WINEPREFIX.lock"
}

# A private Xvfb display and a persistent wineserver for one run of a script;
# both end with the script (EXIT trap). Wine's background services are started
# here, detached from the script's output, so no later program's caller waits
# on a pipe they hold.
hue_xvfb_pid=
hue_server_pid=
hue_anchor_fifo=
hue_session_end() {
    /usr/lib/wine/wineserver -k >/dev/null 2>&1
    [ -n "$hue_xvfb_pid" ] && kill "$hue_xvfb_pid" >/dev/null 2>&1
    [ -n "$hue_anchor_fifo" ] && rm -f "$hue_anchor_fifo"
}
# hue_server_alive: whether the session's wine server still runs (a server
# that ended is no longer a running process, even before it is reaped).
hue_server_alive() {
    [ -n "$hue_server_pid" ] && readlink "/proc/$hue_server_pid/cwd" >/dev/null 2>&1
}
hue_session_start() {
    trap hue_session_end EXIT
    local dispfile
    dispfile=$(mktemp)
    # HUE_SCREEN (for example 1280x800x24) looks at the windows on a smaller screen.
    Xvfb -displayfd 9 -screen 0 "${HUE_SCREEN:-1600x1200x24}" -nolisten tcp 9>"$dispfile" >/dev/null 2>&1 </dev/null &
    hue_xvfb_pid=$!
    for _ in $(seq 100); do [ -s "$dispfile" ] && break; sleep 0.1; done
    export DISPLAY=":$(head -n1 "$dispfile")"
    rm -f "$dispfile"
    /usr/lib/wine/wineserver -p >/dev/null 2>&1 </dev/null
    # Remembered, so a script can tell whether it lasted the whole run.
    hue_server_pid=$(pgrep -n -f '^/usr/lib/wine/wineserver')
    /usr/lib/wine/wine64 wineboot >/dev/null 2>&1 </dev/null
    # The wine server closes a desktop one second after the last program on it
    # ends (its explorer quits), and the next program to start brings up a new
    # one: between two tests, or two parallel ones, every start would race a
    # desktop going down or coming up. One idle program (cmd.exe waiting on a
    # pipe nobody writes; it links user32, so it counts as the desktop's user)
    # keeps the one desktop of the run alive until wineserver -k ends it.
    hue_anchor_fifo=$(mktemp -u "${TMPDIR:-/tmp}/hue-anchor.XXXXXX")
    mkfifo "$hue_anchor_fifo" &&
        /usr/lib/wine/wine64 cmd.exe <>"$hue_anchor_fifo" >/dev/null 2>&1 &
}
