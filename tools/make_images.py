#!/usr/bin/python3
"""Draws every image of the resource disk (assets/disk/res): interface icons, fader knobs,
the disc animation parts, the media source pictures, the 60 channel icons and the loading
animation. Pictograms come from Material Icons (fonts-material-design-icons-iconfont,
Apache-2.0) and Material Design Icons (fonts-materialdesignicons-webfont, SIL OFL 1.1);
the rest is drawn here.

    tools/make_images.py [OUTPUT_DIR]      (default assets/disk/res)

Needs python3-pil and the two icon font packages.

Icons that the pages recolour are white on transparent; channel icons are dark
silhouettes (the strips recolour them, the icon picker shows them on light tiles).
"""
import math
import os
import re
import shutil
import sys

from PIL import Image, ImageDraw, ImageFont

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
MI_FONT = '/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf'
MI_CSS = '/usr/share/fonts-material-design-icons-iconfont/css/material-design-icons.css'
MDI_FONT = '/usr/share/fonts/truetype/materialdesignicons-webfont/materialdesignicons-webfont.ttf'
MDI_CSS = '/usr/share/fonts-materialdesignicons-webfont/css/materialdesignicons.css'
LABEL_FONT = os.path.join(ROOT, 'assets', 'disk', 'font', 'kl57_ui.ttf')

SS = 4  # supersampling factor
WHITE = (255, 255, 255, 255)
INK = (34, 38, 44, 255)  # channel icon silhouettes

KNOB_COLOURS = {
    'black': (40, 40, 44), 'blue': (58, 140, 230), 'gold': (240, 172, 56), 'green': (76, 200, 96),
    'grey': (150, 154, 160), 'orange': (246, 128, 40), 'red': (228, 52, 48),
}


def css_codes(path, prefix):
    codes = {}
    text = open(path, encoding='utf-8').read()
    for m in re.finditer(re.escape(prefix) + r'([a-z0-9_-]+):before\s*\{\s*content:\s*"\\([0-9a-fA-F]+)"', text):
        codes[m.group(1)] = chr(int(m.group(2), 16))
    return codes


MI = css_codes(MI_CSS, '.material-icons.')
MDI = css_codes(MDI_CSS, '.mdi-')


class Canvas:
    """Draws at SS times the size and scales down, for smooth edges."""

    def __init__(self, w, h):
        self.w, self.h = w, h
        self.img = Image.new('RGBA', (w * SS, h * SS), (0, 0, 0, 0))
        self.d = ImageDraw.Draw(self.img)

    def s(self, v):
        return v * SS

    def box(self, x0, y0, x1, y1):
        return [self.s(x0), self.s(y0), self.s(x1), self.s(y1)]

    def rect(self, x0, y0, x1, y1, fill=None, outline=None, width=1, r=0):
        self.d.rounded_rectangle(self.box(x0, y0, x1, y1), radius=self.s(r), fill=fill, outline=outline,
                                 width=int(self.s(width)) if outline else 0)

    def ellipse(self, x0, y0, x1, y1, fill=None, outline=None, width=1):
        self.d.ellipse(self.box(x0, y0, x1, y1), fill=fill, outline=outline, width=int(self.s(width)) if outline else 0)

    def circle(self, cx, cy, r, **kw):
        self.ellipse(cx - r, cy - r, cx + r, cy + r, **kw)

    def line(self, pts, fill, width, round_caps=True):
        p = [(self.s(x), self.s(y)) for x, y in pts]
        self.d.line(p, fill=fill, width=int(self.s(width)), joint='curve')
        if round_caps:
            for x, y in (pts[0], pts[-1]):
                r = width / 2
                self.d.ellipse(self.box(x - r, y - r, x + r, y + r), fill=fill)

    def poly(self, pts, fill=None, outline=None):
        self.d.polygon([(self.s(x), self.s(y)) for x, y in pts], fill=fill, outline=outline)

    def arc(self, cx, cy, r, a0, a1, fill, width):
        self.d.arc(self.box(cx - r, cy - r, cx + r, cy + r), a0, a1, fill=fill, width=int(self.s(width)))

    def erase_circle(self, cx, cy, r):
        self.d.ellipse(self.box(cx - r, cy - r, cx + r, cy + r), fill=(0, 0, 0, 0))

    def erase_rect(self, x0, y0, x1, y1, r=0):
        self.d.rounded_rectangle(self.box(x0, y0, x1, y1), radius=self.s(r), fill=(0, 0, 0, 0))

    def glyph(self, family, name, cx, cy, size, fill):
        """An icon-font glyph of about size pixels centred on (cx, cy)."""
        path, table = (MI_FONT, MI) if family == 'mi' else (MDI_FONT, MDI)
        if name not in table:
            sys.exit('make_images: no icon %s:%s' % (family, name))
        font = ImageFont.truetype(path, int(self.s(size)))
        ch = table[name]
        x0, y0, x1, y1 = self.d.textbbox((0, 0), ch, font=font)
        self.d.text((self.s(cx) - (x0 + x1) / 2, self.s(cy) - (y0 + y1) / 2), ch, font=font, fill=fill)

    def text(self, txt, cx, cy, size, fill, font_path=LABEL_FONT):
        font = ImageFont.truetype(font_path, int(self.s(size)))
        x0, y0, x1, y1 = self.d.textbbox((0, 0), txt, font=font)
        self.d.text((self.s(cx) - (x0 + x1) / 2, self.s(cy) - (y0 + y1) / 2), txt, font=font, fill=fill)

    def paste(self, other, x, y):
        self.img.alpha_composite(other.img, (int(self.s(x)), int(self.s(y))))

    def result(self):
        return self.img.resize((self.w, self.h), Image.LANCZOS)


def save(img, path):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    img.save(path, optimize=True)


def glyph_icon(size, family, name, fill=WHITE, scale=1.0):
    c = Canvas(size, size)
    c.glyph(family, name, size / 2, size / 2, size * scale, fill)
    return c.result()


# --- interface icons (white, recoloured by the pages) ---

def common_icons(out):
    icons = {
        'common/img_back.png': (44, 'mi', 'arrow_back_ios', 0.8),
        'common/img_fullscreen.png': (32, 'mi', 'fullscreen', 1.0),
        'common/img_home.png': (32, 'mi', 'home', 1.0),
        'common/img_online.png': (32, 'mi', 'link', 1.0),
        'common/img_offline.png': (32, 'mi', 'link_off', 1.0),
        'common/img_edit.png': (24, 'mi', 'edit', 1.0),
        'common/img_link.png': (32, 'mi', 'link', 1.0),
        'png_icon_back.png': (48, 'mi', 'arrow_back', 0.9),
        'png_pc_conn.png': (48, 'mi', 'computer', 0.9),
        'setting/png_icon_copy.png': (40, 'mi', 'content_copy', 0.9),
        'setting/png_icon_group.png': (40, 'mi', 'workspaces', 0.9),
        'setting/png_icon_lang.png': (40, 'mi', 'translate', 0.9),
        'setting/png_icon_mode.png': (40, 'mi', 'layers', 0.9),
        'setting/png_icon_ok.png': (40, 'mi', 'check_circle', 0.9),
        'setting/png_icon_setting.png': (40, 'mi', 'settings', 0.9),
        'setting/png_icon_dca.png': (40, 'mi', 'tune', 0.9),
        'setting/png_icon_network.png': (40, 'mi', 'lan', 0.9),
        'setting/png_icon_wifi_conn.png': (40, 'mi', 'wifi', 0.9),
        'setting/png_icon_wifi_disconn.png': (40, 'mi', 'wifi_off', 0.9),
        'setting/png_icon_mute.png': (40, 'mi', 'volume_off', 0.9),
        'media/png_icon_leave_folder.png': (48, 'mi', 'drive_file_move', 0.8),
        'media/png_icon_next_song.png': (48, 'mi', 'skip_next', 0.9),
        'media/png_icon_prev_song.png': (48, 'mi', 'skip_previous', 0.9),
        'media/png_icon_pagedown.png': (48, 'mi', 'keyboard_double_arrow_down', 0.9),
        'media/png_icon_pageup.png': (48, 'mi', 'keyboard_double_arrow_up', 0.9),
        'media/png_icon_pause.png': (64, 'mi', 'pause', 0.9),
        'media/png_icon_play.png': (64, 'mi', 'play_arrow', 0.9),
        'media/png_icon_refresh.png': (40, 'mi', 'refresh', 0.9),
        'media/png_icon_repeat_all.png': (48, 'mi', 'repeat', 0.8),
        'media/png_icon_repeat_one.png': (48, 'mi', 'repeat_one', 0.8),
        'media/img_usb_music.png': (32, 'mi', 'library_music', 1.0),
        'media/img_usb_music_small.png': (24, 'mi', 'music_note', 1.0),
        'media/img_record_small.png': (24, 'mi', 'fiber_manual_record', 0.8),
    }
    for rel, (size, fam, name, scale) in icons.items():
        save(glyph_icon(size, fam, name, WHITE, scale), os.path.join(out, rel))

    # Left and right arrows: a chevron in a ring, drawn at 75 % zoom over the strips.
    for rel, flip in (('common/img_arrow_left.png', True), ('common/img_arrow_right.png', False)):
        c = Canvas(48, 48)
        c.circle(24, 24, 21, outline=WHITE, width=3)
        pts = [(20, 14), (30, 24), (20, 34)]
        if flip:
            pts = [(48 - x, y) for x, y in pts]
        c.line(pts, WHITE, 4)
        save(c.result(), os.path.join(out, rel))

    # Drag pad arrows and the drag hint.
    for rel, up in (('assets/arrow/img_arrow_up.png', True), ('assets/arrow/img_arrow_down.png', False)):
        c = Canvas(64, 40)
        pts = [(8, 32), (32, 8), (56, 32)] if up else [(8, 8), (32, 32), (56, 8)]
        c.line(pts, WHITE, 8)
        save(c.result(), os.path.join(out, rel))
    c = Canvas(48, 48)
    c.glyph('mi', 'swipe_vertical', 24, 24, 44, WHITE)
    save(c.result(), os.path.join(out, 'common/img_drag.png'))

    # Phase: a sine wave, and the same wave inverted (coloured, shown as they are).
    for rel, sign, colour in (('common/img_phase_normal.png', 1, (120, 220, 140, 255)),
                              ('common/img_phase_reverse.png', -1, (250, 170, 60, 255))):
        c = Canvas(56, 32)
        c.line([(4, 16), (52, 16)], (255, 255, 255, 90), 1.5)
        pts = [(4 + i * 48 / 60, 16 - sign * 11 * math.sin(i / 60 * 2 * math.pi)) for i in range(61)]
        c.line(pts, colour, 3.5)
        save(c.result(), os.path.join(out, rel))


# --- fader knobs ---

def knob(w, h, colour):
    c = Canvas(w, h)
    # Body: a dark cap with a lighter top edge, grip ridges and a coloured centre line.
    c.rect(1, 1, w - 1, h - 1, fill=(24, 26, 30, 255), r=max(3, w // 8))
    c.rect(2, 2, w - 2, h - 2, fill=(58, 62, 70, 255), r=max(3, w // 8))
    steps = 12
    for i in range(steps):
        t = i / (steps - 1)
        y0 = 3 + (h / 2 - 4) * t
        shade = int(92 - 40 * t)
        c.rect(3, y0, w - 3, h / 2, fill=(shade, shade + 2, shade + 8, 255), r=max(2, w // 10))
    for i in range(steps):
        t = i / (steps - 1)
        y1 = h - 3 - (h / 2 - 4) * t
        shade = int(36 + 26 * t)
        c.rect(3, h / 2, w - 3, y1, fill=(shade, shade + 2, shade + 6, 255), r=max(2, w // 10))
    ridge = max(3, h // 9)
    for k in (-3, -2, 2, 3):
        y = h / 2 + k * ridge
        if 4 < y < h - 4:
            c.line([(5, y), (w - 5, y)], (20, 22, 26, 200), 1.2, round_caps=False)
            c.line([(5, y + 1), (w - 5, y + 1)], (130, 136, 146, 120), 0.8, round_caps=False)
    r, g, b = colour if colour != KNOB_COLOURS['black'] else (0, 0, 0)
    c.rect(3, h / 2 - max(1.5, h / 22), w - 3, h / 2 + max(1.5, h / 22), fill=(r, g, b, 255), r=1)
    c.rect(1, 1, w - 1, h - 1, outline=(255, 255, 255, 70), width=1, r=max(3, w // 8))
    return c.result()


def knobs(out):
    for name, colour in KNOB_COLOURS.items():
        save(knob(44, 68, colour), os.path.join(out, 'assets/slider/normal/img_slider_%s.png' % name))
        save(knob(28, 42, colour), os.path.join(out, 'assets/slider/small/img_slider_%s.png' % name))
    save(knob(44, 68, KNOB_COLOURS['grey']), os.path.join(out, 'common/img_slider_normal.png'))
    save(knob(28, 42, KNOB_COLOURS['grey']), os.path.join(out, 'common/img_slider_small.png'))


# --- disc animation: body (rotates), mask (still, on top), tone-arm ---

DISC = 220


def disc_parts(out):
    c = Canvas(DISC, DISC)
    m = DISC / 2
    c.circle(m, m, m - 1, fill=(16, 16, 18, 255))
    for r in range(int(m - 4), 40, -3):
        shade = 30 if r % 2 else 22
        c.circle(m, m, r, outline=(shade, shade, shade + 2, 255), width=1)
    c.circle(m, m, 40, fill=(200, 60, 50, 255))
    c.circle(m, m, 40, outline=(120, 30, 26, 255), width=2)
    # Marks on the label so that the turning shows.
    c.poly([(m - 6, m - 36), (m + 6, m - 36), (m, m - 24)], fill=(255, 230, 200, 255))
    c.arc(m, m, 30, 200, 320, (255, 210, 180, 255), 3)
    c.circle(m, m, 5, fill=(10, 10, 10, 255))
    save(c.result(), os.path.join(out, 'media/img_disc_body.png'))

    c = Canvas(DISC, DISC)
    # A still light reflection and the spindle.
    for i in range(14):
        a = 10 - i * 0.6
        c.arc(m, m, m - 10 - i * 4, 220, 240, (255, 255, 255, int(a)), 3)
        c.arc(m, m, m - 10 - i * 4, 40, 60, (255, 255, 255, int(a)), 3)
    c.circle(m, m, 6, fill=(190, 194, 200, 255))
    c.circle(m, m, 6, outline=(90, 94, 100, 255), width=1)
    save(c.result(), os.path.join(out, 'media/img_disc_mask.png'))

    # Tone-arm: turns about (89, 12); at rest angle the head lies on the record.
    c = Canvas(104, 176)
    metal = (200, 204, 212, 255)
    c.circle(89, 12, 11, fill=(70, 74, 80, 255))
    c.circle(89, 12, 7, fill=metal)
    c.line([(89, 12), (86, 92), (40, 146)], metal, 5)
    c.line([(89, 12), (86, 92), (40, 146)], (255, 255, 255, 120), 1.5)
    c.poly([(30, 140), (46, 136), (52, 160), (34, 166)], fill=(60, 64, 70, 255))
    c.poly([(33, 143), (44, 140), (48, 156), (36, 160)], fill=metal)
    c.rect(95, 2, 102, 24, fill=(70, 74, 80, 255), r=2)
    save(c.result(), os.path.join(out, 'media/img_disc_tonearm.png'))


def media_panels(out):
    # Large pictures of the source panels (shown as they are, on the dark page).
    c = Canvas(128, 128)
    c.circle(64, 64, 60, fill=(30, 110, 220, 255))
    c.glyph('mi', 'bluetooth', 64, 64, 84, WHITE)
    save(c.result(), os.path.join(out, 'media/img_bluetooth.png'))

    c = Canvas(128, 128)  # coaxial: an RCA plug seen from the front
    c.circle(64, 64, 58, fill=(200, 160, 60, 255))
    c.circle(64, 64, 50, fill=(60, 62, 68, 255))
    c.circle(64, 64, 34, fill=(214, 178, 80, 255))
    c.circle(64, 64, 24, fill=(40, 42, 46, 255))
    c.circle(64, 64, 10, fill=(230, 200, 110, 255))
    c.text('COAX', 64, 116, 14, WHITE)
    save(c.result(), os.path.join(out, 'media/img_coaxial.png'))

    c = Canvas(128, 128)  # optical: a TOSLINK socket
    c.rect(10, 14, 118, 108, fill=(60, 62, 68, 255), r=12)
    c.poly([(30, 34), (98, 34), (98, 76), (80, 92), (48, 92), (30, 76)], fill=(24, 24, 28, 255))
    c.circle(64, 62, 14, fill=(230, 40, 40, 255))
    c.circle(64, 62, 6, fill=(255, 170, 160, 255))
    c.text('OPTICAL', 64, 118, 13, WHITE)
    save(c.result(), os.path.join(out, 'media/img_optical.png'))

    c = Canvas(128, 128)  # USB audio: the USB mark with a speaker
    c.rect(8, 8, 120, 120, fill=(40, 120, 90, 255), r=18)
    c.glyph('mi', 'usb', 46, 64, 70, WHITE)
    c.glyph('mi', 'volume_up', 92, 64, 50, WHITE)
    save(c.result(), os.path.join(out, 'media/img_usbaudio.png'))


def loading_gif(out):
    frames = []
    for k in range(8):
        c = Canvas(32, 32)
        for i in range(8):
            a = (i / 8) * 2 * math.pi
            age = (k - i) % 8
            alpha = int(255 * (1 - age / 8))
            c.circle(16 + 11 * math.cos(a), 16 + 11 * math.sin(a), 3, fill=(255, 255, 255, alpha))
        frame = Image.new('RGBA', (32, 32), (49, 49, 49, 255))
        frame.alpha_composite(c.result())
        frames.append(frame.convert('P', palette=Image.ADAPTIVE, colors=32))
    path = os.path.join(out, 'common/img_loading.gif')
    frames[0].save(path, save_all=True, append_images=frames[1:], duration=100, loop=0, optimize=True)


# --- channel icons ---

def drum(c, x0, y0, x1, y1, ink=INK, rim=True):
    """A drum seen from the side: shell and top head."""
    h = (y1 - y0)
    eh = h * 0.32
    c.rect(x0, y0 + eh / 2, x1, y1 - eh / 2, fill=ink)
    c.ellipse(x0, y1 - eh, x1, y1, fill=ink)
    c.ellipse(x0, y0, x1, y0 + eh, fill=ink)
    c.ellipse(x0 + 2, y0 + 1.5, x1 - 2, y0 + eh - 1.5, fill=(0, 0, 0, 0))
    c.ellipse(x0 + 3.5, y0 + 2.5, x1 - 3.5, y0 + eh - 2.5, fill=ink)
    if rim:
        for k in range(1, 4):
            x = x0 + (x1 - x0) * k / 4
            c.line([(x, y0 + eh / 2 + 2), (x, y1 - eh / 2 - 1)], (0, 0, 0, 0), 1.6, round_caps=False)


def cymbal(c, cx, cy, w, ink=INK, tilt=0):
    c.poly([(cx - w / 2, cy + 2 + tilt), (cx, cy - 4), (cx + w / 2, cy + 2 - tilt), (cx, cy + 3)], fill=ink)
    c.circle(cx, cy - 3, 2.5, fill=ink)


def draw_kick(c):
    c.circle(24, 23, 18, fill=INK)
    c.circle(24, 23, 13, fill=(0, 0, 0, 0))
    c.circle(24, 23, 10, fill=INK)
    c.line([(10, 40), (6, 46)], INK, 3)
    c.line([(38, 40), (42, 46)], INK, 3)
    c.rect(20, 42, 28, 46, fill=INK, r=1)


def draw_snare(c):
    drum(c, 8, 16, 40, 34)
    c.line([(14, 12), (28, 4)], INK, 2.5)
    c.line([(34, 12), (22, 5)], INK, 2.5)
    c.line([(12, 34), (8, 46)], INK, 2)
    c.line([(36, 34), (40, 46)], INK, 2)


def draw_tom(c, n):
    drum(c, 6, 12, 36, 34)
    c.line([(21, 34), (21, 46)], INK, 2.5)
    c.text(str(n), 41, 38, 14, INK)


def draw_floor_tom(c):
    drum(c, 7, 8, 41, 38)
    for x in (10, 38):
        c.line([(x, 38), (x + (-3 if x < 24 else 3), 46)], INK, 2.5)


def draw_hihat(c):
    c.line([(24, 14), (24, 46)], INK, 2.5)
    c.line([(24, 40), (14, 46)], INK, 2)
    c.line([(24, 40), (34, 46)], INK, 2)
    cymbal(c, 24, 12, 34)
    cymbal(c, 24, 19, 34)
    c.rect(15, 43, 24, 47, fill=INK, r=1)


def draw_overhead(c):
    cymbal(c, 15, 14, 24, tilt=3)
    cymbal(c, 34, 10, 24, tilt=-3)
    c.line([(15, 16), (12, 46)], INK, 2)
    c.line([(34, 12), (37, 46)], INK, 2)
    c.glyph('mi', 'mic', 24, 34, 20, INK)


def draw_acoustic_guitar(c):
    c.circle(18, 34, 12, fill=INK)
    c.circle(27, 24, 9, fill=INK)
    c.circle(20, 32, 4, fill=(0, 0, 0, 0))
    c.line([(24, 27), (42, 7)], INK, 4)
    c.rect(39, 2, 46, 10, fill=INK, r=2)


def draw_bass(c):
    c.circle(16, 35, 10, fill=INK)
    c.circle(23, 28, 8, fill=INK)
    c.erase_circle(29, 38, 5)
    c.line([(22, 30), (44, 4)], INK, 3.5)
    c.rect(40, 1, 47, 9, fill=INK, r=2)
    c.text('B', 39, 40, 12, INK)


def draw_trumpet(c):
    c.poly([(30, 24), (46, 12), (46, 36)], fill=INK)
    c.rect(6, 21, 32, 27, fill=INK, r=2)
    c.rect(10, 14, 26, 22, outline=INK, width=2.5, r=3)
    for x in (14, 18, 22):
        c.line([(x, 10), (x, 22)], INK, 2.5)
    c.rect(2, 20, 7, 28, fill=INK, r=1)


def draw_trombone(c):
    c.poly([(34, 12), (46, 4), (46, 22)], fill=INK)
    c.line([(4, 13), (36, 13)], INK, 2.5)
    c.line([(4, 30), (30, 30)], INK, 2.5)
    c.line([(4, 13), (4, 30)], INK, 2.5)
    c.line([(14, 30), (14, 40), (44, 40)], INK, 2.5)
    c.line([(26, 13), (26, 30)], INK, 2.5)


def draw_flute(c):
    c.line([(4, 38), (44, 10)], INK, 4.5)
    for t in (0.35, 0.5, 0.62, 0.74):
        x, y = 4 + 40 * t, 38 - 28 * t
        c.circle(x, y, 1.2, fill=(0, 0, 0, 0))
    c.circle(11, 33, 2, fill=(0, 0, 0, 0))


def draw_dizi(c):
    c.line([(4, 24), (44, 24)], INK, 5)
    for x in (10, 20, 26, 31, 36, 41):
        c.circle(x, 24, 1.2, fill=(0, 0, 0, 0))
    for x in (6, 15, 24, 33):
        c.line([(x, 20.5), (x, 27.5)], (0, 0, 0, 0), 0.8, round_caps=False)
    c.line([(8, 28), (6, 40)], INK, 1.5)
    c.poly([(3, 40), (9, 40), (6, 46)], fill=INK)


def draw_erhu(c):
    c.line([(22, 3), (22, 40)], INK, 3)
    c.rect(16, 32, 30, 44, fill=INK, r=2)
    c.rect(18, 6, 27, 9, fill=INK, r=1)
    c.rect(18, 12, 27, 15, fill=INK, r=1)
    c.line([(6, 22), (44, 36)], INK, 1.8)
    c.line([(25, 10), (25, 34)], INK, 0.8, round_caps=False)


def draw_guzheng(c):
    c.poly([(3, 30), (40, 10), (46, 16), (9, 38)], fill=INK)
    for k in range(6):
        t = 0.15 + k * 0.13
        x0, y0 = 3 + 37 * t + 2, 30 - 20 * t + 2
        c.line([(x0, y0), (x0 + 6, y0 + 6)], (0, 0, 0, 0), 0.8, round_caps=False)
    for x in (12, 22, 32):
        c.poly([(x, 30 - (x - 3) * 0.54 + 10), (x + 3, 30 - (x - 3) * 0.54 + 10), (x + 1.5, 30 - (x - 3) * 0.54 + 4)],
               fill=(0, 0, 0, 0))
    c.line([(9, 38), (9, 44)], INK, 2)
    c.line([(44, 18), (44, 24)], INK, 2)


def draw_pipa(c):
    c.ellipse(10, 18, 34, 46, fill=INK)
    c.poly([(14, 22), (30, 22), (26, 6), (18, 6)], fill=INK)
    c.rect(18, 1, 26, 8, fill=INK, r=2)
    for x in (19, 22, 25):
        c.line([(x, 10), (x, 40)], (0, 0, 0, 0), 0.7, round_caps=False)
    c.rect(15, 38, 29, 40, fill=(0, 0, 0, 0))


def draw_hand_drum(c):
    # Djembe: a goblet drum.
    c.ellipse(10, 4, 38, 12, fill=INK)
    c.poly([(10, 8), (38, 8), (30, 26), (18, 26)], fill=INK)
    c.poly([(18, 26), (30, 26), (34, 44), (14, 44)], fill=INK)
    c.ellipse(12, 6, 36, 11, fill=(0, 0, 0, 0))
    c.ellipse(13, 6.5, 35, 10.5, fill=INK)
    c.line([(12, 12), (20, 40)], (0, 0, 0, 0), 0.9, round_caps=False)
    c.line([(36, 12), (28, 40)], (0, 0, 0, 0), 0.9, round_caps=False)


def draw_percussion(c):
    # A pair of congas.
    for x0, y0, h in ((4, 10, 36), (24, 6, 40)):
        c.ellipse(x0, y0, x0 + 20, y0 + 6, fill=INK)
        c.poly([(x0, y0 + 3), (x0 + 20, y0 + 3), (x0 + 17, y0 + h), (x0 + 3, y0 + h)], fill=INK)
        c.ellipse(x0 + 2, y0 + 1, x0 + 18, y0 + 5, fill=(0, 0, 0, 0))
        c.ellipse(x0 + 3, y0 + 1.5, x0 + 17, y0 + 4.5, fill=INK)


def draw_organ(c):
    for i, h in enumerate((20, 28, 36, 28, 20)):
        x = 6 + i * 8
        c.rect(x, 40 - h, x + 6, 40, fill=INK, r=1)
        c.rect(x + 2, 40 - h + 4, x + 4, 40 - h + 7, fill=(0, 0, 0, 0))
    c.rect(3, 40, 45, 46, fill=INK, r=1)


def draw_keyboard(c, knobs=False):
    top = 22 if knobs else 14
    c.rect(2, top, 46, 40, fill=INK, r=3)
    for k in range(8):
        x = 4.5 + k * 5
        c.rect(x, top + (8 if knobs else 6), x + 4, 38, fill=(0, 0, 0, 0), r=0.6)
    for k in (0, 1, 3, 4, 5):
        x = 8 + k * 5
        c.rect(x, top + (8 if knobs else 6), x + 2.6, 32, fill=INK)
    if knobs:
        for x in (8, 17, 26, 35):
            c.circle(x, 14, 3.5, fill=INK)
        c.rect(38, 9, 46, 19, fill=INK, r=1)


def draw_lectern(c):
    c.glyph('mi', 'mic', 24, 10, 18, INK)
    c.line([(24, 18), (24, 24)], INK, 1.5)
    c.poly([(8, 24), (40, 24), (34, 46), (14, 46)], fill=INK)
    c.rect(6, 22, 42, 27, fill=INK, r=1)


def draw_headset(c):
    c.arc(24, 24, 16, 180, 360, INK, 3.5)
    c.rect(5, 20, 12, 34, fill=INK, r=3)
    c.rect(36, 20, 43, 34, fill=INK, r=3)
    c.line([(9, 33), (12, 42), (24, 42)], INK, 2.5)
    c.circle(26, 42, 3.5, fill=INK)


def draw_lavalier(c):
    c.rect(18, 4, 30, 20, fill=INK, r=6)
    c.rect(20, 20, 28, 26, fill=INK, r=1)
    c.line([(24, 26), (24, 32), (12, 46)], INK, 1.8)
    c.rect(30, 8, 38, 11, fill=INK, r=1)


def draw_wireless(c):
    c.glyph('mi', 'mic', 18, 26, 36, INK)
    for r in (7, 12):
        c.arc(36, 12, r, 280, 360 + 20, INK, 2.2)
    c.circle(36, 12, 2, fill=INK)


def draw_condenser(c):
    c.glyph('mi', 'mic_external_on', 16, 20, 34, INK)
    c.rect(26, 28, 47, 44, fill=INK, r=3)
    c.text('48V', 36.5, 36, 11, (255, 255, 255, 255))


def draw_dynamic(c):
    c.glyph('mi', 'mic', 24, 24, 44, INK)


def draw_lead_vocal(c):
    c.glyph('mi', 'mic', 20, 28, 38, INK)
    c.glyph('mi', 'star' if 'star' in MI else 'grade', 38, 10, 18, INK)


def draw_backing(c):
    c.glyph('mi', 'mic', 14, 26, 30, INK)
    c.glyph('mi', 'mic', 34, 26, 30, INK)


def draw_monitor(c):
    # A stage wedge.
    c.poly([(4, 42), (16, 12), (44, 30), (44, 42)], fill=INK)
    c.circle(26, 30, 6, fill=(0, 0, 0, 0))
    c.circle(26, 30, 3, fill=INK)


def draw_subwoofer(c):
    c.rect(8, 4, 40, 44, fill=INK, r=3)
    c.circle(24, 24, 13, fill=(0, 0, 0, 0))
    c.circle(24, 24, 10, fill=INK)
    c.circle(24, 24, 4, fill=(0, 0, 0, 0))


def draw_line_in(c):
    # A quarter-inch jack plug.
    c.rect(4, 19, 22, 29, fill=INK, r=2)
    c.rect(22, 21, 36, 27, fill=INK)
    c.line([(36, 24), (44, 24)], INK, 3.5)
    c.line([(40, 21), (40, 27)], (0, 0, 0, 0), 0.8, round_caps=False)
    c.line([(4, 24), (0, 24)], INK, 3)


def draw_letter(letter):
    def f(c):
        c.circle(24, 24, 20, outline=INK, width=3.5)
        c.text(letter, 24, 25, 26, INK)
    return f


def draw_clear(c):
    c.circle(24, 24, 18, outline=INK, width=3.5)
    c.line([(12, 36), (36, 12)], INK, 3.5)


def glyph_draw(family, name, size=44):
    def f(c):
        c.glyph(family, name, 24, 24, size, INK)
    return f


def glyph_with_badge(family, name, badge):
    def f(c):
        c.glyph(family, name, 20, 22, 38, INK)
        c.rect(28, 30, 47, 46, fill=INK, r=3)
        c.text(badge, 37.5, 38, 10 if len(badge) > 2 else 12, (255, 255, 255, 255))
    return f


# Our 59 sound sources, in the order of their numbers.
CHANNEL_ICONS = [
    ('消除', 'Clear', draw_clear),
    ('主唱', 'Lead Vocal', draw_lead_vocal),
    ('和声', 'Backing Vocal', draw_backing),
    ('女声', 'Female', glyph_draw('mi', 'woman')),
    ('男声', 'Male', glyph_draw('mi', 'man')),
    ('合唱', 'Choir', glyph_draw('mi', 'groups')),
    ('主持', 'Host', glyph_draw('mi', 'record_voice_over')),
    ('演讲', 'Speech', draw_lectern),
    ('儿童', 'Kids', glyph_draw('mi', 'child_care')),
    ('无线话筒', 'Wireless Mic', draw_wireless),
    ('头戴话筒', 'Headset Mic', draw_headset),
    ('领夹话筒', 'Lavalier', draw_lavalier),
    ('底鼓(大鼓)', 'Kick', draw_kick),
    ('军鼓', 'Snare', draw_snare),
    ('嗵鼓1', 'Tom 1', lambda c: draw_tom(c, 1)),
    ('嗵鼓2', 'Tom 2', lambda c: draw_tom(c, 2)),
    ('落地嗵', 'Floor Tom', draw_floor_tom),
    ('踩镲', 'Hi-Hat', draw_hihat),
    ('吊镲', 'Overhead', draw_overhead),
    ('48V', 'Condenser', draw_condenser),
    ('动圈话筒', 'Dynamic Mic', draw_dynamic),
    ('电吉他', 'Electric Guitar', glyph_draw('mdi', 'guitar-electric')),
    ('木吉他', 'Acoustic Guitar', draw_acoustic_guitar),
    ('贝斯', 'Bass', draw_bass),
    ('钢琴', 'Piano', glyph_draw('mi', 'piano')),
    ('电子琴', 'Keyboard', draw_keyboard),
    ('合成器', 'Synth', lambda c: draw_keyboard(c, True)),
    ('风琴', 'Organ', draw_organ),
    ('萨克斯', 'Saxophone', glyph_draw('mdi', 'saxophone')),
    ('小号', 'Trumpet', draw_trumpet),
    ('长号', 'Trombone', draw_trombone),
    ('小提琴', 'Violin', glyph_draw('mdi', 'violin')),
    ('长笛', 'Flute', draw_flute),
    ('二胡', 'Erhu', draw_erhu),
    ('古筝', 'Guzheng', draw_guzheng),
    ('琵琶', 'Pipa', draw_pipa),
    ('笛子', 'Dizi', draw_dizi),
    ('打击乐', 'Percussion', draw_percussion),
    ('手鼓', 'Hand Drum', draw_hand_drum),
    ('电脑', 'Computer', glyph_draw('mi', 'laptop')),
    ('手机', 'Phone', glyph_draw('mi', 'smartphone')),
    ('播放器', 'Player', glyph_draw('mi', 'queue_music')),
    ('CD机', 'CD', glyph_draw('mi', 'album')),
    ('U盘', 'USB', glyph_draw('mi', 'usb')),
    ('蓝牙', 'Bluetooth', glyph_draw('mi', 'bluetooth_audio')),
    ('收音机', 'Radio', glyph_draw('mi', 'radio')),
    ('电视', 'TV', glyph_draw('mi', 'live_tv')),
    ('视频', 'Video', glyph_draw('mi', 'movie')),
    ('效果器', 'Effects', glyph_draw('mi', 'graphic_eq')),
    ('音箱', 'Speaker', glyph_draw('mi', 'speaker')),
    ('返听', 'Monitor', draw_monitor),
    ('耳机', 'Headphones', glyph_draw('mi', 'headphones')),
    ('录音', 'Record', glyph_draw('mi', 'radio_button_checked')),
    ('超低音', 'Subwoofer', draw_subwoofer),
    ('立体声', 'Stereo', glyph_draw('mi', 'speaker_group')),
    ('线路输入', 'Line In', draw_line_in),
    ('环境', 'Ambience', glyph_draw('mi', 'surround_sound')),
    ('左', 'Left', draw_letter('L')),
    ('右', 'Right', draw_letter('R')),
]


def channel_icons(out):
    folder = os.path.join(out, 'ch_icons')
    if os.path.isdir(folder):
        shutil.rmtree(folder)
    os.makedirs(folder)
    save(Image.new('RGBA', (48, 48), (0, 0, 0, 0)), os.path.join(folder, '!BLANK.PNG'))
    assert len(CHANNEL_ICONS) == 59
    for i, (zh, en, draw) in enumerate(CHANNEL_ICONS, 1):
        c = Canvas(48, 48)
        draw(c)
        save(c.result(), os.path.join(folder, '%02d.%s_%s.png' % (i, zh, en)))


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, 'assets', 'disk', 'res')
    common_icons(out)
    knobs(out)
    disc_parts(out)
    media_panels(out)
    loading_gif(out)
    channel_icons(out)
    total = sum(os.path.getsize(os.path.join(d, f)) for d, _, fs in os.walk(out) for f in fs)
    print('make_images: %s, %d bytes' % (out, total))


if __name__ == '__main__':
    main()
