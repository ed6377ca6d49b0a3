#!/usr/bin/env bash
# A configuration for one rendered scene: the sample configuration of the
# monitoring programs (programs/monitoring/config-example/) with the
# committed detection models, the scene's own context, the built operator
# plug-ins, and every output in the given folder: the event log
# <output folder>/events.xml (events of every level), the run summaries
# in <output folder>/summaries/, the tracked people (xml1.xml) and the
# walking tables (walkingInfo_*.csv). The displays are off; the ground plane of
# the scene corrects the people's positions and heights. The configuration
# is written to <output folder>/config. With a patient's height (metres),
# the sitting height PersonSittingMaxHeight is set for that patient, for
# chairs of the usual 0.45 m seat: 0.315 m + 0.664 times the height, rounded
# to 10 mm (see "Setting the sitting height for a patient" in the sample
# configuration's README); without it the sample's value stays.
#
#   tools/demo/sample-config.sh <build-dir> <sample camera folder> <output folder> [patient height]
set -euo pipefail
# --help or -h: the comment above is the usage.
for argument in "$@"; do
  case "$argument" in
    --help | -h) echo "usage:"; sed -n '2,/^set -eu/{/^#/s/^# \{0,1\}//p}' "$0"; exit 0 ;;
  esac
done
[ $# -eq 3 ] || [ $# -eq 4 ] ||
  { echo "usage: $0 <build-dir> <sample camera folder> <output folder> [patient height]" >&2; exit 2; }
sitting=""
if [ $# -eq 4 ]; then
  sitting=$(awk -v h="$4" 'BEGIN { if (h ~ /^[0-9]*\.?[0-9]+$/ && h >= 0.5 && h <= 2.5)
                                    printf "%d", int(31.5 + 66.4 * h + 0.5) * 10 }')
  [ -n "$sitting" ] || { echo "$0: not a patient's height in metres: '$4'" >&2; exit 2; }
fi
BUILD="$(cd "$1" && pwd)"
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
sample="$2"
mkdir -p "$3"
out="$(cd "$3" && pwd)"
config="$out/config"
recognition="$config/DescriptionBasedEventRecognition"
rm -rf "$config"
mkdir -p "$out/summaries"
cp -rL "$ROOT/programs/monitoring/config-example" "$config"
rm -rf "$config/depthSegmentation"
mkdir "$config/depthSegmentation"
cp "$ROOT"/plugins/depth-people/models/* "$config/depthSegmentation/"
cp "$sample/vyr_context.xml" "$recognition/"
sed -i -e "s|<OperatorPluginPath>.*</OperatorPluginPath>|<OperatorPluginPath>\"$BUILD/plugins/operators\"</OperatorPluginPath>|" \
       -e "s|<XML3FileName>.*</XML3FileName>|<XML3FileName>\"$out/events.xml\"</XML3FileName>|" \
       -e "s|<XML3AlarmLevel>.*</XML3AlarmLevel>|<XML3AlarmLevel>\"NOTURGENT\"</XML3AlarmLevel>|" \
       "$recognition/EventRecognitionParameters.xml"
if [ -n "$sitting" ]; then
  sed -i -e "s|<PersonSittingMaxHeight>.*</PersonSittingMaxHeight>|<PersonSittingMaxHeight>$sitting</PersonSittingMaxHeight>|" \
    "$recognition/EventRecognitionParameters.xml"
fi
sed -i -e 's|^ShowGUI: .*|ShowGUI: 0|' \
       -e 's|^EnableAdjustOfPhysicalObjectsByPlanEquation: .*|EnableAdjustOfPhysicalObjectsByPlanEquation: 1|' \
       -e "s|^PathToStoreEventSummary: .*|PathToStoreEventSummary: \"$out/summaries/\"|" \
       -e "s|^PathToStoreOutputs: .*|PathToStoreOutputs: \"$out/\"|" \
       "$config/appParameters.txt"
