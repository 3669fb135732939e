#!/usr/bin/env bash
# Installs the Debian/Ubuntu packages Kestrelix builds and tests with, but
# only those that are missing, so a prepared machine starts at once.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev 'qt6-serialport-dev|libqt6serialport6-dev' qt6-multimedia-dev 'qt6-svg-dev|libqt6svg6-dev' qt6-qpa-plugins qt6-translations-l10n
  libgl-dev libgtest-dev libgmock-dev libbenchmark-dev
  # The package test builds a .deb and checks the desktop files with their validators.
  dpkg-dev file desktop-file-utils appstream
)
# clang builds the fuzz targets; it is optional for everything else.
optional=(clang)

installed() {
  dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'
}

# "a|b" names one package that releases call differently (Debian 12 calls the
# serial-port files qt6-serialport-dev, Ubuntu 22.04 libqt6serialport6-dev):
# any of them installed will do, and the first the archive offers is taken.
missing=()
for entry in "${packages[@]}" "${optional[@]}"; do
  IFS='|' read -r -a names <<<"$entry"
  have=
  for p in "${names[@]}"; do
    installed "$p" && have=1 && break
  done
  [ -n "$have" ] && continue
  pick=${names[0]}
  for p in "${names[@]}"; do
    if apt-cache show "$p" 2>/dev/null | grep -q '^Filename:'; then
      pick=$p
      break
    fi
  done
  missing+=("$pick")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if ! command -v apt-get >/dev/null 2>&1; then
  echo "Missing packages: ${missing[*]}" >&2
  echo "This script installs them with apt-get (Debian 12 or Ubuntu); install them by hand here." >&2
  exit 1
fi

sudo=()
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null 2>&1 || { echo "Installing ${missing[*]} needs root or sudo." >&2; exit 1; }
  sudo=(sudo)
fi
echo "Installing: ${missing[*]}"
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
