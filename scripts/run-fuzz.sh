#!/bin/sh
# Runs every libFuzzer target of a fuzz build for SECONDS each, starting from the committed seeds
# in fuzz/corpus/<target>/. New inputs go to BUILD/fuzz-corpus/<target>/ (the committed seeds stay
# as they are); a crash leaves its input in BUILD/fuzz-artifacts/<target>/ and fails the run.
#   scripts/run-fuzz.sh BUILD [SECONDS]
set -eu
build=${1:?usage: run-fuzz.sh BUILD [SECONDS]}
seconds=${2:-30}
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$build" && pwd)
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$root/tests/lsan.supp:print_suppressions=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

status=0
found=0
summary=""
for bin in "$build"/fuzz_*; do
  [ -x "$bin" ] || continue
  found=$((found + 1))
  name=$(basename "$bin")
  target=${name#fuzz_}
  seeds="$root/fuzz/corpus/$target"
  work="$build/fuzz-corpus/$target"
  artifacts="$build/fuzz-artifacts/$target"
  log="$build/fuzz-$target.log"
  # Scene files reach their limits only in big inputs (a chain of 20000 templates is 500 KB).
  case "$target" in
    scene) max_len=1048576 ;;
    *) max_len=16384 ;;
  esac
  # The words of the target's language, where it has a list of them.
  dict=""
  [ -f "$root/fuzz/$target.dict" ] && dict="-dict=$root/fuzz/$target.dict"
  mkdir -p "$work" "$artifacts" "$seeds"
  before=$(find "$artifacts" -type f | wc -l)
  echo "fuzz: $target for ${seconds}s"
  # Run from the scene folder's parent so that `load NAME` finds the real scenes.
  if (cd "$root" && "$bin" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 \
        -max_len="$max_len" $dict -print_final_stats=1 -artifact_prefix="$artifacts/" \
        "$work" "$seeds") >"$log" 2>&1; then
    result=ok
  else
    result=FAILED
    status=1
    tail -n 60 "$log"
  fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  crashes=$(( $(find "$artifacts" -type f | wc -l) - before ))
  line="fuzz: $target: $result, ${runs:-?} runs, $crashes new crash inputs (kept in $artifacts)"
  echo "$line"
  summary="$summary$line
"
done
if [ "$found" = 0 ]; then
  echo "fuzz: no fuzz_* programs in $build" >&2
  exit 1
fi
printf '%s' "$summary"
exit $status
