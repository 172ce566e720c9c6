#!/usr/bin/env bash
# The main job: installs the toolchain where missing, builds both presets,
# puts the plug-ins into dist/ (dist/x64, dist/x86) with the release archive
# dist/hueport-<version>.zip, then runs the demo through the test host.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
scripts/install-deps.sh
for preset in win64 win32; do
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset" --target Hueport Huelens hosttool recorder
done
# The one version number: project(... VERSION x.y.z) in CMakeLists.txt, which
# also goes into the plug-ins' version resources.
version=$(sed -nE 's/^project\(Hueport .*VERSION ([0-9.]+).*/\1/p' CMakeLists.txt)
rm -rf dist
mkdir -p dist/x64 dist/x86
cp build/win64/bin/Hueport.wfx64 build/win64/bin/Huelens.wlx64 dist/x64/
cp build/win32/bin/Hueport.wfx build/win32/bin/Huelens.wlx dist/x86/

# The release archive: one folder with both builds (the file names tell the
# bitness apart), the sample themes and the install text.
stage="dist/hueport-$version"
mkdir -p "$stage/themes"
cp dist/x64/* dist/x86/* "$stage/"
cp themes/*.json "$stage/themes/"
sed 's/$/\r/' INSTALL.txt > "$stage/INSTALL.txt"
(cd dist && cmake -E tar cf "hueport-$version.zip" --format=zip "hueport-$version")
rm -rf "$stage"
archive="$root/dist/hueport-$version.zip"
echo "release archive $archive:"
unzip -l "$archive" 2>/dev/null || cmake -E tar tf "$archive"

scripts/demo.sh

echo
echo "======== Done ========"
echo "release archive: $archive"
echo "plug-ins:        $root/dist/x64, $root/dist/x86"
echo "demo folder:     $root/build/demo"
echo "pictures:        $root/build/demo/pictures"
