#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build for the same time each, starting from its seed corpus
# (tests/fuzz/corpus/<target>/, when present), FUZZ_JOBS targets at a time (default: one per
# core). The time is FUZZ_SECONDS per target when set; otherwise FUZZ_BUDGET seconds of wall
# time (default 360) shared out among the targets, at least 20 and at most 60 seconds each, so
# that more targets do not lengthen CI without end. Each target's output is kept and printed
# when it ends; a crash or a hang fails the run after every target has had its time.
set -euo pipefail
build=${1:-build-fuzz}
jobs=${FUZZ_JOBS:-$(nproc)}
root=$(cd "$(dirname "$0")/.." && pwd)
shopt -s nullglob
targets=("$build"/tests/fuzz/*_fuzz)
if ((${#targets[@]} == 0)); then echo "no fuzz targets"; exit 0; fi
if [ -n "${FUZZ_SECONDS:-}" ]; then
  seconds=$FUZZ_SECONDS
else
  rounds=$(((${#targets[@]} + jobs - 1) / jobs))
  seconds=$((${FUZZ_BUDGET:-360} / rounds))
  ((seconds < 20)) && seconds=20
  ((seconds > 60)) && seconds=60
fi

logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT

# One target: its corpus copied into a scratch folder, its output into a log; the log's last
# line records the exit status.
run_one() {
  local t=$1 name work seeds rc
  name=$(basename "$t")
  work=$(mktemp -d)
  seeds="$root/tests/fuzz/corpus/$name"
  [ -d "$seeds" ] && cp -r "$seeds"/. "$work"/ 2>/dev/null || true
  rc=0
  # Leaks are checked, but not the font library's caches that live as long as the process.
  LSAN_OPTIONS="suppressions=$root/tests/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}" \
  "$t" -max_total_time="$seconds" -print_final_stats=1 -detect_leaks=1 "$work" \
      >"$logs/$name.log" 2>&1 || rc=$?
  echo "exit=$rc" >>"$logs/$name.log"
  rm -rf "$work"
}

echo "== ${#targets[@]} fuzz targets for ${seconds}s each, $jobs at a time"
running=0
for t in "${targets[@]}"; do
  run_one "$t" &
  running=$((running + 1))
  if ((running >= jobs)); then
    wait -n || true
    running=$((running - 1))
  fi
done
wait

failed=0
for t in "${targets[@]}"; do
  name=$(basename "$t")
  log="$logs/$name.log"
  echo "== $name"
  if ! tail -n 1 "$log" | grep -qx 'exit=0'; then
    failed=1
    tail -n 60 "$log"
  else
    tail -n 12 "$log"
  fi
done
exit $failed
