#!/usr/bin/env bash
# The main job: installs the toolchain where missing, builds both presets and
# puts the plug-ins into dist/ (dist/x64 and dist/x86).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
for preset in win64 win32; do
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset" --target Hueport Huelens
done
rm -rf dist
mkdir -p dist/x64 dist/x86
cp build/win64/bin/Hueport.wfx64 build/win64/bin/Huelens.wlx64 dist/x64/
cp build/win32/bin/Hueport.wfx build/win32/bin/Huelens.wlx dist/x86/
echo "plug-ins in $(pwd)/dist:"
ls -l dist/x64 dist/x86
