#!/usr/bin/env bash
# The example hosts, run as a hotel program would be: from the folder of the demo hotel's
# Setting.ini, without a display, every question answered no.
set -u
command=${1:?usage: run_examples.sh TAVIREPORT HOST HOST_DLOPEN LIBRARY}
host=$2
host_dlopen=$3
library=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen TAVI_UI=console
failures=0

check() {  # name expected actual
  if [ "$2" != "$3" ]; then
    printf 'FAILED %s\n  expected: %q\n  actual:   %q\n' "$1" "$2" "$3"
    failures=$((failures + 1))
  else
    printf 'ok %s\n' "$1"
  fi
}

"$command" demo "$work/hotel" >/dev/null
cp "$host" "$host_dlopen" "$work/hotel/"
cd "$work/hotel" || exit 1
name=$(basename "$host")
name_dlopen=$(basename "$host_dlopen")

check "the linked host opens the report centre" "result 0" "$("./$name" 2>/dev/null)"
check "the linked host runs a report" "result 0" "$("./$name" 客人住宿明细 2>/dev/null)"
check "the linked host hears of a missing report" "result 0 找不到报表相关配置！" \
  "$("./$name" 没有的报表 2>"$work/err") $(grep -v QStandardPaths "$work/err")"
check "the loading host opens the report centre" "result 0" \
  "$("./$name_dlopen" "$library" 2>/dev/null)"
"./$name_dlopen" "$work/none.so" >/dev/null 2>&1
check "the loading host without the library" "2" "$?"

mkdir "$work/empty" && cp "$host" "$work/empty/" && cd "$work/empty" || exit 1
check "a host without Setting.ini" "result -1" "$("./$name" 2>/dev/null)"

[ "$failures" -eq 0 ]
