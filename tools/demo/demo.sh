#!/usr/bin/env bash
# The demo: renders the sample scene (once), then replays its compressed
# recording with patientMonitorFlow through the whole chain: people detection
# (with the committed models), frame-to-frame tracking and event recognition,
# headless. It then shows what the run gave: the people found, the events
# recognised beside what the scene did (postures and zone visits, with the
# same from the scene's ground-truth actors for reference), the run summary
# pages, and pictures of the RGB-D view with the tracked people and the
# zones. Last, the walking-test scene through patientMonitorFlowGait: its
# attempts and measures beside the scene's.
#
#   tools/demo/demo.sh <build-dir>
set -euo pipefail
# --help or -h: the comment above is the usage.
for argument in "$@"; do
  case "$argument" in
    --help | -h) echo "usage:"; sed -n '2,/^set -eu/{/^#/s/^# \{0,1\}//p}' "$0"; exit 0 ;;
  esac
done
BUILD="$(cd "$1" && pwd)"
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
SCENE=walk-sit-leave
SAMPLE="$BUILD/sample/$SCENE/cam0"
OUT="$BUILD/demo"
CONFIG="$OUT/config"
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"

"$ROOT/tools/scenegen/render-sample.sh" "$BUILD" "$SCENE" -- --compressed --context --truth --mobiles

# A configuration for one scene, with every output in the given folder.
#   make_config <sample camera folder> <output folder> [patient's height]
make_config() { "$ROOT/tools/demo/sample-config.sh" "$BUILD" "$@"; }
rm -rf "$OUT"
# The sitting height set for the scene's patient, 1.72 m tall.
make_config "$SAMPLE" "$OUT" 1.72
RECOGNITION="$CONFIG/DescriptionBasedEventRecognition"

echo "demo: replaying $SCENE with patientMonitorFlow: people detection, tracking, event recognition"
# The program's console trace goes to a log. Nothing is read from the
# terminal: standard input is closed, so the program never waits.
(cd "$OUT" && "$BUILD/bin/patientMonitorFlow" "$CONFIG" "$SAMPLE/recording" < /dev/null > "$OUT/flow.log" 2>&1) || {
  tail -20 "$OUT/flow.log"
  exit 1
}
ACTORS="$OUT/xml1.xml"
FRAMES=$(grep -c 'FRAME:' "$OUT/flow.log" || true)
# Frames whose mobile-object entry holds somebody.
framesWithPeople() { awk '/<MobFrame/ { frame = 1 } /<Mobile / { if (frame) { n++; frame = 0 } } END { print n + 0 }' "$1"; }
WITH_PEOPLE=$(framesWithPeople "$ACTORS")
PEOPLE=$(grep -o 'mobileID="[0-9]*"' "$ACTORS" | sort -u | wc -l)
TRUE_FRAMES=$(framesWithPeople "$SAMPLE/mobiles.xml")
echo "demo: $FRAMES frames replayed; a person was detected and tracked in $WITH_PEOPLE of them"
echo "      (the scene shows one in $TRUE_FRAMES), under $PEOPLE tracker identifier(s)"

# The run's tracked people (its mobile-object file) and events (its event
# log) drawn frame by frame on the RGB-D view, rendered to pictures with the
# scene's truth beside them.
"$BUILD/bin/vyr-demo-chain" "$CONFIG" "$SAMPLE" "$OUT" "$ACTORS" --scene "$ROOT/testdata/scenes/$SCENE.json" \
  < /dev/null > "$OUT/chain.log" 2>&1 || {
  tail -20 "$OUT/chain.log"
  exit 1
}
echo "demo: the events the run recognised, every level, in time order:"
sed -n '/^Events recognised/,$p' "$OUT/chain.log"
echo "demo: what the chain recognised beside what the scene did: the person's postures and zone visits"
echo "      (seconds from the scene's start), and in how many of the frames showing the person the events agree:"
# A posture is read as held for as long as the engine joins one posture
# across a gap: its prolongation time.
HOLD=$(sed -n 's:.*<constProlongation>\([0-9.]*\)</constProlongation>.*:\1:p' \
  "$RECOGNITION/EventRecognitionParameters.xml")
"$BUILD/bin/vyr-demo-truth" activities --hold "${HOLD:-0}" "$ROOT/testdata/scenes/$SCENE.json" "$OUT/events.xml" \
  "$SAMPLE/groundtruth.csv"
# The same models on the scene's ground-truth actors (exact positions and
# heights) in place of the detection and the tracking: a stand-in, shown for
# reference beside the chain's figures.
STAND_IN="$OUT/ground-truth-actors"
make_config "$SAMPLE" "$STAND_IN" 1.72
"$BUILD/bin/vyr-demo-chain" "$STAND_IN/config" "$SAMPLE" "$STAND_IN" < /dev/null > "$STAND_IN/chain.log" 2>&1 || {
  tail -20 "$STAND_IN/chain.log"
  exit 1
}
echo "demo: for reference, a stand-in: the same event recognition on the scene's ground-truth actors in place of"
echo "      the detection and tracking:"
"$BUILD/bin/vyr-demo-truth" activities --hold "${HOLD:-0}" "$ROOT/testdata/scenes/$SCENE.json" \
  "$STAND_IN/events.xml" "$SAMPLE/groundtruth.csv" |
  awk '/^  postures/ { what = "postures" } /^  zone visits/ { what = "zones" }
       /agreement:|with the tolerances:/ { sub(/^ +/, ""); print "    " what ", " $0 }'
echo "demo: run summary pages in $OUT/summaries:"
ls "$OUT/summaries" | sed 's/^/  /'
echo "demo: event log $OUT/events.xml, tracked people $OUT/xml1.xml, program trace $OUT/flow.log,"
echo "demo: pictures in $OUT: the RGB-D view with the zones, the events standing at that frame and the tracked"
echo "      people (boxes, trajectories, identifiers, heights, speeds), with the scene's true posture and zone"
echo "      beside it (frame*_rgbd.png), the same on the depth image (frame*_depth.png), the event timeline"
echo "      (frame*_timeline.png)"

# The posture rows: short scenes of patients of other heights, another
# camera, a second person near the way, lying on the bed and getting up,
# each replayed through the same chain with the sitting height set for its
# patient, beside the walk-sit-leave above. Each row: the posture agreement over the frames
# with the patient's head in the image (those with the head beyond the
# edge counted apart), strict and with the tolerances, the frames of
# walking under "Sitting", and the false urgent and very urgent events.
#   <scene> <patient's height in metres>
POSTURE_ROWS=(
  "posture-patient-140 1.40"
  "posture-patient-150 1.50"
  "posture-patient-195 1.95"
  "posture-oblique-camera 1.68"
  "posture-second-person 1.64"
  "posture-bed-getting-up 1.70"
)
POSTURES="$OUT/postures"
mkdir -p "$POSTURES"
# Renders and replays one row's scene into $POSTURES/<scene>.
#   replay_posture_row <scene> <patient's height>
replay_posture_row() {
  local scene="$1" height="$2"
  local sample="$BUILD/sample/$scene/cam0" out="$POSTURES/$scene"
  "$ROOT/tools/scenegen/render-sample.sh" "$BUILD" "$scene" -- --compressed --context --truth --mobiles > /dev/null
  make_config "$sample" "$out" "$height"
  (cd "$out" && "$BUILD/bin/patientMonitorFlow" "$out/config" "$sample/recording" < /dev/null > "$out/flow.log" 2>&1) || {
    tail -20 "$out/flow.log"
    exit 1
  }
}
echo "demo: the posture rows: ${#POSTURE_ROWS[@]} more scenes rendered (once) and replayed the same way, the"
echo "      sitting height set for each patient"
for row in "${POSTURE_ROWS[@]}"; do
  read -r scene height <<< "$row"
  replay_posture_row "$scene" "$height"
done
echo "demo: the postures recognised beside the scenes' truth, over the frames with the patient's head in the image"
echo "      (the frames with the head beyond the image's edge counted apart; the events of a second person's actor"
echo "      left apart), and the urgent events that are not real (a \"Lying\" nobody lies in, a \"SitsThenStands\""
echo "      with no stand-up or not the first for it):"
"$BUILD/bin/vyr-demo-truth" posture --header --hold "${HOLD:-0}" "$SCENE (1.72 m)" "$ROOT/testdata/scenes/$SCENE.json" \
  "$OUT/events.xml" "$SAMPLE/groundtruth.csv" "$ACTORS" "$SAMPLE/mobiles.xml"
for row in "${POSTURE_ROWS[@]}"; do
  read -r scene height <<< "$row"
  "$BUILD/bin/vyr-demo-truth" posture --hold "${HOLD:-0}" "$scene ($height m)" "$ROOT/testdata/scenes/$scene.json" \
    "$POSTURES/$scene/events.xml" "$BUILD/sample/$scene/cam0/groundtruth.csv" "$POSTURES/$scene/xml1.xml" \
    "$BUILD/sample/$scene/cam0/mobiles.xml"
done
echo "demo: each row's event log, tracked people and trace in $POSTURES/<scene>/"

# The walking test: the walking scene (a patient walks 4 m twice at a usual
# pace, then twice while doing a second task) through patientMonitorFlowGait,
# with feet detection and the walking-test scenario models.
WALK_SAMPLE="$BUILD/sample/walking-test/cam0"
WALK_OUT="$OUT/walking-test"
"$ROOT/tools/scenegen/render-sample.sh" "$BUILD" walking-test -- --compressed --context
make_config "$WALK_SAMPLE" "$WALK_OUT"
echo "demo: replaying walking-test with patientMonitorFlowGait (the scene: two 4 m walks at 1.1 m/s, then two"
echo "      at 0.8 m/s with a second task)"
(cd "$WALK_OUT" && "$BUILD/bin/patientMonitorFlowGait" "$WALK_OUT/config" "$WALK_SAMPLE/recording" < /dev/null \
   > "$WALK_OUT/gait.log" 2>&1) || {
  tail -20 "$WALK_OUT/gait.log"
  exit 1
}
echo "demo: the walking test, what the run recognised and measured beside what the scene did (the attempts from"
echo "      the last frame in the zone left to the first frame in the zone reached; per task each measure of the"
echo "      run table, from the feet and from the centroid, against the scene's walk over the same attempts):"
"$BUILD/bin/vyr-demo-truth" walking "$ROOT/testdata/scenes/walking-test.json" "$WALK_OUT/events.xml" "$WALK_OUT"
echo "demo: walking tables in $WALK_OUT/walkingInfo_*.csv and"
echo "      $WALK_OUT/TotalWalkingInfo_DataFlow.csv, program trace $WALK_OUT/gait.log"
# One picture of the walking test: its last frame, with the attempts and
# measures of the run beside the scene's.
WALK_PICTURES="$WALK_OUT/pictures"
mkdir -p "$WALK_PICTURES"
cp "$WALK_OUT/events.xml" "$WALK_PICTURES/events.xml"
"$BUILD/bin/vyr-demo-chain" "$WALK_OUT/config" "$WALK_SAMPLE" "$WALK_PICTURES" "$WALK_OUT/xml1.xml" \
  --scene "$ROOT/testdata/scenes/walking-test.json" --walking "$WALK_OUT" < /dev/null > "$WALK_PICTURES/chain.log" 2>&1 || {
  tail -20 "$WALK_PICTURES/chain.log"
  exit 1
}
LAST_WALK_PICTURE=$(ls "$WALK_PICTURES"/frame*_rgbd.png | tail -1)
echo "demo: the walking test's last frame with the measured attempts beside the scene's: $LAST_WALK_PICTURE"

# The walking test as a clinic meets it: the same protocol with a short, a
# small and a tall patient, a slow and a brisk walk, a camera that sees the
# walkway obliquely and a second person standing near the walkway
# (testdata/scenes/walking-test-*.json, the gait bench's cases too). Each
# scene is rendered once; two scenes are rendered and replayed at a time.
WALK_ROWS=(
  "walking-test-patient-1.40|patient 1.40 m, 0.8 m/s"
  "walking-test-patient-1.50|patient 1.50 m, 0.8 m/s"
  "walking-test-patient-1.95|patient 1.95 m, 0.8 m/s"
  "walking-test-slow-0.45|slow walk, 0.45 m/s"
  "walking-test-brisk-1.4|brisk walk, 1.4 m/s"
  "walking-test-oblique|oblique camera, 0.8 m/s"
  "walking-test-bystander|second person near the walkway"
)
echo "demo: the walking test as a clinic meets it: ${#WALK_ROWS[@]} more walks, each rendered once and replayed with"
echo "      patientMonitorFlowGait, two at a time"
# Renders and replays one row's scene into $OUT/<scene>.
walk_row() {
  local scene="$1" sample="$BUILD/sample/$1/cam0" out="$OUT/$1"
  "$ROOT/tools/scenegen/render-sample.sh" "$BUILD" "$scene" -- --compressed --context > "$OUT/$scene.render.log" 2>&1 &&
    make_config "$sample" "$out" > /dev/null &&
    (cd "$out" && "$BUILD/bin/patientMonitorFlowGait" "$out/config" "$sample/recording" < /dev/null \
       > "$out/gait.log" 2>&1)
}
ROW_ARGS=()
PIDS=()
for row in "${WALK_ROWS[@]}"; do
  scene="${row%%|*}"
  ROW_ARGS+=("${row#*|}" "$ROOT/testdata/scenes/$scene.json" "$OUT/$scene/events.xml" "$OUT/$scene")
  walk_row "$scene" &
  PIDS+=("$!")
  if [ ${#PIDS[@]} -eq 2 ]; then
    wait "${PIDS[0]}" || { echo "demo: a walking row failed (see $OUT/*.render.log and gait.log)" >&2; exit 1; }
    PIDS=("${PIDS[@]:1}")
  fi
done
for pid in ${PIDS[@]+"${PIDS[@]}"}; do
  wait "$pid" || { echo "demo: a walking row failed (see $OUT/*.render.log and gait.log)" >&2; exit 1; }
done
echo "demo: the walking test per walk and task (ST single, DT dual), against the scene's truth over the same"
echo "      attempts: the attempts recognised of the scene's 4, the largest begin or end error of one (ms), the"
echo "      errors in percent of distance, duration, speed (from the feet and the centroid) and mean stride, and"
echo "      the steps measured of the true ones (goals: every attempt, within 5 %, steps to one per attempt):"
"$BUILD/bin/vyr-demo-truth" walking-rows "usual walk, 1.1 and 0.8 m/s" "$ROOT/testdata/scenes/walking-test.json" \
  "$WALK_OUT/events.xml" "$WALK_OUT" "${ROW_ARGS[@]}"
echo "demo: each walk's run in $OUT/<scene>/ (events.xml, walkingInfo_*.csv, gait.log)"
