#!/usr/bin/env bash
# The README's pictures of the details window, the viewer and the panel
# preview, at 100 % and 150 % (96 and 144 DPI), made with hosttool under Wine
# on a private Xvfb display from the built x64 plug-ins (build/win64). Also
# 200 % (192 DPI), a small viewer, a wide viewer (the preview beside the
# cards) and the extension editor into build/pictures, to look at.
# The DPI is Wine's screen resolution (LogPixels), which hosttool --dpi sets
# for one run and restores: run this while no test runs in the same prefix.
set -uo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
hue_env_self="$root/cmake/wine-run.sh"
. cmake/wine-env.sh
hue_wine_prefix_ready || { echo "pictures: could not create the Wine prefix"; exit 1; }
bin="$root/build/win64/bin"
[ -f "$bin/hosttool.exe" ] || { echo "pictures: build the win64 preset first"; exit 1; }

work="$root/build/pictures"
rm -rf "$work"
mkdir -p "$work/plugin/themes"
cp "corpus/windowsterminal/Dracula.json" "corpus/windowsterminal/Catppuccin Mocha.json" \
    "corpus/windowsterminal/Atom One Light.json" "$work/plugin/themes/"
# The sample pair and its two members.
cp "themes/Day and Night.json" "themes/Paper Day.json" "themes/Harbor Night.json" "$work/plugin/themes/"
cp "corpus/windowsterminal/Catppuccin Mocha.json" "$work/Catppuccin Mocha.hpjson"
cp "themes/Day and Night.json" "$work/Day and Night.hpjson"
win() { echo "Z:${1//\//\\}"; }

hue_session_start

tool() { cmake/wine-run.sh wine64 "$bin/hosttool.exe" "$@" | grep -E '^picture|resolution'; }
plugin=$(win "$work/plugin")
copy=$(win "$work/Catppuccin Mocha.hpjson")
for dpi in 96 144 192; do
    tool properties "$plugin" Dracula --dpi "$dpi" --picture "$(win "$work/details-$dpi.png")"
    tool view "$plugin" "$copy" --dpi "$dpi" --picture "$(win "$work/viewer-$dpi.png")"
    tool view "$plugin" "$copy" --dpi "$dpi" --editor --picture "$(win "$work/editor-$dpi.png")"
done
tool view "$plugin" "$copy" --dpi 144 --size 600x400 --picture "$(win "$work/viewer-600x400-144.png")"
# Small windows (pixels of the screen, at each DPI), and the sample pair:
# its light member, and its dark member with both of its panels.
pair=$(win "$work/Day and Night.hpjson")
for dpi in 96 144 192; do
    tool view "$plugin" "$copy" --dpi "$dpi" --size 300x200 --picture "$(win "$work/viewer-300x200-$dpi.png")"
    for size in 300x200 400x300; do
        tool view "$plugin" "$copy" --dpi "$dpi" --size "$size" --editor --picture "$(win "$work/editor-$size-$dpi.png")"
    done
    tool view "$plugin" "$pair" --dpi "$dpi" --picture "$(win "$work/viewer-pair-$dpi.png")"
done
tool view "$plugin" "$pair" --dpi 96 --size 760x1100 --dark-member --picture "$(win "$work/viewer-pair-dark-96.png")"
tool view "$plugin" "$copy" --dpi 96 --size 1280x720 --picture "$(win "$work/viewer-1280x720-96.png")"

# The panel preview of a dark theme, a light theme and the sample pair, as
# the details window shows it (on the sample host configuration, whose own
# filters are part of it).
for dpi in 96 144; do
    tool preview "$plugin" Dracula "$(win "$work/preview-dark-$dpi.png")" --dpi "$dpi"
    tool preview "$plugin" "Atom One Light" "$(win "$work/preview-light-$dpi.png")" --dpi "$dpi"
    tool preview "$plugin" "Day and Night" "$(win "$work/preview-pair-$dpi.png")" --dpi "$dpi"
done

# Grass, whose colours lie close to its green background: the details window
# with the contrast repair off (MinimumContrast=1: the theme's own colours,
# as the window showed them before the repair was shown there) and at its
# default of 3:1.
for kind in before after; do
    mkdir -p "$work/grass-$kind/themes"
    cp "corpus/windowsterminal/Grass.json" "$work/grass-$kind/themes/"
done
printf '[Kolorix]\r\nMinimumContrast=1\r\n' > "$work/grass-before/Hueport.ini"
for dpi in 96 144; do
    for kind in before after; do
        tool properties "$(win "$work/grass-$kind")" Grass --dpi "$dpi" \
            --picture "$(win "$work/details-grass-$kind-$dpi.png")"
    done
done

cp "$work/details-96.png" docs/details-dialog.png
cp "$work/viewer-96.png" docs/viewer-dashboard.png
# One scheme's panel preview without and with ColorBlindSafe (its red and
# green files alike to a red-green blind eye without it).
for kind in off on; do
    mkdir -p "$work/colorblind-$kind/themes"
    cp "corpus/windowsterminal/Everforest Dark Hard.json" "$work/colorblind-$kind/themes/"
done
printf '[Kolorix]\r\nColorBlindSafe=1\r\n' > "$work/colorblind-on/Hueport.ini"
for kind in off on; do
    tool preview "$(win "$work/colorblind-$kind")" "Everforest Dark Hard" "$(win "$work/preview-colorblind-$kind-144.png")" --dpi 144
done

cp "$work/details-144.png" docs/details-dialog-150.png
cp "$work/viewer-144.png" docs/viewer-dashboard-150.png
cp "$work/details-grass-before-96.png" docs/details-grass-before.png
cp "$work/details-grass-after-96.png" docs/details-grass-after.png
cp "$work/viewer-1280x720-96.png" docs/viewer-wide.png
cp "$work/viewer-pair-96.png" docs/viewer-pair.png
for kind in dark light pair colorblind-off colorblind-on; do
    cp "$work/preview-$kind-144.png" "docs/preview-$kind-150.png"
done
echo "pictures: $work; the README's in docs/"
