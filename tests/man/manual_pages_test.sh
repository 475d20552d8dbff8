#!/usr/bin/env bash
# Renders each manual page with groff's warnings all on, and with man -l
# where man is installed; any warning fails the test. Each page names the
# kit's version, and its gzipped copy holds the same text with neither name
# nor time in its header (gzip -9n), as Debian installs manual pages.
#
#   manual_pages_test.sh BUILT_MAN_DIR VERSION
set -uo pipefail
dir=$1
version=$2
failures=0

if ! command -v groff >/dev/null; then
  echo "FAIL: groff is not installed (on Debian: apt-get install groff-base)" >&2
  exit 1
fi

for program in korval-install korval-diskcheck korpack mkdisks; do
  page=$dir/$program.1
  if [ ! -f "$page" ]; then
    echo "FAIL: no manual page for $program" >&2
    failures=$((failures + 1))
    continue
  fi
  warnings=$(timeout 60 groff -man -ww -z "$page" 2>&1)
  if [ $? -ne 0 ] || [ -n "$warnings" ]; then
    echo "FAIL: groff on $page: $warnings" >&2
    failures=$((failures + 1))
  fi
  if command -v man >/dev/null; then
    warnings=$(MANWIDTH=80 MANPAGER=cat timeout 60 man --warnings -l "$page" 2>&1 >/dev/null)
    if [ $? -ne 0 ] || [ -n "$warnings" ]; then
      echo "FAIL: man -l on $page: $warnings" >&2
      failures=$((failures + 1))
    fi
  fi
  # The page names the program it is for, and the kit's version.
  grep -q "^\.TH ${program^^} 1 .* \"korval-kit $version\" " "$page" || {
    echo "FAIL: $page is not the page of $program in section 1 of korval-kit $version" >&2
    failures=$((failures + 1))
  }
  if ! gzip -dc "$page.gz" 2>/dev/null | cmp -s - "$page"; then
    echo "FAIL: $page.gz is not $page gzipped" >&2
    failures=$((failures + 1))
  else
    # Byte 3 holds the flags (a stored name among them), bytes 4 to 7 the
    # time: all zero.
    header=$(od -An -tx1 -j3 -N5 "$page.gz" | tr -d ' ')
    [ "$header" = 0000000000 ] || {
      echo "FAIL: $page.gz carries a name or a time in its header ($header)" >&2
      failures=$((failures + 1))
    }
  fi
done

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "all checks passed"
