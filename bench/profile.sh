#!/bin/sh
# Instruction counts under callgrind, and the ratios to the bare sqlite3 API:
# per statement of each data_bench case, and per confirmation of the control
# point (confirmation_bench, COUNT/10 confirmations) with the split of the
# screen's count between the layers. Repeatable where wall-clock times are not.
#   bench/profile.sh BUILD_DIR [COUNT]
set -eu
build=${1:?build directory}
count=${2:-2000}
confirmations=$((count / 10 > 20 ? count / 10 : 20))
out=$(mktemp -d)

# program count unit kinds: the counts of each dump per run, and each case's
# ratio to the case of its kind that ends in Sqlite
profile() {
    mkdir -p "$out/$1"
    QT_QPA_PLATFORM=offscreen valgrind --tool=callgrind --callgrind-out-file="$out/$1/cg.%p" \
        "$build/bench/$1" --count "$2" >/dev/null 2>"$out/$1/log"
    for f in "$out/$1"/cg.*; do
        name=$(sed -n 's/^desc: Trigger: Client Request: //p' "$f")
        total=$(sed -n 's/^summary: //p' "$f")
        [ -n "$name" ] && echo "$name $total"
    done | awk -v n="$2" -v unit="$3" -v kinds="$4" '
        { ir[$1] = $2 / n; order[++k] = $1 }
        END {
            for (i = 1; i <= k; i++) printf "%-26s %10.0f instructions per %s\n", order[i], ir[order[i]], unit
            m = split(kinds, kind, " ")
            for (j = 1; j <= m; j++) {
                b = ir[kind[j] "ThroughSqlite"]
                if (!b) continue
                for (i = 1; i <= k; i++) {
                    if (order[i] !~ "^" kind[j] || order[i] ~ /Sqlite$/) continue
                    printf "%-26s ratio %.2f (overhead %+.0f %%)\n", order[i], ir[order[i]] / b, (ir[order[i]] / b - 1) * 100
                }
                # a kind replayed layer by layer: what each layer adds to the one beneath
                s = ir[kind[j] "ThroughScreen"]; q = ir[kind[j] "ThroughQuery"]; e = ir[kind[j] "ThroughEngine"]
                if (!s || !q || !e) continue
                printf "split of %s through the screen:\n", kind[j]
                printf "  %-24s %10.0f  %5.1f %%\n", "database (bare sqlite3)", b, b / s * 100
                printf "  %-24s %10.0f  %5.1f %%\n", "engine and rewriter", e - b, (e - b) / s * 100
                printf "  %-24s %10.0f  %5.1f %%\n", "dataset layer and log", q - e, (q - e) / s * 100
                printf "  %-24s %10.0f  %5.1f %%\n", "screen and widgets", s - q, (s - q) / s * 100
            }
        }'
}

for program in data_bench confirmation_bench; do
    [ -x "$build/bench/$program" ] || { echo "$program not built in $build" >&2; exit 1; }
done
profile data_bench "$count" statement "Select Insert"
profile confirmation_bench "$confirmations" confirmation "Confirmation"
echo "callgrind files: $out"
