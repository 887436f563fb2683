#!/usr/bin/env bash
# Runs every benchmark program of a build and prints each stated ratio (bench/ratios.tsv) beside
# its target, met or not. Each ratio is taken from one run of one program, where the measured
# path and its reference ran side by side.
#
#   scripts/bench.sh [benchmark-program-name ...]
#
# BUILD_DIR names the build (default build/); BENCH_ARGS adds Google Benchmark options (e.g.
# --benchmark_min_time=0.2); BENCH_REPORT_ONLY=1 prints the ratios of the last run without
# running anything. The programs' JSON reports land in $BUILD_DIR/bench/results/ (a program's
# report of an earlier run is removed before it runs). A ratio is "not measured", with the
# reason, when either of its benchmarks failed or is missing from the report. The
# exit status is that of the programs: 0 when every one ran and exited 0, whether or not every
# target was met. Benchmarks are not part of the tests or CI.
set -uo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${BUILD_DIR:-"$here/build"}
bench_dir="$build_dir/bench"
results="$bench_dir/results"
table="$here/bench/ratios.tsv"
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}

if [ ! -d "$bench_dir" ]; then
    echo "no benchmark programs in $bench_dir: build first (cmake --build build)" >&2
    exit 2
fi
# CI compiles the benchmarks without optimisation, only to keep them building: their figures say
# nothing.
bench_flags=$(sed -n 's/^SUITE_BENCH_FLAGS:[A-Z]*=//p' "$build_dir/CMakeCache.txt" 2>/dev/null || true)
if [ -n "$bench_flags" ]; then
    echo "the benchmarks of $build_dir are built with SUITE_BENCH_FLAGS=$bench_flags: measure a build without it" >&2
    exit 2
fi
mkdir -p "$results"

if [ $# -gt 0 ]; then
    programs=("$@")
else
    mapfile -t programs < <(find "$bench_dir" -maxdepth 1 -type f -executable -name 'bench_*' -printf '%f\n' | sort)
fi

status=0
for program in "${programs[@]}"; do
    [ "${BENCH_REPORT_ONLY:-0}" = 1 ] && break
    exe="$bench_dir/$program"
    # A program that does not run to its report must not leave the figures of an earlier run.
    rm -f "$results/$program.json" "$results/$program.status"
    if [ ! -x "$exe" ]; then
        echo "== $program: not built" >&2
        status=1
        continue
    fi
    echo "== $program"
    # shellcheck disable=SC2086
    "$exe" --benchmark_out="$results/$program.json" --benchmark_out_format=json ${BENCH_ARGS:-}
    rc=$?
    echo "$rc" >"$results/$program.status"
    if [ $rc -ne 0 ]; then
        echo "== $program exited with status $rc" >&2
        status=1
    fi
done

echo
echo "== stated ratios (bench/ratios.tsv)"
python3 - "$table" "$results" "${programs[@]}" <<'PY'
import json, os, sys

table, results, programs = sys.argv[1], sys.argv[2], set(sys.argv[3:])
to_ns = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}

def load(program):
    path = os.path.join(results, program + ".json")
    try:
        with open(path) as f:
            runs = json.load(f).get("benchmarks", [])
    except (OSError, ValueError):
        return None
    return {r["name"]: r for r in runs if r.get("run_type", "iteration") == "iteration"}

def exit_status(program):
    """The program's exit status in its last run, None when not recorded."""
    try:
        with open(os.path.join(results, program + ".status")) as f:
            return int(f.read().strip())
    except (OSError, ValueError):
        return None

def value(runs, spec):
    """A benchmark's real time in ns ("BM_X/1"), one of its counters ("BM_X/1@bytes"), or a
    constant with a unit ("16ms", "150MB"); with why there is none: a benchmark that failed is
    not measured, and neither is one the run does not have (a name that no longer matches)."""
    for unit, scale in (("MB", 1 << 20), ("ms", 1e6), ("us", 1e3), ("ns", 1.0)):
        if spec.endswith(unit):
            try:
                return float(spec[: -len(unit)]) * scale, None
            except ValueError:
                pass
    if runs is None:
        return None, "no results"
    name, _, counter = spec.partition("@")
    run = runs.get(name)
    if run is None:
        return None, f"no {name} in the run"
    if run.get("error_occurred"):
        return None, f"{name}: {run.get('error_message', 'failed')}"
    if counter:
        if counter not in run:
            return None, f"no counter {counter} in {name}"
        return run[counter], None
    return run["real_time"] * to_ns[run.get("time_unit", "ns")], None

cache = {}
print(f"{'ratio':<76} {'measured':>10} {'target':>8}  result")
with open(table) as f:
    for line in f:
        line = line.rstrip("\n")
        if not line or line.startswith("#"):
            continue
        program, measure, reference, target, what = line.split("\t")
        if program not in programs:
            continue
        if program not in cache:
            cache[program] = load(program)
        runs = cache[program]
        m, why_m = value(runs, measure)
        r, why_r = value(runs, reference)
        label = f"{program}: {what}"
        if m is None or r is None or r == 0:
            why = why_m or why_r or "the reference is 0"
            print(f"{label:<76} {'-':>10} {'<=' + target:>8}  not measured ({why})")
            continue
        ratio = m / r
        met = "met" if ratio <= float(target) else "NOT MET"
        status = exit_status(program)
        if status:
            met += f" (the program exited with status {status})"
        print(f"{label:<76} {ratio:>10.3g} {'<=' + target:>8}  {met}")
PY
exit $status
