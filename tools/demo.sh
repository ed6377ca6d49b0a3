#!/usr/bin/env bash
# The demo: runs the end-to-end chain that exists so far on the bundled sample.
set -euo pipefail
BUILD="$1"
echo "demo: the monitoring programs are not built yet."
echo "demo: what exists now is the toolkit layer; plug-ins found in $BUILD/plugins:"
ls "$BUILD/plugins" 2>/dev/null || echo "  (none yet)"
