#!/usr/bin/env bash
# Installs the demo disk set as a user would, with you at the keyboard:
# drive A: holds the two floppy images, which the layer changes at the
# disk-2 prompt as you would; drive C: is an empty hard disk. The floppy's
# INSTALL.EXE and DISKCHEK.EXE are DOS programs: the host's built installer
# stands in for INSTALL.EXE, the floppy's own checker then checks disk 1 in
# DOSBox where DOSBox is installed, and mkdisks verify checks the set on the host.
#
#   scripts/demo.sh [BUILD_DIR]     (default: build)
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1
root=$PWD
build=${1:-build}
case $build in /*) ;; *) build="$root/$build" ;; esac
demo="$build/demo"
mkdisks="$build/tools/mkdisks/mkdisks"

if [ ! -f "$demo/disk1.img" ] || [ ! -f "$demo/disk2.img" ] || [ ! -x "$build/install/korval-install" ] ||
  [ ! -x "$mkdisks" ]; then
  cmake --build "$build" --target demo_set install_program mkdisks || exit 1
fi

rm -rf demo-run
mkdir -p demo-run/C
cp "$demo"/disk1.img "$demo"/disk2.img demo-run/ || exit 1

cat <<'TEXT'
------------------------------------------------------------------------
Korval Thrane demo installation

  A:  demo-run/disk1.img, then disk2.img: the two 1.44 MB floppies. When
      the installer asks for disk 2, it is already in the drive (the
      change shows in the terminal's title): just press ENTER
  C:  demo-run/C   an empty hard disk

Answer C at the drive prompt, then Y or ENTER for \KORVAL (or N and type
another directory). Ctrl-F4 changes the floppy by hand; Ctrl-C ends the
installer.
------------------------------------------------------------------------
TEXT

cd demo-run || exit 1
# Started outside the drives, the installer is reported as A:\INSTALL, so
# it takes its files from the floppy in A:.
DOSDRIVES='A=disk1.img,disk2.img;C=C' "$build/install/korval-install"
status=$?
echo
echo "The installer ended with exit code $status."
[ "$status" -eq 130 ] && exit 130

if [ "$status" -eq 0 ]; then
  echo "Drive C: now holds:"
  (cd C && find . -type f -printf '  %P  %s bytes\n' | sort)
fi

if command -v dosbox >/dev/null; then
  echo
  echo "Checking disk 1 with its checker: DISKCHEK.EXE on drive A:, in DOSBox"
  echo "------------------------------------------------------------------------"
  y=$(mktemp -d)
  printf '[autoexec]\nimgmount a "%s" -t floppy\nmount y "%s"\na:\nDISKCHEK.EXE > Y:\\CHECK.TXT\nexit\n' \
    "$PWD/disk1.img" "$y" > "$y/run.conf"
  HOME=$y SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 60 \
    dosbox -conf "$root/tests/dosbox/dosbox.conf" -conf "$y/run.conf" > /dev/null 2>&1
  tr -d '\r' < "$y/CHECK.TXT"
  rm -rf "$y"
fi

echo
echo "Checking the set without a PC: mkdisks verify disk1.img disk2.img"
echo "------------------------------------------------------------------------"
"$mkdisks" verify disk1.img disk2.img
