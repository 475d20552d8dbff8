#!/bin/bash
# The DOS programs' speed in instructions: INSTALL.EXE unpacking KORVAL.LFF
# and DISKCHEK.EXE summing a file, each run in a headless DOSBox whose
# normal core runs a fixed 20,000 cycles a millisecond (about one
# instruction a cycle). A figure is the time of a run less that of the
# same run with nothing to unpack (or an empty file to sum), times the
# cycles: DOSBox serves INT 21h on the host, so copying and file I/O cost
# next to nothing. Reports figures; asserts nothing.
#
#   dos_bench.sh [options] BUILD_DIR
#     --install EXE    the INSTALL.EXE to measure (BUILD_DIR/install/INSTALL.EXE)
#     --diskcheck EXE  the DISKCHEK.EXE to measure (BUILD_DIR/diskcheck/DISKCHEK.EXE);
#                      "none" leaves the checker out
#     --sets LIST      of demo, text, game, binary, stored (all five)
#     --runs N         runs of each, the shortest counts (1)
#     --keep DIR       build the data and run in DIR, and keep it
#
# The data, each cut to the size of the demo's KORVAL.LFF (2,879,872
# bytes) so that the figures compare: the demo set as mkdisks made it;
# text: this machine's licence texts and manual pages, decompressed;
# game: game data that packs poorly, the sprites and sound samples of the
# WAD files installed here (the benchmarks' "game" set); binary:
# uncompressed game data, fonts and shared libraries installed here, a
# third each (what a source lacks comes from the libraries); stored: the
# text again, in stored blocks (no pairs). Text, game, binary and the
# baseline are packed with the build's korpack.
set -euo pipefail

usage() { sed -n '10,16p' "$0" | sed 's/^# \{0,1\}//' >&2; exit 2; }

install=; diskcheck=; sets="demo text game binary stored"; runs=1; keep=
while [ $# -gt 0 ]; do
  case "$1" in
    --install) install=$2; shift 2;;
    --diskcheck) diskcheck=$2; shift 2;;
    --sets) sets=${2//,/ }; shift 2;;
    --runs) runs=$2; shift 2;;
    --keep) keep=$2; shift 2;;
    -h|--help) usage;;
    --) shift; break;;
    -*) usage;;
    *) break;;
  esac
done
[ $# -eq 1 ] || usage
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
install=$(realpath "${install:-$build/install/INSTALL.EXE}")
[ "$diskcheck" = none ] || diskcheck=$(realpath "${diskcheck:-$build/diskcheck/DISKCHEK.EXE}")
korpack=$build/tools/korpack/korpack
make_dat=$build/bench/dos/make_bench_dat
make_data=$build/bench/data/make_bench_data
demo=$build/demo
for f in "$install" "$korpack" "$make_dat" "$make_data" "$demo/KORVAL.LFF" "$demo/disk1/KORVAL.1"; do
  [ -e "$f" ] || { echo "dos_bench: $f is missing (build the project first)" >&2; exit 1; }
done
command -v dosbox >/dev/null || { echo "dos_bench: dosbox is not installed" >&2; exit 1; }

CYCLES_PER_MS=20000
LIMIT=900  # seconds a run may take: a program that hangs is reported, not waited for
CHECK_LIMIT=120  # the same for the checker, whose runs are short
SIZE=$(stat -c %s "$demo/KORVAL.LFF")

if [ -n "$keep" ]; then mkdir -p "$keep"; work=$(cd "$keep" && pwd)
else work=$(mktemp -d); trap 'rm -rf "$work"' EXIT; fi

# --- the data ------------------------------------------------------------------

sorted_files() { find "$@" -type f 2>/dev/null | LC_ALL=C sort; }
cat_files() { while IFS= read -r f; do cat "$f" || break; done; }

text_data() {
  { sorted_files /usr/share/common-licenses | cat_files
    sorted_files /usr/share/man/man? -name '*.gz' | while IFS= read -r f; do gzip -dc "$f" || break; done
  } | head -c "$SIZE" || true
}

binary_data() {
  local third=$((SIZE / 3))
  { sorted_files /usr/share/games -name '*.wad' | cat_files | head -c "$third" || true
    sorted_files /usr/share/fonts \( -name '*.ttf' -o -name '*.otf' -o -name '*.pcf' \) | cat_files |
      head -c "$third" || true
    sorted_files /usr/lib/x86_64-linux-gnu -maxdepth 1 -name 'lib*.so*' | cat_files
  } | head -c "$SIZE" || true
}

prepare_data() {
  mkdir -p "$work/data"
  cp "$demo/KORVAL.LFF" "$work/data/demo.bin"
  cat "$demo/disk1/KORVAL.1" "$demo/disk2/KORVAL.2" > "$work/data/demo.dat"
  text_data > "$work/data/text.bin"
  binary_data > "$work/data/binary.bin"
  "$make_data" game "$SIZE" "$work/data/game.bin" >/dev/null
  cp "$work/data/text.bin" "$work/data/stored.bin"
  for s in text game binary; do "$korpack" pack "$work/data/$s.bin" "$work/data/$s.dat" 2>/dev/null; done
  "$make_dat" stored "$work/data/stored.bin" "$work/data/stored.dat"
  for s in $sets; do
    "$make_dat" empty "$(stat -c %s "$work/data/$s.dat")" "$work/data/$s.empty.dat"
  done
  : > "$work/data/empty.bin"
}

# --- one DOSBox run ----------------------------------------------------------------

# dosbox_run START_DRIVE 'LETTER=FOLDER[ OPTIONS]'... -- 'DOS LINE'...: runs the
# lines as a batch file with keys "c", Enter, Enter in Y:\KEYS.TXT; prints
# the seconds DOSBox took, or "timeout".
dosbox_run() {
  local start=$1; shift
  local y=$work/y mounts=()
  while [ "$1" != -- ]; do mounts+=("$1"); shift; done
  shift
  rm -rf "$y"; mkdir -p "$y"
  printf 'c\r\r' > "$y/KEYS.TXT"
  { echo "@echo off"; for l in "$@"; do echo "$l"; done; } | sed 's/$/\r/' > "$y/RUN.BAT"
  { echo "[autoexec]"
    for m in "${mounts[@]}"; do
      local letter=${m%%=*} rest=${m#*=}
      local dir=${rest%% *} options=
      [ "$dir" = "$rest" ] || options=${rest#* }
      echo "mount $letter \"$dir\" $options"
    done
    echo "mount y \"$y\""
    echo "$start:"
    echo "call y:\\run.bat"
    echo "exit"
  } > "$y/auto.conf"
  local t0 t1 status=0
  t0=$(date +%s%N)
  SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy HOME=$y timeout -k 3 "${RUN_LIMIT:-$LIMIT}" \
    dosbox -conf "$here/dosbox_bench.conf" -conf "$y/auto.conf" >"$y/dosbox.log" 2>&1 </dev/null || status=$?
  t1=$(date +%s%N)
  if [ "$status" -eq 124 ] || [ "$status" -eq 137 ]; then echo timeout; return; fi
  awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.3f\n", (b - a) / 1e9 }'
}

# The shortest of the runs, or "timeout".
shortest() {
  local best= t
  for ((i = 0; i < runs; i++)); do
    t=$("$@")
    [ "$t" = timeout ] && { echo timeout; return; }
    best=$(awk -v a="${best:-$t}" -v b="$t" 'BEGIN { print (b < a ? b : a) }')
  done
  echo "$best"
}

# install_once SET DAT: installs from a disk A: whose KORVAL.1 is DAT onto
# an empty C:; prints the time, and "!" behind it when KORVAL.LFF is not
# what it must be.
install_once() {
  local set=$1 dat=$2 a=$work/a c=$work/c
  rm -rf "$a" "$c"; mkdir -p "$a" "$c"
  cp "$install" "$a/INSTALL.EXE"
  cp "$demo/disk1/README.TXT" "$demo/disk1/KORVAL.0" "$a/"
  cp "$dat" "$a/KORVAL.1"
  : > "$a/KORVAL.2"
  local t
  t=$(dosbox_run A "A=$a -t floppy" "C=$c" -- 'INSTALL.EXE < Y:\KEYS.TXT > Y:\OUT.TXT')
  local want=$work/data/$set.bin
  [ "$dat" = "$work/data/$set.dat" ] || want=$work/data/empty.bin
  cmp -s "$c/KORVAL/KORVAL.LFF" "$want" || t="$t!"
  echo "$t"
}

# diskcheck_once FILE: DISKCHEK.EXE verifies a table holding one file,
# FILE CHECK_COPIES times over: a run of some seconds, which the noise of
# DOSBox's start and end hardly touches.
CHECK_COPIES=4
diskcheck_once() {
  local file=$1 d=$work/d
  rm -rf "$d"; mkdir -p "$d"
  cp "$diskcheck" "$d/DISKCHEK.EXE"
  for ((i = 0; i < CHECK_COPIES; i++)); do cat "$file"; done > "$d/DATA.BIN"
  local t
  t=$(RUN_LIMIT=$CHECK_LIMIT dosbox_run D "D=$d" -- 'DISKCHEK.EXE build BENCH > NUL')
  [ "$t" = timeout ] && { echo timeout; return; }
  t=$(RUN_LIMIT=$CHECK_LIMIT dosbox_run D "D=$d" -- 'DISKCHEK.EXE > Y:\OUT.TXT')
  grep -q 'DATA.BIN *OK' "$work/y/OUT.TXT" 2>/dev/null || t="$t!"
  echo "$t"
}

# --- figures -----------------------------------------------------------------------

# row LABEL BYTES RUN_SECONDS EMPTY_SECONDS
row() {
  local label=$1 bytes=$2 run=$3 empty=$4
  if [ "${run%!}" = timeout ] || [ "${empty%!}" = timeout ]; then
    printf '| %-14s | %9s | %7s | %7s | did not finish in its time\n' "$label" "$bytes" "$run" "$empty"
    return
  fi
  local note=
  case "$run$empty" in *!*) note=" (wrong output: figure not valid)";; esac
  awk -v l="$label" -v n="$bytes" -v r="${run%!}" -v e="${empty%!}" -v c="$CYCLES_PER_MS" -v note="$note" 'BEGIN {
    i = (r - e) * c * 1000
    printf "| %-14s | %9d | %7.2f | %7.2f | %10.1f M | %6.1f | %5.1f to %5.1f s     |%s\n",
           l, n, r, e, i / 1e6, i / n, i * 4 / 33e6, i * 6 / 33e6, note }'
}

prepare_data
echo "DOSBox $(dosbox -version 2>/dev/null | grep -o '[0-9][0-9.]*-*[0-9]*' | head -1), normal core," \
     "cycles=fixed $CYCLES_PER_MS: instructions = (run - empty run) x $CYCLES_PER_MS a ms;" \
     "shortest of $runs run(s)"
echo "data: $SIZE bytes each; text from $(sorted_files /usr/share/common-licenses | wc -l) licence texts" \
     "and manual pages; binary from game data ($(sorted_files /usr/share/games -name '*.wad' | wc -l) files)," \
     "fonts ($(sorted_files /usr/share/fonts \( -name '*.ttf' -o -name '*.otf' -o -name '*.pcf' \) | wc -l))" \
     "and libraries"
echo
echo "INSTALL.EXE ($(stat -c %s "$install") bytes): $install"
echo "| work           | out bytes |   run s | empty s | instructions | a byte | 386DX-33, 4-6 clocks |"
echo "|----------------|-----------|---------|---------|--------------|--------|----------------------|"
for s in $sets; do
  run=$(shortest install_once "$s" "$work/data/$s.dat")
  empty=$(shortest install_once "$s" "$work/data/$s.empty.dat")
  label=$s; [ "$s" = demo ] && label="demo set"; [ "$s" = stored ] && label="stored blocks"
  row "$label" "$(stat -c %s "$work/data/$s.bin")" "$run" "$empty"
done

if [ "$diskcheck" != none ]; then
  echo
  echo "DISKCHEK.EXE verify, summing one file, the data $CHECK_COPIES times ($(stat -c %s "$diskcheck") bytes): $diskcheck"
  echo "| file           |     bytes |   run s | empty s | instructions | a byte | 386DX-33, 4-6 clocks |"
  echo "|----------------|-----------|---------|---------|--------------|--------|----------------------|"
  empty=$(shortest diskcheck_once "$work/data/empty.bin")
  for s in $sets; do
    [ "$s" = stored ] && continue  # the text again
    run=$(shortest diskcheck_once "$work/data/$s.bin")
    row "$s" "$(($(stat -c %s "$work/data/$s.bin") * CHECK_COPIES))" "$run" "$empty"
  done
fi
