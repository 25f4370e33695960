#!/usr/bin/env bash
# The Debian package, unpacked into a scratch root as dpkg would install it: it depends on the
# libraries its binaries link, and its command makes the demo hotel and runs a report headless
# with the library it ships.
set -u
deb=${1:?usage: check_package.sh PACKAGE.deb}
golden=$(cd "$(dirname "$0")/../app/golden" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
unset DISPLAY WAYLAND_DISPLAY
export QT_QPA_PLATFORM=offscreen TAVI_UI=console TAVI_NOW="2026-12-11 09:00"
failures=0

check() {  # name expected actual
  if [ "$2" != "$3" ]; then
    printf 'FAILED %s\n  expected: %q\n  actual:   %q\n' "$1" "$2" "$3"
    failures=$((failures + 1))
  else
    printf 'ok %s\n' "$1"
  fi
}

depends=$(dpkg-deb -f "$deb" Depends)
missing=
for want in libqt6widgets6 libqt6printsupport6 libqt6charts6 libsqlite3 libodbc libxlsxwriter; do
  grep -q "\b$want" <<<"$depends" || missing="$missing $want"
done
check "the package depends on the libraries its binaries link" "" "$missing"
dpkg -x "$deb" "$work/root" || exit 1
command=$work/root/usr/bin/tavireport
check "the library is in the package" "libtavireport.so.1" \
  "$(basename "$(ls "$work"/root/usr/lib/libtavireport.so.1 "$work"/root/usr/lib/*/libtavireport.so.1 2>/dev/null | head -1)")"
check "installed demo" "created $work/hotel" "$("$command" demo "$work/hotel")"
check "installed command runs a report headless" "$(cat "$golden/每日营业额.txt")" \
  "$("$command" run 每日营业额 --app-dir "$work/hotel" --set 营业日期=2026-12-08..2026-12-10)"
check "installed command opens the report centre through its library" "0" \
  "$("$command" open --console --app-dir "$work/hotel" 2>/dev/null)"
[ "$failures" -eq 0 ]
