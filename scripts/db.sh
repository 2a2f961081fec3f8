#!/usr/bin/env bash
# Private MariaDB for development and tests, and the schema migrations that
# also upgrade a federation server.
#
#   db.sh start DIR [PORT]   start (or reuse) the server whose data is DIR/data;
#                            PORT 0 or omitted picks a free one; prints the port.
#                            The server speaks TLS with a self-signed certificate
#                            made on first start; clients verify it with DIR/tls/ca.pem
#   db.sh stop DIR           stop it (no error when it is not running)
#   db.sh running DIR        exit status 0 when the server of DIR is running
#   db.sh migrate DIR        apply the pending sql/migrations/NNNN_name.sql files
#   db.sh admin DIR CONF     (re)create the all-privileges account qvadmin with a
#                            fresh random password, written to the owner-only CONF
#   db.sh sql DIR [ARGS...]  mariadb client as the server's administrator, over
#                            the owner-only socket
#
# The program's own account is made by `quorvo-admin account` from the
# installation settings, with only the rights the program uses.
#
# No account without a password is reachable by another user of the machine:
# DIR, the data folder and the socket's folder are owner-only, the
# administrator (root, or the owner's own name when the scripts do not run as
# root) logs in by socket authentication only, and a new data folder first
# runs without networking until every seeded account but that one is gone.
#
# QUORVO_DB_EXTRA_ARGS: extra server options for `start`, split on blanks
# (e.g. "--innodb-buffer-pool-size=1G" for the benchmark server).
#
# Every server and client program gets --no-defaults first: a machine's
# /etc/mysql must never leak into the private server or into a migration.
#
# scripts/cluster.sh sources this file for the same pieces (folders,
# certificate, accounts, migrations) and sets the hooks below.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
repo=$(cd "$here/.." && pwd)
migrations_dir="$repo/sql/migrations"

# Strict, but without ANSI_QUOTES (statements quote text with double quotes)
# and without ONLY_FULL_GROUP_BY (reports group by a subset of the columns).
# Stored functions keep the sql_mode they were created under, so migrations
# run with the same mode as the program.
sql_mode='STRICT_TRANS_TABLES,NO_ENGINE_SUBSTITUTION,ERROR_FOR_DIVISION_BY_ZERO'

# Hooks for cluster.sh: the account the server runs under (as root the
# server refuses to start without one), extra server options of the next
# launch, and how long a start may take (tenths of a second; a cluster node
# that joins copies its data first).
server_user=""
[ "$(id -u)" -eq 0 ] && server_user=root
launch_args=()
launch_wait=300

die() { echo "db.sh: $*" >&2; exit 1; }
note() { echo "db.sh: $*" >&2; }

usage() {
    cat >&2 <<'EOF'
usage: db.sh start DIR [PORT]
       db.sh stop DIR
       db.sh running DIR
       db.sh migrate DIR
       db.sh admin DIR CONF
       db.sh sql DIR [mariadb client arguments...]
EOF
    exit 2
}

# --- paths of one server ----------------------------------------------------

set_paths() {
    # set_paths DIR [create]
    [ -n "${1:-}" ] || usage
    if [ "${2:-}" = create ]; then
        mkdir -p "$1"
    elif [ ! -d "$1" ]; then
        die "no such folder: $1"
    fi
    dir=$(cd "$1" && pwd -P)
    datadir="$dir/data"
    pidfile="$dir/mariadbd.pid"
    errlog="$dir/error.log"
    # sun_path holds 108 bytes including the terminating NUL.
    local short="$dir/s.sock"
    if [ "$(printf '%s' "$short" | LC_ALL=C wc -c)" -lt 108 ]; then
        sockdir="$dir"
    else
        sockdir="/tmp/qvdb-$(id -u)-$(printf '%s' "$dir" | cksum | cut -d' ' -f1)"
    fi
    sock="$sockdir/s.sock"
}

private_folder() {
    # private_folder PATH: PATH exists, is a real folder of ours, mode 0700.
    # A folder in /tmp could have been made by someone else beforehand.
    mkdir -p -m 700 "$1"
    [ -d "$1" ] && [ ! -L "$1" ] && [ -O "$1" ] || die "$1 is not a folder of this user"
    chmod 700 "$1"
}

server_pid() {
    # Prints the pid of the server of this DIR when it is running.
    [ -f "$pidfile" ] || return 1
    local pid
    pid=$(tr -dc '0-9' < "$pidfile")
    [ -n "$pid" ] || return 1
    kill -0 "$pid" 2>/dev/null || return 1
    # A stale pid file may name a pid reused by another program.
    if [ -r "/proc/$pid/cmdline" ]; then
        tr '\0' ' ' < "/proc/$pid/cmdline" | grep -q -- "--datadir=$datadir" || return 1
    fi
    echo "$pid"
}

# The administrator: root by socket authentication when the scripts run as
# root, otherwise an account named after the owner, also by socket.
owner=$(id -un)

client() {
    mariadb --no-defaults --socket="$sock" --user="$owner" \
        --default-character-set=utf8mb4 "$@"
}

require_running() {
    server_pid >/dev/null || die "no server running from $dir (run: db.sh start $dir)"
}

port_busy() {
    (echo > "/dev/tcp/127.0.0.1/$1") 2>/dev/null
}

pick_port() {
    local previous p i
    previous=$(cat "$dir/port" 2>/dev/null || true)
    if [[ "$previous" =~ ^[0-9]+$ ]] && ! port_busy "$previous"; then
        echo "$previous"; return 0
    fi
    p=$(( 20000 + (RANDOM * 32768 + RANDOM) % 40000 ))
    for ((i = 0; i < 500; i++)); do
        if ! port_busy "$p"; then echo "$p"; return 0; fi
        p=$(( p + 1 )); [ "$p" -lt 60000 ] || p=20000
    done
    die "no free TCP port found"
}

# --- start / stop -------------------------------------------------------------

install_datadir() {
    [ -d "$datadir/mysql" ] && return 0
    note "initialising $datadir"
    rm -rf "$datadir"
    mkdir -p -m 700 "$datadir"
    local as_root=() socket_user=()
    [ -n "$server_user" ] && as_root=(--user="$server_user")
    if [ "$(id -u)" -ne 0 ]; then
        socket_user=(--auth-root-socket-user="$owner")
    fi
    # Socket authentication: the administrator is whoever owns the
    # processes, and nobody gets in with an empty password. Names are never
    # resolved, so a machine whose own name does not resolve initialises too.
    if ! mariadb-install-db --no-defaults "${as_root[@]}" "${socket_user[@]}" \
            --datadir="$datadir" \
            --auth-root-authentication-method=socket \
            --skip-test-db \
            --skip-name-resolve \
            --lower-case-table-names=1 \
            --character-set-server=utf8mb4 \
            --collation-server=utf8mb4_general_ci \
            --skip-log-bin \
            > "$dir/install.log" 2>&1; then
        tail -n 30 "$dir/install.log" >&2
        rm -rf "$datadir"
        die "mariadb-install-db failed (log: $dir/install.log)"
    fi
    chmod 700 "$datadir"
    fresh=1
}

make_certificate() {
    # A private authority and a server certificate for 127.0.0.1/localhost,
    # made once per folder. The authority's key is thrown away once it has
    # signed: nothing else is ever signed with it.
    local tls="$dir/tls"
    [ -f "$tls/ca.pem" ] && [ -f "$tls/server-cert.pem" ] && [ -f "$tls/server-key.pem" ] && return 0
    command -v openssl >/dev/null || die "openssl is needed for the server's certificate (scripts/install-deps.sh)"
    rm -rf "$tls"
    mkdir -p "$tls"
    (
        umask 077
        cd "$tls"
        openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 3650 \
            -subj "/CN=Quorvo private test authority" -keyout ca-key.pem -out ca.pem 2>/dev/null
        openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes \
            -subj "/CN=127.0.0.1" -keyout server-key.pem -out server.csr 2>/dev/null
        printf 'subjectAltName=IP:127.0.0.1,DNS:localhost\n' > san.ext
        openssl x509 -req -in server.csr -CA ca.pem -CAkey ca-key.pem -CAcreateserial -days 3650 \
            -extfile san.ext -out server-cert.pem 2>/dev/null
        rm -f ca-key.pem server.csr san.ext ca.srl
    ) || die "could not make the server's certificate in $tls"
    chmod 644 "$tls/ca.pem"
}

launch() {
    # launch PORT: PORT "off" starts without networking (socket only).
    local port=$1
    local network=(--port="$port" --bind-address=127.0.0.1)
    [ "$port" = off ] && network=(--skip-networking)
    local as_root=()
    [ -n "$server_user" ] && as_root=(--user="$server_user")
    local extra=()
    read -r -a extra <<< "${QUORVO_DB_EXTRA_ARGS:-}"
    rm -f "$pidfile"
    : >> "$errlog"
    local start_line
    start_line=$(wc -l < "$errlog")
    nohup mariadbd --no-defaults "${as_root[@]}" \
        --datadir="$datadir" \
        --socket="$sock" \
        "${network[@]}" \
        --pid-file="$pidfile" \
        --log-error="$errlog" \
        --lower-case-table-names=1 \
        --character-set-server=utf8mb4 \
        --collation-server=utf8mb4_general_ci \
        --default-storage-engine=InnoDB \
        --skip-log-bin \
        --skip-name-resolve \
        --sql-mode="$sql_mode" \
        --ssl-ca="$dir/tls/ca.pem" \
        --ssl-cert="$dir/tls/server-cert.pem" \
        --ssl-key="$dir/tls/server-key.pem" \
        "${extra[@]}" "${launch_args[@]}" \
        < /dev/null >> "$errlog" 2>&1 &
    local pid=$!
    local i
    for ((i = 0; i < launch_wait; i++)); do
        if ! kill -0 "$pid" 2>/dev/null; then
            # Died during start-up: tell the caller whether the port was taken.
            if tail -n +"$((start_line + 1))" "$errlog" | grep -qiE 'bind on tcp/ip port|address already in use'; then
                return 3
            fi
            return 1
        fi
        # ping succeeds once the server is up, even when the login is refused.
        if mariadb-admin --no-defaults --socket="$sock" --user="$owner" \
                --connect-timeout=2 ping >/dev/null 2>&1; then
            [ "$port" = off ] || echo "$port" > "$dir/port"
            echo "$sock" > "$dir/socket"
            return 0
        fi
        sleep 0.1
    done
    kill -TERM "$pid" 2>/dev/null || true
    return 2
}

server_stop() {
    # server_stop PID: SIGTERM and wait (a clean and quick shutdown).
    local pid=$1 i
    kill -TERM "$pid" 2>/dev/null || return 0
    for ((i = 0; i < 300; i++)); do
        kill -0 "$pid" 2>/dev/null || return 0
        sleep 0.1
    done
    return 1
}

secure_accounts() {
    # Only the socket-authenticated administrator and the accounts made
    # later with passwords may remain: every other account the seeding made
    # (root over TCP, anonymous users) goes, and a data folder from the days
    # of a password-less root over the socket is converted.
    local as=$owner
    if ! client --batch -e "SELECT 1" >/dev/null 2>&1; then
        as=root
        mariadb --no-defaults --socket="$sock" --user=root --batch -e "SELECT 1" >/dev/null 2>&1 \
            || die "cannot log in to the server of $dir as $owner"
    fi
    local socket_only
    socket_only=$(mariadb --no-defaults --socket="$sock" --user="$as" --batch --skip-column-names -e "
        SELECT COUNT(*) FROM mysql.global_priv WHERE host = 'localhost' AND user IN ('root', '$owner')
           AND priv LIKE '%unix_socket%'")
    if [ "$socket_only" -lt "$([ "$owner" = root ] && echo 1 || echo 2)" ]; then
        note "converting the administrator of $dir to socket authentication"
        {
            if [ "$owner" != root ]; then
                printf "CREATE USER IF NOT EXISTS '%s'@'localhost' IDENTIFIED VIA unix_socket;\n" "$owner"
                printf "GRANT ALL PRIVILEGES ON *.* TO '%s'@'localhost' WITH GRANT OPTION;\n" "$owner"
            fi
            printf "ALTER USER 'root'@'localhost' IDENTIFIED VIA unix_socket OR mysql_native_password USING 'invalid';\n"
        } | mariadb --no-defaults --socket="$sock" --user="$as" --batch
    fi
    local rows u h
    rows=$(client --batch --skip-column-names -e "
        SELECT CONCAT(user, '@', host) FROM mysql.global_priv
         WHERE NOT (user IN ('root', '$owner', 'mariadb.sys') AND host = 'localhost')
           AND (user = '' OR user = 'root'
                OR (JSON_VALUE(priv, '\$.authentication_string') = ''
                    AND JSON_VALUE(priv, '\$.plugin') IN ('mysql_native_password', 'mysql_old_password')
                    AND COALESCE(JSON_EXTRACT(priv, '\$.account_locked'), 'false') <> 'true'))")
    for u in $rows; do
        h=${u#*@}
        u=${u%@*}
        client --batch -e "DROP USER IF EXISTS '$u'@'$h'"
    done
}

cmd_start() {
    set_paths "${1:-}" create
    local want=${2:-0}
    [[ "$want" =~ ^[0-9]+$ ]] || die "bad port: $want"
    private_folder "$dir"
    private_folder "$sockdir"
    local pid
    if pid=$(server_pid); then
        echo "$sock" > "$dir/socket"
        cat "$dir/port"
        return 0
    fi
    fresh=0
    install_datadir
    make_certificate
    if [ "$fresh" = 1 ]; then
        # The seeded accounts go before the server listens on any port.
        launch off || { tail -n 30 "$errlog" >&2; die "the new server did not start (log: $errlog)"; }
        secure_accounts
        pid=$(server_pid) && server_stop "$pid"
    fi
    local attempt port rc
    for attempt in 1 2 3 4 5; do
        if [ "$want" -eq 0 ]; then
            port=$(pick_port)
        else
            port=$want
            ! port_busy "$port" || die "port $port is already in use"
        fi
        rc=0
        launch "$port" || rc=$?
        case $rc in
            0) secure_accounts
               note "server running from $dir on port $port (socket $sock)"
               echo "$port"; return 0 ;;
            3) [ "$want" -eq 0 ] || break
               rm -f "$dir/port"
               note "port $port was taken, trying another" ;;
            *) break ;;
        esac
    done
    tail -n 30 "$errlog" >&2
    die "the server did not start (log: $errlog)"
}

cmd_stop() {
    [ -n "${1:-}" ] || usage
    if [ ! -d "$1" ]; then note "no server running from $1"; return 0; fi
    set_paths "$1"
    local pid
    if ! pid=$(server_pid); then
        note "no server running from $dir"
        return 0
    fi
    server_stop "$pid" || die "server $pid of $dir did not stop within 30 s"
    note "stopped server of $dir"
}

cmd_running() {
    [ -n "${1:-}" ] || usage
    [ -d "$1" ] || return 1
    set_paths "$1"
    server_pid >/dev/null
}

# --- migrations -------------------------------------------------------------------

cmd_migrate() {
    set_paths "${1:-}"
    require_running
    [ -d "$migrations_dir" ] || die "no migrations folder $migrations_dir"

    client --batch <<'SQL'
CREATE DATABASE IF NOT EXISTS SOCIOS2 CHARACTER SET utf8mb4 COLLATE utf8mb4_general_ci;
CREATE TABLE IF NOT EXISTS SOCIOS2.schema_migrations (
    version    INT          NOT NULL PRIMARY KEY,
    name       VARCHAR(200) NOT NULL,
    applied_at DATETIME     NOT NULL
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;
SQL

    local files=() f base
    shopt -s nullglob
    for f in "$migrations_dir"/[0-9][0-9][0-9][0-9]_*.sql; do files+=("$f"); done
    shopt -u nullglob

    # Two files with one number would make "applied once" ambiguous.
    local dup
    dup=$(for f in "${files[@]}"; do base=$(basename "$f"); echo "${base%%_*}"; done | sort | uniq -d)
    [ -z "$dup" ] || die "more than one migration numbered: $dup"

    local applied
    applied=" $(client --batch --skip-column-names -e 'SELECT version FROM SOCIOS2.schema_migrations' | tr '\n' ' ') "

    local count=0 version name
    for f in "${files[@]}"; do
        base=$(basename "$f" .sql)
        [[ "$base" =~ ^[0-9]{4}_[A-Za-z0-9_.-]+$ ]] || die "bad migration file name: $base.sql"
        version=$((10#${base%%_*}))
        name=$base
        [[ "$applied" == *" $version "* ]] && continue
        if ! client --batch --init-command="SET SESSION sql_mode='$sql_mode'" < "$f"; then
            die "migration $base failed; nothing recorded for it"
        fi
        client --batch -e "INSERT INTO SOCIOS2.schema_migrations (version, name, applied_at) VALUES ($version, '$name', NOW())"
        echo "applied $base"
        count=$((count + 1))
    done
    [ "$count" -gt 0 ] || echo "nothing to apply"
}

# --- accounts ---------------------------------------------------------------------

cmd_admin() {
    set_paths "${1:-}"
    local conf=${2:-}
    [ -n "$conf" ] || usage
    require_running
    local pw port
    pw=$(head -c 48 /dev/urandom | base64 | tr -dc 'A-Za-z0-9' | head -c 24)
    port=$(cat "$dir/port")
    # The password travels on stdin only: never on a command line.
    local host
    {
        for host in 127.0.0.1 localhost; do
            printf "CREATE USER IF NOT EXISTS 'qvadmin'@'%s' IDENTIFIED BY '%s';\n" "$host" "$pw"
            printf "ALTER USER 'qvadmin'@'%s' IDENTIFIED BY '%s';\n" "$host" "$pw"
            printf "GRANT ALL PRIVILEGES ON *.* TO 'qvadmin'@'%s' WITH GRANT OPTION;\n" "$host"
        done
    } | client --batch
    (umask 077; printf '[General]\nhost=127.0.0.1\nport=%s\nuser=qvadmin\npassword=%s\n' "$port" "$pw" > "$conf")
    chmod 600 "$conf"
    note "administration account qvadmin ready; its password is in $conf"
}

cmd_sql() {
    set_paths "${1:-}"
    shift
    require_running
    # SOCIOS2 is the default schema once it exists, as it is for the program;
    # a --database or database argument given here still wins.
    local db=()
    [ -d "$datadir/socios2" ] && db=(--database=SOCIOS2)
    exec mariadb --no-defaults --socket="$sock" --user="$owner" \
        --default-character-set=utf8mb4 "${db[@]}" "$@"
}

# Sourced (by cluster.sh): the functions only.
[ "${BASH_SOURCE[0]}" = "$0" ] || return 0

case "${1:-}" in
    start)   shift; cmd_start "$@" ;;
    stop)    shift; cmd_stop "$@" ;;
    running) shift; cmd_running "$@" ;;
    migrate) shift; cmd_migrate "$@" ;;
    admin)   shift; cmd_admin "$@" ;;
    sql)     shift; cmd_sql "$@" ;;
    *)       usage ;;
esac
