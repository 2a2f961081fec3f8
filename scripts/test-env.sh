#!/usr/bin/env bash
# Throw-away environment for one test run: a private MariaDB (its link
# encrypted with the folder's own certificate) with the schema, the
# program's account (only the rights it uses) and an all-privileges account,
# both with fresh random passwords, and a scratch HOME holding the
# installation settings that the program reads.
#   test-env.sh setup DIR QUORVO_ADMIN_BINARY [cluster [N]]
#   test-env.sh teardown DIR
# With `cluster` the server is a private Galera cluster of N nodes (default
# 3, scripts/cluster.sh, in DIR/cluster) and the installation settings list
# every node.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
cmd=${1:?setup|teardown}
dir=${2:?directory}

case "$cmd" in
setup)
    admin_bin=${3:?quorvo-admin binary}
    nodes=0
    [ "${4:-}" = cluster ] && nodes=${5:-3}
    "$here/db.sh" stop "$dir/db" >/dev/null 2>&1 || true
    [ -d "$dir/cluster" ] && "$here/cluster.sh" stop 9 "$dir/cluster" >/dev/null 2>&1 || true
    rm -rf "$dir"
    mkdir -p "$dir/home/.config"
    hosts=""
    if [ "$nodes" -gt 0 ]; then
        hosts=$("$here/cluster.sh" start "$nodes" "$dir/cluster")
        # The first node is where the administrator and the test fixtures go.
        ln -s "$dir/cluster/n1" "$dir/db"
        cp "$dir/cluster/tls/ca.pem" "$dir/ca.pem"
    else
        "$here/db.sh" start "$dir/db" 0
        "$here/db.sh" migrate "$dir/db" >/dev/null
        cp "$dir/db/tls/ca.pem" "$dir/ca.pem"
    fi
    # The federation's logo, as the federation loads it (a green 3x2 PNG):
    # printed headers of unions that choose it have something to show, and
    # no test needs to change this row shared by every union.
    logo=89504E470D0A1A0A0000000D49484452000000030000000208020000001216F14D
    logo+=0000001049444154789C6350C833822006380B002CA80481633BFD560000000049454E44AE426082
    "$here/db.sh" sql "$dir/db" -e "UPDATE Config SET logo = UNHEX('$logo') WHERE codstr = '9999'"
    port=$(cat "$dir/db/port")
    "$here/db.sh" admin "$dir/db" "$dir/admin.conf" >/dev/null
    HOME="$dir/home" XDG_CONFIG_HOME="$dir/home/.config" \
    QUORVO_DB_HOST=127.0.0.1 QUORVO_DB_PORT=$port QUORVO_DB_HOSTS="$hosts" \
    QUORVO_DB_NAME=SOCIOS2 QUORVO_DB_USER=qvapp QUORVO_DB_TLS_CA="$dir/ca.pem" \
    QUORVO_FEDERATION_HOST=127.0.0.1 QUORVO_WEBSITE=https://federacao.example.org \
    QUORVO_ATTACHMENT_HOST=http://127.0.0.1:1 QUORVO_CARD_VERIFY_HOST=cartoes.federacao.example.org \
        "$admin_bin" settings --generate < /dev/null > /dev/null
    HOME="$dir/home" XDG_CONFIG_HOME="$dir/home/.config" QUORVO_ADMIN_CONF="$dir/admin.conf" \
        "$admin_bin" account
    if [ -n "$hosts" ]; then
        echo "test cluster of $nodes nodes: $hosts"
    else
        echo "test database on port $port"
    fi
    ;;
teardown)
    if [ -d "$dir/cluster" ]; then
        "$here/cluster.sh" stop 9 "$dir/cluster"
    else
        "$here/db.sh" stop "$dir/db"
    fi
    ;;
*)
    echo "usage: $0 setup DIR ADMIN_BINARY | teardown DIR" >&2
    exit 2
    ;;
esac
