# What the CI scripts share, for bash: side-by-side jobs, and the check of a
# ctest log for skipped tests. The caller sets `jobs_log` (the folder of the
# jobs' logs) and `jobs_prefix` (put before a job's name in what is said),
# and has `stop_jobs` run on its way out.
#
# `start NAME COMMAND...` runs COMMAND in the background, in a process group
# of its own, its output in $jobs_log/NAME.log and its time at the end;
# `finish NAME...` waits for each, setting step_name to it, and stops the
# caller (exit 1) at the first that failed, with its tests' failures and
# the end of its log.

declare -A pids
set -m

start() {
  local name=$1
  shift
  echo "== $jobs_prefix$name: started, log in $jobs_log/$name.log"
  (
    began=$SECONDS
    set +e
    (set -e && "$@")
    status=$?
    echo "took $((SECONDS - began)) s"
    exit $status
  ) >"$jobs_log/$name.log" 2>&1 &
  pids[$name]=$!
}

finish() {
  local name
  for name; do
    step_name=$jobs_prefix$name
    if ! wait "${pids[$name]}"; then
      # A test's own words come long before the log's end.
      if grep -Eq $': Failure\r?$' "$jobs_log/$name.log"; then
        echo "---- the failures in $jobs_log/$name.log:" >&2
        grep -EA 12 $': Failure\r?$' "$jobs_log/$name.log" | head -n 60 >&2 || true
      fi
      echo "---- the end of $jobs_log/$name.log:" >&2
      tail -n 80 "$jobs_log/$name.log" >&2
      exit 1
    fi
    unset "pids[$name]"
    echo "== $jobs_prefix$name: passed, $(tail -n 1 "$jobs_log/$name.log")"
  done
}

stop_jobs() {
  local pid
  for pid in "${pids[@]}"; do kill -- "-$pid" 2>/dev/null || true; done
}

# Every tool is installed in CI, so a test that was skipped, or not run, is
# a broken check: fails if the ctest output in LOG lists one, beyond the
# tests named after it (the cases Windows cannot have).
no_skipped_tests() {
  local log=$1 skipped allowed=() name
  shift
  for name in "$@"; do allowed+=(-e " - $name (Skipped)"); done
  skipped=$(grep -E '^[[:space:]]+[0-9]+ - .* \((Skipped|Not Run)\)$' "$log" |
    { if [ $# -gt 0 ]; then grep -vF "${allowed[@]}"; else cat; fi; } || true)
  if [ -n "$skipped" ]; then
    echo "$log: tests skipped or not run:" >&2
    echo "$skipped" >&2
    return 1
  fi
}
