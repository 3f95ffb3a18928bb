#!/usr/bin/env bash
# CI: builds the fuzz target (clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer), seeds it from the test fixtures and examples,
# and fuzzes for about two minutes. Any finding fails the step.
set -euo pipefail
cd "$(dirname "$0")/../.."

. .ci/install_missing.sh
install_missing clang libclang-rt-14-dev

cmake --preset fuzz </dev/null
cmake --build --preset fuzz </dev/null
bash fuzz/make_corpus.sh build/fuzz/orv2kvar build/fuzz/corpus

work=build/fuzz/ci
rm -rf "$work"
mkdir -p "$work/corpus" "$work/findings"
cores=$(nproc 2>/dev/null || echo 2)
workers=$(( cores < 4 ? cores : 4 ))
[ "$workers" -ge 1 ] || workers=1

echo "Fuzzing for 120 s with $workers worker(s)"
status=0
build/fuzz/fuzz/convert_fuzzer -fork="$workers" -max_total_time=120 -timeout=10 \
  -rss_limit_mb=2048 -max_len=32768 -dict=fuzz/orv.dict -artifact_prefix="$work/findings/" \
  "$work/corpus" build/fuzz/corpus > "$work/fuzz.log" 2>&1 || status=$?
tail -n 3 "$work/fuzz.log"

findings=$(find "$work/findings" -type f | wc -l)
if [ "$status" -ne 0 ] || [ "$findings" -ne 0 ]; then
  echo "FUZZING FAILED: exit status $status, $findings finding(s) in $work/findings"
  grep -E 'broken promise|ERROR: |SUMMARY: |Test unit written' "$work/fuzz.log" | head -n 20 || true
  for f in "$work"/findings/*; do
    [ -f "$f" ] || continue
    echo "== $f"
    od -An -c "$f" | head -n 8
  done
  exit 1
fi
echo "Fuzzing passed: no finding"
