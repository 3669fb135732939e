#!/usr/bin/env bash
# Sets up a fresh machine, builds Kestrelix and starts it. Arguments are
# passed to the program (a file to open).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh
cmake --preset release >/dev/null
cmake --build --preset release

if [ "$(uname -s)" = Linux ] && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] &&
   [ -z "${QT_QPA_PLATFORM:-}" ]; then
  cat >&2 <<'MSG'
Kestrelix is built, but there is no display to show its window on.
  - On a desktop, run scripts/run.sh from a terminal of that desktop.
  - Over ssh, connect with X forwarding (ssh -X) and run it again.
  - On a server, use a virtual display: apt-get install xvfb, then
      xvfb-run -s '-screen 0 1280x800x24' scripts/run.sh
The command-line tools work without a display: build/release/kestrelix-cli --help
MSG
  exit 1
fi
exec build/release/kestrelix "$@"
