#!/usr/bin/env bash
# A short demo through the test host's hosttool: the x64 plug-in in a fresh
# plug-in folder with the sample themes, a stand-in host configuration, and
# the host's main window on a private Xvfb display. Shows what the plug-in
# does at each step: listing, two theme selections, the details window (saved
# as a picture), a hand-off to the viewer and "! Reset".
set -uo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
hue_env_self="$root/cmake/wine-run.sh"
. cmake/wine-env.sh
hue_wine_prefix_ready || { echo "demo: could not create the Wine prefix"; exit 1; }

demo="$root/build/demo"
rm -rf "$demo"
mkdir -p "$demo/plugin/themes"
cp themes/*.json "$demo/plugin/themes/"
win() { echo "Z:${1//\//\\}"; }

hue_session_start

tool() {
    echo
    echo "\$ hosttool $*"
    cmake/wine-run.sh wine64 build/win64/bin/hosttool.exe "$@"
}
plugin=$(win "$demo/plugin")
tool list "$plugin" || exit 1
tool open "$plugin" "Harbor Night" || exit 1
tool open "$plugin" "Paper Day" || exit 1
tool properties "$plugin" "Ember" --picture "$(win "$demo/details-Ember.png")" || exit 1
tool get "$plugin" "Ember" "$(win "$demo/Ember.json")" || exit 1
tool open "$plugin" "! Reset" || exit 1
echo
echo "demo files in $demo (details window picture: $demo/details-Ember.png)"
