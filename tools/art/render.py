#!/usr/bin/env python3
"""Renders the SVG sources in this folder into the game's bitmaps.

Needs rsvg-convert (librsvg2-bin) and Python's standard library only.
Run from anywhere: tools/art/render.py [NAME ...] writes demo/data/*.bmp
(all of them, or only the named outputs) and resources/103.bmp.

The opening's backgrounds are drawn as 16-bit (5-6-5) textures, where a
smooth sky would fall into broad bands: they are dithered to that grid
here (ordered), each value written as the 8-bit level the texture
widens it back to, so the texture holds exactly the dithered picture.

Pictures the engine draws with a colour key get full green (0, 255, 0)
wherever the drawing is less than half covered, and never elsewhere, so no
half-green fringe can show. Overlay strips (eyes, mouths, highlighted
buttons and menu items) are cut from whole renders of the same drawing in
another state, so each strip matches the picture it is painted over.
"""

import os
import struct
import subprocess
import sys
import tempfile
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
DATA = os.path.join(ROOT, "demo", "data")
KEY = (0, 255, 0)
NEAR_KEY = (0, 254, 0)


class Image:
    def __init__(self, width, height, rgba):
        self.width = width
        self.height = height
        self.rgba = rgba  # bytearray, 4 bytes a pixel, top row first

    def pixel(self, x, y):
        i = (y * self.width + x) * 4
        return tuple(self.rgba[i:i + 4])

    def crop(self, left, top, width, height):
        out = bytearray()
        for y in range(top, top + height):
            start = (y * self.width + left) * 4
            out += self.rgba[start:start + width * 4]
        return Image(width, height, out)


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def decode_png(data):
    """8-bit RGB or RGBA, non-interlaced: the kinds rsvg-convert writes."""
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG file")
    pos, idat, width, height = 8, bytearray(), 0, 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or colour not in (2, 6) or interlace:
                raise ValueError("expected 8-bit RGB or RGBA without interlace")
            channels = 4 if colour == 6 else 3
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw = zlib.decompress(bytes(idat))
    stride = width * channels
    out = bytearray(stride * height)
    prev = bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = prev[i]
            if kind == 1:
                line[i] = (line[i] + left) & 255
            elif kind == 2:
                line[i] = (line[i] + up) & 255
            elif kind == 3:
                line[i] = (line[i] + ((left + up) >> 1)) & 255
            elif kind == 4:
                upleft = prev[i - channels] if i >= channels else 0
                line[i] = (line[i] + paeth(left, up, upleft)) & 255
        out[y * stride:(y + 1) * stride] = line
        prev = line
    if channels == 3:
        rgba = bytearray(width * height * 4)
        rgba[0::4], rgba[1::4], rgba[2::4] = out[0::3], out[1::3], out[2::3]
        rgba[3::4] = b"\xff" * (width * height)
        out = rgba
    return Image(width, height, out)


def render_svg(name, hidden=()):
    """Renders NAME.svg with the elements of the given classes hidden."""
    css = "".join(".%s{display:none}" % c for c in hidden)
    with tempfile.TemporaryDirectory() as tmp:
        sheet = os.path.join(tmp, "state.css")
        png = os.path.join(tmp, "out.png")
        with open(sheet, "w") as f:
            f.write(css)
        subprocess.run(["rsvg-convert", "-s", sheet, "-o", png,
                        os.path.join(HERE, name + ".svg")], check=True)
        with open(png, "rb") as f:
            return decode_png(f.read())


def opaque_rgb(image, ground=(255, 255, 255)):
    """Flattens onto a ground colour, for pictures drawn without a key."""
    out = bytearray()
    for i in range(0, len(image.rgba), 4):
        r, g, b, a = image.rgba[i:i + 4]
        out += bytes(((c * a + k * (255 - a)) // 255 for c, k in zip((r, g, b), ground)))
    return out


GRID_BITS = (5, 6, 5)  # red, green, blue bits of the 16-bit textures


def widen(level, bits):
    """An n-bit level as the 8-bit value the engine widens it to."""
    value = level << (8 - bits)
    shift = bits
    while shift < 8:
        value |= value >> shift
        shift *= 2
    return value & 255


# Ordered-dither thresholds, in eighths: every row and every column holds
# all eight, spread apart, so a slow gradient changes level within a few
# pixels whichever way it runs.
DITHER = [[(5 * x + 7 * y) % 16 for x in range(16)] for y in range(16)]


def dithered_rgb(rgb, width, height):
    """Ordered dither onto the 5-6-5 grid: each channel goes to one of the
    two widened levels around it, the upper one where its place between
    them passes the pixel's threshold. A value on a level stays there, and
    in a slow gradient no column keeps one level for more than a few pixels."""
    out = bytearray(len(rgb))
    steps = len(DITHER)
    for channel, bits in enumerate(GRID_BITS):
        levels = [widen(q, bits) for q in range(1 << bits)]
        below = [max(q for q in range(len(levels)) if levels[q] <= v) for v in range(256)]
        for y in range(height):
            row = DITHER[y % len(DITHER)]
            for x in range(width):
                i = (y * width + x) * 3 + channel
                q = below[rgb[i]]
                if q + 1 < len(levels):
                    place = (rgb[i] - levels[q]) / (levels[q + 1] - levels[q])
                    if place > (row[x % len(row)] + 0.5) / steps:
                        q += 1
                out[i] = levels[q]
    return out


def keyed_rgb(image):
    """Hard threshold: covered pixels keep their colour, the rest become key."""
    out = bytearray()
    for i in range(0, len(image.rgba), 4):
        r, g, b, a = image.rgba[i:i + 4]
        if a < 128:
            out += bytes(KEY)
        elif (r, g, b) == KEY:
            out += bytes(NEAR_KEY)
        else:
            out += bytes((r, g, b))
    return out


def write_bmp(path, width, height, rgb):
    """24-bit bottom-up BMP with a 40-byte header."""
    row = (width * 3 + 3) & ~3
    pixels = bytearray()
    for y in range(height - 1, -1, -1):
        line = bytearray()
        for x in range(width):
            r, g, b = rgb[(y * width + x) * 3:(y * width + x) * 3 + 3]
            line += bytes((b, g, r))
        pixels += line + b"\0" * (row - width * 3)
    header = struct.pack("<2sIHHI", b"BM", 54 + len(pixels), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + pixels)


def strip(frames):
    """Joins equally tall images side by side."""
    height = frames[0].height
    width = sum(f.width for f in frames)
    out = bytearray()
    for y in range(height):
        for f in frames:
            out += f.rgba[y * f.width * 4:(y + 1) * f.width * 4]
    return Image(width, height, out)


def check_overlay(body, frame, left, top, label):
    """An overlay is painted opaque: it must lie inside the figure and
    meet the body seamlessly along its border."""
    for y in range(frame.height):
        for x in range(frame.width):
            if frame.pixel(x, y)[3] < 255:
                raise SystemExit("%s: overlay pixel (%d, %d) is not opaque" % (label, x, y))
            edge = x in (0, frame.width - 1) or y in (0, frame.height - 1)
            if edge and frame.pixel(x, y) != body.pixel(left + x, top + y):
                raise SystemExit("%s: border pixel (%d, %d) differs from the body" % (label, x, y))


def save(name, image, keyed, dither=False):
    rgb = keyed_rgb(image) if keyed else opaque_rgb(image)
    if dither:
        rgb = dithered_rgb(rgb, image.width, image.height)
    write_bmp(os.path.join(DATA, name + ".bmp"), image.width, image.height, rgb)


# Portrait kinds: overlay rectangles (left, top, width, height) on the body.
FIGURES = {
    "yr": {"eyes": (42, 49, 76, 31), "mouth": (58, 89, 26, 20)},
    "hr": {"eyes": (101, 61, 81, 32), "mouth": (129, 103, 25, 21)},
}
EYES = ("eyes-open", "eyes-half", "eyes-closed")
MOUTHS = ("mouth-shut", "mouth-a", "mouth-b", "mouth-c")


def render_face(name, eyes, mouth):
    hidden = [s for s in EYES if s != eyes] + [s for s in MOUTHS if s != mouth]
    return render_svg(name, hidden=hidden)


def render_figure(name):
    """Body with open eyes and shut mouth; eye frames open, half, closed;
    mouth frames for the three steps of speech."""
    layout = FIGURES[name]
    body = render_face(name, EYES[0], MOUTHS[0])
    save(name, body, keyed=True)
    parts = (("e", layout["eyes"], [(e, MOUTHS[0]) for e in EYES]),
             ("m", layout["mouth"], [(EYES[0], m) for m in MOUTHS[1:]]))
    for suffix, (left, top, width, height), faces in parts:
        frames = []
        for eyes, mouth in faces:
            frame = render_face(name, eyes, mouth).crop(left, top, width, height)
            check_overlay(body, frame, left, top, "%s %s %s" % (name, eyes, mouth))
            frames.append(frame)
        save("%s_%s" % (name, suffix), strip(frames), keyed=False)


def render_title():
    plain = render_svg("title", hidden=("lit",))
    save("title", plain, keyed=False)
    strips = []
    for item in range(4):
        lit = render_svg("title", hidden=tuple("lit%d" % i for i in range(4) if i != item))
        strips.append(lit.crop(352, 285 + 38 * item, 261, 38))
    column = Image(261, 152, b"".join(s.rgba for s in strips))
    save("menuitem", column, keyed=False)


def render_window():
    # Window at (34, 364); the button highlights sit at (567, 370) and (584, 370).
    plain = render_svg("textwnd", hidden=("lit",))
    save("textwnd", plain, keyed=True)
    lit = render_svg("textwnd")
    hide = lit.crop(567 - 34, 370 - 364, 16, 14)
    gap = Image(1, 14, bytearray(14 * 4))  # column 16 is never drawn
    second = lit.crop(584 - 34, 370 - 364, 17, 14)
    save("textwnd_btn", strip([hide, gap, second]), keyed=True)


def render_wait():
    frames = [render_svg("textwnd_wait", hidden=tuple("f%d" % i for i in range(6) if i != k))
              for k in range(6)]
    save("textwnd_wait", strip(frames), keyed=True)


def render_plain(name, keyed=False):
    save(name, render_svg(name), keyed)


ICON_SIZES = (32, 48, 64, 128)


def render_icon():
    icon = render_svg("icon")
    write_bmp(os.path.join(ROOT, "resources", "103.bmp"), icon.width, icon.height, opaque_rgb(icon))
    # The desktop's icons keep their transparent corners.
    for size in ICON_SIZES:
        subprocess.run(["rsvg-convert", "-w", str(size), "-h", str(size), "-o",
                        os.path.join(ROOT, "dist", "icons", "lirae-%d.png" % size),
                        os.path.join(HERE, "icon.svg")], check=True)


BACKGROUNDS = ("bg_town", "bg_room", "bg_observatory")
OPENING_BACKGROUNDS = ("op_bg00s", "op_bg01s", "op_bg02s")


def render_hill():
    """The hill by night: clouded, glimpsed through torn clouds, under the shower."""
    save("bg_hill", render_svg("bg_hill", hidden=("meteors", "rifts")), keyed=False)
    save("bg_glimpse", render_svg("bg_hill", hidden=("shower", "clouds")), keyed=False)
    save("bg_meteor", render_svg("bg_hill", hidden=("clouds", "rifts")), keyed=False)


OUTPUTS = {
    "yr": lambda: render_figure("yr"),
    "hr": lambda: render_figure("hr"),
    "em": lambda: render_plain("em", keyed=True),
    "title": render_title,
    "textwnd": render_window,
    "textwnd_wait": render_wait,
    "selwnd": lambda: render_plain("selwnd", keyed=True),
    "selcheck": lambda: render_plain("selcheck", keyed=True),
    "icon": render_icon,
    "bg_hill": render_hill,
}
OUTPUTS.update({name: (lambda n=name: render_plain(n)) for name in BACKGROUNDS})
OUTPUTS.update({name: (lambda n=name: save(n, render_svg(n), keyed=False, dither=True))
                for name in OPENING_BACKGROUNDS})


def main(names):
    os.makedirs(DATA, exist_ok=True)
    for name in names or OUTPUTS:
        if name not in OUTPUTS:
            raise SystemExit("unknown picture %s; known: %s" % (name, " ".join(OUTPUTS)))
        OUTPUTS[name]()
        print("rendered", name)


if __name__ == "__main__":
    main(sys.argv[1:])
