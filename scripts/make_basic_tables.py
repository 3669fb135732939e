#!/usr/bin/env python3
"""Writes the BASIC command tables and completion lists in data/.

    scripts/make_basic_tables.py FACTS_DIR [DATA_DIR]

FACTS_DIR holds the gathered token lists, one "tokens-<model>.tsv" per model
("code<TAB>KEYWORD", decimal code, used codes only) and
"tokens-1403-second.tsv" for the PC-1403's codes after 0xEF. The output is
deterministic: the same lists give the same bytes. The build does not run
this script; the files it writes are committed.

Befehle<model>.txt: 256 lines "ddd KEYWORD" or "ddd ~" for codes 0 to 255,
for the PC-1403 followed by "ddd KEYWORD" for each code of the second table.
Abk<model>.txt: the completion words, everyday words first (see EVERYDAY),
then every other keyword of the model alphabetically.
Both Windows-1252 text with CR LF after every line.
"""

import sys
from pathlib import Path

MODELS = ["1350", "1360", "1403", "1475", "E500", "1260", "1401", "1402", "1421"]
ONE_BYTE = {"1350", "1403", "1260", "1401", "1402", "1421"}

# Completion offers the first word in this order that begins with what was
# typed, so the common choice comes first for short prefixes: PRINT before
# PASS, PAUSE, POINT; INPUT before INT and INKEY$; GOTO before GOSUB; RETURN
# before REM, READ and RESTORE; THEN before TO and TAN. Words a model lacks
# are skipped.
EVERYDAY = [
    "PRINT", "INPUT", "IF", "THEN", "GOTO", "GOSUB", "RETURN", "FOR", "TO",
    "STEP", "NEXT", "END", "REM", "DATA", "DIM", "READ", "RESTORE", "LET",
    "LPRINT", "USING", "WAIT", "PAUSE", "CLS", "CLEAR", "CURSOR", "LOCATE",
    "BEEP", "ON", "STOP", "ELSE", "POKE", "PEEK", "CALL", "AND", "OR", "NOT",
    "INT", "ABS", "SQR", "SIN", "COS", "TAN", "ATN", "RND", "RANDOM",
    "RANDOMIZE", "SGN", "LOG", "LN", "EXP", "PI", "LEN", "MID$", "LEFT$",
    "RIGHT$", "CHR$", "STR$", "VAL", "ASC", "INKEY$", "MEM", "DEGREE", "RUN",
    "LIST", "CSAVE", "CLOAD", "TRON", "TROFF",
]


def read_tsv(path):
    table = {}
    for raw in path.read_text(encoding="ascii").splitlines():
        if not raw.strip():
            continue
        code_text, keyword = raw.split("\t")
        code = int(code_text)
        if not 0 <= code <= 255:
            raise SystemExit(f"{path}: code {code} outside 0..255")
        if code in table:
            raise SystemExit(f"{path}: code {code} twice")
        if keyword != keyword.strip() or not keyword:
            raise SystemExit(f"{path}: keyword {keyword!r} has blanks")
        if len(keyword) < 2:
            # "ddd X" has five characters: the reader would leave the code unused.
            raise SystemExit(f"{path}: one-character keyword {keyword!r}")
        table[code] = keyword
    words = list(table.values())
    if len(words) != len(set(words)):
        raise SystemExit(f"{path}: a keyword appears twice")
    return table


def write_lines(path, lines):
    path.write_bytes("".join(line + "\r\n" for line in lines).encode("cp1252"))


def command_lines(first, second):
    lines = [f"{code:03d} {first.get(code, '~')}" for code in range(256)]
    if second is not None:
        lines += [f"{code:03d} {second[code]}" for code in sorted(second)]
    return lines


def completion_words(keywords):
    available = set(keywords)
    words = [w for w in EVERYDAY if w in available]
    words += sorted(available - set(words))
    if len(words) > 256:
        raise SystemExit("more than 256 completion words")
    return words


def main():
    if len(sys.argv) not in (2, 3):
        raise SystemExit(__doc__)
    facts = Path(sys.argv[1])
    data = Path(sys.argv[2]) if len(sys.argv) == 3 else Path(__file__).parent.parent / "data"
    for model in MODELS:
        first = read_tsv(facts / f"tokens-{model}.tsv")
        second = read_tsv(facts / "tokens-1403-second.tsv") if model == "1403" else None
        if model in ONE_BYTE:
            top = 0xF9 if model == "1421" else 0xF7
            bad = [c for c in first if c < 0x80 or c > top or (model == "1403" and c == 0xEF)]
            if bad:
                raise SystemExit(f"{model}: codes outside the token range: {bad}")
        keywords = list(first.values()) + (list(second.values()) if second else [])
        write_lines(data / f"Befehle{model}.txt", command_lines(first, second))
        write_lines(data / f"Abk{model}.txt", completion_words(keywords))
        extra = f" + {len(second)} after 0xEF" if second else ""
        print(f"{model}: {len(first)} codes{extra}")


if __name__ == "__main__":
    main()
