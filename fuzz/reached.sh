#!/usr/bin/env bash
# Checks that every reader of outside bytes listed in fuzz/README.md ("Readers and the targets
# that reach them") is still executed by its target's seeds alone: each target named there is
# run once over its seeds (fuzz/run.sh -s writes them) and prints, as it ends, the functions its
# inputs executed (-print_coverage=1); each listed reader must be among them. A reader the
# compiler inlines into its callers has no entry of its own: the table names the function it is
# inlined into. Outside CI (it writes every target's seeds first); run it after changing a target,
# a reader or the seeds.
#
#   fuzz/reached.sh [-b build-dir] [target ...]    (default: every target the table names)
#
# Exits non-zero, naming them, when a listed reader is not reached or a named target is missing.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
src="$(dirname "$here")"
build="$src/build-fuzz"
while getopts "b:" opt; do
  case "$opt" in
    b) build="$(realpath -m "$OPTARG")" ;;
    *) sed -n '2,12p' "$0" >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))

# A build whose libraries carry no coverage instrumentation (CI's, SUITE_FUZZ_COVERAGE=targets)
# cannot tell which of their functions ran.
if grep -q '^SUITE_FUZZ_COVERAGE:STRING=targets$' "$build/CMakeCache.txt" 2>/dev/null; then
  echo "reached.sh: $build instruments only the fuzz targets for coverage (SUITE_FUZZ_COVERAGE=targets);" \
    "use a build configured with SUITE_FUZZ_COVERAGE=all" >&2
  exit 2
fi

# The table's rows: | `reader` | file | `target` |
table="$(awk '/^## Readers and the targets that reach them/ {on = 1; next} /^## / {on = 0} on' "$here/README.md" |
  sed -nE 's/^\| `([^`]+)` \| ([^ |]+) \| `(fuzz_[a-z0-9_]+)` \|.*$/\1\t\2\t\3/p')"
if [[ -z "$table" ]]; then
  echo "reached.sh: no readers found in fuzz/README.md" >&2
  exit 2
fi
if [[ $# -gt 0 ]]; then
  targets=("$@")
else
  mapfile -t targets < <(cut -f3 <<< "$table" | sort -u)
fi

logs="$build/reached"
mkdir -p "$logs"
"$here/run.sh" -n -s -b "$build" "${targets[@]}"

failed=0
for target in "${targets[@]}"; do
  exe="$build/fuzz/$target"
  if [[ ! -x "$exe" ]]; then
    echo "$target: not built"
    failed=1
    continue
  fi
  log="$logs/$target.log"
  # Leaks and slow inputs are run.sh's business: only where the seeds go matters here.
  ASAN_OPTIONS="detect_leaks=0:intercept_tls_get_addr=0" QT_QPA_PLATFORM=offscreen \
    VELTA_REGISTRY_MACHINE="${VELTA_REGISTRY_MACHINE:-$build/registry/machine.db}" \
    "$exe" -runs=0 -print_coverage=1 -timeout=60 -rss_limit_mb=4096 -artifact_prefix="$logs/$target-" \
    "$build/seeds/$target" > "$log" 2>&1 < /dev/null || true
  while IFS=$'\t' read -r reader file wanted; do
    [[ "$wanted" == "$target" ]] || continue
    # "COVERED_FUNC: hits: N edges: a/b [type] namespace::Class::reader(args) /path/file.cpp:line":
    # the reader's name, qualified or not, right before its argument list (after the ABI tag of
    # a function returning a string), in the listed file.
    # (Not grep -q at the pipe's end: it stops reading at the first match, and the first grep,
    # cut off, fails the pipe.)
    if grep -E "^COVERED_FUNC: .*[ :]${reader}(\[abi:[a-z0-9]+\])?\(" "$log" | grep -F "/$file:" > /dev/null; then
      echo "reached      $reader ($target)"
    else
      echo "NOT REACHED  $reader ($file) by $target's seeds; log $log"
      failed=1
    fi
  done <<< "$table"
done
exit "$failed"
