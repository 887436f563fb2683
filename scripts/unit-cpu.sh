#!/usr/bin/env bash
# Compile and link launcher of scripts/build-time.sh: runs one build step, then appends
# "<CPU seconds> <output>" to the file UNIT_CPU_LOG names (user + system time of the step).
#
#   UNIT_CPU_LOG=/path/unit-cpu.txt scripts/unit-cpu.sh <compiler or linker command...>
# Without UNIT_CPU_LOG it only runs the command. Short lines are appended whole, even by
# parallel steps.
[ -n "${UNIT_CPU_LOG:-}" ] || exec "$@"
out=unknown
prev=
for arg in "$@"; do
  [ "$prev" = -o ] && out=$arg
  prev=$arg
done
times_file=$(mktemp)
"$@"
rc=$?
# `times` prints the shell's own and then its finished children's user and system time: here
# the step (run in this shell, not in a pipeline's subshell, which would count nothing).
times >"$times_file"
awk -v o="$out" 'END {
  for (i = 1; i <= NF; i++) { split($i, p, "m"); s += p[1] * 60 + p[2] }
  printf "%.2f %s\n", s, o }' "$times_file" >>"$UNIT_CPU_LOG"
rm -f "$times_file"
exit $rc
