#!/usr/bin/python3
"""Builds the UI font of the resource disk: a TrueType (glyf) subset of Noto Sans CJK SC
(fonts-noto-cjk, SIL OFL 1.1) holding ASCII, Latin-1, the common GB2312 characters, the characters
of tools/font_chars.txt and of the channel icon names, and every non-ASCII character in the
string literals of the sources, plus the interface symbols from FontAwesome 4.7 (fonts-font-awesome, SIL OFL 1.1), so one
font file serves text and symbols.

    tools/make_font.py [OUTPUT]      (default assets/disk/font/kl57_ui.ttf)

Needs the Debian packages fonts-noto-cjk, fonts-font-awesome and python3-fonttools.
"""
import os
import re
import sys

from fontTools import subset
from fontTools.pens.cu2quPen import Cu2QuPen
from fontTools.pens.transformPen import TransformPen
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import TTCollection, TTFont, newTable

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
NOTO = '/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc'
AWESOME = '/usr/share/fonts/truetype/font-awesome/fontawesome-webfont.ttf'
FAMILY = 'KL57 UI Sans'

# Symbols the toolkit and the pages draw (close, arrows, drop-down, media, status).
SYMBOLS = [
    0xF00C, 0xF00D, 0xF011, 0xF013, 0xF015, 0xF019, 0xF021, 0xF026, 0xF027, 0xF028,
    0xF048, 0xF04B, 0xF04C, 0xF04D, 0xF051, 0xF052, 0xF053, 0xF054, 0xF067, 0xF068,
    0xF071, 0xF074, 0xF077, 0xF078, 0xF079, 0xF07B, 0xF093, 0xF0C5, 0xF0C7, 0xF0E7,
    0xF1EB, 0xF287, 0xF293, 0xF2ED,
]


def source_chars():
    chars = set()
    lit = re.compile(r'"((?:[^"\\\n]|\\.)*)"')
    for top in ('app', 'gui', 'platform', 'sim'):
        for dirpath, _, files in os.walk(os.path.join(ROOT, top)):
            for name in files:
                if not name.endswith(('.cpp', '.h')):
                    continue
                with open(os.path.join(dirpath, name), encoding='utf-8', errors='replace') as f:
                    for m in lit.finditer(f.read()):
                        chars.update(c for c in m.group(1) if ord(c) > 0x7E)
    return chars


def wanted_chars():
    chars = set(chr(c) for c in range(0x20, 0x7F))
    chars.update(chr(c) for c in range(0xA0, 0x100))
    # GB2312 symbols and level-1 hanzi (the 3755 common characters; names typed by users
    # use these), not the rare level-2 ones, to keep the disk's room for images.
    for hi in list(range(0xA1, 0xAA)) + list(range(0xB0, 0xD8)):
        for lo in range(0xA1, 0xFF):
            try:
                chars.add(bytes([hi, lo]).decode('gb2312'))
            except UnicodeDecodeError:
                pass
    with open(os.path.join(ROOT, 'tools', 'font_chars.txt'), encoding='utf-8') as f:
        for line in f:
            if not line.startswith('#'):
                chars.update(c for c in line.strip())
    chars.update(source_chars())
    # The channel icon names are shown as labels in the icon picker.
    icons = os.path.join(ROOT, 'assets', 'disk', 'res', 'ch_icons')
    if os.path.isdir(icons):
        for name in os.listdir(icons):
            chars.update(c for c in name if ord(c) > 0x7E)
    chars.discard('\ufffd')
    return sorted(ord(c) for c in chars)


def noto_sc():
    for font in TTCollection(NOTO).fonts:
        if font['name'].getDebugName(4) == 'Noto Sans CJK SC':
            return font
    sys.exit('make_font: Noto Sans CJK SC not found in ' + NOTO)


def to_truetype(font):
    """Replaces the CFF outlines by quadratic glyf outlines."""
    order = font.getGlyphOrder()
    glyphs = font.getGlyphSet()
    glyf = newTable('glyf')
    glyf.glyphOrder = order
    glyf.glyphs = {}
    for name in order:
        pen = TTGlyphPen(glyphs)
        glyphs[name].draw(Cu2QuPen(pen, 1.0, reverse_direction=True))
        glyf.glyphs[name] = pen.glyph()
    del font['CFF ']
    if 'VORG' in font:
        del font['VORG']
    font['glyf'] = glyf
    font['loca'] = newTable('loca')
    font['maxp'].tableVersion = 0x00010000
    for attr in ('maxZones', 'maxTwilightPoints', 'maxStorage', 'maxFunctionDefs', 'maxInstructionDefs',
                 'maxStackElements', 'maxSizeOfInstructions', 'maxComponentElements',
                 'maxPoints', 'maxContours', 'maxCompositePoints', 'maxCompositeContours', 'maxComponentDepth'):
        setattr(font['maxp'], attr, 0)
    font['maxp'].maxZones = 1
    font['head'].glyphDataFormat = 0
    font['post'].formatType = 3.0
    font.sfntVersion = '\x00\x01\x00\x00'


def add_symbols(font):
    awesome = TTFont(AWESOME)
    acmap = awesome.getBestCmap()
    aglyphs = awesome.getGlyphSet()
    scale = font['head'].unitsPerEm / awesome['head'].unitsPerEm
    # FontAwesome draws from -256 to 1536 of 1792 units; centre that on the CJK body (-120 .. 880).
    shift = 380 - (1536 - 256) / 2 * scale
    order = list(font.getGlyphOrder())
    glyf = font['glyf']
    hmtx = font['hmtx']
    added = {}
    for cp in SYMBOLS:
        src = acmap.get(cp)
        if src is None:
            sys.exit('make_font: FontAwesome has no U+%04X' % cp)
        name = 'sym%04X' % cp
        pen = TTGlyphPen(None)
        aglyphs[src].draw(TransformPen(pen, (scale, 0, 0, scale, 0, shift)))
        glyf.glyphs[name] = pen.glyph()
        order.append(name)
        hmtx.metrics[name] = (round(aglyphs[src].width * scale), 0)
        added[cp] = name
    font.setGlyphOrder(order)
    glyf.glyphOrder = order
    for table in font['cmap'].tables:
        if table.isUnicode():
            table.cmap.update(added)
    for name in added.values():
        glyf.glyphs[name].recalcBounds(glyf)
        hmtx.metrics[name] = (hmtx.metrics[name][0], glyf.glyphs[name].xMin if hasattr(glyf.glyphs[name], 'xMin') else 0)


def rename(font):
    name = font['name']
    keep = {0, 13, 14}
    name.names = [n for n in name.names if n.nameID in keep]
    copyright_text = ('Outlines from Noto Sans CJK SC (c) 2014-2021 Adobe, and from FontAwesome 4.7 '
                      'by Dave Gandy. Subset and merged for the KL57 control surface.')
    name.setName(copyright_text, 0, 3, 1, 0x409)
    name.setName(FAMILY, 1, 3, 1, 0x409)
    name.setName('Regular', 2, 3, 1, 0x409)
    name.setName(FAMILY + ' Regular', 3, 3, 1, 0x409)
    name.setName(FAMILY, 4, 3, 1, 0x409)
    name.setName('Version 1.0', 5, 3, 1, 0x409)
    name.setName('KL57UISans-Regular', 6, 3, 1, 0x409)
    name.setName('This Font Software is licensed under the SIL Open Font License, Version 1.1.', 13, 3, 1, 0x409)
    name.setName('https://openfontlicense.org', 14, 3, 1, 0x409)
    # Line metrics: a little tighter than the CJK design's 1.45 em, clear of the tallest accents.
    font['hhea'].ascent = 1050
    font['hhea'].descent = -250
    font['hhea'].lineGap = 0
    font['OS/2'].usWinAscent = 1050
    font['OS/2'].usWinDescent = 250
    font['OS/2'].sTypoLineGap = 0


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, 'assets', 'disk', 'font', 'kl57_ui.ttf')
    font = noto_sc()
    options = subset.Options()
    options.layout_features = []
    options.hinting = False
    options.notdef_outline = True
    options.name_IDs = ['*']
    options.name_languages = [0x409]
    options.glyph_names = False
    options.drop_tables += ['VORG', 'vhea', 'vmtx', 'GPOS', 'GSUB', 'GDEF', 'BASE', 'DSIG']
    sub = subset.Subsetter(options)
    sub.populate(unicodes=wanted_chars())
    sub.subset(font)
    to_truetype(font)
    add_symbols(font)
    rename(font)
    for table in list(font['cmap'].tables):
        if not table.isUnicode():
            font['cmap'].tables.remove(table)
    # A fixed date keeps the file the same from run to run.
    font['head'].created = font['head'].modified = 3_800_000_000
    font.recalcTimestamp = False
    font.save(out)
    print('make_font: %s, %d glyphs, %d bytes' % (out, len(font.getGlyphOrder()), os.path.getsize(out)))


if __name__ == '__main__':
    main()
