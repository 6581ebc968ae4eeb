#!/usr/bin/env bash
# Runs every fuzz target for a bounded time over its seed corpus, with its
# dictionary. A finding fails the run, and its reproducer is copied into the
# target's seed corpus (fuzz/corpus/TARGET/) as a regression case: commit it
# with the fix, and every later run replays it first.
#
# Usage: fuzz/run.sh BUILD_DIR [SECONDS_PER_TARGET]
# where BUILD_DIR was configured with -DQUENDLE_FUZZ=ON and clang++. The
# seconds default to $QUENDLE_FUZZ_SECONDS, else 10.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$1" && pwd)
seconds=${2:-${QUENDLE_FUZZ_SECONDS:-10}}

status=0
for target in bridge js_string inbox unicode; do
  # What the run discovers stays in the build tree; the seeds are read only.
  work="$build/fuzz-corpus/$target"
  findings="$build/fuzz-findings"
  mkdir -p "$work" "$findings"
  rm -f "$findings/$target-"*
  log="$findings/$target.log"
  dict=()
  [ -f "$here/$target.dict" ] && dict=("-dict=$here/$target.dict")

  if "$build/fuzz/${target}_fuzz" "${dict[@]}" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -artifact_prefix="$findings/$target-" "$work" "$here/corpus/$target" >"$log" 2>&1; then
    echo "fuzz $target: $(grep -E '^Done [0-9]+ runs' "$log" || echo 'done')"
  else
    status=1
    echo "fuzz $target: FINDING (log: $log)"
    tail -n 60 "$log"
    for artifact in "$findings/$target-"*; do
      [ -f "$artifact" ] || continue
      kept="$here/corpus/$target/regression-$(basename "$artifact" | sed "s/^$target-//")"
      cp "$artifact" "$kept"
      echo "reproducer kept as $kept"
    done
  fi
done
exit $status
