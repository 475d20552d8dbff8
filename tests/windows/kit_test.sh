#!/usr/bin/env bash
# kit_test.sh WINE WINDOWS_BUILD LINUX_BUILD HOLD_LOCK: the Windows programs run whole
# under Wine beside the host build's, on the same disks and keys; their
# outputs must be the same bytes.
set -euo pipefail
wine=$1
win=$2
linux=$3
hold_lock=$4
failures=0
scratch=$(mktemp -d "${TMPDIR:-/tmp}/kt-windows-kit.XXXXXX")
trap 'chmod -R u+w "$scratch"; rm -rf "$scratch"' EXIT

fail() {
  echo "FAILED: $*" >&2
  failures=$((failures + 1))
}
same() { # what, file, file
  cmp -s "$2" "$3" || fail "$1: $2 and $3 differ"
}

# --help and --version, byte for byte.
for pair in korval-install:install/korval-install korval-diskcheck:diskcheck/diskcheck korpack:tools/korpack/korpack \
  mkdisks:tools/mkdisks/mkdisks; do
  for flag in --help --version; do
    "$wine" "$win/${pair%%:*}.exe" "$flag" >"$scratch/w.out" || fail "${pair%%:*}.exe $flag"
    "$linux/${pair#*:}" "$flag" >"$scratch/l.out" || true
    same "${pair%%:*} $flag" "$scratch/w.out" "$scratch/l.out"
  done
done

# Both installers with the same keys piped: the same status and the same
# transcript, byte for byte; the Linux one may run under a command.
#   install_both NAME KEYS WINDOWS_DRIVES LINUX_DRIVES [COMMAND...]
install_both() {
  local name=$1 keys=$2 win_map=$3 linux_map=$4 linux_status=0
  shift 4
  status=0
  printf "$keys" | DOSDRIVES="$win_map" "$wine" "$win/korval-install.exe" >"$scratch/$name-win.out" 2>/dev/null ||
    status=$?
  printf "$keys" | DOSDRIVES="$linux_map" "$@" "$linux/install/korval-install" >"$scratch/$name-linux.out" \
    2>/dev/null || linux_status=$?
  [ "$status" = "$linux_status" ] || fail "$name: status $status, on Linux $linux_status"
  same "$name transcript" "$scratch/$name-win.out" "$scratch/$name-linux.out"
}
# An install onto a folder C: of each side's own: status 0 and C: trees
# the same.
install_into_folders() { # NAME KEYS WINDOWS_A LINUX_A
  mkdir -p "$scratch/$1-win" "$scratch/$1-linux"
  install_both "$1" "$2" "$3;C=$scratch/$1-win" "$4;C=$scratch/$1-linux"
  [ "$status" = 0 ] || fail "$1: status $status"
  diff -r "$scratch/$1-win" "$scratch/$1-linux" >/dev/null || fail "$1: the C: trees differ"
}

cp "$linux/demo/disk1.img" "$linux/demo/disk2.img" "$scratch/"
images="A=$scratch/disk1.img,$scratch/disk2.img"
install_into_folders images 'c\n\n' "$images" "$images"
# A Windows path with its drive letter, backslashes, a blank and a letter
# beyond ASCII.
odd="$scratch/Spiele Ältere"
mkdir -p "$odd"
cp "$linux/demo/disk1.img" "$linux/demo/disk2.img" "$odd/"
odd_win="Z:$(printf '%s' "$odd" | tr / '\\')"
install_into_folders windows_paths 'c\n\n' "A=$odd_win\\disk1.img,$odd_win\\disk2.img" "A=$odd/disk1.img,$odd/disk2.img"
# Folder drives: the images' files copied out with mtools, and a
# directory of the user's own.
for n in 1 2; do
  mkdir -p "$scratch/disk$n"
  MTOOLS_SKIP_CHECK=1 mcopy -s -i "$scratch/disk$n.img" '::*' "$scratch/disk$n/"
done
folders="A=$scratch/disk1,$scratch/disk2"
install_into_folders folders 'c\nn\\GAMES\\KT\r\n' "$folders" "$folders"

mkfs=$(command -v mkfs.fat || echo /usr/sbin/mkfs.fat)
fsck=$(command -v fsck.fat || echo /usr/sbin/fsck.fat)
fat_images() { # SECTORS NAME: an empty FAT image for each side
  for side in win linux; do "$mkfs" -C "$scratch/$2-$side.img" "$1" >/dev/null; done
}
# A FAT image as C:, which fsck.fat must find clean; then one too small.
fat_images 8192 fat
install_both fat 'c\n\n' "$images;C=$scratch/fat-win.img" "$images;C=$scratch/fat-linux.img"
[ "$status" = 0 ] || fail "FAT C: status $status"
"$fsck" -n "$scratch/fat-win.img" >/dev/null || fail "fsck.fat finds the Windows build's C: image unclean"
# One image under two letters is one volume.
fat_images 8192 shared
install_both "one image as C: and D:" 'c\n\n' "$images;C=$scratch/shared-win.img;D=$scratch/shared-win.img" \
  "$images;C=$scratch/shared-linux.img;D=$scratch/shared-linux.img"
[ "$status" = 0 ] || fail "one image as C: and D:: status $status"
"$fsck" -n "$scratch/shared-win.img" >/dev/null || fail "fsck.fat finds the image under two letters unclean"
fat_images 1440 full
install_both "a full disk" 'c\n\n' "$images;C=$scratch/full-win.img" "$images;C=$scratch/full-linux.img"

# A read-only file where the installer writes one.
for side in win linux; do
  mkdir -p "$scratch/read-only-$side/KORVAL"
  echo old >"$scratch/read-only-$side/KORVAL/README.TXT"
  chmod a-w "$scratch/read-only-$side/KORVAL/README.TXT"
done
install_both "a read-only file" 'c\n\n' "$images;C=$scratch/read-only-win" "$images;C=$scratch/read-only-linux"

# An image C: that another program holds locked is a write-protected disk.
fat_images 8192 locked
coproc holder { "$wine" "$hold_lock" "$scratch/locked-win.img"; }
holder_pid=$holder_PID
read -r answer <&"${holder[0]}" || answer=
[ "$answer" = locked ] || fail "hold_lock could not lock the image"
install_both "a locked image" 'c\n\n' "$images;C=$scratch/locked-win.img" "$images;C=$scratch/locked-linux.img" \
  flock "$scratch/locked-linux.img"
eval "exec ${holder[1]}>&-"
wait "$holder_pid" || true

# On a console (a pseudo-terminal, where Wine gives one): raw keys, the
# box, the title showing the disk change and put back, Ctrl-C as the break.
console="$(dirname "$0")/console_run.py"
mkdir -p "$scratch/console"
DOSDRIVES="A=$scratch/disk1.img,$scratch/disk2.img;C=$scratch/console" \
  python3 "$console" 'c\r\r' "$wine" "$win/korval-install.exe" >"$scratch/console.out" ||
  fail "on a console: korval-install.exe ended with $?"
for shown in "Korval Thrane is now installed." "╔═══" "■ Insert disk 2 then press ENTER" \
  $'\e]0;A: disk2.img'; do
  grep -qF "$shown" "$scratch/console.out" || fail "on a console: \"$shown\" was not shown"
done
[ "$(grep -ao $'\e]0;[^\a]*\a' "$scratch/console.out" | tail -n 1)" = $'\e]0;\a' ] ||
  fail "on a console: the title was not put back"
diff -r "$scratch/console" "$scratch/images-linux" >/dev/null || fail "on a console: the C: tree differs"
status=0
DOSDRIVES="A=$scratch/disk1.img,$scratch/disk2.img;C=$scratch/console" \
  python3 "$console" 'c\x03' "$wine" "$win/korval-install.exe" >"$scratch/break.out" || status=$?
[ "$status" = 130 ] || fail "on a console: Ctrl-C ended with $status, not 130"
grep -qF '^C' "$scratch/break.out" || fail "on a console: Ctrl-C showed no ^C"
# Ctrl-F4 (as xterm sends it) at the first question changes the disk:
# the title says so, and is put back when Ctrl-C ends the program.
status=0
DOSDRIVES="A=$scratch/disk1.img,$scratch/disk2.img;C=$scratch/console" \
  python3 "$console" '\x1b[1;5S\x03' "$wine" "$win/korval-install.exe" >"$scratch/ctrl-f4.out" || status=$?
[ "$status" = 130 ] || fail "on a console: Ctrl-F4, then Ctrl-C ended with $status, not 130"
grep -qF $'\e]0;A: disk2.img\a' "$scratch/ctrl-f4.out" || fail "on a console: Ctrl-F4 showed no disk change"
[ "$(grep -ao $'\e]0;[^\a]*\a' "$scratch/ctrl-f4.out" | tail -n 1)" = $'\e]0;\a' ] ||
  fail "on a console: the title was not put back after Ctrl-C"

# The checker, on a copy of disk 1's image each (an image lists its files
# in the same order on every host; a folder in the host's own): verify
# with an empty table, build one, verify with it.
for side in win linux; do
  mkdir -p "$scratch/check-$side"
  cp "$scratch/disk1.img" "$scratch/check-$side.img"
done
cp "$win/korval-diskcheck.exe" "$scratch/check-win/"
cp "$linux/diskcheck/diskcheck" "$scratch/check-linux/"
# Each run's transcript and status the same on both.
checker_pair() { # what, arguments...
  local what=$1 win_status=0 linux_status=0
  shift
  (cd "$scratch/check-win" && DOSDRIVES="A=$scratch/check-win.img" "$wine" korval-diskcheck.exe "$@" \
    >../checker-win.out) || win_status=$?
  (cd "$scratch/check-linux" && DOSDRIVES="A=$scratch/check-linux.img" ./diskcheck "$@" >../checker-linux.out) ||
    linux_status=$?
  [ "$win_status" = "$linux_status" ] || fail "the checker's $what: status $win_status, on Linux $linux_status"
  same "the checker's $what" "$scratch/checker-win.out" "$scratch/checker-linux.out"
}
checker_pair "verify of an empty table"
checker_pair build build kordisk1
checker_pair "verify of its own new table"

# korpack: the packed bytes equal the Linux build's, and unpack again.
head -c 300000 "$linux/demo/disk1.img" >"$scratch/data.bin"
"$wine" "$win/korpack.exe" pack "$scratch/data.bin" "$scratch/win.dat" || fail "korpack.exe pack"
"$linux/tools/korpack/korpack" pack "$scratch/data.bin" "$scratch/linux.dat" || fail "korpack pack"
same "korpack's packed bytes" "$scratch/win.dat" "$scratch/linux.dat"
"$wine" "$win/korpack.exe" unpack "$scratch/win.dat" "$scratch/round.bin" || fail "korpack.exe unpack"
same "korpack's round trip" "$scratch/round.bin" "$scratch/data.bin"

# mkdisks verify --json of the demo set.
"$wine" "$win/mkdisks.exe" verify --json "$scratch/disk1.img" "$scratch/disk2.img" >"$scratch/json-win.out" ||
  fail "mkdisks.exe verify"
"$linux/tools/mkdisks/mkdisks" verify --json "$scratch/disk1.img" "$scratch/disk2.img" >"$scratch/json-linux.out" ||
  fail "mkdisks verify"
same "mkdisks verify --json" "$scratch/json-win.out" "$scratch/json-linux.out"

if [ "$failures" -ne 0 ]; then
  echo "$failures failed" >&2
  exit 1
fi
echo "kit under Wine: all passed"
