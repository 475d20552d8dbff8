#!/bin/sh
# Peak memory of korpack unpack on a stream that yields 1 GiB, to
# /dev/null and to a new file (which adds the window being written).
#   bench/unpack/peak_memory.sh BUILD_DIR
set -eu
build=${1:-build}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/bench/unpack/make_long_stream" "$work/LONG.DAT"
echo "stream: $(wc -c <"$work/LONG.DAT") bytes"
for output in /dev/null "$work/LONG.OUT"; do
  echo "to $( [ "$output" = /dev/null ] && echo /dev/null || echo a new file ):"
  /usr/bin/time -v "$build/tools/korpack/korpack" unpack "$work/LONG.DAT" "$output" 2>"$work/time.txt"
  grep -E "Maximum resident set size|Elapsed" "$work/time.txt"
  rm -f "$work/LONG.OUT"
done
