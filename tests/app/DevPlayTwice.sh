#!/usr/bin/env bash
# `./dev play` without a display, twice in a row on the build's runner: both
# runs pass and list the same screenshots (none left from before); a failing
# run prints the failing script line or the runner's message.
# DevPlayTwice.sh SOURCE_DIR RUNNER WORK_DIR
set -u
src=$1 exe=$2 work=$3
rm -rf "$work"
mkdir -p "$work"
# A fixed seed and clock: the demo's battles draw from the random source.
play() {
  (cd "$src" && env -u DISPLAY -u WAYLAND_DISPLAY EF_PLAY_EXE="$exe" EF_PLAY_OUT="$work/out" \
    ./dev play --seed 1 --time 1767225600 "$@")
}
problem() {
  echo "FAILED: $1"
  echo "$2"
  exit 1
}

first=$(play 2>&1) || problem "the first run failed" "$first"
grep -q '^  01-launch$' <<<"$first" || problem "the first run lists no launch screenshot" "$first"
touch "$work/out/zz-stale.png"
second=$(play 2>&1) || problem "the second run failed" "$second"
[ "$first" = "$second" ] || problem "the second run lists other screenshots" "$(diff <(echo "$first") <(echo "$second"))"

printf 'wait 0.5\nshot early.png\nexpect image no-such-image.png\n' >"$work/fail.script"
failed=$(play --script "$work/fail.script" 2>&1) && problem "a failing script passed" "$failed"
grep -q "fail.script:3: expected a visible image \"no-such-image.png\"" <<<"$failed" ||
  problem "the failing line is not shown" "$failed"
grep -q '^  early$' <<<"$failed" || problem "the screenshot made before the failure is not listed" "$failed"
grep -q '^  01-launch$' <<<"$failed" && problem "old screenshots are listed" "$failed"
grep -qE '^\s*[{}"]' <<<"$failed" && problem "engine log lines are shown" "$failed"

failed=$(play --assets "$work/none" 2>&1) && problem "a run without assets passed" "$failed"
grep -q "emberfall: the assets folder $work/none does not exist" <<<"$failed" || problem "no start message" "$failed"
rm -rf "$work"
echo "two runs of ./dev play passed"
