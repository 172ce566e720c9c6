#!/usr/bin/env bash
# The main job: installs the toolchain where missing, builds both presets and
# puts the plug-ins into dist/ (dist/x64 and dist/x86) with the release
# archive, then runs a short demo of Hueport through the test host.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
for preset in win64 win32; do
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset" --target Hueport Huelens hosttool recorder
done
version=$(sed -nE 's/^project\(Hueport .*VERSION ([0-9.]+).*/\1/p' CMakeLists.txt)
rm -rf dist
mkdir -p dist/x64 dist/x86
cp build/win64/bin/Hueport.wfx64 build/win64/bin/Huelens.wlx64 dist/x64/
cp build/win32/bin/Hueport.wfx build/win32/bin/Huelens.wlx dist/x86/

# The release archive: both builds, the sample themes and the install text.
stage="dist/Hueport-$version"
mkdir -p "$stage"
cp -r dist/x64 dist/x86 "$stage/"
mkdir -p "$stage/x64/themes" "$stage/x86/themes"
cp themes/*.json "$stage/x64/themes/"
cp themes/*.json "$stage/x86/themes/"
cp INSTALL.txt "$stage/"
(cd dist && cmake -E tar cf "Hueport-$version.zip" --format=zip "Hueport-$version")
rm -rf "$stage"

echo "plug-ins and release archive in $(pwd)/dist:"
ls -l dist dist/x64 dist/x86

scripts/demo.sh
