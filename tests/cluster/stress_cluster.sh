#!/usr/bin/env bash
# quorvo-stress over the nodes of the test cluster, killing and bringing
# back its second node:  stress_cluster.sh ENV_DIR QUORVO_STRESS [OPTIONS...]
set -euo pipefail
env=${1:?environment folder}
stress=${2:?quorvo-stress binary}
shift 2
here=$(cd "$(dirname "$0")" && pwd)
hosts=$("$here/../../scripts/cluster.sh" hosts "$env/cluster")
HOME="$env/home" XDG_CONFIG_HOME="$env/home/.config" QUORVO_ADMIN_CONF="$env/admin.conf" \
    exec "$stress" --hosts "$hosts" --cluster "$env/cluster" --kill-node 2 "$@"
