#!/usr/bin/env bash
# Runs the benchmark programs of a build and prints each stated ratio (bench/ratios.tsv) beside
# its target, met or not. A ratio is a measured path over its reference, both run in the same
# process; every program runs in several rounds, one after another (round 1 of every program,
# then round 2, ...), so each round measures the path and its reference side by side at that
# moment of a busy machine. A ratio is stated as the median of its rounds with their spread
# (lowest and highest), so one slow moment of the machine moves neither the figure nor the
# verdict; a benchmark whose single iteration outlasts its time budget is still measured once
# per round, which gives it its median too.
#
#   scripts/bench.sh [--check] [benchmark-program-name ...]
#
# --check        exit non-zero when a median ratio misses its target (or is not measured)
# BENCH_ROUNDS   rounds per program (default 5; 1 for a quick look)
# BUILD_DIR      the build (default build/)
# BENCH_ARGS     more Google Benchmark options (e.g. --benchmark_min_time=0.2)
# BENCH_REPORT_ONLY=1 prints the ratios of the last run without running anything.
# The programs' JSON reports land in $BUILD_DIR/bench/results/ (<program>.<round>.json; the
# reports of an earlier run are removed before a program runs). A ratio is "not measured", with
# the reason, when either of its benchmarks failed or is missing from every round's report.
# Without --check the exit status is that of the programs: 0 when every round of every one ran
# and exited 0. Benchmarks are not part of the tests or CI.
set -uo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${BUILD_DIR:-"$here/build"}
bench_dir="$build_dir/bench"
results="$bench_dir/results"
table="$here/bench/ratios.tsv"
rounds=${BENCH_ROUNDS:-5}
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}

check=0
if [ "${1:-}" = --check ]; then
    check=1
    shift
fi
case "$rounds" in
    '' | *[!0-9]* | 0) echo "BENCH_ROUNDS must be a whole number of at least 1, not '$rounds'" >&2; exit 2 ;;
esac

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
if [ "${BENCH_REPORT_ONLY:-0}" != 1 ]; then
    # A program that does not run to its report must not leave the figures of an earlier run.
    for program in "${programs[@]}"; do
        rm -f "$results/$program".*.json "$results/$program".*.status "$results/$program.json" "$results/$program.status"
    done
    for round in $(seq 1 "$rounds"); do
        for program in "${programs[@]}"; do
            exe="$bench_dir/$program"
            if [ ! -x "$exe" ]; then
                [ "$round" = 1 ] && echo "== $program: not built" >&2
                status=1
                continue
            fi
            echo "== $program (round $round of $rounds)"
            # shellcheck disable=SC2086
            "$exe" --benchmark_out="$results/$program.$round.json" --benchmark_out_format=json ${BENCH_ARGS:-}
            rc=$?
            echo "$rc" >"$results/$program.$round.status"
            if [ $rc -ne 0 ]; then
                echo "== $program exited with status $rc in round $round" >&2
                status=1
            fi
        done
    done
fi

echo
echo "== stated ratios (bench/ratios.tsv): median of the rounds, [lowest - highest]"
python3 - "$table" "$results" "$check" "${programs[@]}" <<'PY'
import glob, json, os, re, statistics, sys

table, results, check, programs = sys.argv[1], sys.argv[2], sys.argv[3] == "1", set(sys.argv[4:])
to_ns = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}

def rounds_of(program):
    """The round numbers of a program's reports, in order."""
    found = []
    for path in glob.glob(os.path.join(results, glob.escape(program) + ".*.json")):
        m = re.fullmatch(re.escape(program) + r"\.(\d+)\.json", os.path.basename(path))
        if m:
            found.append(int(m.group(1)))
    return sorted(found)

def load(program, round_):
    path = os.path.join(results, f"{program}.{round_}.json")
    try:
        with open(path) as f:
            runs = json.load(f).get("benchmarks", [])
    except (OSError, ValueError):
        return None
    return {r["name"]: r for r in runs if r.get("run_type", "iteration") == "iteration"}

def exit_statuses(program):
    """The program's non-zero exit statuses over its rounds."""
    bad = []
    for round_ in rounds_of(program):
        try:
            with open(os.path.join(results, f"{program}.{round_}.status")) as f:
                rc = int(f.read().strip())
        except (OSError, ValueError):
            continue
        if rc:
            bad.append(rc)
    return bad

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
missed = 0
print(f"{'ratio':<76} {'median':>8} {'spread':>17} {'target':>7}  result")
with open(table) as f:
    for line in f:
        line = line.rstrip("\n")
        if not line or line.startswith("#"):
            continue
        program, measure, reference, target, what = line.split("\t")
        if program not in programs:
            continue
        if program not in cache:
            cache[program] = [load(program, r) for r in rounds_of(program)]
        ratios, why = [], None
        for runs in cache[program]:
            m, why_m = value(runs, measure)
            r, why_r = value(runs, reference)
            if m is None or r is None or r == 0:
                why = why or why_m or why_r or "the reference is 0"
                continue
            ratios.append(m / r)
        label = f"{program}: {what}"
        if not ratios:
            missed += 1
            print(f"{label:<76} {'-':>8} {'':>17} {'<=' + target:>7}  not measured ({why or 'no results'})")
            continue
        median = statistics.median(ratios)
        spread = f"[{min(ratios):.3g} - {max(ratios):.3g}]"
        met = median <= float(target)
        verdict = "met" if met else "NOT MET"
        if not met:
            missed += 1
        if len(ratios) < len(cache[program]):
            verdict += f" ({len(ratios)} of {len(cache[program])} rounds measured: {why})"
        bad = exit_statuses(program)
        if bad:
            verdict += f" (the program exited with status {bad[0]} in {len(bad)} round(s))"
        print(f"{label:<76} {median:>8.3g} {spread:>17} {'<=' + target:>7}  {verdict}")
if check and missed:
    print(f"\n{missed} stated ratio(s) not met or not measured")
    sys.exit(3)
PY
py=$?
if [ "$check" = 1 ]; then
    [ $py -ne 0 ] && exit $py
fi
exit $status
