#!/usr/bin/python3
"""Makes the web page's console font and its licence file.

    make_font.py SOURCE.ttf COPYRIGHT OUT.woff2 OUT-LICENCE.txt

The font is a subset of SOURCE holding the glyphs the console shows most: the
full-width forms U+FF01..U+FF5E, the yen sign U+FFE5, the ideographic space,
the two right quotation marks, kana and box drawing. It is renamed ("voroveZE
Console"), as the source's licence asks of a font derived from it, and ships
with that licence (the IPA-1 text of the Debian copyright file COPYRIGHT).
"""
import sys

from fontTools import subset
from fontTools.ttLib import TTFont

FAMILY = "voroveZE Console"
POSTSCRIPT = "voroveZEConsole-Regular"
RANGES = [(0xFF01, 0xFF5E), (0xFFE5, 0xFFE5), (0x3000, 0x3000), (0x2019, 0x2019), (0x201D, 0x201D),
          (0x3041, 0x30FF), (0xFF61, 0xFF9F), (0x2500, 0x257F)]
KEPT_NAMES = {0, 13, 14}  # the copyright notice and the licence
NEW_NAMES = {1: FAMILY, 2: "Regular", 3: POSTSCRIPT + " subset", 4: FAMILY, 6: POSTSCRIPT}

LICENCE_HEAD = """console-font.woff2, the font of the voroveZE web page, is a Derived Program
of the font file ipag.ttf (IPA Font version 003.03, as Debian's package
fonts-ipafont-gothic ships it): a subset of its glyphs (the full-width forms,
the yen sign, the ideographic space, quotation marks, kana and box drawing),
renamed "voroveZE Console". It is distributed under the licence below.

To use the original font instead: obtain the original from its licensor or
install it (Debian: apt-get install fonts-ipafont-gothic), then remove
console-font.woff2 from the site (or its @font-face rule from style.css); the
page then draws the console with the installed original, which it names next.

"""


def licence_text(copyright_file):
    lines = open(copyright_file, encoding="utf-8").read().split("\n")
    start = lines.index("License: IPA-1", lines.index("License: IPA-1") + 1)
    body = []
    for line in lines[start + 1:]:
        if line.startswith("License:") or (line and not line.startswith(" ")):
            break
        body.append("" if line.strip() == "." else line[1:])
    return LICENCE_HEAD + "\n".join(body).rstrip() + "\n"


def main():
    source, copyright_file, out_font, out_licence = sys.argv[1:5]
    font = TTFont(source)
    options = subset.Options()
    options.flavor = "woff2"
    options.name_IDs = ["*"]
    options.notdef_outline = True
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=[c for first, last in RANGES for c in range(first, last + 1)])
    subsetter.subset(font)
    names = font["name"]
    names.names = [record for record in names.names if record.nameID in KEPT_NAMES]
    for name_id, text in NEW_NAMES.items():
        names.setName(text, name_id, 3, 1, 0x409)
        names.setName(text, name_id, 1, 0, 0)
    font.save(out_font)
    with open(out_licence, "w", encoding="utf-8") as out:
        out.write(licence_text(copyright_file))


if __name__ == "__main__":
    main()
