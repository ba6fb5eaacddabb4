#!/usr/bin/env bash
# Builds Quillmere (installing missing Debian packages first) and starts the editor.
# Arguments are passed to the editor, e.g. a workspace to open. Without any, the editor opens the
# sample workspace (samples/), from a copy in the user's data folder, so that the repository's files
# stay as they are: the copy is made once, and what the user changes in it is kept from run to run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"
"$root/scripts/build.sh" "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
if [ $# -eq 0 ]; then
  copy="${XDG_DATA_HOME:-$HOME/.local/share}/quillmere/samples"
  mkdir -p "$copy"
  for file in "$root"/samples/*; do
    name=$(basename "$file")
    case "$name" in *.sh) continue ;; esac # the script that makes the sample
    [ -e "$copy/$name" ] || cp "$file" "$copy/$name"
  done
  set -- "$copy/sample.qmws"
fi
exec "$root/build/app/quillmere" "$@"
