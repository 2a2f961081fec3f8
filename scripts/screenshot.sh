#!/usr/bin/env bash
# Picture of the program's windows under a virtual X screen, against the
# installation configured for the current user.
#   screenshot.sh OUT.png [SCREEN] [UNION USER PASSWORD]
# SCREEN: "login", "login-servidor", or a main tab caption such as
# "Sócios" or "Relatórios/Log do Sistema" (default "Sócios"); "Sócios#TEXT"
# (or "Mensalidades#TEXT") loads the first member the search finds for TEXT. The default
# login is the demo union's master user.
# QUORVO_BUILD names the build folder (default: build).
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
repo=$(cd "$here/.." && pwd)
out=${1:?usage: screenshot.sh OUT.png [SCREEN] [UNION USER PASSWORD]}
shift
build=${QUORVO_BUILD:-$repo/build}
shot="$build/tests/ui/quorvo-shot"
[ -x "$shot" ] || { echo "screenshot.sh: build $shot first (ninja -C $build quorvo-shot)" >&2; exit 1; }
case "$out" in /*) ;; *) out="$PWD/$out" ;; esac
exec xvfb-run -a -s "-screen 0 1280x800x24" "$shot" "$out" "$@"
