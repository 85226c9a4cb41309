#!/bin/sh
# Instruction counts per statement of each data_bench case under callgrind, and
# the ratios to the bare sqlite3 API. Repeatable where wall-clock times are not.
#   bench/profile.sh BUILD_DIR [COUNT]
set -eu
build=${1:?build directory}
count=${2:-2000}
out=$(mktemp -d)
valgrind --tool=callgrind --callgrind-out-file="$out/cg.%p" "$build/bench/data_bench" --count "$count" >/dev/null 2>"$out/log"
for f in "$out"/cg.*; do
    name=$(sed -n 's/^desc: Trigger: Client Request: //p' "$f")
    total=$(sed -n 's/^summary: //p' "$f")
    [ -n "$name" ] && echo "$name $total"
done | awk -v n="$count" '
    { ir[$1] = $2 / n; order[++k] = $1 }
    END {
        for (i = 1; i <= k; i++) printf "%-22s %10.0f instructions per statement\n", order[i], ir[order[i]]
        split("Select Insert", kinds, " ")
        for (j = 1; j <= 2; j++) {
            b = ir[kinds[j] "ThroughSqlite"]
            if (!b) continue
            for (i = 1; i <= k; i++) {
                if (order[i] !~ "^" kinds[j] || order[i] ~ /Sqlite$/) continue
                printf "%-22s ratio %.2f (overhead %+.0f %%)\n", order[i], ir[order[i]] / b, (ir[order[i]] / b - 1) * 100
            }
        }
    }'
echo "callgrind files: $out"
