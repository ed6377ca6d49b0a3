#!/usr/bin/env bash
# The demo: renders the sample scene (once), then replays it through the chain
# that exists so far: recorded frames, ground-truth actors, event recognition,
# displays. People detection, tracking and the monitoring programs are not
# built yet; the ground-truth actors stand in for detection and tracking.
#
#   tools/demo/demo.sh <build-dir>
set -euo pipefail
BUILD="$(cd "$1" && pwd)"
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
SCENE=walk-sit-leave
SAMPLE="$BUILD/sample/$SCENE/cam0"
OUT="$BUILD/demo"
CONFIG="$OUT/config"
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"

"$ROOT/tools/scenegen/render-sample.sh" "$BUILD" "$SCENE" -- --compressed --context --truth --mobiles

# The configuration: the sample description files with the scene's own
# context, the built operator plug-ins and the event log in the output folder.
rm -rf "$OUT"
mkdir -p "$CONFIG/DescriptionBasedEventRecognition"
RECOGNITION="$CONFIG/DescriptionBasedEventRecognition"
cp "$ROOT"/testdata/event-recognition/{objects.txt,operators.txt,models.list,room.engine,room.model} "$RECOGNITION/"
cp "$SAMPLE/vyr_context.xml" "$RECOGNITION/"
sed -e "s|<OperatorPluginPath>.*</OperatorPluginPath>|<OperatorPluginPath>\"$BUILD/plugins/operators\"</OperatorPluginPath>|" \
    -e "s|<XML3FileName>.*</XML3FileName>|<XML3FileName>\"$OUT/events.xml\"</XML3FileName>|" \
    "$ROOT/testdata/event-recognition/EventRecognitionParameters.xml" > "$RECOGNITION/EventRecognitionParameters.xml"

echo "demo: replaying $SCENE through event recognition (ground-truth actors stand in for detection and tracking)"
# The console trace of the replay goes to a log; the notification lines and
# the summary are shown. Nothing is read from the terminal.
"$BUILD/bin/vyr-demo-chain" "$CONFIG" "$SAMPLE" "$OUT" < /dev/null > "$OUT/chain.log" 2>&1 || {
  tail -20 "$OUT/chain.log"
  exit 1
}
grep -E '^[0-9]+,' "$OUT/chain.log" > "$OUT/notifications.txt" || true
echo "demo: $(wc -l < "$OUT/notifications.txt") notification lines (one per frame while a notified event lasts), the first of each event:"
echo "  fields: event number, event name, start date, start time, end date, end time (year-month-day,hour:minute:second.millisecond)"
awk -F, '!seen[$1]++' "$OUT/notifications.txt" | sed 's/^/  /'
sed -n '/^Frames replayed/,$p' "$OUT/chain.log"
echo "demo: event log $OUT/events.xml, notification lines $OUT/notifications.txt,"
echo "demo: pictures in $OUT: the RGB-D view with zones, actor identifiers and heights on the colour image"
echo "      (frame*_rgbd.png) and on the depth image (frame*_depth.png), and the event timeline (frame*_timeline.png)"
