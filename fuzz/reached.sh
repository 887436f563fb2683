#!/usr/bin/env bash
# Checks that every reader of outside bytes listed in fuzz/README.md ("Readers and the targets
# that reach them") is still executed by its target's seeds alone: each target named there is
# run once over its seeds (fuzz/run.sh -s writes them) and prints, as it ends, the functions its
# inputs executed (-print_coverage=1); each listed reader must be among them. A reader the
# compiler folds into its callers has no entry of its own (or only an out-of-line copy no caller
# uses): the section "Readers folded into their callers" names the caller whose execution carries
# it, and that caller must be among the functions executed. Outside CI (it writes every target's
# seeds first); run it after changing a target, a reader or the seeds.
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
# The folded readers' rows: | `reader` | file | `caller` | caller's file | `target` |
folded="$(awk '/^## Readers folded into their callers/ {on = 1; next} /^## / {on = 0} on' "$here/README.md" |
  sed -nE 's/^\| `([^`]+)` \| ([^ |]+) \| `([^`]+)` \| ([^ |]+) \| `(fuzz_[a-z0-9_]+)` \|.*$/\1\t\2\t\3\t\4\t\5/p')"
if [[ $# -gt 0 ]]; then
  targets=("$@")
else
  mapfile -t targets < <({ cut -f3 <<< "$table"; [[ -z "$folded" ]] || cut -f5 <<< "$folded"; } | sort -u)
fi

# Whether the log shows the function (qualified or not, a template's arguments or a string
# result's ABI tag after its name) executed, in the given file.
executed() {
  local log="$1" name="$2" file="$3"
  # (Not grep -q at the pipe's end: it stops reading at the first match, and the first grep,
  # cut off, fails the pipe.)
  grep -E "^COVERED_FUNC: .*[ :]${name}(<[^(]*>)?(\[abi:[a-z0-9]+\])?\(" "$log" | grep -F "/$file:" > /dev/null
}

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
  # "COVERED_FUNC: hits: N edges: a/b [type] namespace::Class::reader(args) /path/file.cpp:line".
  while IFS=$'\t' read -r reader file wanted; do
    [[ "$wanted" == "$target" ]] || continue
    if executed "$log" "$reader" "$file"; then
      echo "reached      $reader ($target)"
    else
      echo "NOT REACHED  $reader ($file) by $target's seeds; log $log"
      failed=1
    fi
  done <<< "$table"
  [[ -n "$folded" ]] || continue
  while IFS=$'\t' read -r reader file caller caller_file wanted; do
    [[ "$wanted" == "$target" ]] || continue
    if executed "$log" "$caller" "$caller_file"; then
      echo "reached      $reader, folded into $caller ($target)"
    else
      echo "NOT REACHED  $reader ($file), folded into $caller ($caller_file), by $target's seeds; log $log"
      failed=1
    fi
  done <<< "$folded"
done
exit "$failed"
