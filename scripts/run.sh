#!/usr/bin/env bash
# README command 1: install, build, start (or reuse) the local private
# database with the schema and a demo union, write the installation
# settings and open the program at its login window.
# The database lives under the user's data folder and is upgraded, never
# wiped, by later runs.
#
# A local installation makes up its own secrets: the first run gives the
# program's database password, the password key and the access code of the
# login's server field fresh random values, kept only in the owner-only
# installation settings, and shows the access code once. Later runs keep
# them. Nothing secret lives in this repository.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh"
export BUILD_DIR=${BUILD_DIR:-$top/build}
"$top/scripts/build.sh"
admin_bin=$BUILD_DIR/tools/quorvo-admin

data=${XDG_DATA_HOME:-$HOME/.local/share}/Quorvo
dir=$data/db
conf=${XDG_CONFIG_HOME:-$HOME/.config}/Quorvo/installation.conf
mkdir -p "$data"
chmod 700 "$data"

# Settings that point at another server belong to a real installation:
# this demo never overwrites them.
if [ -f "$conf" ] && ! grep -qx 'host=127.0.0.1' "$conf"; then
    echo "run.sh: $conf configures another database server; move it away to run the local demo." >&2
    exit 1
fi

already_running=0
"$top/scripts/db.sh" running "$dir" && already_running=1
"$top/scripts/db.sh" start "$dir" "$(cat "$dir/port" 2>/dev/null || echo 0)"
"$top/scripts/db.sh" migrate "$dir"
port=$(cat "$dir/port")
"$top/scripts/db.sh" admin "$dir" "$data/admin.conf"

# The stand-in attachment server, over https with the local server's
# certificate, at the pace of a rural link; it stops with this script.
: > "$data/anexos.out"
"$BUILD_DIR/tools/quorvo-attachment-server" --dir "$data/anexos" --rate 250000 \
    --tls-cert "$dir/tls/server-cert.pem" --tls-key "$dir/tls/server-key.pem" \
    < /dev/null > "$data/anexos.out" 2>&1 &
anexos_pid=$!
trap 'kill "$anexos_pid" 2>/dev/null || true' EXIT
for _ in $(seq 50); do grep -q '^listening on' "$data/anexos.out" && break; sleep 0.1; done
anexos_port=$(sed -n 's/^listening on //p' "$data/anexos.out")
[ -n "$anexos_port" ] || { cat "$data/anexos.out" >&2; echo "run.sh: the attachment server did not start" >&2; exit 1; }

# The stand-in card verification service: the cards' QR links point at it.
: > "$data/verifica.out"
"$BUILD_DIR/tools/quorvo-card-verify" < /dev/null > "$data/verifica.out" 2>&1 &
verifica_pid=$!
trap 'kill "$anexos_pid" "$verifica_pid" 2>/dev/null || true' EXIT
for _ in $(seq 50); do grep -q '^listening on' "$data/verifica.out" && break; sleep 0.1; done
verifica_port=$(sed -n 's/^listening on //p' "$data/verifica.out")
[ -n "$verifica_port" ] || { cat "$data/verifica.out" >&2; echo "run.sh: the card verification service did not start" >&2; exit 1; }

QUORVO_DB_HOST=127.0.0.1 QUORVO_DB_PORT=$port QUORVO_DB_NAME=SOCIOS2 QUORVO_DB_USER=socios \
QUORVO_FEDERATION_HOST=127.0.0.1 QUORVO_WEBSITE=https://lavrana.org.br \
QUORVO_ATTACHMENT_HOST=https://127.0.0.1:$anexos_port QUORVO_ATTACHMENT_TLS_CA=$dir/tls/ca.pem \
QUORVO_CAMERA_STAND_IN=on QUORVO_CARD_VERIFY_HOST=127.0.0.1:$verifica_port \
QUORVO_ACCOUNTANT_CODE_LETTERS=${QUORVO_ACCOUNTANT_CODE_LETTERS:-kQ} \
    "$admin_bin" settings --generate < /dev/null
QUORVO_ADMIN_CONF=$data/admin.conf "$admin_bin" account
QUORVO_ADMIN_CONF=$data/admin.conf "$admin_bin" demo --only-if-empty

echo "Demo: union 2151, user MASTER, password lavrana (restricted user: ATENDENTE / 1234)"
echo "Card service stand-in: $BUILD_DIR/tools/quorvo-card-service --union 2151 --to 2|3|5 [--id N]"
status=0
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No display found: running under a virtual X server (xvfb-run)."
    xvfb-run -a -s "-screen 0 1280x800x24" "$BUILD_DIR/src/quorvo" || status=$?
else
    "$BUILD_DIR/src/quorvo" || status=$?
fi
# A server that was already running (another program, a benchmark) stays.
if [ $already_running -eq 0 ]; then
    "$top/scripts/db.sh" stop "$dir"
fi
exit $status
