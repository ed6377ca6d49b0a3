#!/usr/bin/env bash
# Renders sample scenes of testdata/scenes/ into <build-dir>/sample/<scene>/
# unless they are there already with the same outputs. Generated files stay
# in the build folder.
#
#   tools/scenegen/render-sample.sh <build-dir> [scene ...] [-- generator options]
#
# Without scenes: walk-sit-leave, two-people-crossing and empty-room. Without
# generator options each scene gets its own set: frame folders, compressed
# recording, scene-context file, ground truth, ground-truth mobile-object
# XML and label images (the empty room also in the recorder's layout). Options after "--"
# replace that set for every scene rendered, e.g. for the demo (213 MB):
#
#   tools/scenegen/render-sample.sh build walk-sit-leave -- --compressed --context --truth --mobiles
#
# <scene>/.complete records the options the scene was rendered with; a scene
# asked for with other options (or the same ones in another order) is
# rendered again.
set -euo pipefail
# --help or -h: the comment above is the usage.
for argument in "$@"; do
  case "$argument" in
    --help | -h) echo "usage:"; sed -n '2,/^set -eu/{/^#/s/^# \{0,1\}//p}' "$0"; exit 0 ;;
  esac
done

usage() {
    echo "usage: $0 <build-dir> [scene ...] [-- generator options]" >&2
    exit 2
}

[ $# -ge 1 ] || usage
[ -d "$1" ] || { echo "$0: no build folder $1" >&2; exit 2; }
BUILD="$(cd "$1" && pwd)"
shift
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
SCENES="$HERE/../../testdata/scenes"
GEN="$BUILD/bin/vyr-scenegen"
OUT="$BUILD/sample"

scenes=()
options=()
chosen_options=0
while [ $# -gt 0 ]; do
    if [ "$1" = "--" ]; then
        shift
        chosen_options=1
        options=("$@")
        break
    fi
    case "$1" in
        "" | -* | .* | *[!A-Za-z0-9._-]*) echo "$0: not a scene name: '$1'" >&2; usage ;;
    esac
    [ -f "$SCENES/$1.json" ] || { echo "$0: no scene $SCENES/$1.json" >&2; exit 2; }
    scenes+=("$1")
    shift
done
for option in ${options[@]+"${options[@]}"}; do
    case "$option" in
        -o* | --output* | --measure | -h | --help*)
            echo "$0: $option is chosen by the script itself" >&2
            usage ;;
    esac
done
[ ${#scenes[@]} -gt 0 ] || scenes=(walk-sit-leave two-people-crossing empty-room)

# The outputs of a scene when none are asked for.
default_options() {
    case "$1" in
        empty-room) echo --frames --recorder --compressed --context --truth --mobiles --labels ;;
        *) echo --frames --compressed --context --truth --mobiles --labels ;;
    esac
}

if [ ! -x "$GEN" ]; then
    cmake --build "$BUILD" --target vyr-scenegen
fi
mkdir -p "$OUT"

render() {
    local scene="$1"
    shift
    local dest="$OUT/$scene"
    # One line that tells the option sets apart, values with blanks included.
    local marker
    marker="options: $(printf '%q ' "$@")"
    if [ -f "$dest/.complete" ] && [ "$(cat "$dest/.complete")" = "$marker" ]; then
        echo "sample: $scene is there already"
        return 0
    fi
    rm -rf "$dest" "$dest.partial"
    echo "sample: rendering $scene into $dest ($*)"
    if ! "$GEN" "$SCENES/$scene.json" -o "$dest.partial" -q "$@" >"$OUT/$scene.log" 2>&1; then
        echo "sample: rendering $scene failed (see $OUT/$scene.log)" >&2
        tail -n 5 "$OUT/$scene.log" >&2 || true
        exit 1
    fi
    mv "$dest.partial" "$dest"
    printf '%s\n' "$marker" >"$dest/.complete"
}

for scene in "${scenes[@]}"; do
    if [ "$chosen_options" -eq 1 ]; then
        render "$scene" ${options[@]+"${options[@]}"}
    else
        # shellcheck disable=SC2046 # the default sets are plain words
        render "$scene" $(default_options "$scene")
    fi
done
echo "sample: ready in $OUT"
