#!/bin/sh
# Builds and runs the libFuzzer target of the mobile-object XML reader.
#
#   libs/mobile-object-xml/fuzz/build.sh [SECONDS]
#
# The arguments and settings are those of core/data/fuzz/build.sh: the run
# time comes first (default 180 s), the output folder is $OUT (default
# <repo>/build-fuzz/mobile-object-xml) and BUILD_ONLY=1 builds without
# running. The target mobile_object_xml_fuzzer (clang++
# -fsanitize=fuzzer,address,undefined) runs on a copy of the seed corpus in
# fuzz/corpus. Crashing inputs are left in the output folder as crash-*;
# replay one with: $OUT/mobile_object_xml_fuzzer crash-...
set -eu
# --help or -h: the comment above is the usage.
for argument in "$@"; do
  case "$argument" in
    --help | -h) echo "usage:"; sed -n '2,/^set -eu/{/^#/s/^# \{0,1\}//p}' "$0"; exit 0 ;;
  esac
done

here=$(cd "$(dirname "$0")" && pwd)
src=$(cd "$here/.." && pwd)
repo=$(cd "$src/../.." && pwd)
out=${OUT:-$repo/build-fuzz/mobile-object-xml}
seconds=${1:-180}
case "$seconds" in
  '' | *[!0-9]*) echo "usage: $0 [SECONDS]  (output folder: OUT=...)" >&2; exit 2 ;;
esac
[ "${BUILD_ONLY:-0}" = 1 ] && seconds=0

mkdir -p "$out/corpus"
clang++ -std=c++17 -g -O1 -fPIC -fno-omit-frame-pointer \
  -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -I"$repo/libs" -I"$repo/core/data" -I"$repo/libs/nesting-depth" $(pkg-config --cflags Qt5Core Qt5Xml) \
  "$here/MobileObjectXml_fuzzer.cpp" "$src/MobileObjectXml.cpp" "$repo/libs/nesting-depth/vyrNestingDepth.cpp" \
  $(pkg-config --libs Qt5Core Qt5Xml) \
  -o "$out/mobile_object_xml_fuzzer"

if [ "$seconds" -gt 0 ]; then
  cp -n "$here"/corpus/* "$out/corpus/" 2>/dev/null || true
  cd "$out"
  ./mobile_object_xml_fuzzer -max_total_time="$seconds" -max_len=8192 \
    -dict="$here/mobile_object_xml.dict" corpus
fi
