#!/usr/bin/env bash
# Runs every fuzz target (or those named) for SECONDS each on a scratch copy of its seed corpus.
# Usage: fuzz/run.sh BUILD_DIR SECONDS [TARGET…]. New inputs stay in the scratch folder, crashes
# and hangs are written to build/fuzz-findings/; the exit code is 1 when any target found one.
set -uo pipefail
cd "$(dirname "$0")/.."
bin=$1
seconds=$2
shift 2
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  targets=(DialectFuzzer ExpressionFuzzer RowFilterFuzzer DisplayFormatFuzzer SettingsFuzzer
           ComposerFuzzer TemplateFuzzer PackageFuzzer)
fi
findings=$PWD/build/fuzz-findings
mkdir -p "$findings"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export QT_QPA_PLATFORM=offscreen
# The targets that write database files run far faster where a sync costs nothing.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
  export TMPDIR=/dev/shm
fi
failed=0
for t in "${targets[@]}"; do
  mkdir -p "$scratch/$t"
  log="$scratch/$t.log"
  # Package seeds are whole database files of a few small pages.
  max_len=4096
  [ "$t" = PackageFuzzer ] && max_len=12288
  "$bin/$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2560 -max_len="$max_len" \
    -print_final_stats=1 -artifact_prefix="$findings/$t-" "$scratch/$t" "fuzz/corpus/$t" \
    >"$log" 2>&1
  status=$?
  runs=$(grep -oE 'stat::number_of_executed_units: *[0-9]+' "$log" | grep -oE '[0-9]+$')
  cov=$(grep -oE 'cov: [0-9]+' "$log" | tail -1)
  if [ "$status" -eq 0 ]; then
    echo "fuzz $t: ${runs:-?} runs in ${seconds}s, $cov, no finding"
  else
    echo "fuzz $t: FINDING (exit $status) after ${runs:-?} runs:"
    grep -E 'ERROR|SUMMARY|runtime error|abort|Test unit written' "$log" | head -5
    failed=1
  fi
done
exit "$failed"
