#!/bin/sh
# The office and the line on a plant's real volume: makes the volume plants of
# 1 and 5 years once (kept in PLANTS, about 1 GB and 9 minutes), then runs the
# office and line benchmarks on both, each action beside the bare statements.
#   bench/volume.sh BUILD_DIR [PLANTS] [-- benchmark options]
# BUILD_DIR: a Release build (cmake -DCMAKE_BUILD_TYPE=Release). The plants stay
# as made; the benchmarks work on copies.
set -eu
build=$(cd "${1:?build directory}" && pwd)
shift
plants=$build/plants
if [ $# -gt 0 ] && [ "$1" != "--" ]; then plants=$1; shift; fi
[ "${1:-}" = "--" ] && shift
mkdir -p "$plants"
for years in 1 5; do
    db=$plants/volume-${years}y.db
    # a plant made by another build's generator is made again only when it is missing
    [ -f "$db" ] || "$build/hostdb/hostdb" create "$db" --seed volume --years "$years" >/dev/null
done
for program in office_bench line_bench; do
    [ -x "$build/bench/$program" ] || { echo "$program not built in $build" >&2; exit 1; }
    echo "== $program"
    QT_QPA_PLATFORM=offscreen "$build/bench/$program" --plant "1=$plants/volume-1y.db" \
        --plant "5=$plants/volume-5y.db" "$@"
done
