#!/usr/bin/env bash
# Runs every test of both presets and ends with one line "N passed, M failed",
# x64 and x86 together. Installs what is missing first.
#   x64: CTest under wine64, three at a time (the tests wait on windows and
#        on the pauses the plug-ins make for the host: two keep the two
#        processors only half busy).
#   x86: CTest under wine32 where the kernel runs 32-bit programs; elsewhere
#        every test program in one run of the emulated guest of scripts/x86vm/
#        (its image is built once per machine, into /var/cache/x86vm).
# A preset that could not be built, or whose programs could not be run at
# all, is a failure, never a silence; so is a skipped test (nothing here may
# skip: the corpus is part of the project). HUE_SOAK=1 (set by CI) runs the
# endurance tests at their full counts. HUE_X86=guest runs the x86 tests in
# the guest even where wine32 could run them, to check that path there too.
set -uo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
scripts/install-deps.sh test || exit 1

hue_env_self="$root/cmake/wine-run.sh"
. cmake/wine-env.sh

seconds_since() { echo $(( $(date +%s) - $1 )); }
run_start=$(date +%s)

build_failed=()
for preset in win64 win32; do
    if ! { cmake --preset "$preset" >/dev/null && cmake --build --preset "$preset"; }; then
        build_failed+=("$preset")
    fi
done
build_seconds=$(seconds_since "$run_start")
not_built() { printf '%s\n' "${build_failed[@]}" | grep -qx "$1"; }

hue_wine_prefix_ready || { echo "could not create the Wine prefix"; exit 1; }

# One display and one persistent wineserver for the whole run.
hue_session_start

# Programs that Wine did not start, each started once more (cmake/wine-run.sh).
export HUE_LOST_STARTS="$root/build/lost-starts.log"
rm -f "$HUE_LOST_STARTS"
# What a test stopped by its timeout wrote before CTest killed it.
export HUE_WINE_OUTPUT_DIR="$root/build/wine-output"
rm -rf "$HUE_WINE_OUTPUT_DIR"

# show_stopped_output: prints the output each killed test left behind.
show_stopped_output() {
    local cmd
    for cmd in "$HUE_WINE_OUTPUT_DIR"/*.cmd; do
        [ -e "$cmd" ] || continue
        echo "--- stopped before it ended: $(cat "$cmd")"
        tail -n 60 "${cmd%.cmd}"
        echo "---"
    done
}

passed=0
failed=0
notes=()

# ctest_preset PRESET: runs its CTest suite and adds its counts. A skipped
# test counts as failed.
ctest_preset() {
    local preset=$1 log="build/$1/ctest.log" summary total bad skipped
    ctest --preset "$preset" -j3 2>&1 | tee "$log"
    show_stopped_output
    # Programs still connected to a server that went away hang until their
    # timeout; later ones start a server of their own. Either way it is said.
    if ! hue_server_alive; then
        notes+=("$preset: the wine server started for this run ended while the tests ran")
    fi
    summary=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -n1)
    if [ -z "$summary" ]; then
        echo "$preset: CTest gave no result"
        failed=$((failed + 1))
        return
    fi
    total=$(sed -E 's/.* out of ([0-9]+).*/\1/' <<<"$summary")
    bad=$(sed -E 's/.*, ([0-9]+) tests? failed.*/\1/' <<<"$summary")
    skipped=$(grep -cE '^ *[0-9]+ - .* \((Skipped|Disabled|Not Run)\)$' "$log")
    [ "$skipped" -gt 0 ] && notes+=("$preset: $skipped tests skipped, counted as failed")
    passed=$((passed + total - bad - skipped))
    failed=$((failed + bad + skipped))
}

# starts_here PRESET LOADER: whether Wine starts the preset's test programs
# in this prefix at all. A prefix that cannot start them (a 32-bit program in
# a prefix made without its 32-bit half ends at once with "could not load
# kernel32.dll") would otherwise show as one failure among hundreds of
# passes: it is said plainly, and the preset counts as not run.
starts_here() {
    local preset=$1 loader=$2 program out rc
    program=$(ls "build/$preset/bin/"test_*.exe 2>/dev/null | head -n1)
    if [ -z "$program" ]; then
        echo "$preset: no test program was built: the $preset tests did not run"
        return 1
    fi
    out=$(cmake/wine-run.sh "$loader" "$program" --gtest_list_tests 2>&1)
    rc=$?
    if [ "$rc" -ne 0 ] || ! grep -qE '^  [^ ]' <<<"$out"; then
        echo "$preset: Wine cannot start the $preset test programs in the prefix $WINEPREFIX:"
        echo "  $(basename "$program") --gtest_list_tests ended with exit code $rc: $(grep -m1 . <<<"$out")"
        echo "$preset: none of the $preset tests ran"
        return 1
    fi
}

x64_start=$(date +%s)
echo "=== win64 ==="
if not_built win64; then
    echo "win64: build failed"
    failed=$((failed + 1))
elif ! starts_here win64 wine64; then
    failed=$((failed + 1))
else
    ctest_preset win64
fi
x64_seconds=$(seconds_since "$x64_start")

# guest_counts RESULTS: counts the test programs' results that
# scripts/x86vm/guest-tests.sh left: what each program listed and did not
# report "[       OK ]" for (failed, crashed, skipped, never reached) failed.
guest_counts() {
    local results=$1 list name listed ok bad rc programs=0
    for list in "$results"/*.list; do
        [ -e "$list" ] || continue
        name=$(basename "$list" .list)
        programs=$((programs + 1))
        listed=$(grep -cE '^  [^ ]' "$list")
        ok=$(grep -cE '^\[       OK \] ' "$results/$name.out" 2>/dev/null)
        rc=$(cat "$results/$name.rc" 2>/dev/null || echo none)
        bad=$((listed - ok))
        if [ "$listed" -eq 0 ]; then
            bad=1
            echo "x86 $name: listed no tests (exit code $rc):"; tail -n 5 "$list"
        elif [ "$bad" -gt 0 ] || [ "$rc" != 0 ]; then
            [ "$bad" -eq 0 ] && bad=1
            echo "x86 $name: $ok of $listed passed, exit code $rc:"
            grep -E '^\[  (FAILED|SKIPPED) \]|Failure|error:' "$results/$name.out" | head -n 40
            tail -n 3 "$results/$name.out"
        else
            echo "x86 $name: $ok passed"
        fi
        passed=$((passed + ok))
        failed=$((failed + bad))
    done
    if [ "$programs" -ne "$(ls build/win32/bin/test_*.exe | wc -l)" ]; then
        echo "x86: only $programs of the test programs reported"
        failed=$((failed + 1))
    fi
}

x86_start=$(date +%s)
x86_how=
echo "=== win32 ==="
if not_built win32; then
    echo "win32: build failed"
    failed=$((failed + 1))
elif [ "${HUE_X86:-}" != guest ] && scripts/kernel-runs-x86.sh; then
    x86_how="wine32 on this machine"
    if starts_here win32 wine; then
        ctest_preset win32
    else
        failed=$((failed + 1))
    fi
else
    why="this kernel runs no 32-bit programs"
    [ "${HUE_X86:-}" = guest ] && why="HUE_X86=guest"
    x86_how="the emulated x86 guest ($why)"
    echo "win32: $why: the x86 tests run in the emulated guest"
    results=build/win32/x86-results
    rm -rf "$results"
    if ! image_dir=$(scripts/x86vm/ensure-image.sh); then
        echo "win32: the x86 guest could not be set up: the x86 tests did not run"
        failed=$((failed + 1))
    else
        # The project is shared at its own path, so the folders the test
        # programs were built to read (corpus, fixtures) are where they expect.
        scripts/x86vm/run-in-vm.sh --image "$image_dir/image.img" --timeout 2400 --mount "$root" "$root" \
            bash scripts/x86vm/guest-tests.sh build/win32 "$results"
        vm_rc=$?
        [ "$vm_rc" -ne 0 ] && echo "win32: the guest run ended with exit code $vm_rc"
        guest_counts "$results"
        if [ -s "$results/lost-starts" ]; then
            notes+=("x86: $(wc -l <"$results/lost-starts") program starts lost by Wine, each started once more ($results/lost-starts)")
        fi
    fi
fi
x86_seconds=$(seconds_since "$x86_start")

if [ -s "$HUE_LOST_STARTS" ]; then
    notes+=("$(wc -l <"$HUE_LOST_STARTS") program starts lost by Wine, each started once more ($HUE_LOST_STARTS)")
fi
echo
echo "build ${build_seconds} s, x64 tests ${x64_seconds} s, x86 tests ${x86_seconds} s${x86_how:+ in $x86_how}, total $(seconds_since "$run_start") s${HUE_SOAK:+ (HUE_SOAK=$HUE_SOAK)}"
for note in "${notes[@]}"; do echo "note: $note"; done
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
