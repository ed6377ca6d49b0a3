#!/bin/bash
# Builds and runs the libFuzzer targets that CMake builds with VYR_FUZZ: the
# readers of the people detection's models, the tracker's and the plug-ins'
# parameter files, the classifier's description file, the monitoring
# programs' settings files, the event recognition's parameter file, the
# scenario engine's description files (alone and through the event
# recognition's model loading, with the operator plug-ins), the compressed
# RGB-D frames the data-flow reader replays and the frame folders' colour
# images (and the mobile-object XML reader, which
# libs/mobile-object-xml/fuzz/build.sh also builds on its own).
#
#   tools/fuzz/build.sh [SECONDS] [TARGET...]
#
# The settings are those of core/data/fuzz/build.sh: the run time per target
# comes first (default 60 s), the output folder is $OUT (default
# <repo>/build-fuzz/cmake: the build in build/, corpora in corpus/TARGET,
# crash files in findings/TARGET), and BUILD_ONLY=1 builds without running.
# VYR_JOBS sets the build jobs (default 3). The tree is configured with clang,
# -DVYR_FUZZ=ON (every library with the fuzzer's coverage, AddressSanitizer
# and UndefinedBehaviorSanitizer), without tests and benchmarks. A target
# stops at its first finding; the script then ends with a non-zero status
# and names the input.
#
# Seeds come from the sample configuration (programs/monitoring/config-
# example) and, for the frame targets, from a few frames that vyr-scenegen
# renders ($SCENEGEN, default build/bin/vyr-scenegen of the ordinary build;
# built in the fuzz tree when missing).
set -euo pipefail
# --help or -h: the comment above is the usage.
for argument in "$@"; do
  case "$argument" in
    --help | -h) echo "usage:"; sed -n '2,/^set -eu/{/^#/s/^# \{0,1\}//p}' "$0"; exit 0 ;;
  esac
done

HERE=$(cd "$(dirname "$0")" && pwd)
REPO=$(cd "$HERE/../.." && pwd)
OUT=${OUT:-$REPO/build-fuzz/cmake}
SECONDS_PER_TARGET=${1:-60}
shift || true
case "$SECONDS_PER_TARGET" in
  '' | *[!0-9]*) echo "usage: $0 [SECONDS] [TARGET...]  (output folder: OUT=...)" >&2; exit 2 ;;
esac

# target -> folder of its sources (fuzz/ and its corpus below it)
declare -A FOLDER=(
    [detection_models_fuzzer]=plugins/depth-people
    [tracker_parameters_fuzzer]=plugins/f2f-tracker
    [plugin_parameters_fuzzer]=libs/plugin-parameters
    [classifier_description_fuzzer]=plugins/xml-classifier
    [application_parameters_fuzzer]=libs/monitoring
    [event_recognition_parameters_fuzzer]=plugins/event-recognition
    [mobile_object_xml_fuzzer]=libs/mobile-object-xml
    [scenario_models_fuzzer]=engine
    [event_recognition_models_fuzzer]=plugins/event-recognition
    [compressed_frame_fuzzer]=plugins/depth-flow-reader
    [colour_image_fuzzer]=libs/monitoring
)
# Largest input per target (default 16384): a recorded 640 x 480 frame's
# files are larger.
declare -A MAX_LEN=(
    [compressed_frame_fuzzer]=262144
    [colour_image_fuzzer]=262144
)
TARGETS=("$@")
if [ ${#TARGETS[@]} -eq 0 ]; then
    TARGETS=(detection_models_fuzzer tracker_parameters_fuzzer plugin_parameters_fuzzer
             classifier_description_fuzzer application_parameters_fuzzer event_recognition_parameters_fuzzer
             scenario_models_fuzzer event_recognition_models_fuzzer compressed_frame_fuzzer colour_image_fuzzer)
fi
for target in "${TARGETS[@]}"; do
    [ -n "${FOLDER[$target]:-}" ] || { echo "unknown target $target" >&2; exit 2; }
done

mkdir -p "$OUT"
cmake -S "$REPO" -B "$OUT/build" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVYR_FUZZ=ON -DVYR_TESTS=OFF -DVYR_BENCHMARKS=OFF > "$OUT/configure.log"
cmake --build "$OUT/build" -j "${VYR_JOBS:-3}" --target "${TARGETS[@]}"

# One seed file: a selector byte (when given) and a file's content.
seedFile() { # corpus-folder name selector(-1: none) source [bytes]
    local out="$1/$2"
    if [ "$3" -ge 0 ]; then printf "\\x$(printf %02x "$3")" > "$out"; else : > "$out"; fi
    if [ -n "${5:-}" ]; then head -c "$5" "$4" >> "$out"; else cat "$4" >> "$out"; fi
}

# The sample's scenario description files as one input: each file after a
# line "%%%%", in the order the scenario targets write them ("-": an empty
# part, so that the file is missing).
descriptionFiles() { # output [file ...] (default: all of them)
    local events="$REPO/programs/monitoring/config-example/DescriptionBasedEventRecognition" first=1 name
    local names=("${@:2}")
    [ ${#names[@]} -gt 0 ] || names=(objects.txt operators.txt models.list room.model room.engine
                                     walkingTest.model walkingTest.engine)
    : > "$1"
    for name in "${names[@]}"; do
        [ $first = 1 ] || printf '\n%%%%%%%%\n' >> "$1"
        first=0
        [ "$name" = - ] || cat "$events/$name" >> "$1"
    done
}

# A few rendered frames of the empty room: the frame folders of a small
# camera (80 x 60) and a compressed recording of the sample one, in
# $OUT/frames.
renderFrames() {
    [ -e "$OUT/frames/.complete" ] && return 0
    local scenegen=${SCENEGEN:-$REPO/build/bin/vyr-scenegen}
    if [ ! -x "$scenegen" ]; then
        cmake --build "$OUT/build" -j "${VYR_JOBS:-3}" --target vyr-scenegen
        scenegen=$OUT/build/bin/vyr-scenegen
    fi
    rm -rf "$OUT/frames"
    mkdir -p "$OUT/frames"
    sed 's/"lookAt": \[2.6, 3.2, 0.5\]/&, "fx": 65.6, "fy": 65.6, "cx": 40, "cy": 30, "width": 80, "height": 60/' \
        "$REPO/testdata/scenes/empty-room.json" > "$OUT/frames/small-room.json"
    "$scenegen" "$OUT/frames/small-room.json" -o "$OUT/frames/small" --frames --first 0 --last 0 -q
    "$scenegen" "$REPO/testdata/scenes/empty-room.json" -o "$OUT/frames/room" --compressed --first 0 --last 0 -q
    touch "$OUT/frames/.complete"
}

seed() {
    local target=$1 dir="$OUT/corpus/$1" src="$REPO/${FOLDER[$1]}"
    mkdir -p "$dir"
    [ -z "$(ls -A "$dir")" ] || return 0
    # A folder's fuzz/corpus holds inputs of its first target (the parameter
    # files' readers), not of the ones added beside it.
    case "$target" in
    event_recognition_models_fuzzer) cp "$REPO/engine/fuzz/corpus/"* "$dir/" ;;
    colour_image_fuzzer) ;;
    *) [ -d "$src/fuzz/corpus" ] && cp "$src/fuzz/corpus/"* "$dir/" ;;
    esac
    local config="$REPO/programs/monitoring/config-example"
    case "$target" in
    detection_models_fuzzer)
        local models="$src/models" i=0
        for file in paramsNew.txt headModels.txt headShoulderModel.txt cameraParams.txt headClassifier.txt \
                    headTemplate.txt skeletonModel.txt; do
            seedFile "$dir" "$file" $i "$models/$file"
            i=$((i + 1))
        done
        seedFile "$dir" headProbability.dat 7 "$models/headProbability.dat" 4096
        ;;
    tracker_parameters_fuzzer)
        seedFile "$dir" paramTracking.txt 0 "$config/f2fTracking/paramTracking.txt" ;;
    plugin_parameters_fuzzer)
        seedFile "$dir" params.txt -1 "$config/FeetDetection/params.txt" ;;
    application_parameters_fuzzer)
        for form in 0 1 2 3; do seedFile "$dir" "appParameters$form.txt" $form "$config/appParameters.txt"; done
        seedFile "$dir" recording.txt 4 "$config/depthDataFlowWriter/parameters.txt" ;;
    event_recognition_parameters_fuzzer)
        seedFile "$dir" EventRecognitionParameters.xml -1 \
            "$config/DescriptionBasedEventRecognition/EventRecognitionParameters.xml" ;;
    scenario_models_fuzzer | event_recognition_models_fuzzer)
        descriptionFiles "$dir/sample"
        # The room alone, and without its operator description; the
        # engine's fuzz/corpus adds duplicate names, a cycle of composite
        # models and numbers that are not finite.
        descriptionFiles "$dir/room" objects.txt operators.txt models.list room.model room.engine
        descriptionFiles "$dir/no-operators" objects.txt - models.list room.model room.engine
        if [ "$target" = event_recognition_models_fuzzer ]; then
            # The scene context after the description files: the sample's,
            # and one whose first point is not a number (".Nan", as the
            # storage writes it).
            descriptionFiles "$dir/context" objects.txt operators.txt models.list room.model room.engine \
                walkingTest.model walkingTest.engine - vyr_context.xml
            sed '0,/<x>[^<]*</s//<x>.Nan</' "$dir/context" > "$dir/context-not-a-number"
        fi ;;
    compressed_frame_fuzzer)
        renderFrames
        local i=0 file
        for file in $(ls "$OUT/frames/room/cam0/recording/"*/*/*/*T09-00-00.000000-* | sort); do
            seedFile "$dir" "$(basename "$file")" $i "$file"
            i=$((i + 1))
        done ;;
    colour_image_fuzzer)
        renderFrames
        seedFile "$dir" small.png 0 "$(ls "$OUT/frames/small/cam0/frames/view00000000/raw/"color*.png)"
        seedFile "$dir" room.jpg 3 "$(ls "$OUT/frames/room/cam0/recording/"*/*/*/*T09-00-00.000000-bgrimage.jpg)" ;;
    esac
}

status=0
for target in "${TARGETS[@]}"; do
    seed "$target"
    [ "${BUILD_ONLY:-0}" = 1 ] && continue
    dict=()
    for candidate in "$REPO/${FOLDER[$target]}/fuzz/"*.dict; do
        [ -e "$candidate" ] && dict=(-dict="$candidate")
    done
    mkdir -p "$OUT/findings/$target"
    echo "== $target: $SECONDS_PER_TARGET s"
    if ! (cd "$OUT/findings/$target" && \
          UBSAN_OPTIONS=print_stacktrace=1 "$OUT/build/fuzz/$target" -max_total_time="$SECONDS_PER_TARGET" \
              -max_len="${MAX_LEN[$target]:-16384}" -timeout=10 -rss_limit_mb=4096 -print_final_stats=1 "${dict[@]}" \
              "$OUT/corpus/$target" < /dev/null); then
        echo "== $target found a fault; see $OUT/findings/$target"
        status=1
    fi
done
exit $status
