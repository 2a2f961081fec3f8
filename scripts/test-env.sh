#!/usr/bin/env bash
# Throw-away environment for one test run: a private MariaDB (its link
# encrypted with the folder's own certificate) with the schema, an application account and an all-privileges account (both with
# fresh random passwords), and a scratch HOME holding the installation
# settings that the program reads.
#   test-env.sh setup DIR QUORVO_ADMIN_BINARY
#   test-env.sh teardown DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
cmd=${1:?setup|teardown}
dir=${2:?directory}

random_secret() { head -c 48 /dev/urandom | base64 | tr -dc 'A-Za-z0-9' | head -c "${1:-20}"; }

case "$cmd" in
setup)
    admin_bin=${3:?quorvo-admin binary}
    "$here/db.sh" stop "$dir/db" >/dev/null 2>&1 || true
    rm -rf "$dir"
    mkdir -p "$dir/home/.config"
    "$here/db.sh" start "$dir/db" 0
    "$here/db.sh" migrate "$dir/db" >/dev/null
    port=$(cat "$dir/db/port")
    app_password=$(random_secret 20)
    admin_password=$(random_secret 20)
    QUORVO_DB_PASSWORD=$app_password "$here/db.sh" account "$dir/db" qvapp
    "$here/db.sh" sql "$dir/db" <<SQL
CREATE USER IF NOT EXISTS 'qvadmin'@'127.0.0.1' IDENTIFIED BY '$admin_password';
CREATE USER IF NOT EXISTS 'qvadmin'@'localhost' IDENTIFIED BY '$admin_password';
GRANT ALL PRIVILEGES ON *.* TO 'qvadmin'@'127.0.0.1' WITH GRANT OPTION;
GRANT ALL PRIVILEGES ON *.* TO 'qvadmin'@'localhost' WITH GRANT OPTION;
SQL
    (umask 077; cat > "$dir/admin.conf" <<CONF
[General]
host=127.0.0.1
port=$port
user=qvadmin
password=$admin_password
CONF
)
    HOME="$dir/home" XDG_CONFIG_HOME="$dir/home/.config" \
    QUORVO_DB_HOST=127.0.0.1 QUORVO_DB_PORT=$port QUORVO_DB_NAME=SOCIOS2 \
    QUORVO_DB_USER=qvapp QUORVO_DB_PASSWORD=$app_password QUORVO_DB_TLS_CA="$dir/db/tls/ca.pem" \
    QUORVO_PASSWORD_KEY=$(random_secret 9) QUORVO_ACCESS_CODE=$(random_secret 6) \
    QUORVO_FEDERATION_HOST=127.0.0.1 QUORVO_WEBSITE=https://federacao.example.org \
    QUORVO_ATTACHMENT_HOST=http://127.0.0.1:1 \
        "$admin_bin" settings
    echo "test database on port $port"
    ;;
teardown)
    "$here/db.sh" stop "$dir/db"
    ;;
*)
    echo "usage: $0 setup DIR ADMIN_BINARY | teardown DIR" >&2
    exit 2
    ;;
esac
