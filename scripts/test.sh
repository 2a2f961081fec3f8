#!/usr/bin/env bash
# README command 2: install, build, and run the whole suite against a
# throw-away private database (started and stopped by ctest itself).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh"
export BUILD_DIR=${BUILD_DIR:-$top/build}
"$top/scripts/build.sh" -DQUORVO_TESTS=ON
cd "$BUILD_DIR"
ctest --output-on-failure -j"$(nproc)" "$@"
