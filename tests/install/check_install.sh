#!/usr/bin/env bash
# `cmake --install` into a scratch prefix gives the tree a host and an administrator rely on, and
# what it installed works from there: the command loads the installed library, and the example
# hosts build against the installed header through pkg-config and through the CMake package.
set -u
build=${1:?usage: check_install.sh BUILD_DIR SOURCE_DIR [HOST_CFLAGS]}
source=${2:?usage: check_install.sh BUILD_DIR SOURCE_DIR [HOST_CFLAGS]}
host_cflags=${3:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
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

prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >"$work/install.log" || { cat "$work/install.log"; exit 1; }
libdir=$(cd "$prefix" && ls -d lib*/ | head -1)
libdir=$prefix/${libdir%/}
check "installed tree" \
  "bin/tavireport include/tavireport.h lib/cmake/TaviReport/TaviReportConfig.cmake lib/cmake/TaviReport/TaviReportConfigVersion.cmake lib/cmake/TaviReport/TaviReportTargets.cmake lib/libtavireport-core.so.1 lib/libtavireport-core.so.1.0.0 lib/libtavireport.so lib/libtavireport.so.1 lib/libtavireport.so.1.0.0 lib/pkgconfig/tavireport.pc share/man/man1/tavireport.1.gz" \
  "$(cd "$prefix" && find . \( -type f -o -type l \) ! -name 'TaviReportTargets-*.cmake' |
      sed 's#^\./##; s#^lib/[a-z0-9_-]*-linux-gnu/#lib/#' | sort | tr '\n' ' ' | sed 's/ $//')"
check "the library names itself by its major version" "libtavireport.so.1" \
  "$(readelf -d "$libdir/libtavireport.so.1" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')"
check "the links lead to the versioned file" "libtavireport.so.1.0.0 libtavireport.so.1.0.0" \
  "$(basename "$(readlink -f "$libdir/libtavireport.so")") $(basename "$(readlink -f "$libdir/libtavireport.so.1")")"
check "the library exports the entry point alone" "TaviReportPrint" \
  "$(nm -D --defined-only "$libdir/libtavireport.so.1" | awk '$2 == "T" { print $3 }')"
check "the library finds the core beside it" "\$ORIGIN" \
  "$(readelf -d "$libdir/libtavireport.so.1" | sed -n 's/.*(RUNPATH).*\[\(.*\)\]/\1/p')"
check "the command links the installed library and its core" \
  "libtavireport-core.so.1 libtavireport.so.1" \
  "$(readelf -d "$prefix/bin/tavireport" | sed -n 's/.*(NEEDED).*\[\(libtavireport.*\)\]/\1/p' | sort | tr '\n' ' ' | sed 's/ $//')"
check "the command holds no copy of the core's code or data" "" \
  "$(nm -C --defined-only "$prefix/bin/tavireport" | awk '$2 ~ /^[TDBR]$/' | grep -o 'tavi::[A-Za-z_:]*' |
      grep -v '^tavi::app::' | sort -u | head -3)"
check "the command finds the library relative to itself" "\$ORIGIN/../${libdir#"$prefix"/}" \
  "$(readelf -d "$prefix/bin/tavireport" | sed -n 's/.*(RUNPATH).*\[\(.*\)\]/\1/p')"
check "the manual page" ".TH TAVIREPORT 1" "$(zcat "$prefix/share/man/man1/tavireport.1.gz" | head -1 | cut -d' ' -f1-3)"

# The installed command: a demo hotel, a report headless, and a call through the library.
"$prefix/bin/tavireport" demo "$work/hotel" >/dev/null
check "installed command runs a report" "$(cat "$source/tests/app/golden/每日营业额.txt")" \
  "$("$prefix/bin/tavireport" run 每日营业额 --app-dir "$work/hotel" \
      --set 营业日期=2026-12-08..2026-12-10)"
check "installed command calls the installed library" "0 找不到报表相关配置！" \
  "$("$prefix/bin/tavireport" open --console --app-dir "$work/hotel" --title 没有的报表 2>"$work/err") $(grep -v QStandardPaths "$work/err")"

# A host built against the installed header only: as C, with every warning an error.
export PKG_CONFIG_PATH=$libdir/pkgconfig
check "pkg-config" "-I$prefix/include -L$libdir -ltavireport" \
  "$(pkg-config --cflags --libs tavireport | sed 's#/[^ ]*/\.\./\.\.#'"$prefix"'#g; s/ *$//')"
# shellcheck disable=SC2046,SC2086
cc -std=c11 -Wall -Wextra -Wpedantic -Werror $host_cflags "$source/examples/host.c" \
  $(pkg-config --cflags --libs tavireport) -Wl,-rpath,"$libdir" -o "$work/hotel/host" &&
  check "a host linked through pkg-config opens the demo report centre" "result 0" \
    "$("$work/hotel/host" 2>/dev/null)"
check "the same host without a database" "result -1" "$(cd "$work" && cp hotel/host . && ./host 2>/dev/null)"

cmake -S "$source/examples" -B "$work/examples" -DCMAKE_PREFIX_PATH="$prefix" \
  -DCMAKE_C_FLAGS="-Wall -Wextra -Werror $host_cflags" >"$work/examples.log" 2>&1 &&
  cmake --build "$work/examples" >>"$work/examples.log" 2>&1 ||
  cat "$work/examples.log"
cp "$work/examples/tavireport_host_dlopen" "$work/hotel/"
check "a host built with the CMake package loads the library by name" "result 0" \
  "$(cd "$work/hotel" && ./tavireport_host_dlopen "$libdir/libtavireport.so.1" 2>/dev/null)"

[ "$failures" -eq 0 ]
