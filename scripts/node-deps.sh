#!/usr/bin/env bash
# Installs the npm packages the tests run under node, each folder's exactly as its package-lock.json
# pins them, from the npm registry (npm comes with Debian's nodejs, which scripts/deps.sh installs).
# A folder whose packages match its lock already is left alone, so repeated runs cost nothing.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
for folder in "$root/tests/animexport/pixi"; do
  stamp="$folder/node_modules/.quillmere-installed-lock.json"
  if [ -f "$stamp" ] && cmp -s "$stamp" "$folder/package-lock.json"; then
    continue
  fi
  echo "Installing the npm packages of ${folder#"$root/"}"
  (cd "$folder" && npm ci --no-audit --no-fund --loglevel=error)
  cp "$folder/package-lock.json" "$stamp"
done
