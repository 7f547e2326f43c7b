#!/usr/bin/env bash
# Sets up everything and runs every test twice: a release build with warnings
# as errors, and a sanitizer build.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup-deps.sh"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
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
echo "=== layers ==="
"$root/scripts/check-layers"

status=0
for config in release sanitize; do
  echo "=== $config build ==="
  "$root/scripts/build.sh" "$config"
  echo "=== $config tests ==="
  if ! ctest --test-dir "$root/build-$config" --output-on-failure --parallel "$(nproc)" --timeout 300 -LE display; then
    status=1
  fi
  # Tests labelled "display" need a real X server: a virtual one here. They
  # choose their video driver themselves.
  if ! xvfb-run -a ctest --test-dir "$root/build-$config" --output-on-failure --timeout 300 -L display; then
    status=1
  fi
done
exit $status
