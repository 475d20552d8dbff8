#!/usr/bin/env bash
# Installs the demo disk set as a user would, with you at the keyboard:
# drive A: holds the floppy's files, drive C: is an empty hard disk. The
# floppy's INSTALL.EXE and DISKCHEK.EXE are DOS programs: the host's built
# installer stands in for INSTALL.EXE, started in A:'s folder, and the
# floppy's own checker then checks it in DOSBox, where DOSBox is installed.
#
#   scripts/demo.sh [BUILD_DIR]     (default: build)
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1
root=$PWD
build=${1:-build}
case $build in /*) ;; *) build="$root/$build" ;; esac
demo="$build/demo"

if [ ! -f "$demo/disk1/INSTALL.EXE" ] || [ ! -f "$demo/disk2/KORVAL.2" ] || [ ! -x "$build/install/install" ]; then
  cmake --build "$build" --target demo_set install_program || exit 1
fi

rm -rf demo-run
mkdir -p demo-run/A demo-run/C
cp -p "$demo"/disk1/* "$demo"/disk2/KORVAL.2 demo-run/A/ || exit 1

cat <<'TEXT'
------------------------------------------------------------------------
Korval Thrane demo installation

  A:  demo-run/A   the files of disk 1, with KORVAL.2 of disk 2 beside them:
                   one folder stands for both floppies, so when the installer
                   asks for disk 2, just press ENTER
  C:  demo-run/C   an empty hard disk

Answer C at the drive prompt, then Y or ENTER for \KORVAL (or N and type
another directory). Ctrl-C ends the installer.
------------------------------------------------------------------------
TEXT

cd demo-run/A || exit 1
DOSDRIVES='A=.;C=../C' "$build/install/install"
status=$?
echo
echo "The installer ended with exit code $status."
[ "$status" -eq 130 ] && exit 130

if [ "$status" -eq 0 ]; then
  echo "Drive C: now holds:"
  (cd ../C && find . -type f -printf '  %P  %s bytes\n' | sort)
fi

echo
echo "Checking disk 1 with its checker: DISKCHEK.EXE on drive A:, in DOSBox"
echo "------------------------------------------------------------------------"
if ! command -v dosbox >/dev/null; then
  echo "DOSBox is not installed, and DISKCHEK.EXE is a DOS program: not checked."
  exit 0
fi
y=$(mktemp -d)
printf '[autoexec]\nmount a "%s" -t floppy\nmount y "%s"\na:\nDISKCHEK.EXE > Y:\\CHECK.TXT\nexit\n' \
  "$PWD" "$y" > "$y/run.conf"
HOME=$y SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 60 \
  dosbox -conf "$root/tests/dosbox/dosbox.conf" -conf "$y/run.conf" > /dev/null 2>&1
tr -d '\r' < "$y/CHECK.TXT"
rm -rf "$y"
