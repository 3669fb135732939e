#!/usr/bin/env bash
# Builds the Debian package from a build tree, unpacks it into a scratch root
# and runs the programs from there; then installs the build with a prefix,
# moves the prefix and runs again. The data files must be found relative to
# the executable in every case, and nothing may be written into the root.
#
# package_test.sh BUILD_DIR SOURCE_DIR CPACK VERSION GUI(0|1)
set -euo pipefail

build=$1
source=$2
cpack=$3
version=$4
gui=$5
fixtures="$source/tests/package/fixtures"
scratch="$build/package-test"

fail() {
    echo "FAIL: $*" >&2
    exit 1
}
for tool in "$cpack" dpkg-deb; do
    if ! command -v "$tool" > /dev/null; then
        echo "SKIP: $tool is not installed" >&2
        exit 77
    fi
done

rm -rf "$scratch"
mkdir -p "$scratch/home" "$scratch/work"
# The programs' own folders of the user, so that nothing reaches the real ones.
export HOME="$scratch/home"
unset XDG_CONFIG_HOME XDG_DATA_HOME
export QT_QPA_PLATFORM=offscreen

# --- the package -----------------------------------------------------------
if ! "$cpack" --config "$build/CPackConfig.cmake" -G DEB -B "$scratch/out" \
    > "$scratch/cpack.log" 2>&1; then
    cat "$scratch/cpack.log" >&2
    fail "cpack did not build the package"
fi
shopt -s nullglob
debs=("$scratch"/out/*.deb)
[[ ${#debs[@]} -eq 1 ]] || fail "expected one package, found ${#debs[@]}"
deb=${debs[0]}

field() { dpkg-deb -f "$deb" "$1"; }
[[ $(field Package) == kestrelix ]] || fail "package name: $(field Package)"
[[ $(field Version) == "$version" ]] || fail "version: $(field Version), not $version"
[[ $(field Section) == devel ]] || fail "section: $(field Section)"
[[ -n $(field Maintainer) ]] || fail "no maintainer"
[[ $(field Description) == *"Sharp pocket computers"* ]] || fail "description: $(field Description)"
depends=$(field Depends)
echo "Depends: $depends"
if [[ $gui == 1 ]]; then
    for package in libqt6core6 libqt6widgets6 qt6-qpa-plugins libc6; do
        [[ $depends == *"$package"* ]] || fail "Depends does not name $package: $depends"
    done
fi

root="$scratch/root"
dpkg-deb -x "$deb" "$root"
dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|' > "$scratch/contents.txt"
# Everything below /usr: the package owns no file anywhere else.
if grep -v -e '^/$' -e '^/usr/' -e '^/usr$' "$scratch/contents.txt"; then
    fail "files outside /usr"
fi
expected=(
    /usr/bin/kestrelix-cli
    /usr/share/kestrelix/Deutsch.lng
    /usr/share/kestrelix/English.lng
    /usr/share/kestrelix/Befehle1360.txt
    /usr/share/kestrelix/Abk1360.txt
    /usr/share/kestrelix/Mnemonic.txt
    /usr/share/kestrelix/HilfeDeutsch.html
    /usr/share/kestrelix/Makros/Deutschmakros.mak
    /usr/share/kestrelix/Makros/readORx.txt
    /usr/share/doc/kestrelix/copyright
    /usr/share/man/man1/kestrelix-cli.1.gz
)
if [[ $gui == 1 ]]; then
    expected+=(
        /usr/bin/kestrelix
        /usr/bin/kestrelix-link
        /usr/share/applications/kestrelix.desktop
        /usr/share/mime/packages/kestrelix-mime.xml
        /usr/share/metainfo/org.kestrelix.kestrelix.metainfo.xml
        /usr/share/man/man1/kestrelix.1.gz
        /usr/share/man/man1/kestrelix-link.1.gz
    )
    expected+=(/usr/share/icons/hicolor/scalable/apps/kestrelix.svg)
    for size in 16 24 32 48 64 128 256; do
        expected+=("/usr/share/icons/hicolor/${size}x${size}/apps/kestrelix.png")
    done
fi
for file in "${expected[@]}"; do
    grep -qx -- "$file" "$scratch/contents.txt" || fail "the package lacks $file"
done
# Notes on how the data were made are documentation, not data.
for file in /usr/share/kestrelix/README.md /usr/share/kestrelix/BASIC-tables.md; do
    if grep -qx -- "$file" "$scratch/contents.txt"; then
        fail "$file belongs in /usr/share/doc/kestrelix"
    fi
done
gzip -t "$root/usr/share/man/man1/kestrelix-cli.1.gz" || fail "the manual page is no gzip file"

# --- running the unpacked programs ----------------------------------------
# The build tree's own kestrelix-cli finds the data beside itself; the
# unpacked one must give the same output from its ../share/kestrelix.
reference="$build/kestrelix-cli"
find "$root" -printf '%P\n' | sort > "$scratch/before.txt"

# run_cli BIN OUT ARGS...: runs from a folder without data files.
run_cli() {
    local bin=$1 out=$2
    shift 2
    (cd "$scratch/work" && "$bin" "$@") > "$out" 2> "$out.err"
}

check_runs() {
    local bin=$1 label=$2
    run_cli "$bin" "$scratch/$label.asm.out" asm "$fixtures/load_five.asm" ||
        fail "$label: asm failed: $(cat "$scratch/$label.asm.out.err")"
    # LIA 5, RTN: opcodes 02h 05h and 37h.
    [[ $(tr -d '\r' < "$scratch/$label.asm.out") == $'2\n5\n55' ]] ||
        fail "$label: asm wrote $(od -c "$scratch/$label.asm.out")"

    run_cli "$bin" "$scratch/$label.sbx.err" sbx encode --model 1360 \
        -o "$scratch/$label.sbx" "$fixtures/hello.bas" ||
        fail "$label: sbx encode failed: $(cat "$scratch/$label.sbx.err.err")"
    cmp "$scratch/$label.sbx" "$scratch/reference.sbx" ||
        fail "$label: the image differs from the build tree's"

    run_cli "$bin" "$scratch/$label.decoded" sbx decode -o - "$scratch/$label.sbx" ||
        fail "$label: sbx decode failed: $(cat "$scratch/$label.decoded.err")"
    [[ $(tr -d '\r' < "$scratch/$label.decoded") == $(tr -d '\r' < "$fixtures/hello.bas") ]] ||
        fail "$label: decoding gives $(cat "$scratch/$label.decoded")"

    # The shipped macro library, read from the data folder.
    run_cli "$bin" "$scratch/$label.macros" macro list ||
        fail "$label: macro list failed: $(cat "$scratch/$label.macros.err")"
    [[ -s $scratch/$label.macros ]] || fail "$label: macro list printed nothing"
}

(cd "$scratch/work" && "$reference" sbx encode --model 1360 -o "$scratch/reference.sbx" \
    "$fixtures/hello.bas") || fail "the build tree's kestrelix-cli cannot encode"
check_runs "$root/usr/bin/kestrelix-cli" package

# Without its data folder the same program fails: the checks above see the
# data, not something the program carries inside. (Unless the build's own
# prefix holds an installation, which it would find.)
mkdir -p "$scratch/bare/bin"
cp "$root/usr/bin/kestrelix-cli" "$scratch/bare/bin/"
built_prefix=$(sed -n 's/^CMAKE_INSTALL_PREFIX:[A-Z]*=//p' "$build/CMakeCache.txt")
if [[ ! -e $built_prefix/share/kestrelix ]] && run_cli "$scratch/bare/bin/kestrelix-cli" "$scratch/bare.out" sbx encode --model 1360 \
    -o "$scratch/bare.sbx" "$fixtures/hello.bas"; then
    fail "kestrelix-cli encoded without its command tables"
fi

if [[ $gui == 1 ]]; then
    # The desktop program starts on the installed data and quits at once.
    mkdir -p "$HOME/.config/Kestrelix"
    settings="$HOME/.config/Kestrelix/Kestrelix.ini"
    printf '[Kestrelix]\r\nSprache=Deutsch.lng\r\n' > "$settings"
    written_before=$(cksum < "$settings")
    if ! KESTRELIX_STARTUP_PROBE=1 timeout 60 "$root/usr/bin/kestrelix" \
        > "$scratch/gui.out" 2>&1; then
        cat "$scratch/gui.out" >&2
        fail "the desktop program did not start and quit on its own"
    fi
    grep -q '^startup_ms ' "$scratch/gui.out" || fail "the desktop program printed: $(cat "$scratch/gui.out")"
    # It stored its settings as it quit, in the user's folder (the check of
    # the root below makes sure nowhere else).
    [[ $(cksum < "$settings") != "$written_before" ]] ||
        fail "the desktop program did not store its settings in the user's folder"
    timeout 20 "$root/usr/bin/kestrelix-link" --version > /dev/null || fail "kestrelix-link --version"
fi

# The tests run as root, where /usr/bin is writable: an installed program
# still writes nothing into its own folders.
find "$root" -printf '%P\n' | sort > "$scratch/after.txt"
diff "$scratch/before.txt" "$scratch/after.txt" || fail "the programs wrote into their folders"

# --- an installed prefix, then moved --------------------------------------
prefix="$scratch/prefix"
cmake --install "$build" --prefix "$prefix" > "$scratch/install.log" ||
    fail "cmake --install failed"
mv "$prefix" "$scratch/moved"
check_runs "$scratch/moved/bin/kestrelix-cli" moved

# DESTDIR: every installed file lands below it, none elsewhere.
DESTDIR="$scratch/destdir" cmake --install "$build" --prefix /opt/kx > "$scratch/destdir.log" ||
    fail "cmake --install with DESTDIR failed"
[[ -x $scratch/destdir/opt/kx/bin/kestrelix-cli ]] || fail "DESTDIR install lacks the program"
[[ -f $scratch/destdir/opt/kx/share/kestrelix/Deutsch.lng ]] || fail "DESTDIR install lacks the data"
# The manifest names each file with DESTDIR in front.
while IFS= read -r file; do
    [[ ${file#"$scratch/destdir"} == /opt/kx/* ]] || fail "installed outside the prefix: $file"
done < "$build/install_manifest.txt"
check_runs "$scratch/destdir/opt/kx/bin/kestrelix-cli" destdir

echo "package $(basename "$deb"): $(wc -l < "$scratch/contents.txt") entries, all checks passed"
