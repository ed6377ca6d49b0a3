#!/bin/bash
# Builds and runs the libFuzzer targets that CMake builds with VYR_FUZZ: the
# readers of the people detection's models, the tracker's and the plug-ins'
# parameter files, the classifier's description file, the monitoring
# programs' settings files and the event recognition's parameter file (and
# the mobile-object XML reader, which libs/mobile-object-xml/fuzz/build.sh
# also builds on its own).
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
)
TARGETS=("$@")
if [ ${#TARGETS[@]} -eq 0 ]; then
    TARGETS=(detection_models_fuzzer tracker_parameters_fuzzer plugin_parameters_fuzzer
             classifier_description_fuzzer application_parameters_fuzzer event_recognition_parameters_fuzzer)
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

seed() {
    local target=$1 dir="$OUT/corpus/$1" src="$REPO/${FOLDER[$1]}"
    mkdir -p "$dir"
    [ -z "$(ls -A "$dir")" ] || return 0
    [ -d "$src/fuzz/corpus" ] && cp "$src/fuzz/corpus/"* "$dir/"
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
              -max_len=16384 -timeout=10 -rss_limit_mb=4096 -print_final_stats=1 "${dict[@]}" \
              "$OUT/corpus/$target" < /dev/null); then
        echo "== $target found a fault; see $OUT/findings/$target"
        status=1
    fi
done
exit $status
