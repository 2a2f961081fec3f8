#!/usr/bin/env bash
# README command 1: install, build, start (or reuse) the local private
# database with the schema and a demo union, write the installation
# settings and open the program at its login window.
# The database lives under the user's data folder and is upgraded, never
# wiped, by later runs.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh"
export BUILD_DIR=${BUILD_DIR:-$top/build}
"$top/scripts/build.sh"

data=${XDG_DATA_HOME:-$HOME/.local/share}/Quorvo
dir=$data/db
mkdir -p "$data"
already_running=0
if [ -f "$dir/mariadb.pid" ] && kill -0 "$(cat "$dir/mariadb.pid")" 2>/dev/null; then
    already_running=1
fi
"$top/scripts/db.sh" start "$dir" "$(cat "$dir/port" 2>/dev/null || echo 0)"
"$top/scripts/db.sh" migrate "$dir"
port=$(cat "$dir/port")

# The federation's standard installation values. They live here and in the
# settings file the program reads, never in the program itself.
db_user=socios
db_password=k2m9x4v8
password_key=B8p3w1n9-
access_code=708293

QUORVO_DB_PASSWORD=$db_password "$top/scripts/db.sh" account "$dir" "$db_user"
if [ ! -s "$data/admin.conf" ]; then
    admin_password=$(head -c 48 /dev/urandom | base64 | tr -dc 'A-Za-z0-9' | head -c 20)
    "$top/scripts/db.sh" sql "$dir" <<SQL
CREATE USER IF NOT EXISTS 'qvadmin'@'127.0.0.1' IDENTIFIED BY '$admin_password';
CREATE USER IF NOT EXISTS 'qvadmin'@'localhost' IDENTIFIED BY '$admin_password';
ALTER USER 'qvadmin'@'127.0.0.1' IDENTIFIED BY '$admin_password';
ALTER USER 'qvadmin'@'localhost' IDENTIFIED BY '$admin_password';
GRANT ALL PRIVILEGES ON *.* TO 'qvadmin'@'127.0.0.1' WITH GRANT OPTION;
GRANT ALL PRIVILEGES ON *.* TO 'qvadmin'@'localhost' WITH GRANT OPTION;
SQL
    (umask 077; printf '[General]\nhost=127.0.0.1\nport=%s\nuser=qvadmin\npassword=%s\n' "$port" "$admin_password" > "$data/admin.conf")
fi
sed -i "s/^port=.*/port=$port/" "$data/admin.conf"

QUORVO_DB_HOST=127.0.0.1 QUORVO_DB_PORT=$port QUORVO_DB_NAME=SOCIOS2 \
QUORVO_DB_USER=$db_user QUORVO_DB_PASSWORD=$db_password \
QUORVO_PASSWORD_KEY=$password_key QUORVO_ACCESS_CODE=$access_code \
QUORVO_FEDERATION_HOST=127.0.0.1 QUORVO_WEBSITE=https://lavrana.org.br \
QUORVO_ATTACHMENT_HOST=https://lavrana.org.br \
    "$BUILD_DIR/tools/quorvo-admin" settings
QUORVO_ADMIN_CONF=$data/admin.conf "$BUILD_DIR/tools/quorvo-admin" demo --only-if-empty

echo "Demo: union 2151, user MASTER, password lavrana (restricted user: ATENDENTE / 1234)"
status=0
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No display found: running under a virtual X server (xvfb-run)."
    xvfb-run -a -s "-screen 0 1280x800x24" "$BUILD_DIR/src/quorvo" || status=$?
else
    "$BUILD_DIR/src/quorvo" || status=$?
fi
if [ $already_running -eq 0 ]; then
    "$top/scripts/db.sh" stop "$dir"
fi
exit $status
