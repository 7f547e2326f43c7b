#!/usr/bin/env bash
# Fuzzes every reader of stored data: fuzz.sh [seconds-per-target|auto] [target...]
#
# Builds the fuzz targets and the seed maker in the sanitizer build
# (build-sanitize/, or $KV_BUILD_DIR: clang with libFuzzer's coverage,
# AddressSanitizer and UndefinedBehaviorSanitizer; scripts/build.sh
# sanitize), makes the seed inputs from the sample game with the data tools'
# own writers and the engine's, then runs each target (all of them by
# default) for the given seconds (default 20), FUZZ_JOBS at a time (default:
# JOBS, else one per core). "auto" gives each target 20 s for every 8 jobs
# (at least 5 s), so the whole run takes about the same time on a small
# machine as on a large one. Everything a run keeps is in
# <build>/fuzzing/: the inputs the fuzzer finds interesting in corpus/<target>/
# for the next run; an input that crashes, leaks, overruns, hangs or runs out
# of memory in crashes/<target>/, and its log in logs/<target>.log. Fails
# when any target found something.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-20}
shift || true
jobs=${FUZZ_JOBS:-${JOBS:-$(nproc)}}
if [ "$seconds" = auto ]; then
  seconds=$((20 * jobs / 8))
  if [ "$seconds" -lt 5 ]; then seconds=5; fi
fi
case "$seconds" in
  '' | *[!0-9]*) echo "usage: fuzz.sh [seconds-per-target|auto] [target...]" >&2; exit 2 ;;
esac
"$root/scripts/setup-deps.sh"

build=${KV_BUILD_DIR:-$root/build-sanitize}
echo "=== fuzz targets ==="
KV_BUILD_DIR="$build" "$root/scripts/build.sh" sanitize fuzzers
runs="$build/fuzzing"

mapfile -t all_targets < "$build/fuzz/targets.txt"
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then targets=("${all_targets[@]}"); fi
for target in "${targets[@]}"; do
  if [ ! -x "$build/fuzz/fuzz_$target" ]; then
    echo "unknown fuzz target: $target (one of: ${all_targets[*]})" >&2
    exit 2
  fi
done

echo "=== seeds ==="
# The seed maker runs under the sanitizers as well; its own leaks at exit
# are no finding of the fuzzers.
seeds="$runs/seeds"
rm -rf "$seeds"
ASAN_OPTIONS=detect_leaks=0 "$build/fuzz/fuzzseeds" "$root/samples/demo" "$seeds"

echo "=== fuzzing ${#targets[@]} targets, ${seconds} s each ==="
mkdir -p "$runs/logs" "$runs/results"
# One target: its corpus, its seeds and the inputs kept from earlier findings.
# Writes "<seconds> <result>" to results/<target>.
run_target() {
  local target=$1 seconds=$2 build=$3 root=$4 runs=$5
  local corpus="$runs/corpus/$target" crashes="$runs/crashes/$target" log="$runs/logs/$target.log"
  local regressions="$root/tests/fuzz_regressions/$target"
  mkdir -p "$corpus" "$crashes" "$runs/seeds/$target"
  local inputs=("$corpus" "$runs/seeds/$target")
  if [ -d "$regressions" ]; then inputs+=("$regressions"); fi
  local started=$SECONDS status=0
  # -close_fd_mask=2: the libraries' own chatter on stderr (libjpeg's
  # warnings) stays out of the log; the fuzzer's report does not.
  # The leak checker skips what libraries outside the engine keep (glibc's
  # locale folder list when LOCPATH is set, as the test script sets it).
  LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/tests/lsan.supp} \
  ASAN_OPTIONS=detect_leaks=1:intercept_tls_get_addr=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    "$build/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -close_fd_mask=2 -print_final_stats=1 -artifact_prefix="$crashes/" "${inputs[@]}" >"$log" 2>&1 || status=$?
  local took=$((SECONDS - started)) result
  if [ "$status" -eq 0 ]; then
    result="ok, $(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo '?') runs"
  else
    local kind
    kind=$(grep -m1 -o -E 'ERROR: (libFuzzer: [a-z-]+|[A-Za-z]+Sanitizer: [A-Za-z-]+)|runtime error: .*' "$log" \
      || echo "exit status $status")
    result="FAILED: $kind ($(ls -t "$crashes" | head -1))"
  fi
  echo "$took $result" > "$runs/results/$target"
  echo "$target: $result (${took} s)"
}
export -f run_target
rm -f "$runs/results/"*
printf '%s\n' "${targets[@]}" |
  xargs -P "$jobs" -I{} bash -c 'run_target "$@"' _ {} "$seconds" "$build" "$root" "$runs"

echo "=== fuzz results ==="
status=0
for target in "${targets[@]}"; do
  took=0
  result="FAILED: the target did not report"
  if [ -f "$runs/results/$target" ]; then read -r took result < "$runs/results/$target"; fi
  printf '%-20s %5s s  %s\n' "$target" "$took" "$result"
  case "$result" in ok*) ;; *) status=1 ;; esac
done
if [ "$status" -ne 0 ]; then
  # The report of each finding goes to the output as well: where the fuzzing
  # ran on another machine (CI), the logs stay behind with it.
  for target in "${targets[@]}"; do
    if [ -f "$runs/results/$target" ] && grep -q '^[0-9]* ok' "$runs/results/$target"; then continue; fi
    echo "--- $target: the report ($runs/logs/$target.log) ---"
    grep -m1 -A60 -E 'ERROR: |runtime error: ' "$runs/logs/$target.log" 2>/dev/null || tail -n 30 "$runs/logs/$target.log" 2>/dev/null || true
  done
  echo "Inputs that failed are in $runs/crashes/<target>/, the logs in $runs/logs/."
fi
exit $status
