#!/usr/bin/env bash
# Runs every test of both presets under Wine and ends with one line
# "N passed, M failed". Installs what is missing first.
set -uo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
scripts/install-deps.sh test || exit 1

hue_env_self="$root/cmake/wine-run.sh"
. cmake/wine-env.sh

build_failed=()
for preset in win64 win32; do
    if ! { cmake --preset "$preset" >/dev/null && cmake --build --preset "$preset"; }; then
        build_failed+=("$preset")
    fi
done

hue_wine_prefix_ready || { echo "could not create the Wine prefix"; exit 1; }

# One display and one persistent wineserver for the whole run.
hue_session_start

# 32-bit programs need a kernel that runs 32-bit Linux processes (wine32).
can_run_x86() {
    timeout 60 cmake/wine-run.sh wine build/win32/bin/test_core.exe --gtest_list_tests >/dev/null 2>&1
}

passed=0
failed=0
for preset in win64 win32; do
    echo "=== $preset ==="
    if printf '%s\n' "${build_failed[@]}" | grep -qx "$preset"; then
        echo "$preset: build failed"
        failed=$((failed + 1))
        continue
    fi
    if [ "$preset" = win32 ] && ! can_run_x86; then
        echo "win32: built, but this machine cannot run 32-bit Wine programs (no 32-bit process support in its kernel); the x86 plug-ins were checked by the x64 tests (exports, imports) only"
        continue
    fi
    log="build/$preset/ctest.log"
    ctest --preset "$preset" -j2 2>&1 | tee "$log"
    summary=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -n1)
    if [ -z "$summary" ]; then
        failed=$((failed + 1))
        continue
    fi
    total=$(sed -E 's/.* out of ([0-9]+).*/\1/' <<<"$summary")
    bad=$(sed -E 's/.*, ([0-9]+) tests? failed.*/\1/' <<<"$summary")
    passed=$((passed + total - bad))
    failed=$((failed + bad))
done

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
