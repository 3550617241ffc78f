#!/usr/bin/env bash
# Builds the libFuzzer targets into the sanitizer build (build-san/: clang, ASan + UBSan, the same
# build as the test command's sanitizer pass) and runs every target found under
# build-san/fuzz/<area>/ for SECONDS each (default 30), starting from its seed corpus in
# fuzz/<area>/corpus/<target>/. New inputs go to a scratch folder, not into the repository; a crash
# stops with its input saved in build-san/fuzz-artifacts/ (make it a seed: see docs/fuzzing.md).
#   scripts/fuzz.sh [SECONDS]        FUZZ_TARGETS="http_date utf8" limits the run to those targets;
#   FUZZ_JOBS=N runs N targets at once (default 1).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
seconds="${1:-30}"
jobs="${FUZZ_JOBS:-1}"

if ! command -v clang++ > /dev/null; then
  echo "fuzz: clang++ not found; install clang and libclang-rt-14-dev (scripts/common.sh does)" >&2
  exit 1
fi

build="$HOGLET_ROOT/$HOGLET_SAN_DIR"
mkdir -p "$build"
hoglet_configure_san > "$build/configure.log" 2>&1 || { cat "$build/configure.log" >&2; exit 1; }
cmake --build "$build" --target hoglet_fuzzers -j"${HOGLET_BUILD_JOBS:-$(nproc)}"

artifacts="$build/fuzz-artifacts"
logs="$build/fuzz-logs"
mkdir -p "$artifacts" "$logs"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

# Every executable under build-san/fuzz/<area>/ is a target.
targets=()
while IFS= read -r bin; do
  name="$(basename "$bin")"
  if [ -n "${FUZZ_TARGETS:-}" ] && [[ " $FUZZ_TARGETS " != *" $name "* ]]; then continue; fi
  targets+=("$bin")
done < <(find "$build/fuzz" -mindepth 2 -maxdepth 2 -type f -perm -u+x | sort)
if [ ${#targets[@]} -eq 0 ]; then
  echo "fuzz: no targets built under $build/fuzz" >&2
  exit 1
fi

run_one() {
  local bin="$1" name area seeds work
  name="$(basename "$bin")"
  area="$(basename "$(dirname "$bin")")"
  seeds="$HOGLET_ROOT/fuzz/$area/corpus/$name"
  work="$scratch/$area-$name"
  mkdir -p "$work" "$seeds"
  if "$bin" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$artifacts/$area-$name-" "$work" "$seeds" > "$logs/$area-$name.log" 2>&1; then
    echo "fuzz: $area/$name ok ($(grep -ao 'stat::number_of_executed_units: *[0-9]*' "$logs/$area-$name.log" | grep -o '[0-9]*$' || echo '?') runs)"
  else
    echo "fuzz: $area/$name FAILED; log $logs/$area-$name.log" >&2
    tail -40 "$logs/$area-$name.log" >&2
    return 1
  fi
}

passed=0
failed=0
pids=()
for bin in "${targets[@]}"; do
  run_one "$bin" &
  pids+=($!)
  if [ ${#pids[@]} -ge "$jobs" ]; then
    if wait "${pids[0]}"; then passed=$((passed + 1)); else failed=$((failed + 1)); fi
    pids=("${pids[@]:1}")
  fi
done
for pid in "${pids[@]}"; do
  if wait "$pid"; then passed=$((passed + 1)); else failed=$((failed + 1)); fi
done
echo "fuzz: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
