#!/bin/sh
# Start-up cost: times N runs of each program answering "48 8" in a shell
# loop, against the same loop of `expr 48 / 8`, round after round, and prints
# each program's time as a multiple of expr's (the median of the rounds).
# Usage: bench/startup.sh [-n RUNS] [-r ROUNDS] PROGRAM...
set -eu
runs=2000 rounds=5
while getopts n:r: option; do
    case $option in
    n) runs=$OPTARG ;;
    r) rounds=$OPTARG ;;
    *) exit 2 ;;
    esac
done
shift $((OPTIND - 1))

# Milliseconds for $runs runs of the command in "$@".
loop() {
    start=$(date +%s%N)
    i=0
    while [ $i -lt "$runs" ]; do
        echo "48 8" | "$@" >/dev/null
        i=$((i + 1))
    done
    echo $((($(date +%s%N) - start) / 1000000))
}

for program; do
    ratios=
    round=0
    while [ $round -lt "$rounds" ]; do
        reference=$(loop expr 48 / 8)
        measured=$(loop "$program")
        ratios="$ratios $(awk -v a="$measured" -v b="$reference" 'BEGIN { printf "%.2f", a / b }')"
        round=$((round + 1))
    done
    median=$(echo "$ratios" | tr ' ' '\n' | grep . | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }')
    echo "$program: ${median}x the time of expr (rounds:$ratios)"
done
