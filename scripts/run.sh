#!/usr/bin/env bash
# Sets up a fresh machine, builds Kestrelix and starts it. Arguments are
# passed to the program.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh
cmake --preset release >/dev/null
cmake --build --preset release

if [ -x build/release/kestrelix ]; then
  exec build/release/kestrelix "$@"
fi
# Until the desktop program is built, show what the command-line tools do.
exec build/release/kestrelix-cli "${@:---help}"
