#!/usr/bin/env bash
# Renders each manual page with groff's warnings all on, and with man -l
# where man is installed; any warning fails the test.
#
#   manual_pages_test.sh MAN_DIR
set -uo pipefail
dir=$1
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
  # The page names the program it is for.
  grep -q "^\.TH ${program^^} 1 " "$page" || {
    echo "FAIL: $page is not the page of $program in section 1" >&2
    failures=$((failures + 1))
  }
done

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "all checks passed"
