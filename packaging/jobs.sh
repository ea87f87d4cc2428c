# shellcheck shell=sh
# Jobs side by side, for the scripts that run builds and checks at once
# (packaging/release.sh, debs.sh, rpm.sh; .ci/run, .ci/ports,
# .ci/debian-package), sourced by sh and bash alike:
#
#   start NAME LOG COMMAND...   runs COMMAND (a function too) in the
#                               background, its output in LOG, which ends
#                               with the time it took
#   finish NAME...              waits for each of these jobs
#   stop_jobs                   stops the jobs not waited for (for the
#                               caller's EXIT trap)
#
# The one rule: a failure stops no other job. `finish` waits for every job
# it names to end, then names each one that failed with its log (the test
# failures in it and its last lines first) and exits 1; `finish_failed`
# holds their names. The jobs it was not given are stopped by the caller's
# exit, through stop_jobs: each job is a process group of its own under
# bash's `set -m`, stopped whole; under sh it stays in the caller's group,
# which whoever stops the caller stops with it.
#
# Each job is a line "PID NAME LOG" of job_pids.
job_pids=
finish_failed=

start() {
    _job_name=$1 _job_log=$2
    shift 2
    echo "== $_job_name: started, log in $_job_log"
    (
        began=$(date +%s)
        set +e
        # set -e holds inside COMMAND, as the last of an && list.
        (set -e && "$@")
        _job_status=$?
        echo "took $(($(date +%s) - began)) s"
        exit $_job_status
    ) >"$_job_log" 2>&1 &
    job_pids="$job_pids$! $_job_name $_job_log
"
}

finish() {
    finish_failed=
    _job_reports=
    for _job_wanted; do
        _job_found=
        _job_left=
        while read -r _job_pid _job_name _job_log; do
            [ -n "$_job_pid" ] || continue
            if [ -n "$_job_found" ] || [ "$_job_name" != "$_job_wanted" ]; then
                _job_left="$_job_left$_job_pid $_job_name $_job_log
"
                continue
            fi
            _job_found=$_job_log
            if wait "$_job_pid"; then
                echo "== $_job_name: passed, $(tail -n 1 "$_job_log")"
            else
                finish_failed="$finish_failed $_job_name"
                _job_reports="$_job_reports$_job_name $_job_log
"
            fi
        done <<EOF
$job_pids
EOF
        job_pids=$_job_left
        [ -n "$_job_found" ] || {
            echo "finish: no job $_job_wanted was started" >&2
            exit 1
        }
    done
    [ -n "$finish_failed" ] || return 0
    while read -r _job_name _job_log; do
        [ -n "$_job_name" ] || continue
        # A test's own words come long before the log's end.
        if grep -Eq ': Failure.?$' "$_job_log"; then
            echo "---- the failures in $_job_log:" >&2
            grep -EA 12 ': Failure.?$' "$_job_log" | head -n 60 >&2 || true
        fi
        echo "---- the end of $_job_log:" >&2
        tail -n 60 "$_job_log" >&2
        echo "FAILED: $_job_name; its log is $_job_log" >&2
    done <<EOF
$_job_reports
EOF
    exit 1
}

stop_jobs() {
    while read -r _job_pid _; do
        [ -n "$_job_pid" ] || continue
        kill -- "-$_job_pid" 2>/dev/null || kill "$_job_pid" 2>/dev/null || true
    done <<EOF
$job_pids
EOF
}
