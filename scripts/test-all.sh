#!/usr/bin/env bash
# Sets up everything and runs every test twice: a release build with warnings
# as errors, and a sanitizer build; then fuzzes every reader of stored data
# for a short while (FUZZ_SECONDS per target, default 20). Each stage's time
# is printed as it ends, and all of them at the end.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

stage_names=()
stage_times=()
stage=""
stage_start=0
end_stage() {
  if [ -n "$stage" ]; then
    local took=$((SECONDS - stage_start))
    stage_names+=("$stage")
    stage_times+=("$took")
    echo "--- $stage: ${took} s ---"
    stage=""
  fi
}
begin_stage() {
  end_stage
  stage=$1
  stage_start=$SECONDS
  echo "=== $stage ==="
}
print_stage_times() {
  end_stage
  echo "=== stage times ==="
  local i
  for i in "${!stage_names[@]}"; do
    printf '%-24s %6s s\n' "${stage_names[$i]}" "${stage_times[$i]}"
  done
  printf '%-24s %6s s\n' "total" "$SECONDS"
}
trap print_stage_times EXIT

begin_stage "set-up"
"$root/scripts/setup-deps.sh"

# Up to GCC 13 and LLVM 16 the sanitizer runtime's __tls_get_addr hook can mistake a
# dynamic TLS block (Mesa's driver threads make them) for an old glibc layout;
# the leak checker's tracer then reads a bogus range and dies at exit, after
# the test has passed. Leaks are still found without the hook.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
# Leaks that Mesa's drivers keep until exit are not ours (driver libraries only).
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/tests/lsan.supp}
# GL tests run headless on Mesa's software rasterizer.
export LIBGL_ALWAYS_SOFTWARE=${LIBGL_ALWAYS_SOFTWARE:-1}
export LP_NUM_THREADS=${LP_NUM_THREADS:-2}
# Tests never open a real window or sound device unless they ask for one.
export SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-offscreen}
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}

# A locale with a decimal comma, so tests can show that number parsing never
# depends on the process locale. Built into the work tree; nothing system-wide.
# Without it those tests fail, so a locale that cannot be built stops here.
locales="$root/build-locales"
decimal_comma() { [ "$(LOCPATH="$locales" LC_ALL=de_DE.UTF-8 locale decimal_point 2>/dev/null)" = "," ]; }
if ! decimal_comma; then
  rm -rf "$locales/de_DE.UTF-8"
  mkdir -p "$locales"
  if ! localedef -i de_DE -f UTF-8 "$locales/de_DE.UTF-8" || ! decimal_comma; then
    echo "test-all: cannot build the de_DE.UTF-8 locale in $locales (Debian package: locales)" >&2
    exit 1
  fi
fi
export LOCPATH="$locales"

# Includes run down the stack only; a break fails before anything is built.
begin_stage "layers"
"$root/scripts/check-layers"

status=0
for config in release sanitize; do
  begin_stage "$config build"
  "$root/scripts/build.sh" "$config"
  begin_stage "$config tests"
  if ! ctest --test-dir "$root/build-$config" --output-on-failure --parallel "$(nproc)" --timeout 300 -LE display; then
    status=1
  fi
  # Tests labelled "display" need a real X server: a virtual one here. They
  # choose their video driver themselves.
  if ! xvfb-run -a ctest --test-dir "$root/build-$config" --output-on-failure --timeout 300 -L display; then
    status=1
  fi
done

# A reader that crashes, overruns, leaks or hangs on a mutated input fails
# here; the input lands in build-fuzz/crashes/.
begin_stage "fuzzing"
if ! "$root/scripts/fuzz.sh" "${FUZZ_SECONDS:-20}"; then
  status=1
fi
exit $status
