#!/usr/bin/env bash
# fuzz.sh <target> [seconds]: builds the libFuzzer targets with clang and runs one of them.
# Targets: the tests/fuzz/fuzz_*.cpp names. Corpora start from tests/data/fuzz/<target>/ when present.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
QM_WITH_FUZZ=1 "$root/scripts/deps.sh"
target=$1; seconds=${2:-60}
"$root/scripts/build.sh" "$root/build-fuzz" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQM_BUILD_FUZZ=ON -DQM_BUILD_BENCH=OFF -DBUILD_TESTING=OFF
corpus="$root/build-fuzz/corpus/$target"
mkdir -p "$corpus"
seeds="$root/tests/data/fuzz/$target"
[ -d "$seeds" ] && cp -n "$seeds"/* "$corpus"/ 2>/dev/null || true
exec "$root/build-fuzz/tests/fuzz/$target" -max_total_time="$seconds" "$corpus"
