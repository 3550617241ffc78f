#!/usr/bin/env bash
# The test command. Installs what is missing, checks the includes' layers and the C++ layout, then:
#   1. the first pass: the game, the server, the tests and the benchmarks with g++ (RelWithDebInfo)
#      into build/, and every test there;
#   2. the sanitizer pass: the same code with clang, AddressSanitizer and UndefinedBehaviorSanitizer
#      into build-san/, with the fuzz targets (scripts/common.sh says how it is built); every test but
#      the "pixels" ones (window screenshots compared, which the first pass has run), then every fuzz
#      target for HOGLET_FUZZ_SECONDS (default 30; 0 skips them). HOGLET_SANITIZE=0 skips the pass;
#   3. with HOGLET_WEB=1, and in CI (CI=true; HOGLET_WEB=0 skips it): the browser build (build-web/)
#      and its tests in headless chromium.
# Each test is a CTest entry of its own, and ctest runs as many at once as there are cores.
# The steps overlap so that no core waits: the browser build starts at once in the background and
# the sanitizer build while the first pass's tests run, both at a lower priority than what is in
# the foreground (tests keep their timing). Their output goes to build/test-logs/ and is printed
# when they are waited for. The run ends with one line per part and "test: N passed, M failed".
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
hoglet_install_packages

jobs="$(nproc)"
sanitize="${HOGLET_SANITIZE:-1}"
fuzz_seconds="${HOGLET_FUZZ_SECONDS:-30}"
web=0
if [ "${HOGLET_WEB:-}" = "1" ] || { [ "${CI:-}" = "true" ] && [ "${HOGLET_WEB:-}" != "0" ]; }; then web=1; fi
started=$SECONDS
stamp() { echo "test: [$(((SECONDS - started) / 60))m$(printf %02d $(((SECONDS - started) % 60)))s] $*"; }

# Includes must point down the layer table (src/README.md) before anything is built.
python3 "$HOGLET_ROOT/tools/check_layers.py"
# And the C++ is in the layout .clang-format gives.
(cd "$HOGLET_ROOT" && find src tests bench fuzz \( -name '*.cpp' -o -name '*.h' -o -name '*.cc' \) -print0 |
  xargs -0 clang-format --dry-run --Werror)

logs="$HOGLET_ROOT/build/test-logs"
mkdir -p "$logs"
if [ "$web" = 1 ]; then hoglet_install_web_packages; fi

# Background steps: each in a session of its own (so a failed run stops all of it), at a lower
# priority, its output in $logs/NAME.log. Linux shares the processor between sessions before it
# looks at nice values (autogroups), so the session's own share is lowered as well.
declare -A step_pid=()
background() {  # background NAME NICENESS COMMAND...
  local name="$1" niceness="$2"; shift 2
  setsid bash -c 'echo "$0" 2>/dev/null >/proc/self/autogroup || true; exec nice -n "$0" "$@"' "$niceness" "$@" \
    >"$logs/$name.log" 2>&1 &
  step_pid[$name]=$!
}
finish() {  # finish NAME: waits for the step and prints its output
  local name="$1" rc=0
  wait "${step_pid[$name]}" || rc=$?
  unset "step_pid[$name]"
  stamp "$name: $( [ $rc -eq 0 ] && echo done || echo "FAILED ($rc)" ); its output ($logs/$name.log):"
  cat "$logs/$name.log"
  return $rc
}
promote() {  # promote NAME: the step's session gets an equal share from now on
  [ -n "${step_pid[$1]:-}" ] && echo 0 2>/dev/null >"/proc/${step_pid[$1]}/autogroup" || true
}
stop_background() {
  local pid
  for pid in "${step_pid[@]}"; do kill -- "-$pid" 2>/dev/null || true; done
}
trap stop_background EXIT

# The browser build from the start: its libraries' configure steps run one check after another, and
# it needs nothing the native builds make. Half the cores, to keep the compilers' memory in bounds.
if [ "$web" = 1 ]; then
  background web-build 15 env HOGLET_WEB_JOBS="$(((jobs + 1) / 2))" "$HOGLET_ROOT/scripts/web.sh"
fi

# Results of each part for the closing lines; CTest's own summary line says how many ran.
summary=()
total_passed=0
total_failed=0
run_ctest() {  # run_ctest NAME DIR [ctest options...]
  local name="$1" dir="$2" rc=0 line passed failed; shift 2
  stamp "$name: ctest -j$jobs in $dir"
  (cd "$dir" && ctest --output-on-failure -j"$jobs" --timeout 900 "$@") | tee "$logs/$name.ctest.log" || rc=$?
  line="$(grep -E '^[0-9]+% tests passed, [0-9]+ tests failed out of [0-9]+' "$logs/$name.ctest.log" | tail -n 1 || true)"
  if [ -n "$line" ]; then
    failed="$(sed -E 's/.* ([0-9]+) tests failed out of ([0-9]+).*/\1/' <<<"$line")"
    passed=$(($(sed -E 's/.* out of ([0-9]+).*/\1/' <<<"$line") - failed))
    total_passed=$((total_passed + passed))
    total_failed=$((total_failed + failed))
    summary+=("$name: $passed passed, $failed failed")
  else
    summary+=("$name: no result (ctest exit $rc)")
    total_failed=$((total_failed + 1))
  fi
  return $rc
}

# 1. The first pass. Line tables only, compressed (HOGLET_COMPACT_DEBUG); lld links the eighty test
# programs in a fraction of ld's time.
stamp "first pass: building build/ (g++)"
hoglet_configure build -DHOGLET_COMPACT_DEBUG=ON -DHOGLET_LINKER=lld >"$logs/configure-build.log" 2>&1 ||
  { cat "$logs/configure-build.log"; exit 1; }
cmake --build "$HOGLET_ROOT/build" -j"$jobs"

# 2. The sanitizer build runs while the first pass's tests do.
if [ "$sanitize" != "0" ]; then
  hoglet_configure_san >"$logs/configure-san.log" 2>&1 || { cat "$logs/configure-san.log"; exit 1; }
  build_targets=(all)
  if [ "$fuzz_seconds" != "0" ]; then build_targets+=(hoglet_fuzzers); fi
  background san-build 10 cmake --build "$HOGLET_ROOT/$HOGLET_SAN_DIR" -j"$jobs" --target "${build_targets[@]}"
fi

status=0
run_ctest "first pass" "$HOGLET_ROOT/build" || status=1

if [ "$sanitize" != "0" ]; then
  finish san-build
  # The screenshot comparisons ("pixels") look at the picture, which the sanitizers do not change.
  run_ctest "sanitizer pass" "$HOGLET_ROOT/$HOGLET_SAN_DIR" -LE pixels || status=1
  if [ "$fuzz_seconds" != "0" ]; then
    # The fuzz targets run for a set time, so whatever the browser build still has to do is done
    # beside them rather than after them.
    promote web-build
    stamp "fuzz targets, ${fuzz_seconds}s each, $jobs at a time"
    if FUZZ_JOBS="$jobs" "$HOGLET_ROOT/scripts/fuzz.sh" "$fuzz_seconds" | tee "$logs/fuzz.log"; then :; else status=1; fi
    line="$(grep -E '^fuzz: [0-9]+ passed, [0-9]+ failed' "$logs/fuzz.log" | tail -n 1 || true)"
    summary+=("${line:-fuzz: no result}")
    if [ -n "$line" ]; then
      total_passed=$((total_passed + $(sed -E 's/fuzz: ([0-9]+) passed.*/\1/' <<<"$line")))
      total_failed=$((total_failed + $(sed -E 's/.* ([0-9]+) failed.*/\1/' <<<"$line")))
    else
      total_failed=$((total_failed + 1))
    fi
  fi
else
  stamp "HOGLET_SANITIZE=0: no sanitizer pass, no fuzz targets"
fi

if [ "$web" = 1 ]; then
  if finish web-build; then
    (cd "$HOGLET_ROOT/tests/web" && npm ci --no-audit --no-fund --silent)
    stamp "browser tests"
    web_rc=0
    node "$HOGLET_ROOT/tests/web/run.js" --server "$HOGLET_ROOT/build/src/server/hoglet-server" \
      --web-root "$HOGLET_ROOT/build-web" --out "$HOGLET_ROOT/build-web/.test-shots" 2>&1 | tee "$logs/web.log" || web_rc=$?
    # run.js prints "ok ..." for each check and stops at the first that fails.
    passed="$(grep -c '^ok ' "$logs/web.log" || true)"
    failed=$((web_rc == 0 ? 0 : 1))
    summary+=("browser: $passed passed, $failed failed")
    total_passed=$((total_passed + passed))
    total_failed=$((total_failed + failed))
    [ "$web_rc" -eq 0 ] || status=1
  else
    summary+=("browser: the build failed")
    total_failed=$((total_failed + 1))
    status=1
  fi
fi

stamp "done"
for line in "${summary[@]}"; do echo "test: $line"; done
echo "test: $total_passed passed, $total_failed failed"
[ "$status" -eq 0 ] && [ "$total_failed" -eq 0 ]
