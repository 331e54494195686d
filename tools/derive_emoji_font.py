#!/usr/bin/env python3
"""Derives the program's colour emoji font from the system's Noto Color Emoji.

Noto Color Emoji carries one bitmap strike (109 ppem, 136x128 PNGs). Qt 5's
FreeType engine decodes and scales that PNG for every glyph it lays out at
13-24 px, with no cache for colour bitmap fonts. This writes a copy that holds
only the emoji in LIST (those the program's own sources draw, see
collect_emoji.py, with the sequences made of them), with extra strikes whose
line height is 16, 20, 24 and 32 px, the glyphs pre-scaled with an area
filter (as Qt scales them) and stored as plain premultiplied BGRA rows, which
FreeType copies instead of inflating a PNG; renamed as the font's licence
(SIL OFL 1.1) asks of a modified version; plus a fontconfig file that puts it
in front of the original, which still draws every other emoji, and the
licence.

usage: derive_emoji_font.py SOURCE.ttf COPYRIGHT_FILE LIST OUT_DIR STAMP

A source of another kind (a colour font without exactly one bitmap strike)
is not an error: the folder is left without the font, the program then uses
the system's, and STAMP records why.
"""
import copy
import io
import os
import sys

from fontTools import subset
from fontTools.ttLib import TTFont
from fontTools.ttLib.tables.E_B_D_T_ import ebdt_bitmap_format_1
from PIL import Image

FAMILY = "Tronvel Color Emoji"
POSTSCRIPT = "TronvelColorEmoji"
FILE = "TronvelColorEmoji.ttf"
HEIGHTS = (16, 20, 24, 32)


def scaled(value, height, base):
    return int(round(value * height / base))


def add_strike(font, height):
    cblc, cbdt = font["CBLC"], font["CBDT"]
    source = cblc.strikes[0]
    table = source.bitmapSizeTable
    base = table.hori.ascender - table.hori.descender  # the line height, 128
    strike = copy.deepcopy(source)
    size = strike.bitmapSizeTable
    # ppem equal to the line height: Qt picks the smallest strike whose ppem
    # reaches the pixel size, then scales by pixel size / line height, so a
    # text of exactly this size draws the strike unscaled.
    size.ppemX = size.ppemY = height
    for lines in (size.hori, size.vert):
        ascender = scaled(lines.ascender, height, base)
        lines.ascender, lines.descender = ascender, ascender - height
        lines.widthMax = scaled(lines.widthMax, height, base)
        for name in ("caretSlopeNumerator", "caretSlopeDenominator", "caretOffset",
                     "minOriginSB", "minAdvanceSB", "maxBeforeBL", "minAfterBL"):
            setattr(lines, name, scaled(getattr(lines, name), height, base))
    glyphs = {}
    for name, glyph in cbdt.strikeData[0].items():
        metrics = glyph.metrics
        image = Image.open(io.BytesIO(glyph.imageData)).convert("RGBA")
        width = max(1, scaled(metrics.width, height, base))
        rows = max(1, scaled(metrics.height, height, base))
        small = ebdt_bitmap_format_1(b"", font)
        small.metrics = copy.copy(metrics)
        small.metrics.width, small.metrics.height = width, rows
        small.metrics.BearingX = scaled(metrics.BearingX, height, base)
        small.metrics.BearingY = scaled(metrics.BearingY, height, base)
        small.metrics.Advance = scaled(metrics.Advance, height, base)
        # Byte-aligned rows of premultiplied B, G, R, A: what FreeType hands
        # Qt for a colour bitmap.
        pixels = image.resize((width, rows), Image.BOX).convert("RGBa")
        small.imageData = pixels.tobytes("raw", "BGRa")
        glyphs[name] = small
    size.bitDepth = 32
    for index in strike.indexSubTables:
        index.imageFormat = 1  # small metrics, byte-aligned data
    cblc.strikes.append(strike)
    cbdt.strikeData.append(glyphs)


def rename(font):
    names = font["name"]
    original = names.getDebugName(1)
    for record in names.names:
        if record.nameID in (1, 4, 16):
            names.setName(FAMILY, record.nameID, record.platformID, record.platEncID,
                          record.langID)
        elif record.nameID == 3:
            names.setName(POSTSCRIPT + "-" + names.getDebugName(5), 3, record.platformID,
                          record.platEncID, record.langID)
        elif record.nameID == 6:
            names.setName(POSTSCRIPT, 6, record.platformID, record.platEncID, record.langID)
        elif record.nameID == 10:
            names.setName("Derived from %s: the emoji of one program, with extra bitmap "
                          "sizes of %s px." % (original, ", ".join(map(str, HEIGHTS))), 10,
                          record.platformID, record.platEncID, record.langID)
    return original


def licence_text(copyright_file, notice):
    """The SIL OFL section of a Debian copyright file, as plain text."""
    lines, inside = [], False
    with open(copyright_file, encoding="utf-8") as f:
        for line in f:
            if line.startswith("License:"):
                inside = "OFL" in line or "SIL" in line
                lines = [] if inside else lines
            elif not line.startswith(" "):
                if inside and any("OPEN FONT LICENSE" in l for l in lines):
                    break
                inside = False
            elif inside:
                text = line[1:].rstrip("\n")
                lines.append("" if text == "." else text)
    if not any("OPEN FONT LICENSE" in l for l in lines):
        raise SystemExit("no SIL Open Font License text in %s" % copyright_file)
    return notice + "\n\n" + "\n".join(lines).strip() + "\n"


def keep_only(font, code_points):
    """Drops every glyph but those of `code_points` and the sequences
    (ZWJ, keycaps, flags) made of them alone."""
    options = subset.Options()
    options.layout_features = ["*"]
    options.name_IDs = ["*"]
    options.name_languages = ["*"]
    options.notdef_outline = True
    options.glyph_names = True
    options.drop_tables = []
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=code_points)
    subsetter.subset(font)


def read_list(listing):
    with open(listing, encoding="utf-8") as f:
        return [int(line.split()[0][2:], 16) for line in f if line.strip()]


def fontconfig_file(original):
    return """<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<!-- Read by the program over the system's configuration. -->
<fontconfig>
  <dir prefix="relative">.</dir>
  <!-- In front of the font it was made from, which draws every emoji that
       this one lacks. -->
  <alias binding="same">
    <family>%(original)s</family>
    <prefer><family>%(family)s</family></prefer>
  </alias>
  <alias binding="same">
    <family>emoji</family>
    <prefer><family>%(family)s</family></prefer>
  </alias>
  <!-- Right behind the desktop's sans font in every fallback list: for each
       font size Qt walks that list to the first family that has the emoji,
       matching each family on the way, a dozen text fonts before ours. -->
  <match target="pattern">
    <test name="family"><string>DejaVu Sans</string></test>
    <edit name="family" mode="append" binding="same"><string>%(family)s</string></edit>
  </match>
</fontconfig>
""" % {"original": original, "family": FAMILY}


def main():
    if len(sys.argv) != 6:
        raise SystemExit(__doc__)
    source, copyright_file, listing, out_dir, stamp = sys.argv[1:]
    os.makedirs(out_dir, exist_ok=True)
    for name in (FILE, "fonts.conf", "OFL.txt"):
        if os.path.exists(os.path.join(out_dir, name)):
            os.remove(os.path.join(out_dir, name))
    font = TTFont(source)
    if "CBDT" not in font or "CBLC" not in font or len(font["CBLC"].strikes) != 1:
        why = "%s has no single bitmap strike: the system's emoji font is used" % source
        print("derive_emoji_font: " + why)
        with open(stamp, "w", encoding="utf-8") as f:
            f.write(why + "\n")
        return
    notice = font["name"].getDebugName(0) or ""
    keep_only(font, read_list(listing))
    for height in HEIGHTS:
        add_strike(font, height)
    original = rename(font)
    partial = os.path.join(out_dir, FILE + ".part")
    font.save(partial)
    licence = licence_text(copyright_file, "%s, derived from %s (%s).\n%s" % (
        FAMILY, original, os.path.basename(source), notice))
    with open(os.path.join(out_dir, "OFL.txt"), "w", encoding="utf-8") as f:
        f.write(licence)
    os.replace(partial, os.path.join(out_dir, FILE))
    # Last: the program takes a folder with this file as complete.
    with open(os.path.join(out_dir, "fonts.conf"), "w", encoding="utf-8") as f:
        f.write(fontconfig_file(original))
    with open(stamp, "w", encoding="utf-8") as f:
        f.write("%s from %s\n" % (FILE, source))


if __name__ == "__main__":
    main()
