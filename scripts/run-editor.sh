#!/usr/bin/env bash
# Builds Quillmere (installing missing Debian packages first) and starts the editor.
# Arguments are passed to the editor, e.g. a workspace to open.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"
"$root/scripts/build.sh" "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
exec "$root/build/app/quillmere" "$@"
