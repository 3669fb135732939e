#!/usr/bin/env bash
# Builds the libFuzzer targets with the clang preset and runs every one of
# them for SECONDS (default 60) each, then prints what each run did.
#
#   scripts/fuzz.sh [SECONDS] [TARGET...]
#
# The targets are the ones the build made (build/fuzz/fuzz/fuzz_targets.txt
# lists every fuzz/fuzz_*.cpp), or only the TARGETs named. Each run starts
# from a copy of fuzz/corpus/<target>/ in a scratch folder, so the source
# tree is never written to, with leak detection on and a per-input time
# limit that turns a hang into a finding. Exits non-zero when any target
# found something; the input that shows it stays where the summary says.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

seconds=${1:-60}
shift || true
if ! [[ "$seconds" =~ ^[0-9]+$ ]] || [ "$seconds" -eq 0 ]; then
  echo "usage: scripts/fuzz.sh [SECONDS] [TARGET...]  (SECONDS a whole number above 0)" >&2
  exit 2
fi
# One input that runs longer than this counts as a hang.
per_input_timeout=${KX_FUZZ_TIMEOUT:-20}

scripts/deps.sh
if ! command -v clang++ >/dev/null 2>&1; then
  echo "clang++ is missing: the fuzz targets need clang's libFuzzer (apt-get install clang)" >&2
  exit 1
fi

jobs=$(nproc 2>/dev/null || echo 2)
echo "== Building the fuzz targets"
cmake --preset fuzz >/dev/null
cmake --build build/fuzz -j "$jobs" --target fuzz_all

list=build/fuzz/fuzz/fuzz_targets.txt
if [ ! -s "$list" ]; then
  echo "the build left no list of fuzz targets ($list)" >&2
  exit 1
fi
declare -A executable=()
all=()
while IFS=$'\t' read -r name path; do
  [ -n "$name" ] || continue
  executable[$name]=$path
  all+=("$name")
done <"$list"

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  targets=("${all[@]}")
fi
for name in "${targets[@]}"; do
  if [ -z "${executable[$name]:-}" ]; then
    echo "no fuzz target named $name; the build has: ${all[*]}" >&2
    exit 2
  fi
done

scratch=$(mktemp -d "${TMPDIR:-/tmp}/kestrelix-fuzz.XXXXXX")

# Leak detection must really work, or a leak would pass unseen: under a
# tracer (strace, gdb, some sandboxes) LeakSanitizer cannot run.
cat >"$scratch/leak_probe.cpp" <<'CPP'
#include <cstdlib>
void* volatile kept;
int main() {
    kept = std::malloc(64);
    kept = nullptr;
    return 0;
}
CPP
clang++ -fsanitize=address -O0 -o "$scratch/leak_probe" "$scratch/leak_probe.cpp"
if ASAN_OPTIONS=detect_leaks=1 "$scratch/leak_probe" >"$scratch/leak_probe.log" 2>&1 ||
   ! grep -q "detected memory leaks" "$scratch/leak_probe.log"; then
  echo "LeakSanitizer does not work on this machine, so leaks would go unnoticed:" >&2
  sed 's/^/  /' "$scratch/leak_probe.log" >&2
  echo "Run outside a debugger or tracer (in a container: --cap-add SYS_PTRACE)." >&2
  exit 1
fi

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

failed=0
rows=()
for name in "${targets[@]}"; do
  work="$scratch/$name"
  mkdir -p "$work/corpus" "$work/findings"
  if [ -d "fuzz/corpus/$name" ]; then
    cp -R "fuzz/corpus/$name/." "$work/corpus/"
  fi
  options=(-max_total_time="$seconds" -timeout="$per_input_timeout" -detect_leaks=1
           -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$work/findings/")
  dict="fuzz/${name#fuzz_}.dict"
  if [ -f "$dict" ]; then
    options+=(-dict="$root/$dict")
  fi
  echo "== $name: ${seconds} s"
  status=0
  "${executable[$name]}" "${options[@]}" "$work/corpus" >"$work/log.txt" 2>&1 || status=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/log.txt" | tail -n 1)
  finding=$(find "$work/findings" -type f | head -n 1)
  if [ "$status" -eq 0 ] && [ -z "$finding" ]; then
    result="ok"
  else
    failed=1
    if [ -n "$finding" ]; then
      result="FOUND $(basename "$finding" | cut -d- -f1): $finding (log: $work/log.txt)"
    else
      result="FAILED (exit $status): see $work/log.txt"
    fi
    tail -n 30 "$work/log.txt" | sed 's/^/  /'
  fi
  rows+=("$name"$'\t'"${runs:-?}"$'\t'"$result")
done

echo
echo "== Summary (${seconds} s per target)"
printf '%-22s %12s  %s\n' target executions result
for row in "${rows[@]}"; do
  IFS=$'\t' read -r name runs result <<<"$row"
  printf '%-22s %12s  %s\n' "$name" "$runs" "$result"
done

if [ "$failed" -ne 0 ]; then
  echo "Findings are kept in $scratch" >&2
  exit 1
fi
rm -rf "$scratch"
