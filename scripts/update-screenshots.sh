#!/usr/bin/env bash
# The README's pictures of the sample adventure, made by its playthrough test
# as the game runs, and the record of the sources they were made from.
#
#   update-screenshots.sh [build folder]
#       Runs the playthrough test (app_tests' SamplePlaythrough, built in the
#       build folder, build-release by default) headless with
#       KV_SCREENSHOT_DIR set; the pictures it made (title.png, quay.png,
#       dialog.png, inventory.png) go to docs/screenshots. When the test
#       passed, docs/screenshots/sources.sha256 records the digest of
#       samples/demo they show. A failing test leaves the pictures it made
#       before it failed, records nothing and fails.
#   update-screenshots.sh --check
#       Fails, naming this script, when samples/demo is no longer what
#       docs/screenshots/sources.sha256 records: the pictures may show an
#       older game.
#   update-screenshots.sh --digest
#       Prints the record of samples/demo as it is now.
#
# The digest covers every file under samples/demo: the sorted list of their
# paths, each with the SHA-256 of its contents.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
record="docs/screenshots/sources.sha256"
pictures=(title.png quay.png dialog.png inventory.png)

sources_digest() {
  local sum
  sum=$(cd "$root" && find samples/demo -type f -print0 | LC_ALL=C sort -z | xargs -0 -r sha256sum | sha256sum)
  printf '%s  samples/demo\n' "${sum%% *}"
}

case "${1:-}" in
  --digest)
    sources_digest
    exit 0
    ;;
  --check)
    if [ ! -f "$root/$record" ]; then
      echo "update-screenshots: $record is missing; run scripts/update-screenshots.sh and commit docs/screenshots" >&2
      exit 1
    fi
    recorded=$(cat "$root/$record")
    current=$(sources_digest)
    if [ "$recorded" != "$current" ]; then
      echo "update-screenshots: samples/demo changed since docs/screenshots were made" \
        "(recorded ${recorded%% *}, now ${current%% *}); run scripts/update-screenshots.sh and commit" \
        "docs/screenshots" >&2
      exit 1
    fi
    echo "update-screenshots: docs/screenshots show samples/demo as it is (${current%% *})"
    exit 0
    ;;
  -*)
    echo "usage: update-screenshots.sh [build folder] | --check | --digest" >&2
    exit 2
    ;;
esac

build=$(cd "${1:-$root/build-release}" && pwd)
tests="$build/tests/app_tests"
if [ ! -x "$tests" ]; then
  echo "update-screenshots: no $tests; build it first: scripts/build.sh release app_tests" >&2
  exit 1
fi
made=$(mktemp -d)
trap 'rm -rf "$made"' EXIT
status=0
KV_TEST_SOURCE_DIR="$root" KV_SCREENSHOT_DIR="$made" SDL_VIDEODRIVER=offscreen LIBGL_ALWAYS_SOFTWARE=1 \
  SDL_AUDIODRIVER=dummy "$tests" --gtest_filter='SamplePlaythrough.*' || status=$?
mkdir -p "$root/docs/screenshots"
for picture in "${pictures[@]}"; do
  if [ -f "$made/$picture" ]; then
    cp "$made/$picture" "$root/docs/screenshots/$picture"
    echo "update-screenshots: docs/screenshots/$picture"
  else
    echo "update-screenshots: the playthrough made no $picture" >&2
    status=1
  fi
done
if [ "$status" -ne 0 ]; then
  echo "update-screenshots: the playthrough failed; $record not written" >&2
  exit 1
fi
sources_digest > "$root/$record"
echo "update-screenshots: $record: $(cat "$root/$record")"
