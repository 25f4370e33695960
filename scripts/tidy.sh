#!/usr/bin/env bash
# clang-tidy over the sources of src/ and app/ with the checks of .clang-tidy, any finding an
# error, against the ci build's compile_commands.json (configure the ci preset first).
#
#   scripts/tidy.sh           the files this change touches: the .cpp files changed since the
#                             merge-base with main (on main itself: since the first parent), and
#                             for a changed header the .cpp file named after it
#   scripts/tidy.sh --all     every file (about 8 s of one core each: 25 minutes on two cores)
#   scripts/tidy.sh FILE...   the files given
#
# TAVI_TIDY_BASE names another branch or commit to compare with. Ends with the line
# "clang-tidy: N files checked, M with findings".
set -uo pipefail
cd "$(dirname "$0")/.."
build=build/ci
tidy=$(command -v clang-tidy-14 || command -v clang-tidy) || {
  echo "clang-tidy: not installed (scripts/install-deps.sh)"
  exit 1
}
[ -f "$build/compile_commands.json" ] || {
  echo "clang-tidy: $build/compile_commands.json missing: run cmake --preset ci first"
  exit 1
}

all_sources() { git ls-files 'src/*.cpp' 'app/*.cpp'; }

changed_sources() {
  local main base
  main=${TAVI_TIDY_BASE:-$(git rev-parse -q --verify origin/main >/dev/null && echo origin/main || echo main)}
  base=$(git merge-base HEAD "$main" 2>/dev/null) || base=
  if [ -z "$base" ] || [ "$base" = "$(git rev-parse HEAD)" ]; then
    base=$(git rev-parse -q --verify HEAD^1) || { all_sources; return; }
  fi
  git diff --name-only --diff-filter=d "$base" HEAD -- 'src/*.cpp' 'src/*.h' 'app/*.cpp' 'app/*.h' |
    sed 's/\.h$/.cpp/' | sort -u | while read -r f; do [ -f "$f" ] && echo "$f"; done
}

if [ "${1:-}" = "--all" ]; then
  files=$(all_sources)
elif [ $# -gt 0 ]; then
  files=$(printf '%s\n' "$@")
else
  files=$(changed_sources)
fi

log=$(mktemp -d)
trap 'rm -rf "$log"' EXIT
count=0
[ -n "$files" ] && count=$(wc -l <<<"$files")
# One log per file, so that the findings of the two jobs do not interleave.
[ "$count" -gt 0 ] && tr '\n' '\0' <<<"$files" |
  xargs -0 -P2 -I{} sh -c '"$1" -p "$2" --quiet --warnings-as-errors="*" "$3" >"$4/$(echo "$3" | tr / _).log" 2>&1 ||
      echo "$3" >>"$4/failed"' _ "$tidy" "$build" {} "$log"
failed=0
if [ -f "$log/failed" ]; then
  failed=$(sort -u "$log/failed" | wc -l)
  while read -r f; do
    grep -v -E '^[0-9]+ warnings? (and [0-9]+ errors? )?generated|^Suppressed|^Use -header-filter|^Use -system-headers' \
      "$log/$(echo "$f" | tr / _).log"
  done < <(sort -u "$log/failed")
fi
echo "clang-tidy: $count files checked, $failed with findings"
[ "$failed" -eq 0 ]
