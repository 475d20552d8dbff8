#!/usr/bin/env bash
# cpack -G DEB into a scratch folder, judged by lintian, then unpacked with
# dpkg -x into a scratch root, and its programs run from there.
#
#   debian_package_test.sh BUILD_DIR BUILT_DISKCHECK [SANITIZERS]
set -uo pipefail
build=$1
built_checker=$2
sanitizers=${3:-}
. "$(dirname "$0")/test_support.sh"

timeout 600 cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/package" >"$scratch/cpack.log" 2>&1 ||
  { cat "$scratch/cpack.log" >&2; fail "cpack failed"; finish; }
packages=("$scratch"/package/korval-kit_*.deb)
[ -f "${packages[0]}" ] || { fail "cpack made no korval-kit package"; finish; }
package=${packages[0]}

# lintian finds nothing at the levels error and warning but what the
# package overrides, and each override it ships says why on the comment
# line above it.
if ! command -v lintian >/dev/null; then
  fail "lintian is not installed (on Debian: apt-get install lintian)"
else
  timeout 600 lintian --fail-on error,warning --tag-display-limit 0 "$package" >"$scratch/lintian.out" 2>&1 ||
    fail "lintian: $(grep -v 'root privileges' "$scratch/lintian.out")"
fi
timeout 60 dpkg-deb --fsys-tarfile "$package" | tar -xOf - ./usr/share/lintian/overrides/korval-kit >"$scratch/overrides" ||
  fail "the package ships no lintian overrides"
previous=
while IFS= read -r line; do
  if [ -n "$line" ] && [ "${line#\#}" = "$line" ] && [ "${previous#\#}" = "$previous" ]; then
    fail "lintian override without a reason: $line"
  fi
  previous=$line
done <"$scratch/overrides"

# Nothing but the C and C++ runtimes (and a sanitizer build's own).
depends=$(timeout 60 dpkg-deb -f "$package" Depends)
allowed='libc6|libgcc-s1|libstdc\+\+6'
[ -n "$sanitizers" ] && allowed="$allowed|libasan[0-9]*|libubsan[0-9]*"
echo "Depends: $depends"
[ -n "$depends" ] || fail "the package declares no dependencies"
IFS=',' read -ra entries <<<"$depends"
for entry in "${entries[@]}"; do
  name=$(echo "$entry" | sed 's/^ *//; s/[ (].*//')
  [[ $name =~ ^($allowed)$ ]] || fail "unexpected dependency $entry"
done

root=$scratch/root
timeout 120 dpkg -x "$package" "$root" || { fail "dpkg -x failed"; finish; }
for name in korval-install korval-diskcheck korpack mkdisks; do
  expect_program "$root/usr/bin/$name"
  [ -f "$root/usr/share/man/man1/$name.1.gz" ] || fail "no manual page for $name"
done
# What the programs say is the package's version, its Debian revision aside.
version=$(timeout 60 dpkg-deb -f "$package" Version)
check_help_and_version "$root/usr/bin" "${version%-*}" "$scratch/options"
expect_same "$root/usr/bin/korval-diskcheck" "$built_checker" "korval-diskcheck in the package"
check_checker_works "$root/usr/bin/korval-diskcheck" "$scratch/checker"

# The images as a user finds them under /usr/share: not to be written, so
# write-protected disks.
chmod a-w "$root"/usr/share/korval-kit/demo/disk*.img
install_demo_with "$root/usr/bin" "$root/usr/share/korval-kit" "$scratch/demo" images

finish
