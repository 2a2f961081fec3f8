#!/usr/bin/env bash
# The benchmarks at federation scale, in one command:
#
#   scripts/bench.sh [--small|--medium] [--link SHAPE] [--reuse] [--keep]
#                    [-- quorvo-bench options...]
#
# Builds quorvo-bench, starts a private MariaDB of its own (build/benchdb),
# creates the accounts and the installation settings in a scratch HOME,
# generates the federation (50 unions, 200,000 members of which 20,000 in
# one union, spouses and dependents, two years of dues on average -- a
# three-year history that members join along and some stop paying, about
# 5 million rows --, 1,000,000 audit rows, ten years of daily till
# balance), runs the benchmarks, prints the table of figures, references
# and ratios, and stops the server.
#
#   --small   a small federation (3 unions, 3,000 members, one of 1,500,
#             20,000 audit rows, two years of till) and fewer iterations
#   --medium  the measured union at full size (20,000 members) in a small
#             federation (3 unions, 24,000 members, 100,000 audit rows, two
#             years of till): a fraction of the full generation's time and
#             memory
#   --link SHAPE  reach the server through a simulated rural link, e.g.
#             30ms,10mbit (round trip, rate each way), and measure the
#             link's targets; every figure shows its round trips and bytes
#   --reuse   keep the database of the previous run when it is there
#             (no new federation; the server is started again if needed)
#   --keep    leave the server running and its folder in place
#   --cluster N  a private Galera cluster of N nodes (scripts/cluster.sh)
#             instead of the single server; the workstations know every
#             node and the figures run on the first
#
# BUILD_DIR (default build-bench/) and QUORVO_BENCH_DIR (default
# build/benchdb) move the build and the database.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$top/build-bench}
dir=${QUORVO_BENCH_DIR:-$top/build/benchdb}

small=0 medium=0 reuse=0 keep=0 cluster=()
bench_args=() link_args=()
while [ $# -gt 0 ]; do
    case $1 in
        --small) small=1 ;;
        --medium) medium=1 ;;
        --link) shift; link_args=(--link "${1:?--link needs a shape, e.g. 30ms,10mbit}") ;;
        --reuse) reuse=1 ;;
        --keep) keep=1 ;;
        --cluster) shift; cluster=(cluster "${1:?--cluster needs a node count}") ;;
        --) shift; bench_args+=("$@"); break ;;
        -h|--help) sed -n '2,33p' "$0"; exit 0 ;;
        *) echo "bench.sh: unknown option $1" >&2; exit 2 ;;
    esac
    shift
done

cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVO_BENCH=ON -DQUORVO_TESTS=OFF >/dev/null
ninja -C "$build" quorvo-bench quorvo-admin >/dev/null
admin_bin=$build/tools/quorvo-admin
bench_bin=$build/bench/quorvo-bench

# The whole federation (about 1.2 GB of rows and indexes) fits in memory,
# as on the federation's server; the private server's default pool (128 MB)
# would measure page reads instead.
pool=3G
[ "$medium" = 1 ] && pool=768M
[ "$small" = 1 ] && pool=256M
export QUORVO_DB_EXTRA_ARGS=${QUORVO_DB_EXTRA_ARGS:---innodb-buffer-pool-size=$pool --innodb-log-file-size=512M --max-connections=300}

stop_server() { [ "$keep" = 1 ] || "$top/scripts/test-env.sh" teardown "$dir" >/dev/null 2>&1 || true; }
trap stop_server EXIT

if [ "$reuse" = 1 ] && [ -f "$dir/admin.conf" ] && [ -f "$dir/generated" ]; then
    if [ -d "$dir/cluster" ]; then
        "$top/scripts/cluster.sh" start "${cluster[1]:-3}" "$dir/cluster" >/dev/null
    else
        "$top/scripts/db.sh" start "$dir/db" >/dev/null
    fi
else
    rm -f "$dir/generated"
    "$top/scripts/test-env.sh" setup "$dir" "$admin_bin" "${cluster[@]}" >/dev/null
    if [ "$small" = 1 ]; then
        size=(--unions 3 --members 3000 --big-union-members 1500 --years 2 --log-rows 20000 --caixa-years 2)
    elif [ "$medium" = 1 ]; then
        size=(--unions 3 --members 24000 --big-union-members 20000 --years 3 --log-rows 100000 --caixa-years 2)
    else
        size=(--unions 50 --members 200000 --big-union-members 20000 --years 3 --log-rows 1000000 --caixa-years 10)
    fi
    echo "generating the federation: ${size[*]}"
    start=$SECONDS
    HOME="$dir/home" XDG_CONFIG_HOME="$dir/home/.config" QUORVO_ADMIN_CONF="$dir/admin.conf" \
        "$admin_bin" demo "${size[@]}" --replace | tail -n 3
    echo "generated in $((SECONDS - start)) s"
    touch "$dir/generated"
fi

# Measure a server that has settled, as the federation's has: fresh index
# statistics, and the bulk load's dirty pages written out instead of being
# flushed in the middle of the figures.
"$top/scripts/db.sh" sql "$dir/db" -N -e \
    "ANALYZE TABLE DADOS, CONJUGE, DEPENDENTES, FINANCEIRO, Log, vCaixa, Config, Usa" >/dev/null
"$top/scripts/db.sh" sql "$dir/db" -e "SET GLOBAL innodb_max_dirty_pages_pct = 0"
for ((i = 0; i < 120; i++)); do
    dirty=$("$top/scripts/db.sh" sql "$dir/db" -N -e \
        "SELECT VARIABLE_VALUE FROM information_schema.GLOBAL_STATUS WHERE VARIABLE_NAME = 'INNODB_BUFFER_POOL_PAGES_DIRTY'")
    [ "${dirty:-0}" -lt 2000 ] && break
    sleep 1
done
"$top/scripts/db.sh" sql "$dir/db" -e "SET GLOBAL innodb_max_dirty_pages_pct = DEFAULT"
# A server started again (--reuse) has an empty pool: read every index once.
"$top/scripts/db.sh" sql "$dir/db" -N -e \
    "SELECT DISTINCT CONCAT('SELECT COUNT(*) FROM ', TABLE_SCHEMA, '.', TABLE_NAME, ' FORCE INDEX (', INDEX_NAME, ');')
       FROM information_schema.STATISTICS WHERE TABLE_SCHEMA IN ('SOCIOS2', 'COMUM', 'Portal')" \
    | "$top/scripts/db.sh" sql "$dir/db" -N >/dev/null

[ "$small" = 1 ] && bench_args=(--quick "${bench_args[@]}")
HOME="$dir/home" XDG_CONFIG_HOME="$dir/home/.config" QUORVO_ADMIN_CONF="$dir/admin.conf" \
    "$bench_bin" --table "$dir/results.md" "${link_args[@]}" "${bench_args[@]}"
