#!/usr/bin/env bash
# Sets up everything and runs every test, in stages:
#   set-up          the Debian packages and a decimal-comma locale
#   layers          includes run down the stack only
#   newcomer        the README's first command from an empty build folder,
#                   headless: the sample must run to its end
#   release         build (warnings as errors) and tests, the display tests
#                   under a virtual X server
#   sanitize        AddressSanitizer + UndefinedBehaviorSanitizer (clang): build,
#                   the fuzz targets among it, and tests
#   tsan            ThreadSanitizer: the suites where threads meet
#   fuzzing         every reader of stored data, for a time that scales
#                   with the cores, from the sanitize stage's build
# Each stage has a budget, set for a machine of two cores: a stage that runs
# past it is stopped and fails by name, so a slow stage is found long before
# CI's own limit. Each stage's time is printed as it ends, all of them at the
# end. JOBS=N limits builds and test runs to N jobs at a time.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
export JOBS=${JOBS:-$(nproc)}

# The whole run should take under 45 minutes on two cores; the stages'
# budgets are one and a half to two times their time there.
RUN_BUDGET=2700
stage_names=()
stage_times=()
stage_results=()
status=0

print_stage_times() {
  echo "=== stage times (${JOBS} jobs) ==="
  local i
  for i in "${!stage_names[@]}"; do
    printf '%-20s %6s s  %s\n' "${stage_names[$i]}" "${stage_times[$i]}" "${stage_results[$i]}"
  done
  printf '%-20s %6s s\n' "total" "$SECONDS"
  if [ "$SECONDS" -gt "$RUN_BUDGET" ]; then
    echo "test-all: the whole run took ${SECONDS} s, past the ${RUN_BUDGET} s it should take on two cores" >&2
  fi
}
trap print_stage_times EXIT

# run_stage <name> <budget in seconds> <required: yes|no> <command...>
# A stage that fails or runs past its budget fails the run; a required one
# (a build the later stages need) ends it at once.
run_stage() {
  local name=$1 budget=$2 required=$3
  shift 3
  echo "=== $name (budget ${budget} s) ==="
  local started=$SECONDS result=0
  timeout --kill-after=20 "$budget" "$@" || result=$?
  local took=$((SECONDS - started)) outcome="ok"
  if [ "$result" -eq 124 ] || [ "$result" -eq 137 ]; then
    outcome="OVER BUDGET: stopped after ${budget} s"
    echo "test-all: stage '$name' ran past its budget of ${budget} s and was stopped" >&2
  elif [ "$result" -ne 0 ]; then
    outcome="FAILED (exit code $result)"
  fi
  stage_names+=("$name")
  stage_times+=("$took")
  stage_results+=("$outcome")
  echo "--- $name: ${took} s, $outcome ---"
  if [ "$outcome" != "ok" ]; then
    status=1
    if [ "$required" = yes ]; then
      exit 1
    fi
  fi
}

# The sanitizers' settings, for the tests and the games they start.
# Up to GCC 13 and LLVM 16 the sanitizer runtime's __tls_get_addr hook can mistake a
# dynamic TLS block (Mesa's driver threads make them) for an old glibc layout;
# the leak checker's tracer then reads a bogus range and dies at exit, after
# the test has passed. Leaks are still found without the hook.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
# Leaks that Mesa's drivers keep until exit are not ours (driver libraries only).
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/tests/lsan.supp}
# Races inside Mesa's own threads are not ours (tests/tsan.supp says which).
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1:suppressions=$root/tests/tsan.supp}
# GL tests run headless on Mesa's software rasterizer.
export LIBGL_ALWAYS_SOFTWARE=${LIBGL_ALWAYS_SOFTWARE:-1}
export LP_NUM_THREADS=${LP_NUM_THREADS:-2}
# Tests never open a real window or sound device unless they ask for one.
export SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-offscreen}
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}

set_up() {
  "$root/scripts/setup-deps.sh"
  # A locale with a decimal comma, so tests can show that number parsing
  # never depends on the process locale. Built into the work tree; nothing
  # system-wide. Without it those tests fail, so a locale that cannot be
  # built stops here.
  local locales="$root/build-locales"
  decimal_comma() { [ "$(LOCPATH="$locales" LC_ALL=de_DE.UTF-8 locale decimal_point 2>/dev/null)" = "," ]; }
  if ! decimal_comma; then
    rm -rf "$locales/de_DE.UTF-8"
    mkdir -p "$locales"
    if ! localedef -i de_DE -f UTF-8 "$locales/de_DE.UTF-8" || ! decimal_comma; then
      echo "test-all: cannot build the de_DE.UTF-8 locale in $locales (Debian package: locales)" >&2
      return 1
    fi
  fi
}
export LOCPATH="$root/build-locales"
# One cache of Mesa's compiled shaders for every build's tests and the games
# they start: the sanitized and thread-sanitized runs find what the release
# tests compiled (llvmpipe compiles a program in tens of milliseconds).
export KV_TEST_CACHE_DIR=${KV_TEST_CACHE_DIR:-$root/build-test-cache}

# The tests of one build folder, in one run of ctest under a virtual X
# server: the display tests (they choose their video driver themselves; the
# others use the offscreen driver set above) take the server one at a time
# (their resource lock) beside the tests that need none, rather than alone
# after them. The server must not reset when a test closes its last
# connection: the next test's connection, made during the reset, is refused
# ("x11 not available").
# run_tests <build> [release-only]: the second argument leaves out the tests
# labelled release-only (whole-game tests whose paths another test of the
# same run walks: see tests/CMakeLists.txt).
run_tests() {
  local build=$1 skip=()
  if [ "${2:-}" = release-only ]; then skip=(-LE '^release-only$'); fi
  xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" \
    ctest --test-dir "$build" --output-on-failure --parallel "$JOBS" --timeout 300 "${skip[@]}"
}

# Where threads meet: the sound and audio suites (the sound thread, the
# mixer's callback), the sample's data (the shader package is assembled by
# the pool of a ThreadSanitizer kvshader) and a whole run of the sample with
# its sound mixed into a file.
TSAN_TARGETS=(sound_tests audio_tests sample_data)
TSAN_TESTS='^(Sound|Audio|Mixer)'
run_tsan_tests() {
  local result=0
  ctest --test-dir "$root/build-tsan" --output-on-failure --parallel "$JOBS" --timeout 600 -R "$TSAN_TESTS" || result=1
  "$root/scripts/check-sample.sh" "$root/build-tsan" || result=1
  return $result
}

export -f run_tests run_tsan_tests
export root TSAN_TESTS

run_stage "set-up" 600 yes bash -c "$(declare -f set_up); set_up"
run_stage "layers" 60 yes "$root/scripts/check-layers"
run_stage "newcomer" 600 no "$root/scripts/check-sample.sh" --newcomer
run_stage "release build" 900 yes "$root/scripts/build.sh" release
run_stage "release tests" 1000 no bash -c 'run_tests "$root/build-release"'
run_stage "sanitize build" 1600 yes "$root/scripts/build.sh" sanitize
run_stage "sanitize tests" 1200 no bash -c 'run_tests "$root/build-sanitize" release-only'
run_stage "tsan build" 450 yes "$root/scripts/build.sh" tsan "${TSAN_TARGETS[@]}"
run_stage "tsan tests" 200 no bash -c run_tsan_tests
# A reader that crashes, overruns, leaks or hangs on a mutated input fails
# here; the input lands in build-sanitize/fuzzing/crashes/.
run_stage "fuzzing" 450 no "$root/scripts/fuzz.sh" "${FUZZ_SECONDS:-auto}"
exit $status
