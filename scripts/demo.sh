#!/usr/bin/env bash
# A demo through the test host's hosttool, under Wine on a private Xvfb
# display: the x64 plug-ins installed with the sample themes in a plug-in
# folder, a host configuration folder with a realistic wincmd.ini and the
# host's main window. It lists the folder, selects two themes (showing the
# colour section before and after, the backups and what the host window
# received), selects the light/dark pair, saves pictures (icon contact
# sheets, details window, viewer dashboard, the viewer on the pair) and ends
# with "! Reset", showing the colours back and the user's
# own colour filters kept.
set -uo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
hue_env_self="$root/cmake/wine-run.sh"
. cmake/wine-env.sh
hue_wine_prefix_ready || { echo "demo: could not create the Wine prefix"; exit 1; }

demo="$root/build/demo"
plugins="$demo/plugins/Hueport"
host="$demo/host"
pictures="$demo/pictures"
rm -rf "$demo"
mkdir -p "$plugins/themes" "$host" "$pictures" "$demo/viewer"
bin="$root/build/win64/bin"
cp "$bin/Hueport.wfx64" "$bin/Huelens.wlx64" "$plugins/"
cp themes/*.json "$plugins/themes/"
sed 's/$/\r/' scripts/demo-wincmd.ini > "$host/wincmd.ini"
win() { echo "Z:${1//\//\\}"; }

hue_session_start

step() { printf '\n======== %s ========\n' "$*"; }
tool() {
    echo
    echo "\$ hosttool $*"
    cmake/wine-run.sh wine64 "$bin/hosttool.exe" "$@" --host "$(win "$host")"
}
# The colour sections as the host would read them, saved for comparison.
colors() { cmake/wine-run.sh wine64 "$bin/hosttool.exe" colors "$(win "$plugins")" --host "$(win "$host")" | tr -d '\r' > "$1"; }
plugin=$(win "$plugins")

step "1. The installation: both plug-ins and the sample themes in one folder; the host's configuration"
(cd "$demo" && find plugins host -type f | sort)
colors "$demo/colors-0-before.txt"
cat "$demo/colors-0-before.txt"

step "2. The host opens the plug-in's folder: one entry per theme, icons drawn once"
tool list "$plugin" || exit 1

step "3. Select \"Harbor Night\": colours move to color.ini (once), backups first, the theme is applied"
tool open "$plugin" "Harbor Night" || exit 1
colors "$demo/colors-1-harbor.txt"
echo
echo "--- the colour sections now (first 24 lines; $(grep -c '^  ColorFilter[0-9]*=' "$demo/colors-1-harbor.txt") colour filters in [Colors]):"
head -n 24 "$demo/colors-1-harbor.txt"
echo "--- the backups, byte copies from before the first change:"
(cd "$host" && ls -l -- *.bak-kolorix)
cmp -s "$host/wincmd.ini.bak-kolorix" <(sed 's/$/\r/' scripts/demo-wincmd.ini) \
    && echo "wincmd.ini.bak-kolorix is byte for byte the wincmd.ini from before"

step "4. Select a second theme, \"Paper Day\": a reload of the host's colours, no restart"
tool open "$plugin" "Paper Day" || exit 1
colors "$demo/colors-2-paper.txt"
echo
echo "--- what changed in the colour sections (diff, first 30 lines):"
diff -u "$demo/colors-1-harbor.txt" "$demo/colors-2-paper.txt" | sed -n '3,32p'

step "4b. Select the light/dark pair \"Day and Night\": Paper Day into [Colors], Harbor Night into [ColorsDark]"
tool open "$plugin" "Day and Night" || exit 1
colors "$demo/colors-2b-pair.txt"
echo
echo "--- the base colours of both sets now:"
grep -E '^\[|^  (BackColor|ForeColor)=' "$demo/colors-2b-pair.txt"

step "5. Pictures: the icons, the details window (Alt+Enter) and the viewer (F3)"
tool icons "$plugin" "$(win "$pictures/icons.png")" || exit 1
# The pair beside its two members alone, for a closer look at its icon.
mkdir -p "$demo/pair/themes"
cp "$plugins/Hueport.wfx64" "$plugins/Huelens.wlx64" "$demo/pair/"
cp "themes/Paper Day.json" "themes/Harbor Night.json" "themes/Day and Night.json" "$demo/pair/themes/"
tool icons "$(win "$demo/pair")" "$(win "$pictures/pair-icons.png")" || exit 1
tool get "$plugin" "Day and Night" "$(win "$demo/viewer/Day and Night.json")" || exit 1
tool view "$plugin" "$(win "$demo/viewer/Day and Night.hpjson")" --picture "$(win "$pictures/viewer-Day and Night.png")" || exit 1
tool properties "$plugin" "Harbor Night" --picture "$(win "$pictures/details-Harbor Night.png")" || exit 1
tool properties "$plugin" "Fog" --picture "$(win "$pictures/details-Fog.png")" || exit 1
tool get "$plugin" "Dune Dawn" "$(win "$demo/viewer/Dune Dawn.json")" || exit 1
tool view "$plugin" "$(win "$demo/viewer/Dune Dawn.hpjson")" --picture "$(win "$pictures/viewer-Dune Dawn.png")" || exit 1

step "6. \"! Reset\": the colours from before the first change, the user's filters kept"
tool open "$plugin" "! Reset" || exit 1
colors "$demo/colors-3-reset.txt"
echo
cat "$demo/colors-3-reset.txt"
echo
echo "--- compared with step 1 (diff):"
if diff -u "$demo/colors-0-before.txt" "$demo/colors-3-reset.txt" > "$demo/colors-reset.diff"; then
    echo "identical"
else
    sed -n '3,$p' "$demo/colors-reset.diff"
    echo "(filters the user recoloured since keep their new colour in place; filters added since follow)"
fi
echo "--- the backups the reset restored from, kept under numbered names (the next first change takes new ones):"
(cd "$host" && ls -l -- *.bak-kolorix*)
kept=0
while IFS= read -r line; do
    grep -qxF -- "$line" "$demo/colors-3-reset.txt" && kept=$((kept + 1))
done < <(grep '^  ColorFilter' "$demo/colors-0-before.txt")
echo "user colour filter entries kept: $kept of $(grep -c '^  ColorFilter' "$demo/colors-0-before.txt")"

echo
echo "demo folder: $demo"
echo "pictures:    $pictures"
ls -1 "$pictures" | sed 's/^/  /'
