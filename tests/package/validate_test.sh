#!/usr/bin/env bash
# Runs the system's validator on one of the desktop integration files.
# validate_test.sh desktop|metainfo|mime DESKTOP_DIR SCRATCH_DIR
# validate_test.sh manual DESKTOP_DIR SCRATCH_DIR KESTRELIX_CLI
# Exits 77 (skipped) when the validator is not installed.
set -euo pipefail

what=$1
desktop=$2
scratch=$3

need() {
    if ! command -v "$1" > /dev/null; then
        echo "SKIP: $1 is not installed" >&2
        exit 77
    fi
}

case $what in
desktop)
    need desktop-file-validate
    out=$(desktop-file-validate "$desktop/kestrelix.desktop" 2>&1) || {
        echo "$out" >&2
        exit 1
    }
    # Hints and warnings count too: the file is to pass without remarks.
    if [[ -n $out ]]; then
        echo "$out" >&2
        exit 1
    fi
    ;;
metainfo)
    need appstreamcli
    out=$(appstreamcli validate --no-net --pedantic \
        "$desktop/org.kestrelix.kestrelix.metainfo.xml" 2>&1) || {
        echo "$out" >&2
        exit 1
    }
    echo "$out"
    # Errors fail the validator already; warnings, infos and pedantic notes
    # are fixed as well.
    if grep -E '^[EWIP]: ' <<< "$out"; then
        exit 1
    fi
    ;;
mime)
    need update-mime-database
    rm -rf "$scratch"
    # A database of its own, in a data folder the tool accepts as one.
    mime="$scratch/share/mime"
    mkdir -p "$mime/packages"
    cp "$desktop/kestrelix-mime.xml" "$mime/packages/"
    # The types that ours build on (text/plain) come from the system's list.
    if [[ -f /usr/share/mime/packages/freedesktop.org.xml ]]; then
        cp /usr/share/mime/packages/freedesktop.org.xml "$mime/packages/"
    fi
    errors=$(XDG_DATA_HOME="$scratch/share" update-mime-database "$mime" 2>&1 > /dev/null) || {
        echo "$errors" >&2
        exit 1
    }
    if [[ -n $errors ]]; then
        echo "$errors" >&2
        exit 1
    fi
    for glob in 'application/x-shuttlebox-image:\*.sbx' 'text/x-sc61860-asm:\*.asm' \
        'text/x-sc61860-asm:\*.pca' 'text/x-basic:\*.bas'; do
        grep -q ":$glob\$" "$mime/globs2" || {
            echo "the database lacks $glob" >&2
            exit 1
        }
    done
    # Sources are text: a program that can show text can show them.
    for type in text/x-sc61860-asm text/x-basic; do
        grep -qx "$type text/plain" "$mime/subclasses" || {
            echo "$type is no kind of text/plain" >&2
            exit 1
        }
    done
    # The German comments reach the database.
    for comment in 'Shuttlebox-Abbild' 'SC61860-Assembler-Quelltext' 'BASIC-Programm'; do
        grep -rq "$comment" "$mime/application" "$mime/text" || {
            echo "the German comment $comment is missing" >&2
            exit 1
        }
    done
    ;;
manual)
    # Every command and option of the program's own help has its place in
    # kestrelix-cli(1), so the page cannot fall behind the program.
    cli=$4
    page=$(sed 's/\\-/-/g' "$desktop/man/kestrelix-cli.1.in")
    help=$("$cli" --help)
    missing=0
    while IFS= read -r command; do
        if [[ -n $command ]] && ! grep -qF -- "kestrelix-cli $command" <<< "$page"; then
            echo "kestrelix-cli.1 lacks the command: $command" >&2
            missing=1
        fi
    done < <(sed -n 's/^ *kestrelix-cli \(\([a-z][a-z0-9|]*\( \|$\)\)*\).*/\1/p' <<< "$help" |
        sed 's/ *$//' | sort -u)
    while IFS= read -r option; do
        if ! grep -qF -- "$option" <<< "$page"; then
            echo "kestrelix-cli.1 lacks the option: $option" >&2
            missing=1
        fi
    done < <(grep -oE -- '--[a-z][a-z0-9-]*' <<< "$help" | sort -u)
    if command -v groff > /dev/null; then
        warnings=$(groff -man -ww -z "$desktop/man/kestrelix-cli.1.in" 2>&1)
        if [[ -n $warnings ]]; then
            echo "$warnings" >&2
            missing=1
        fi
    fi
    [[ $missing == 0 ]] || exit 1
    ;;
*)
    echo "usage: validate_test.sh desktop|metainfo|mime|manual DESKTOP_DIR SCRATCH_DIR [CLI]" >&2
    exit 2
    ;;
esac
echo "$what: valid"
