#!/usr/bin/env bash
# Runs one fuzz target on its seeds and what earlier runs found.
#
#   fuzz/run.sh FUZZER SEED_DIR WORK_DIR
#
# By default a short, repeatable run for the test suite: a fresh corpus,
# a fixed seed, 20 seconds. With KT_FUZZ_SECONDS set (make fuzz): that many
# seconds, a random seed, and the corpus WORK_DIR/corpus kept from run to
# run. Inputs that crash or hang the target land in WORK_DIR/artifacts.
set -uo pipefail
if [ $# -ne 3 ]; then
  echo "usage: $0 FUZZER SEED_DIR WORK_DIR" >&2
  exit 2
fi
fuzzer=$1
seeds=$2
work=$3

if [ -n "${KT_FUZZ_SECONDS:-}" ]; then
  seconds=$KT_FUZZ_SECONDS
  seed_option=()
else
  seconds=20
  seed_option=(-seed=1)
  rm -rf "$work/corpus"
fi
mkdir -p "$work/corpus" "$work/artifacts"

# The corpus directory comes first: libFuzzer writes what it finds there,
# never into the seeds of the source tree. -timeout flags an input that
# runs for more than 10 seconds as a hang.
timeout --kill-after=10 $((seconds + 60)) \
  "$fuzzer" "${seed_option[@]}" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
  -print_final_stats=1 -artifact_prefix="$work/artifacts/" "$work/corpus" "$seeds"
status=$?
if [ "$status" -ne 0 ]; then
  echo
  echo "$(basename "$fuzzer") failed (status $status). Inputs it saved:"
  ls -l "$work/artifacts/" 2>/dev/null
  echo "Replay one with: $fuzzer ARTIFACT"
fi
exit "$status"
