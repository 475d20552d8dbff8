#!/usr/bin/env bash
# Installs the demo disk set as a user would, with you at the keyboard:
# drive A: holds the floppy's files, drive C: is an empty hard disk. Then
# checks the floppy with its own checker.
#
#   scripts/demo.sh [BUILD_DIR]     (default: build)
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1
build=${1:-build}
demo="$build/demo"

if [ ! -f "$demo/disk1/INSTALL.EXE" ] || [ ! -f "$demo/disk2/KORVAL.2" ]; then
  cmake --build "$build" --target demo_set || exit 1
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
DOSDRIVES='A=.;C=../C' ./INSTALL.EXE
status=$?
echo
echo "INSTALL.EXE ended with exit code $status."
[ "$status" -eq 130 ] && exit 130

if [ "$status" -eq 0 ]; then
  echo "Drive C: now holds:"
  (cd ../C && find . -type f -printf '  %P  %s bytes\n' | sort)
fi

echo
echo "Checking disk 1 with its checker: DISKCHEK.EXE on drive A:"
echo "------------------------------------------------------------------------"
DOSDRIVES='A=.' ./DISKCHEK.EXE
