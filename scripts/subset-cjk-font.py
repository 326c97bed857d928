#!/usr/bin/env python3
"""Cuts the CJK font down to the characters the game can show, for the web build's data.

usage: subset-cjk-font.py FONT OUTPUT TEXTS_DIR [AUTOFIT_BLUES]

The characters are every one in the localization tables (TEXTS_DIR/*.json), printable ASCII
(numbers, names typed in), and the reference characters that FreeType's auto-hinter measures
each script by (AUTOFIT_BLUES, its afblue.dat): without them a glyph would be hinted
differently from the full font, and the web's text would differ from the desktop's.
"""
import json
import pathlib
import re
import sys

from fontTools import subset


def strings_of(value):
    if isinstance(value, str):
        yield value
    elif isinstance(value, dict):
        for key, item in value.items():
            yield key
            yield from strings_of(item)
    elif isinstance(value, list):
        for item in value:
            yield from strings_of(item)


def main():
    if len(sys.argv) not in (4, 5):
        sys.exit(__doc__)
    font, output, texts = sys.argv[1], sys.argv[2], pathlib.Path(sys.argv[3])
    characters = {chr(c) for c in range(0x20, 0x7F)}
    tables = sorted(texts.glob("*.json"))
    if not tables:
        sys.exit(f"subset-cjk-font: no localization tables in {texts}")
    for table in tables:
        with open(table, encoding="utf-8-sig") as file:
            for text in strings_of(json.load(file)):
                characters.update(text)
    if len(sys.argv) == 5:
        blues = pathlib.Path(sys.argv[4]).read_text(encoding="utf-8")
        for literal in re.findall(r'"([^"]*)"', blues):
            characters.update(literal)
    characters -= {"\n", "\r", "\t"}

    options = subset.Options()
    options.font_number = 0
    options.layout_features = ["*"]
    options.name_IDs = ["*"]
    options.name_languages = ["*"]
    options.notdef_outline = True
    options.hinting = True
    options.legacy_kern = True
    loaded = subset.load_font(font, options)
    subsetter = subset.Subsetter(options)
    subsetter.populate(text="".join(sorted(characters)))
    subsetter.subset(loaded)
    subset.save_font(loaded, output, options)
    print(f"subset-cjk-font: {len(characters)} characters, "
          f"{pathlib.Path(font).stat().st_size} -> {pathlib.Path(output).stat().st_size} bytes")


if __name__ == "__main__":
    main()
