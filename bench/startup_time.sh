#!/usr/bin/env bash
# Times the desktop program from process start to a usable main window
# (start-up sequence finished, event loop running), on the offscreen
# platform, in a scratch copy of the build so no real settings are touched.
# Usage: bench/startup_time.sh [build-dir] [runs]
set -euo pipefail
build=${1:-build/release}
runs=${2:-10}
scratch="$build/startup-probe"
rm -rf "$scratch"
mkdir -p "$scratch"
cp "$build/kestrelix" "$build"/*.lng "$build"/Mnemonic*.txt "$build"/Befehle*.txt "$build"/Abk*.txt "$scratch/"
printf '[Kestrelix]\r\nSprache=Deutsch.lng\r\n' > "$scratch/Kestrelix.ini"
total=0
for _ in $(seq "$runs"); do
  ms=$(QT_QPA_PLATFORM=offscreen KESTRELIX_STARTUP_PROBE=1 "$scratch/kestrelix" 2>/dev/null |
       awk '/^startup_ms/ {print $2}')
  echo "start-up: ${ms} ms"
  total=$((total + ms))
done
echo "mean start-up over $runs runs: $((total / runs)) ms"
rm -rf "$scratch"
