#!/bin/bash
# Fuzz targets of the core data readers: the scene-context and calibration
# reader, the raw depth frame reader ("depth.raw") and the matrix record
# reader of the data streams.
#
# One command builds and runs them all, each for SECONDS (default 60):
#
#   core/data/fuzz/build.sh [SECONDS] [TARGET...]
#
# TARGET is fuzz_context_reader, fuzz_depth_file or fuzz_matrix_record
# (default: all three). Binaries, corpora and crash files go to $OUT
# (default: <repo>/build-fuzz/core-data). A target stops at its first
# finding; the script then ends with a non-zero status and names the input.
# Set BUILD_ONLY=1 to build without running.
#
# Needs clang++ with libFuzzer, and pkg-config for Qt5Core, Qt5Xml, pugixml and
# opencv4. The targets are compiled stand-alone from the sources of
# core/data and toolkit, with -fsanitize=fuzzer,address,undefined.
set -euo pipefail
# --help or -h: the comment above is the usage.
for argument in "$@"; do
  case "$argument" in
    --help | -h) echo "usage:"; sed -n '2,/^set -eu/{/^#/s/^# \{0,1\}//p}' "$0"; exit 0 ;;
  esac
done

HERE=$(cd "$(dirname "$0")" && pwd)
DATA=$(cd "$HERE/.." && pwd)
REPO=$(cd "$DATA/../.." && pwd)
TOOLKIT=$REPO/toolkit
OUT=${OUT:-$REPO/build-fuzz/core-data}
SECONDS_PER_TARGET=${1:-60}
shift || true
TARGETS=("$@")
if [ ${#TARGETS[@]} -eq 0 ]; then
    TARGETS=(fuzz_context_reader fuzz_depth_file fuzz_matrix_record)
fi

CXX=${CXX:-clang++}
MOC=$(pkg-config --variable=host_bins Qt5Core)/moc
SAN="-fsanitize=address,undefined -fno-sanitize-recover=undefined"
CXXFLAGS="-std=c++17 -O1 -g -fPIC -Wall -Wextra -Wno-overloaded-virtual $SAN \
  -I$DATA -I$TOOLKIT -I$REPO/libs/nesting-depth -I$REPO/libs/storage-text -I$REPO/libs/pinhole \
  $(pkg-config --cflags Qt5Core Qt5Xml opencv4 pugixml)"
LIBS="$(pkg-config --libs Qt5Core Qt5Xml opencv4 pugixml)"

# The library part: what the readers need of core/data and the toolkit.
LIB_SOURCES=(
    "$TOOLKIT/mroAbstractObject.cpp" "$TOOLKIT/mroAbstractData.cpp" "$TOOLKIT/mroLogger.cpp"
    "$DATA/vyrAbstractData.cpp" "$DATA/ContextElement.cpp" "$DATA/vyrStorageNodes.cpp" "$REPO/libs/nesting-depth/vyrNestingDepth.cpp"
    "$REPO/libs/storage-text/vyrStorageText.cpp"
    "$DATA/vyrDataContext.cpp" "$DATA/vyrContextCheck.cpp" "$DATA/vyrAbstractDataCalibration.cpp"
    "$DATA/vyrAbstractDataCalibrationWithDepth.cpp" "$DATA/OpenCVUtils.cpp")
MOC_HEADERS=(
    "$TOOLKIT/mroAbstractObject.h" "$TOOLKIT/mroAbstractData.h" "$DATA/vyrAbstractData.h"
    "$DATA/vyrDataContext.h" "$DATA/vyrAbstractDataCalibration.h"
    "$DATA/vyrAbstractDataCalibrationWithDepth.h")

mkdir -p "$OUT/obj"
objects=()
for header in "${MOC_HEADERS[@]}"; do
    base=$(basename "$header" .h)
    "$MOC" "$header" -o "$OUT/obj/moc_$base.cpp"
    LIB_SOURCES+=("$OUT/obj/moc_$base.cpp")
done
for source in "${LIB_SOURCES[@]}"; do
    object="$OUT/obj/$(basename "$source" .cpp).o"
    if [ ! -e "$object" ] || [ "$source" -nt "$object" ] || [ "$0" -nt "$object" ] \
        || [ -n "$(find "$DATA" "$TOOLKIT" -maxdepth 1 -name '*.h' -newer "$object" -print -quit)" ]; then
        $CXX $CXXFLAGS -fsanitize=fuzzer-no-link -c "$source" -o "$object"
    fi
    objects+=("$object")
done

# Seeds: the sample scene-context file and small hand-made inputs.
seed() {
    local dir="$OUT/corpus/$1"
    mkdir -p "$dir"
    if [ -z "$(ls -A "$dir")" ]; then
        case "$1" in
        fuzz_context_reader)
            cp "$REPO/testdata/core/vyr_context.xml" "$dir/sample.xml"
            printf '%%YAML:1.0\ncontextList:\n  - { semantic: zone, name: a, shape: polygon, isClosed: 1, points: [ { x: 1., y: 2., z: 0. } ] }\nextrinsicMatrix: !!opencv-matrix\n  rows: 1\n  cols: 1\n  dt: d\n  data: [ 1. ]\n' > "$dir/sample.yml"
            printf '{ "contextList": [ { "semantic": "zone", "name": "a", "shape": "polygon", "isClosed": 1, "points": [ { "x": 1.0, "y": 2.0, "z": 0.0 } ] } ] }\n' > "$dir/sample.json"
            ;;
        fuzz_depth_file)
            printf '\x02\x00\x00\x00\x03\x00\x00\x00\x00\x00\x80\x3f\x00\x00\x00\x40\x00\x00\x40\x40\x00\x00\x80\x40\x00\x00\xa0\x40\x00\x00\xc0\x40' > "$dir/2x3.raw"
            printf '\x00\x00\x00\x00\x05\x00\x00\x00' > "$dir/0x5.raw"
            ;;
        fuzz_matrix_record)
            printf '\x00\x00\x00\x02\x00\x00\x00\x02\x00\x00\x00\x00\x00\x00\x00\x04\x01\x02\x03\x04' > "$dir/2x2_8u.rec"
            printf '\x00\x00\x00\x01\x00\x00\x00\x01\x00\x00\x00\x05\x00\x00\x00\x04\x3f\x80\x00\x00\x00\x00\x00\x01\x00\x00\x00\x02\x00\x00\x00\x03\x00\x00\x00\x04' > "$dir/1x1_32f_rect.rec"
            ;;
        esac
    fi
}

status=0
for target in "${TARGETS[@]}"; do
    $CXX $CXXFLAGS -fsanitize=fuzzer "$HERE/$target.cpp" "${objects[@]}" $LIBS -o "$OUT/$target"
    seed "$target"
    [ "${BUILD_ONLY:-0}" = 1 ] && continue
    mkdir -p "$OUT/findings/$target"
    echo "== $target: $SECONDS_PER_TARGET s"
    if ! (cd "$OUT/findings/$target" && \
          UBSAN_OPTIONS=print_stacktrace=1 "$OUT/$target" -max_total_time="$SECONDS_PER_TARGET" \
              -max_len=16384 -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
              "$OUT/corpus/$target"); then
        echo "== $target found a fault; see $OUT/findings/$target"
        status=1
    fi
done
exit $status
