# What the install tests share: a scratch folder removed on every way out,
# failures that say what went wrong, and the demo installation run with
# scripted keys. Every program they start runs under a timeout.

scratch=$(mktemp -d "${TMPDIR:-/tmp}/korval-kit-test.XXXXXX") || exit 1
trap 'rm -rf "$scratch"' EXIT
failures=0

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# Ends the test with its verdict.
finish() {
  if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed" >&2
    exit 1
  fi
  echo "all checks passed"
}

expect_same() {  # FILE EXPECTED WHAT
  cmp -s "$1" "$2" || fail "$3: $1 differs from $2"
}

expect_program() {  # FILE
  [ -f "$1" ] && [ -x "$1" ] || fail "$1 is missing or not executable"
}

# Installs the demo set found in SHARE/demo with BIN/korval-install, as a
# user would, onto an empty hard disk C: with keys C, Enter for \KORVAL and
# Enter at the disk-2 prompt; then checks the game files against the game
# the set was made from. From "folders": disk 1's files and KORVAL.2 in one
# floppy folder A, the installer started there. From "images": drive A:
# holds the list of the set's two images, as installed.
install_demo_with() {  # BIN SHARE WORK folders|images
  local bin=$1 share=$2 work=$3 from=$4
  local demo=$share/demo
  mkdir -p "$work/A" "$work/C"
  local drives start
  if [ "$from" = images ]; then
    drives="A=$demo/disk1.img,$demo/disk2.img;C=$work/C"
    start=$work
  else
    cp "$demo/disk1/"* "$demo/disk2/KORVAL.2" "$work/A/" || { fail "no demo set in $share"; return; }
    drives="A=.;C=../C"
    start=$work/A
  fi
  local status=0
  (cd "$start" && printf 'c\n\n' | DOSDRIVES="$drives" timeout 120 "$bin/korval-install" >"$work/out" 2>"$work/err") ||
    status=$?
  [ "$status" -eq 0 ] || fail "korval-install from $from ended with status $status: $(cat "$work/err")"
  grep -q "is now installed" "$work/out" || fail "korval-install from $from did not say the game is installed"
  local game=$work/C/KORVAL
  for name in README.TXT KORVAL.EXE KORVAL.LFF; do
    expect_same "$game/$name" "$demo/$name" "$name installed from $from"
  done
  cat "$demo/disk1/KORVAL.1" "$demo/disk2/KORVAL.2" >"$work/joined"
  expect_same "$game/KORVAL.DAT" "$work/joined" "KORVAL.DAT installed from $from"
}

# --help and --version, each alone, answer on standard output with status 0
# and nothing on standard error; --version names the program, the kit,
# VERSION and the licence.
check_help_and_version() {  # BIN VERSION WORK
  local bin=$1 version=$2 work=$3
  mkdir -p "$work"
  for name in korval-install korval-diskcheck korpack mkdisks; do
    for option in --help --version; do
      local status=0
      (cd "$work" && timeout 60 "$bin/$name" "$option" >"$work/out" 2>"$work/err" </dev/null) || status=$?
      [ "$status" -eq 0 ] || fail "$name $option ended with status $status"
      [ -s "$work/out" ] || fail "$name $option printed nothing on standard output"
      [ ! -s "$work/err" ] || fail "$name $option wrote to standard error: $(cat "$work/err")"
    done
    local expected="$name (korval-kit) $version"$'\n'"License: Expat (MIT)"
    [ "$(cat "$work/out")" = "$expected" ] ||
      fail "$name --version says '$(cat "$work/out")', not '$expected'"
  done
  # For the installer and the checker only as the sole argument: beside
  # another, --help is theirs as on DOS. The installer starts, and with no
  # keys to read ends as a break; the checker checks.
  (cd "$work" && DOSDRIVES="A=." timeout 60 "$bin/korval-install" --help again </dev/null >"$work/out" 2>&1)
  local status=$?
  [ "$status" -eq 130 ] && grep -q "Installation Program" "$work/out" ||
    fail "korval-install --help again did not start the install (status $status): $(head -c 300 "$work/out")"
  (cd "$work" && DOSDRIVES="A=." timeout 60 "$bin/korval-diskcheck" --help again </dev/null >"$work/out" 2>&1)
  grep -q "Disk Checksum checker" "$work/out" ||
    fail "korval-diskcheck --help again did not start the checker: $(head -c 300 "$work/out")"
}

# The checker keeps its table where its stamp says: a build of a table and
# a verify against it, in a folder of its own.
check_checker_works() {  # CHECKER WORK
  local checker=$1 work=$2
  mkdir -p "$work/disk"
  printf 'some game data' >"$work/disk/GAME.DAT"
  # As built, it carries an empty table; moved by a strip, it finds none.
  (cd "$work/disk" && DOSDRIVES="A=." timeout 60 "$checker" >"$work/empty.out" 2>&1)
  grep -q "Nothing to do" "$work/empty.out" || fail "$checker lost its empty table: $(cat "$work/empty.out")"
  (cd "$work/disk" && DOSDRIVES="A=." timeout 60 "$checker" build testdisk >"$work/build.out" 2>&1) ||
    fail "$checker build failed: $(cat "$work/build.out")"
  (cd "$work/disk" && DOSDRIVES="A=." timeout 60 "$checker" >"$work/verify.out" 2>&1) ||
    fail "$checker verify failed: $(cat "$work/verify.out")"
  grep -q 'A:\\GAME.DAT *OK' "$work/verify.out" || fail "$checker did not find its own table: $(cat "$work/verify.out")"
}
