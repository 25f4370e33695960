#!/usr/bin/env bash
# clang-tidy over the sources of src/ and app/ with the checks of .clang-tidy, any finding an
# error, against the ci build's compile_commands.json (configure and build the ci preset first).
#
#   scripts/tidy.sh           the files this change touches: the .cpp files changed since the
#                             merge-base with main (on main itself: since the first parent), and
#                             for a changed header the .cpp file named after it
#   scripts/tidy.sh --all     every file (about 8 s of one core each when none is cached)
#   scripts/tidy.sh FILE...   the files given
#
# A clean result is remembered in ${XDG_CACHE_HOME:-$HOME/.cache}/tavireport-tidy under a hash of
# all clang-tidy sees: the file with its headers inlined by clang's preprocessor (comments, and so
# NOLINT, kept), the compile command, .clang-tidy and the clang-tidy version. A file whose hash has
# a clean stamp is not checked again; findings are never remembered. TAVI_TIDY_BASE names another
# branch or commit to compare with. Ends with the line
# "clang-tidy: N files checked (M from the cache), K with findings".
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

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cache=${XDG_CACHE_HOME:-$HOME/.cache}/tavireport-tidy
mkdir -p "$cache" || cache=
# The clang that matches clang-tidy sees the headers clang-tidy sees; without it nothing is cached.
clang=$(command -v "$(basename "$tidy" | sed 's/clang-tidy/clang++/')" || command -v clang++) || {
  echo "clang-tidy: no clang++ beside it, so every file is checked (scripts/install-deps.sh)"
  cache=
}
tidy_args='--quiet --warnings-as-errors=*'
# What every key shares: the tool, its arguments and the configuration.
{
  "$tidy" --version
  echo "$tidy_args"
  cat .clang-tidy
} >"$work/common"
# Each file's compile command, tab-separated after the file's path relative to here.
jq -r --arg root "$PWD/" '.[] | [(.file | ltrimstr($root)), .directory, .command] | join("\t")' \
  "$build/compile_commands.json" >"$work/commands"

# check FILE: clang-tidy over FILE unless its key has a clean stamp; writes FILE's findings to
# $work/FILE.log and its name to $work/failed, or to $work/cached when the stamp spared the run.
check() {
  set -o pipefail
  local f=$1 log key= dir cmd args
  read -ra args <<<"$tidy_args"
  log="$work/$(echo "$f" | tr / _).log"
  if [ -n "$cache" ] && IFS=$'\t' read -r _ dir cmd < <(awk -F '\t' -v f="$f" '$1 == f { print; exit }' "$work/commands"); then
    # The compile command's compiler and output swapped for clang's include-inlining preprocessor.
    cmd=$(sed -E 's/^[^ ]+ /"$CLANG" /; s/ -o [^ ]+ -c / -E -frewrite-includes -Wno-unknown-warning-option /' <<<"$cmd")
    key=$( (cd "$dir" && CLANG=$clang sh -c "$cmd" 2>/dev/null && echo "$cmd" && cat "$work/common") |
      sed "s|$PWD|.|g" | sha256sum) && key=${key%% *} || key=
  fi
  if [ -n "$key" ] && [ -f "$cache/$key" ]; then
    touch "$cache/$key"
    echo "$f" >>"$work/cached"
  elif "$tidy" -p "$build" "${args[@]}" "$f" >"$log" 2>&1; then
    [ -n "$key" ] && touch "$cache/$key"
  else
    echo "$f" >>"$work/failed"
  fi
}
export -f check
export work cache clang tidy tidy_args build

count=0
[ -n "$files" ] && count=$(wc -l <<<"$files")
# One log per file, so that the findings of the two jobs do not interleave.
[ "$count" -gt 0 ] && tr '\n' '\0' <<<"$files" |
  xargs -0 -P2 -I{} bash -c 'check "$1"' _ {}
# Stamps no run has used for a month belong to sources long gone.
[ -n "$cache" ] && find "$cache" -type f -mtime +30 -delete 2>/dev/null
failed=0
if [ -f "$work/failed" ]; then
  failed=$(sort -u "$work/failed" | wc -l)
  while read -r f; do
    grep -v -E '^[0-9]+ warnings? (and [0-9]+ errors? )?generated|^Suppressed|^Use -header-filter|^Use -system-headers' \
      "$work/$(echo "$f" | tr / _).log"
  done < <(sort -u "$work/failed")
fi
cached=0
[ -f "$work/cached" ] && cached=$(wc -l <"$work/cached")
echo "clang-tidy: $count files checked ($cached from the cache), $failed with findings"
[ "$failed" -eq 0 ]
