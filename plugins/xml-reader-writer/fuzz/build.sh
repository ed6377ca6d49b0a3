#!/bin/sh
# Builds and runs the libFuzzer target of the mobile-object XML reader.
#
#   plugins/xml-reader-writer/fuzz/build.sh [output-folder] [seconds]
#
# builds <output-folder>/mobile_object_xml_fuzzer (default: build-fuzz at the
# top of the repository) with clang++ -fsanitize=fuzzer,address,undefined,
# then runs it for the given time (default 180 s; 0 builds only) on a copy of
# the seed corpus in fuzz/corpus. Crashing inputs are left in the output
# folder as crash-*; replay one with: <output-folder>/mobile_object_xml_fuzzer crash-...
set -eu

here=$(cd "$(dirname "$0")" && pwd)
src=$(cd "$here/.." && pwd)
repo=$(cd "$src/../.." && pwd)
out=${1:-$repo/build-fuzz}
seconds=${2:-180}

mkdir -p "$out/corpus"
clang++ -std=c++17 -g -O1 -fPIC -fno-omit-frame-pointer \
  -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -I"$src" -I"$repo/core/data" $(pkg-config --cflags Qt5Core Qt5Xml) \
  "$here/MobileObjectXml_fuzzer.cpp" "$src/MobileObjectXml.cpp" \
  $(pkg-config --libs Qt5Core Qt5Xml) \
  -o "$out/mobile_object_xml_fuzzer"

if [ "$seconds" -gt 0 ]; then
  cp -n "$here"/corpus/* "$out/corpus/" 2>/dev/null || true
  cd "$out"
  ./mobile_object_xml_fuzzer -max_total_time="$seconds" -max_len=8192 \
    -dict="$here/mobile_object_xml.dict" corpus
fi
