#!/usr/bin/env bash
# Private Galera cluster (MariaDB's synchronous multi-primary replication) on
# loopback, for trying and testing the program on several nodes.
#
#   cluster.sh start [N] [DIR]    start (or complete) a cluster of N nodes
#                                 (default 3) in DIR (default /tmp/qvcluster-UID),
#                                 migrate the schema through one node and print
#                                 the nodes as host:port,host:port,...
#   cluster.sh stop [N] [DIR]     stop the nodes (default all), one at a time
#                                 (the last one stopped starts the cluster
#                                 next time)
#   cluster.sh status [N] [DIR]   one line per node: port, pid, state, size
#   cluster.sh kill I [DIR]       SIGKILL node I, as a power cut would
#   cluster.sh restart I [DIR]    bring node I back into the running cluster
#                                 (incremental transfer when its data allows)
#   cluster.sh hosts [DIR]        the nodes as host:port,... (first node first)
#   cluster.sh admin DIR CONF     the all-privileges account, as db.sh admin
#   cluster.sh sql I DIR [ARGS]   mariadb client as administrator on node I
#
# Each node is a private server as db.sh makes one (DIR/nI, --no-defaults,
# socket authentication for the administrator, TLS with one certificate for
# every node, made once in DIR/tls) with the galera-4 provider. Everything
# listens on 127.0.0.1 only: the client port, group communication,
# incremental transfer and the rsync state transfer each get their own port,
# chosen on the first start and kept in DIR/nI/ports.
#
# As root the nodes run as the `mysql` account on folders it owns: the rsync
# state transfer drops its privileges and must still read the data folder.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=db.sh
source "$here/db.sh"

provider=/usr/lib/galera/libgalera_smm.so
# A node joining copies the data first: allow it two minutes.
launch_wait=1200
node_user=""
[ "$(id -u)" -eq 0 ] && node_user=mysql
server_user=$node_user

cdie() { echo "cluster.sh: $*" >&2; exit 1; }
cnote() { echo "cluster.sh: $*" >&2; }

cusage() {
    sed -n '2,19p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//' >&2
    exit 2
}

base_dir() {
    # base_dir [DIR] [create]
    local d=${1:-/tmp/qvcluster-$(id -u)}
    if [ "${2:-}" = create ]; then
        mkdir -p "$d"
        [ -d "$d" ] && [ ! -L "$d" ] && [ -O "$d" ] || cdie "$d is not a folder of this user"
        # The nodes' own account passes through it to reach its folders.
        chmod 711 "$d"
    fi
    [ -d "$d" ] || cdie "no cluster in $d"
    base=$(cd "$d" && pwd -P)
}

owned_by_node() {
    [ -z "$node_user" ] || chown -R "$node_user:" "$@"
}

node_paths() {
    # node_paths I: db.sh's paths for node I, and its ports when it has them.
    node=$1
    set_paths "$base/n$node" create
    owned_by_node "$dir"
    chmod 700 "$dir"
    ports=()
    [ -f "$dir/ports" ] && read -r -a ports < "$dir/ports"
    return 0
}

node_count() {
    # Nodes that exist in the folder.
    local n=0
    while [ -d "$base/n$((n + 1))" ]; do n=$((n + 1)); done
    echo "$n"
}

taken_ports=" "
choose_ports() {
    # Four free ports for node I, distinct from those of the other nodes.
    [ ${#ports[@]} -eq 4 ] && return 0
    local out=() p i
    p=$(( 20000 + (RANDOM * 32768 + RANDOM) % 40000 ))
    for ((i = 0; i < 2000 && ${#out[@]} < 4; i++)); do
        p=$(( p + 1 )); [ "$p" -lt 60000 ] || p=20000
        [[ "$taken_ports" == *" $p "* ]] && continue
        port_busy "$p" && continue
        out+=("$p")
        taken_ports+="$p "
    done
    [ ${#out[@]} -eq 4 ] || cdie "no free ports for node $node"
    ports=("${out[@]}")
    echo "${ports[*]}" > "$dir/ports"
}

all_ports() {
    # Reserves the ports already recorded by every node.
    local i p
    for ((i = 1; i <= $1; i++)); do
        [ -f "$base/n$i/ports" ] || continue
        for p in $(cat "$base/n$i/ports"); do taken_ports+="$p "; done
    done
}

cluster_address() {
    local i list=() p
    for ((i = 1; i <= $1; i++)); do
        read -r -a p < "$base/n$i/ports"
        list+=("127.0.0.1:${p[1]}")
    done
    local IFS=,
    echo "gcomm://${list[*]}"
}

wsrep_args() {
    # wsrep_args N [extra...]: the options of this node in a cluster of N.
    local n=$1
    shift
    launch_args=(
        --wsrep-on=ON
        --wsrep-provider="$provider"
        --wsrep-cluster-name=quorvo
        --wsrep-cluster-address="$(cluster_address "$n")"
        --wsrep-node-name="n$node"
        --wsrep-node-address="127.0.0.1:${ports[1]}"
        --wsrep-node-incoming-address="127.0.0.1:${ports[0]}"
        --wsrep-sst-method=rsync
        --wsrep-sst-receive-address="127.0.0.1:${ports[3]}"
        --wsrep-provider-options="gmcast.listen_addr=tcp://127.0.0.1:${ports[1]};ist.recv_addr=127.0.0.1:${ports[2]};gcache.size=16M"
        --binlog-format=ROW
        --innodb-autoinc-lock-mode=2
        "$@"
    )
    # Small nodes unless the caller sizes them (QUORVO_DB_EXTRA_ARGS, as
    # for db.sh: the benchmark's cluster).
    [ -n "${QUORVO_DB_EXTRA_ARGS:-}" ] || launch_args+=(--innodb-log-file-size=16M --innodb-buffer-pool-size=64M)
}

wsrep_value() {
    # wsrep_value NAME: a status value of the current node, empty when unreachable.
    client --batch --skip-column-names -e "SHOW GLOBAL STATUS LIKE '$1'" 2>/dev/null | cut -f2 || true
}

wait_synced() {
    local i state
    for ((i = 0; i < 1200; i++)); do
        server_pid >/dev/null || cdie "node $node died while joining (log: $errlog)"
        state=$(wsrep_value wsrep_local_state_comment)
        [ "$state" = Synced ] && return 0
        sleep 0.1
    done
    cdie "node $node did not reach Synced (last state: ${state:-none}; log: $errlog)"
}

grastate() {
    # grastate KEY: a value of the node's saved replication state.
    [ -f "$datadir/grastate.dat" ] || return 0
    sed -n "s/^$1:[[:space:]]*//p" "$datadir/grastate.dat"
}

recover_position() {
    # The last committed position of a node that was killed: uuid:seqno.
    local seqno uuid log="$dir/recover.log"
    seqno=$(grastate seqno)
    uuid=$(grastate uuid)
    if [ -n "$uuid" ] && [ -n "$seqno" ] && [ "$seqno" != -1 ]; then
        echo "$uuid:$seqno"; return 0
    fi
    local as=()
    [ -n "$node_user" ] && as=(--user="$node_user")
    : > "$log"
    owned_by_node "$log"
    mariadbd --no-defaults "${as[@]}" --datadir="$datadir" --log-error="$log" \
        --lower-case-table-names=1 \
        --wsrep-on=ON --wsrep-provider="$provider" --binlog-format=ROW --skip-networking \
        --socket="$dir/r.sock" --wsrep-recover >/dev/null 2>&1 || true
    sed -n 's/.*WSREP: Recovered position:[[:space:]]*//p' "$log" | tail -n 1
}

prepare_node() {
    # The node's folder, certificate and log, owned by the account it runs as.
    if [ "$sockdir" != "$dir" ]; then
        mkdir -p -m 700 "$sockdir"
        owned_by_node "$sockdir"
    fi
    mkdir -p "$dir/tls"
    cp "$base/tls/ca.pem" "$base/tls/server-cert.pem" "$base/tls/server-key.pem" "$dir/tls/"
    chmod 700 "$dir/tls"
    chmod 600 "$dir/tls/server-key.pem"
    chmod 644 "$dir/tls/ca.pem" "$dir/tls/server-cert.pem"
    : >> "$errlog"
    owned_by_node "$dir/tls" "$errlog"
    [ -d "$datadir" ] && owned_by_node "$datadir"
    return 0
}

start_node() {
    # start_node N MODE: MODE bootstrap (a new cluster from this node's data)
    # or join (into the running cluster).
    local n=$1 mode=$2 extra=()
    prepare_node
    choose_ports
    if [ "$mode" = bootstrap ]; then
        extra=(--wsrep-new-cluster)
    elif [ -d "$datadir/mysql" ]; then
        # Its own data and position: the others send only what it missed.
        local pos
        pos=$(recover_position)
        [ -n "$pos" ] && extra=(--wsrep-start-position="$pos")
    else
        mkdir -p -m 700 "$datadir"
        owned_by_node "$datadir"
    fi
    wsrep_args "$n" "${extra[@]}"
    local rc=0
    launch "${ports[0]}" || rc=$?
    launch_args=()
    if [ "$rc" -ne 0 ]; then
        tail -n 30 "$errlog" >&2
        cdie "node $node did not start (log: $errlog)"
    fi
    wait_synced
    cnote "node $node running on port ${ports[0]} ($mode)"
}

new_first_node() {
    # The first node's data folder: made and secured as db.sh does, before
    # the node ever listens on a port or joins anything.
    fresh=0
    install_datadir
    owned_by_node "$datadir"
    if [ "$fresh" = 1 ]; then
        launch off || { tail -n 30 "$errlog" >&2; cdie "the new node did not start (log: $errlog)"; }
        secure_accounts
        local pid
        pid=$(server_pid) && server_stop "$pid"
    fi
}

running_nodes() {
    local i out=()
    for ((i = 1; i <= $1; i++)); do
        [ -d "$base/n$i" ] || continue
        node_paths "$i"
        server_pid >/dev/null && out+=("$i")
    done
    echo "${out[*]}"
}

bootstrap_node() {
    # The node whose data is the newest: the one the last clean stop marked,
    # else the highest recovered position.
    local n=$1 i best="" bestseq=-2 safe seq pos
    for ((i = 1; i <= n; i++)); do
        node_paths "$i"
        [ -d "$datadir/mysql" ] || continue
        safe=$(grastate safe_to_bootstrap)
        if [ "$safe" = 1 ]; then echo "$i"; return 0; fi
    done
    for ((i = 1; i <= n; i++)); do
        node_paths "$i"
        [ -d "$datadir/mysql" ] || continue
        pos=$(recover_position)
        seq=${pos##*:}
        [[ "$seq" =~ ^-?[0-9]+$ ]] || seq=-1
        if [ "$seq" -gt "$bestseq" ]; then best=$i; bestseq=$seq; fi
    done
    [ -n "$best" ] || { echo 1; return 0; }
    node_paths "$best"
    sed -i 's/^safe_to_bootstrap:.*/safe_to_bootstrap: 1/' "$datadir/grastate.dat"
    echo "$best"
}

hosts_of() {
    local i out=() p
    for ((i = 1; i <= $1; i++)); do
        [ -f "$base/n$i/ports" ] || continue
        read -r -a p < "$base/n$i/ports"
        out+=("127.0.0.1:${p[0]}")
    done
    local IFS=,
    echo "${out[*]}"
}

cmd_cluster_start() {
    local n=${1:-3}
    [[ "$n" =~ ^[1-9]$ ]] || cdie "bad node count: $n"
    base_dir "${2:-}" create
    all_ports "$n"
    # One certificate for every node: the program trusts one authority.
    set_paths "$base"
    make_certificate
    # Every node's ports first: each one lists all the others.
    local i
    for ((i = 1; i <= n; i++)); do
        node_paths "$i"
        choose_ports
    done
    local running
    running=$(running_nodes "$n")
    if [ -z "$running" ]; then
        local first
        first=$(bootstrap_node "$n")
        node_paths "$first"
        prepare_node
        [ "$first" = 1 ] && new_first_node
        node_paths "$first"
        start_node "$n" bootstrap
        running=$first
    fi
    for ((i = 1; i <= n; i++)); do
        node_paths "$i"
        server_pid >/dev/null && continue
        start_node "$n" join
    done
    # Migrations go through one node; the cluster replicates them.
    node_paths "${running%% *}"
    secure_accounts
    cmd_migrate "$dir" >&2
    hosts_of "$n"
}

cmd_cluster_stop() {
    local n=${1:-9}
    if [ -n "${2:-}" ] && [ ! -d "$2" ]; then cnote "no cluster in $2"; return 0; fi
    base_dir "${2:-}"
    local i pid
    # Highest first: node 1, stopped last, starts the cluster next time.
    for ((i = n; i >= 1; i--)); do
        [ -d "$base/n$i" ] || continue
        node_paths "$i"
        pid=$(server_pid) || continue
        server_stop "$pid" || cdie "node $i ($pid) did not stop within 30 s"
        cnote "stopped node $i"
    done
}

cmd_cluster_status() {
    local n=${1:-9}
    base_dir "${2:-}"
    local i pid
    for ((i = 1; i <= n; i++)); do
        [ -d "$base/n$i" ] || continue
        node_paths "$i"
        if pid=$(server_pid); then
            printf 'node %s  port %s  pid %s  %s  cluster size %s\n' "$i" "${ports[0]:-?}" "$pid" \
                "$(wsrep_value wsrep_local_state_comment)" "$(wsrep_value wsrep_cluster_size)"
        else
            printf 'node %s  port %s  stopped\n' "$i" "${ports[0]:-?}"
        fi
    done
}

cmd_cluster_kill() {
    local i=${1:-}
    [[ "$i" =~ ^[1-9]$ ]] || cusage
    base_dir "${2:-}"
    node_paths "$i"
    local pid
    pid=$(server_pid) || { cnote "node $i is not running"; return 0; }
    kill -KILL "$pid"
    local k
    for ((k = 0; k < 100; k++)); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    cnote "killed node $i ($pid)"
}

cmd_cluster_restart() {
    local i=${1:-}
    [[ "$i" =~ ^[1-9]$ ]] || cusage
    base_dir "${2:-}"
    local n
    n=$(node_count)
    all_ports "$n"
    node_paths "$i"
    server_pid >/dev/null && { cnote "node $i is running"; return 0; }
    [ -n "$(running_nodes "$n")" ] || cdie "no node is running: use start"
    node_paths "$i"
    start_node "$n" join
}

case "${1:-}" in
    start)   shift; cmd_cluster_start "$@" ;;
    stop)    shift; cmd_cluster_stop "$@" ;;
    status)  shift; cmd_cluster_status "$@" ;;
    kill)    shift; cmd_cluster_kill "$@" ;;
    restart) shift; cmd_cluster_restart "$@" ;;
    hosts)   shift; base_dir "${1:-}"; hosts_of "$(node_count)" ;;
    admin)   shift; base_dir "${1:-}"; node_paths 1; cmd_admin "$dir" "${2:-}" ;;
    sql)     shift; i=${1:-}; [[ "$i" =~ ^[1-9]$ ]] || cusage; base_dir "${2:-}"; node_paths "$i"
             shift 2; cmd_sql "$dir" "$@" ;;
    *)       cusage ;;
esac
