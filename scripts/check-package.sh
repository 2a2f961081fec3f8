#!/usr/bin/env bash
# Builds the Debian package from a build folder and checks it the way an
# installation meets it: its control data, its files, an installation by
# dpkg into a fresh root, and quorvo-admin run from there.
#   check-package.sh BUILD_DIR
set -euo pipefail
build=$(cd "${1:?usage: check-package.sh BUILD_DIR}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "check-package: $*" >&2; exit 1; }

(cd "$build" && cpack -G DEB -B "$work/out" > "$work/cpack.log" 2>&1) || { cat "$work/cpack.log" >&2; fail "cpack failed"; }
deb=$(ls "$work"/out/quorvo_*.deb 2>/dev/null | head -n 1)
[ -n "$deb" ] || fail "cpack made no quorvo_*.deb"
echo "package: $(basename "$deb") ($(du -k "$deb" | cut -f1) kB)"

# Control data: the dependencies come from the libraries linked, plus the
# plugins loaded at run time.
depends=$(dpkg-deb --field "$deb" Depends)
echo "Depends: $depends"
for need in libqt6core6 libqt6widgets6 libqt6sql6 libqt6sql6-mysql qt6-qpa-plugins libxlsxwriter libqrencode libc6; do
    [[ "$depends" == *"$need"* ]] || fail "Depends lacks $need"
done
[ "$(dpkg-deb --field "$deb" Package)" = quorvo ] || fail "wrong package name"

# The files an installation needs.
dpkg-deb --contents "$deb" | awk '{print $NF}' > "$work/contents"
for f in ./usr/bin/quorvo ./usr/bin/quorvo-admin ./usr/share/applications/quorvo.desktop \
         ./usr/share/man/man1/quorvo-admin.1.gz ./usr/share/doc/quorvo/copyright \
         ./usr/share/quorvo/migrations/0001_schema.sql ./usr/share/quorvo/migrations/0033_log_chain.sql; do
    grep -qxF "$f" "$work/contents" || fail "the package lacks $f"
done
for size in 16 22 24 32 48 64 128 256; do
    grep -qxF "./usr/share/icons/hicolor/${size}x${size}/apps/quorvo.png" "$work/contents" \
        || fail "the package lacks the ${size}x${size} icon"
done

# Installed by dpkg itself into an empty root (the libraries it depends on
# are this machine's, so only the dependency check is waived there).
root="$work/root"
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
: > "$root/var/lib/dpkg/status"
dpkg --root="$root" --force-depends --force-script-chrootless -i "$deb" > "$work/dpkg.log" 2>&1 \
    || { cat "$work/dpkg.log" >&2; fail "dpkg could not install the package"; }
dpkg --root="$root" -s quorvo | grep -q '^Status: install ok installed' || fail "dpkg does not list it installed"

# Every dependency named exists for this system's package manager.
if command -v apt-get >/dev/null; then
    apt-get -s -o Debug::NoLocking=1 install "$deb" > "$work/apt.log" 2>&1 \
        || { tail -n 20 "$work/apt.log" >&2; fail "apt cannot satisfy the package's dependencies"; }
fi

# quorvo-admin runs from the installed tree.
"$root/usr/bin/quorvo-admin" --help > "$work/help" || fail "quorvo-admin --help failed"
grep -q "audit verify --union N" "$work/help" || fail "quorvo-admin --help says nothing of its verbs"
echo "quorvo-admin --help from the installed tree: $(head -n 1 "$work/help")"

# The desktop entry names what the package installs.
entry="$root/usr/share/applications/quorvo.desktop"
exec_line=$(sed -n 's/^Exec=//p' "$entry")
icon=$(sed -n 's/^Icon=//p' "$entry")
[ -x "$root/usr/bin/${exec_line%% *}" ] || fail "the desktop entry runs $exec_line, which the package lacks"
[ -f "$root/usr/share/icons/hicolor/48x48/apps/$icon.png" ] || fail "the desktop entry's icon $icon is missing"
grep -q '^Name=' "$entry" && grep -q '^Comment=.*sindicato' "$entry" || fail "the desktop entry lacks its name or comment"

# The manual page renders without complaint.
if command -v man >/dev/null; then
    warnings=$(MANWIDTH=80 man --warnings -l "$root/usr/share/man/man1/quorvo-admin.1.gz" 2>&1 >/dev/null || true)
    [ -z "$warnings" ] || fail "the manual page has warnings: $warnings"
fi

if command -v lintian >/dev/null; then
    lintian --fail-on error "$deb" || fail "lintian found errors"
fi
echo "check-package: ok"
