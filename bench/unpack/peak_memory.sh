#!/bin/sh
# Peak memory of korpack unpack on a stream that yields 1 GiB.
#   bench/unpack/peak_memory.sh BUILD_DIR
set -eu
build=${1:-build}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/bench/unpack/make_long_stream" "$work/LONG.DAT"
echo "stream: $(wc -c <"$work/LONG.DAT") bytes"
/usr/bin/time -v "$build/tools/korpack/korpack" unpack "$work/LONG.DAT" /dev/null 2>"$work/time.txt"
grep -E "Maximum resident set size|Elapsed" "$work/time.txt"
