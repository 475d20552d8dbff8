#!/usr/bin/env bash
# cmake --install --strip into a scratch prefix: the installed names, the
# checker left unstripped, and the installed programs at work.
#
#   install_tree_test.sh BUILD_DIR BUILT_DISKCHECK
set -uo pipefail
build=$1
built_checker=$2
. "$(dirname "$0")/test_support.sh"

prefix=$scratch/prefix
timeout 300 cmake --install "$build" --prefix "$prefix" --strip >"$scratch/install.log" 2>&1 ||
  { cat "$scratch/install.log" >&2; fail "cmake --install failed"; finish; }

for name in korval-install korval-diskcheck korpack mkdisks; do
  expect_program "$prefix/bin/$name"
  [ -f "$prefix/share/man/man1/$name.1.gz" ] || fail "no manual page for $name"
done
for name in install diskcheck; do
  [ ! -e "$prefix/bin/$name" ] || fail "bin/$name would shadow a system program"
done
share=$prefix/share/korval-kit
for name in INSTALL.EXE DISKCHEK.EXE; do
  [ -f "$share/floppy/$name" ] || fail "$name is not installed for mkdisks to ship"
done
for name in README.md LICENSE copyright changelog.Debian.gz; do
  [ -f "$prefix/share/doc/korval-kit/$name" ] || fail "$name is not installed"
done

# --strip leaves the stamped checker as it was built, and it still works.
expect_same "$prefix/bin/korval-diskcheck" "$built_checker" "korval-diskcheck after --strip"
check_checker_works "$prefix/bin/korval-diskcheck" "$scratch/checker"

install_demo_with "$prefix/bin" "$share" "$scratch/demo" folders

# The demo set as the build made it, its stamped checker included.
diff -r "$build/demo" "$share/demo" >"$scratch/demo.diff" || fail "the installed demo set differs: $(cat "$scratch/demo.diff")"

# The installed mkdisks ships the installed programs and makes the same
# disks as the built one.
(timeout 300 "$prefix/bin/mkdisks" demo "$scratch/set" >"$scratch/mkdisks.out" 2>&1) ||
  fail "installed mkdisks failed: $(cat "$scratch/mkdisks.out")"
expect_same "$scratch/set/disk1/INSTALL.EXE" "$share/floppy/INSTALL.EXE" "INSTALL.EXE shipped by the installed mkdisks"
for disk in disk1 disk2; do
  diff -r "$build/demo/$disk" "$scratch/set/$disk" >"$scratch/set.diff" ||
    fail "the installed mkdisks made another $disk: $(cat "$scratch/set.diff")"
done

finish
