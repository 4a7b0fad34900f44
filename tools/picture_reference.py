#!/usr/bin/env python3
"""Draws docs/picture-reference.png, the labelled map of the pictures the
engine reads, from a game's own files (the bundled game's in demo/ by
default).

    tools/picture_reference.py [GAME_DIR] [OUT.png]

The background is the first one the game's scenes load. A picture the
game lacks, or has in a form the engine cannot show, is taken from the
bundled game, with one line on standard error for each. Needs only
Python's standard library. The places and rectangles below are the
engine's (src/message, src/visual, src/script, src/screens); when they
change there, change them here and run the script again."""
import os
import struct
import sys
import zlib

GREEN = (0, 255, 0)
RED = (220, 30, 30)
BLUE = (30, 80, 220)
BLACK = (0, 0, 0)
WHITE = (255, 255, 255)
GREY = (235, 235, 235)

# A 5x7 font for the labels: each glyph is seven rows of five columns.
FONT = {
    'A': "01110 10001 10001 11111 10001 10001 10001", 'B': "11110 10001 10001 11110 10001 10001 11110",
    'C': "01110 10001 10000 10000 10000 10001 01110", 'D': "11110 10001 10001 10001 10001 10001 11110",
    'E': "11111 10000 10000 11110 10000 10000 11111", 'F': "11111 10000 10000 11110 10000 10000 10000",
    'G': "01110 10001 10000 10111 10001 10001 01111", 'H': "10001 10001 10001 11111 10001 10001 10001",
    'I': "01110 00100 00100 00100 00100 00100 01110", 'J': "00111 00010 00010 00010 00010 10010 01100",
    'K': "10001 10010 10100 11000 10100 10010 10001", 'L': "10000 10000 10000 10000 10000 10000 11111",
    'M': "10001 11011 10101 10101 10001 10001 10001", 'N': "10001 10001 11001 10101 10011 10001 10001",
    'O': "01110 10001 10001 10001 10001 10001 01110", 'P': "11110 10001 10001 11110 10000 10000 10000",
    'Q': "01110 10001 10001 10001 10101 10010 01101", 'R': "11110 10001 10001 11110 10100 10010 10001",
    'S': "01111 10000 10000 01110 00001 00001 11110", 'T': "11111 00100 00100 00100 00100 00100 00100",
    'U': "10001 10001 10001 10001 10001 10001 01110", 'V': "10001 10001 10001 10001 10001 01010 00100",
    'W': "10001 10001 10001 10101 10101 10101 01010", 'X': "10001 10001 01010 00100 01010 10001 10001",
    'Y': "10001 10001 01010 00100 00100 00100 00100", 'Z': "11111 00001 00010 00100 01000 10000 11111",
    '0': "01110 10001 10011 10101 11001 10001 01110", '1': "00100 01100 00100 00100 00100 00100 01110",
    '2': "01110 10001 00001 00010 00100 01000 11111", '3': "11111 00010 00100 00010 00001 10001 01110",
    '4': "00010 00110 01010 10010 11111 00010 00010", '5': "11111 10000 11110 00001 00001 10001 01110",
    '6': "00110 01000 10000 11110 10001 10001 01110", '7': "11111 00001 00010 00100 01000 01000 01000",
    '8': "01110 10001 10001 01110 10001 10001 01110", '9': "01110 10001 10001 01111 00001 00010 01100",
    ' ': "00000 00000 00000 00000 00000 00000 00000", '.': "00000 00000 00000 00000 00000 01100 01100",
    ',': "00000 00000 00000 00000 01100 00100 01000", ':': "00000 01100 01100 00000 01100 01100 00000",
    '(': "00010 00100 01000 01000 01000 00100 00010", ')': "01000 00100 00010 00010 00010 00100 01000",
    '-': "00000 00000 00000 11111 00000 00000 00000", '/': "00001 00010 00010 00100 01000 01000 10000",
    '_': "00000 00000 00000 00000 00000 00000 11111", '=': "00000 00000 11111 00000 11111 00000 00000",
    '+': "00000 00100 00100 11111 00100 00100 00000", '#': "01010 01010 11111 01010 11111 01010 01010",
}


class Canvas:
    def __init__(self, width, height, colour=WHITE):
        self.width, self.height = width, height
        self.rows = [[colour] * width for _ in range(height)]

    def put(self, x, y, colour):
        if 0 <= x < self.width and 0 <= y < self.height:
            self.rows[y][x] = colour

    def fill(self, x0, y0, x1, y1, colour):
        for y in range(max(y0, 0), min(y1, self.height)):
            row = self.rows[y]
            for x in range(max(x0, 0), min(x1, self.width)):
                row[x] = colour

    def frame(self, x0, y0, x1, y1, colour):
        """The outline of the rectangle [x0, x1) x [y0, y1)."""
        for x in range(x0, x1):
            self.put(x, y0, colour)
            self.put(x, y1 - 1, colour)
        for y in range(y0, y1):
            self.put(x0, y, colour)
            self.put(x1 - 1, y, colour)

    def paste(self, picture, x, y, source=None, keyed=False, zoom=1, clip=None):
        left, top, right, bottom = source or (0, 0, picture.width, picture.height)
        x0, y0, x1, y1 = clip or (0, 0, self.width, self.height)
        for sy in range(top, min(bottom, picture.height)):
            for sx in range(left, min(right, picture.width)):
                colour = picture.rows[sy][sx]
                if keyed and colour == GREEN:
                    continue
                for dy in range(zoom):
                    for dx in range(zoom):
                        tx, ty = x + (sx - left) * zoom + dx, y + (sy - top) * zoom + dy
                        if x0 <= tx < x1 and y0 <= ty < y1:
                            self.put(tx, ty, colour)

    def text(self, x, y, words, colour=BLACK, backing=None):
        words = words.upper()
        if backing:
            self.fill(x - 2, y - 2, x + 6 * len(words) + 1, y + 9, backing)
        for i, char in enumerate(words):
            rows = FONT.get(char, FONT[' ']).split()
            for row, bits in enumerate(rows):
                for column, bit in enumerate(bits):
                    if bit == '1':
                        self.put(x + 6 * i + column, y + row, colour)

    def write_png(self, path):
        raw = b''.join(b'\x00' + bytes(c for pixel in row for c in pixel) for row in self.rows)

        def chunk(kind, data):
            return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data) & 0xFFFFFFFF)

        header = struct.pack('>IIBBBBB', self.width, self.height, 8, 2, 0, 0, 0)
        with open(path, 'wb') as out:
            out.write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', header) + chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b''))


def read_bmp(path):
    """Any BMP the engine shows (1-, 4-, 8-, 16-, 24- and 32-bit, RLE, bit
    fields, top-down, OS/2 headers) as a Canvas; ValueError when it is none."""
    with open(path, 'rb') as source:
        data = source.read()
    try:
        return decode_bmp(data)
    except (struct.error, IndexError, ZeroDivisionError) as error:
        raise ValueError('cut short or damaged') from error


def decode_bmp(data):
    if data[:2] != b'BM':
        raise ValueError('not a BMP file')
    offset, header_size = struct.unpack_from('<II', data, 10)
    compression, colours_used, masks = 0, 0, None
    if header_size == 12:
        width, height, _, bits = struct.unpack_from('<HHHH', data, 18)
    else:
        width, height, _, bits, compression = struct.unpack_from('<iiHHI', data, 18)
        colours_used, = struct.unpack_from('<I', data, 46)
        if compression in (3, 6):
            masks = struct.unpack_from('<III', data, 54)
    top_down = height < 0
    height = abs(height)
    if width <= 0 or height == 0 or (compression, bits) not in {(0, 1), (0, 4), (0, 8), (0, 16), (0, 24), (0, 32),
                                                                (1, 8), (2, 4), (3, 16), (3, 32), (6, 16), (6, 32)}:
        raise ValueError('a kind of BMP the engine does not show')
    palette = []
    if bits <= 8:
        entry = 3 if header_size == 12 else 4
        base = 14 + header_size
        count = min(colours_used or 1 << bits, 1 << bits, (offset - base) // entry)
        palette = [tuple(data[base + entry * i + 2 - c] for c in range(3)) for i in range(count)]
        palette += [BLACK] * ((1 << bits) - len(palette))
    picture = Canvas(width, height, palette[0] if palette else BLACK)

    def put(x, row, colour):
        if 0 <= x < width and 0 <= row < height:
            picture.rows[row if top_down else height - 1 - row][x] = colour

    if compression in (1, 2):
        decode_rle(data, offset, bits, palette, put)
        return picture
    if masks is None and bits == 16:
        masks = (0x7C00, 0x03E0, 0x001F)
    stride = (width * bits + 31) // 32 * 4
    for row in range(height):
        start = offset + row * stride
        for x in range(width):
            if bits <= 8:
                byte = data[start + x * bits // 8]
                put(x, row, palette[(byte >> (8 - bits - x * bits % 8)) & ((1 << bits) - 1)])
            elif bits == 24:
                b, g, r = data[start + 3 * x:start + 3 * x + 3]
                put(x, row, (r, g, b))
            elif masks is None:
                b, g, r = data[start + 4 * x:start + 4 * x + 3]
                put(x, row, (r, g, b))
            else:
                value, = struct.unpack_from('<H' if bits == 16 else '<I', data, start + x * bits // 8)
                put(x, row, tuple(channel(value, mask) for mask in masks))
    return picture


def channel(value, mask):
    """One colour of a bit-field pixel, scaled to 8 bits."""
    if mask == 0:
        return 0
    shift = (mask & -mask).bit_length() - 1
    top = mask >> shift
    return (((value & mask) >> shift) * 255 + top // 2) // top


def decode_rle(data, pos, bits, palette, put):
    x = row = 0
    while pos + 1 < len(data):
        count, value = data[pos], data[pos + 1]
        pos += 2
        if count:
            for i in range(count):
                put(x + i, row, palette[(value >> 4 if i % 2 == 0 else value & 15) if bits == 4 else value])
            x += count
        elif value == 0:
            x, row = 0, row + 1
        elif value == 1:
            return
        elif value == 2:
            x, row, pos = x + data[pos], row + data[pos + 1], pos + 2
        else:
            size = (value + 1) // 2 if bits == 4 else value
            for i in range(value):
                byte = data[pos + (i // 2 if bits == 4 else i)]
                put(x + i, row, palette[(byte >> 4 if i % 2 == 0 else byte & 15) if bits == 4 else byte])
            x += value
            pos += (size + 1) & ~1


BUNDLED = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'demo')


def find(folder, windows_name, is_folder=False):
    """The file (or folder) a game names as data\yr.bmp, in any letter case, or None."""
    path = folder
    for part in windows_name.replace('\\', '/').split('/'):
        matches = sorted(entry for entry in os.listdir(path) if entry.lower() == part.lower()) if os.path.isdir(path) else []
        if not matches:
            return None
        path = os.path.join(path, matches[0])
    return path if (os.path.isdir(path) if is_folder else os.path.isfile(path)) else None


def first_background(game):
    """The picture of the first ##loadbg in the scenes, taken in the order of their numbers."""
    folder = find(game, 'scene', is_folder=True)
    for name in sorted(entry for entry in os.listdir(folder) if entry.lower().startswith('scn')) if folder else []:
        with open(os.path.join(folder, name), 'rb') as scene:
            for line in scene:
                words = line.split()
                if line.startswith(b'##loadbg') and len(words) > 1 and words[0] == b'##loadbg':
                    path = find(game, words[1].decode('cp949', 'replace'))
                    if path:
                        return path
    return None


# What the game draws of each picture it cuts through fixed rectangles:
# the size it needs, and whether a smaller picture loses all (True) or
# only the frames that do not fit (False).
NEEDS = {
    'background': (639, 480, True), 'title': (639, 480, True), 'yr': (169, 420, True), 'hr': (272, 400, True),
    'em': (197, 366, True), 'yr_e': (228, 31, False), 'yr_m': (78, 20, False), 'hr_e': (243, 32, False),
    'hr_m': (75, 21, False), 'textwnd_btn': (34, 14, False), 'textwnd_wait': (174, 24, False),
    'menuitem': (261, 152, False),
}


class Pictures:
    """The game's pictures, each taken from the bundled game where the game
    has none it can show, with one line on standard error a picture; and a
    line for each picture smaller than what the game draws of it."""

    def __init__(self, game):
        self.game = game
        self.loaded = {}

    def fits(self, name, width, height):
        """Whether the picture holds the rectangle (0,0)-(width,height)."""
        picture = self.background() if name == 'background' else self.get(name)
        return picture.width >= width and picture.height >= height

    def note_size(self, name, label):
        width, height, whole = NEEDS[name]
        picture = self.loaded[name]
        if self.fits(name, width, height):
            return
        what = 'the game shows none of it' if whole else 'the game leaves out the frames that do not fit'
        sys.stderr.write('picture_reference.py: %s: %s is %dx%d, smaller than the %dx%d the game draws: %s\n' %
                         (self.game, label, picture.width, picture.height, width, height, what))

    def get(self, name):
        if name not in self.loaded:
            self.loaded[name] = self.load(name, find(self.game, 'data\\%s.bmp' % name))
            if name in NEEDS:
                self.note_size(name, name + '.bmp')
        return self.loaded[name]

    def background(self):
        if 'background' not in self.loaded:
            path = first_background(self.game)
            self.loaded['background'] = self.load('bg_room', path, 'no ##loadbg picture found')
            self.note_size('background', os.path.basename(path) if path else 'bg_room.bmp')
        return self.loaded['background']

    def load(self, name, path, missing=None):
        reason = missing or 'no data/%s.bmp' % name
        if path:
            try:
                return read_bmp(path)
            except (OSError, ValueError) as error:
                reason = '%s: %s' % (os.path.relpath(path, self.game), error)
        bundled = os.path.join(BUNDLED, 'data', name + '.bmp')
        if os.path.abspath(self.game) != os.path.abspath(BUNDLED):
            sys.stderr.write('picture_reference.py: %s: %s; the bundled %s.bmp is drawn\n' % (self.game, reason, name))
        return read_bmp(bundled)


def main():
    game = sys.argv[1] if len(sys.argv) > 1 else BUNDLED
    out = sys.argv[2] if len(sys.argv) > 2 else os.path.join(BUNDLED, '..', 'docs', 'picture-reference.png')
    if not os.path.isdir(game):
        raise SystemExit('picture_reference.py: %s: no such game folder' % game)
    pictures = Pictures(game)
    bmp = pictures.get

    canvas = Canvas(1300, 1010)

    # The game screen: a background, a portrait, the message window, the
    # three choice boxes, each with its place and hot spots.
    canvas.text(10, 8, 'GAME SCREEN 640X480 (CLIENT PIXELS). RED: HOT SPOTS. BLUE: STRIP FRAMES AND PLACES')
    gx, gy = 10, 24
    screen = (gx, gy, gx + 640, gy + 480)
    canvas.fill(*screen, BLACK)
    if pictures.fits('background', 639, 480):
        canvas.paste(pictures.background(), gx, gy, source=(0, 0, 639, 480))
    px = 440
    if pictures.fits('yr', 169, 420):
        canvas.paste(bmp('yr'), gx + px, gy + 480 - 420, source=(0, 0, 169, 420), keyed=True)
    if pictures.fits('yr_e', 76, 31):
        canvas.paste(bmp('yr_e'), gx + px + 42, gy + 60 + 49, source=(0, 0, 76, 31), clip=screen)
    canvas.frame(gx + px + 42, gy + 60 + 49, gx + px + 42 + 76, gy + 60 + 49 + 31, BLUE)
    canvas.frame(gx + px + 58, gy + 60 + 89, gx + px + 58 + 26, gy + 60 + 89 + 20, BLUE)
    canvas.text(gx + px - 60, gy + 44, 'YR.BMP AT (X, 60)', BLUE, WHITE)
    selwnd, selcheck = bmp('selwnd'), bmp('selcheck')
    # These three are drawn whole, whatever their size, less their last column.
    for i in range(3):
        x, y = 30 + 30 * i, 100 + 65 * i
        canvas.paste(selwnd, gx + x, gy + y, source=(0, 0, selwnd.width - 1, selwnd.height), keyed=True, clip=screen)
        canvas.frame(gx + x + 5, gy + y + 5, gx + x + 515, gy + y + 45, RED)
        canvas.text(gx + x + 16, gy + y + 19, 'SELWND.BMP AT (%d,%d), TEXT AT (%d,%d)' % (x, y, x + 16, y + 16), BLACK)
        canvas.text(gx + x + 16, gy + y + 31, 'HOT SPOT (%d,%d)-(%d,%d)' % (x + 5, y + 5, x + 515, y + 45), RED)
    canvas.paste(selcheck, gx + 30 - 5, gy + 100 - 16, source=(0, 0, selcheck.width - 1, selcheck.height), keyed=True,
                 clip=screen)
    canvas.text(gx + 60, gy + 80, 'SELCHECK.BMP AT BOX + (-5,-16)', BLUE, WHITE)
    textwnd = bmp('textwnd')
    canvas.paste(textwnd, gx + 34, gy + 364, source=(0, 0, textwnd.width - 1, textwnd.height), keyed=True, clip=screen)
    canvas.text(gx + 96, gy + 371 + 4, 'NAME AT (96,371)', BLACK)
    for line in range(4):
        canvas.text(gx + 96, gy + 396 + 18 * line + 4, 'LINE %d AT (96,%d), 63 BYTES' % (line + 1, 396 + 18 * line), BLACK)
    canvas.text(gx + 34, gy + 352, 'TEXTWND.BMP AT (34,364)', BLUE, WHITE)
    canvas.frame(gx + 568, gy + 371, gx + 580, gy + 383, RED)
    canvas.frame(gx + 588, gy + 371, gx + 600, gy + 383, RED)
    if pictures.fits('textwnd_wait', 29, 24):
        canvas.paste(bmp('textwnd_wait'), gx + 577, gy + 443, source=(0, 0, 29, 24), keyed=True, clip=screen)
    canvas.frame(gx + 577, gy + 443, gx + 606, gy + 467, BLUE)
    canvas.text(gx + 400, gy + 450, 'WAIT MARK (577,443)', BLUE, WHITE)

    # The strips: each frame outlined and numbered with its source rectangle.
    sx, sy = 670, 24
    canvas.text(sx, 8, 'STRIPS, TWICE THEIR SIZE (SOURCE RECTANGLES); FULL GREEN IS TRANSPARENT')

    def strip(name, frame_width, frame_height, count, y, vertical=False, note='', zoom=2):
        picture = bmp(name)
        width, height = NEEDS[name][:2]
        canvas.text(sx, y, '%s.BMP %dX%d %s' % (name, picture.width, picture.height, note))
        canvas.paste(picture, sx, y + 12, source=(0, 0, width, height), zoom=zoom)
        for k in range(count):
            left, top = (0, k * frame_height) if vertical else (k * frame_width, 0)
            canvas.frame(sx + zoom * left, y + 12 + zoom * top, sx + zoom * (left + frame_width), y + 12 + zoom * (top + frame_height), BLUE)
            label = '%d: (%d,%d)-(%d,%d)' % (k, left, top, left + frame_width, top + frame_height)
            if vertical:
                canvas.text(sx + zoom * frame_width + 8, y + 12 + zoom * top + zoom * frame_height // 2 - 4, label, BLUE)
            else:
                canvas.text(sx + zoom * left + 2, y + 12 + zoom * frame_height + 4, label if frame_width >= 38 else str(k), BLUE)
        return y + 12 + zoom * height + 18

    y = strip('yr_e', 76, 31, 3, sy, note='EYES: 3 FRAMES 76X31')
    y = strip('yr_m', 26, 20, 3, y, note='MOUTH: 3 FRAMES 26X20')
    y = strip('hr_e', 81, 32, 3, y, note='EYES: 3 FRAMES 81X32')
    y = strip('hr_m', 25, 21, 3, y, note='MOUTH: 3 FRAMES 25X21')
    y = strip('textwnd_wait', 29, 24, 6, y, note='6 FRAMES 29X24')
    picture = bmp('textwnd_btn')
    canvas.text(sx, y, 'TEXTWND_BTN.BMP 34X14: (0,0)-(16,14) AT (567,370), (17,0)-(34,14) AT (584,370)')
    canvas.paste(picture, sx, y + 12, source=(0, 0, 34, 14), zoom=2)
    canvas.frame(sx, y + 12, sx + 32, y + 40, BLUE)
    canvas.frame(sx + 34, y + 12, sx + 68, y + 40, BLUE)
    y += 60
    y = strip('menuitem', 261, 38, 4, y, vertical=True, note='4 STRIPS 261X38, ACTUAL SIZE', zoom=1)

    # The portraits with their eye and mouth places.
    canvas.text(10, 520, 'PORTRAITS: EYES AND MOUTH OVER THE BODY (OFFSETS FROM ITS TOP LEFT), BOTTOM EDGE ON ROW 480')
    x = 10
    for body, eyes, mouth in (('yr', (42, 49, 76, 31), (58, 89, 26, 20)), ('hr', (101, 61, 81, 32), (129, 103, 25, 21)),
                              ('em', None, None)):
        picture = bmp(body)
        width, height = NEEDS[body][:2]
        top = 540
        canvas.fill(x, top, x + width, top + height, GREY)
        canvas.paste(picture, x, top, source=(0, 0, width, height), keyed=True)
        canvas.text(x, top + height + 6, '%s.BMP %dX%d' % (body, picture.width, picture.height))
        if eyes:
            ex, ey, ew, eh = eyes
            mx, my, mw, mh = mouth
            canvas.paste(bmp(body + '_e'), x + ex, top + ey, source=(0, 0, ew, eh))
            canvas.frame(x + ex, top + ey, x + ex + ew, top + ey + eh, BLUE)
            canvas.frame(x + mx, top + my, x + mx + mw, top + my + mh, BLUE)
            canvas.text(x, top + height + 18, 'EYES AT (%d,%d), MOUTH AT (%d,%d)' % (ex, ey, mx, my), BLUE)
        else:
            canvas.text(x, top + height + 18, '197 COLUMNS DRAWN, NO STRIPS', BLUE)
        x += max(width, 230) + 20

    # The title: the picture and the menu's hot spots.
    tx, ty = 800, 700
    canvas.text(tx, ty - 28, 'TITLE.BMP 640X480 AT (0,0), HALF SIZE')
    canvas.text(tx, ty - 16, 'MENUITEM STRIP K DRAWN AT (352, 285+38K)')
    title = bmp('title')
    if pictures.fits('title', 639, 480):
        for yy in range(0, 480, 2):
            for xx in range(0, 640, 2):
                canvas.put(tx + xx // 2, ty + yy // 2, title.rows[yy][xx])
    for k, (left, top, right, bottom) in enumerate(((491, 287, 612, 313), (453, 326, 544, 352), (416, 364, 511, 390), (380, 402, 477, 428))):
        canvas.frame(tx + left // 2, ty + top // 2, tx + right // 2, ty + bottom // 2, RED)
        canvas.text(tx + 10, ty + 250 + 12 * k, 'ITEM %d HOT SPOT (%d,%d)-(%d,%d)%s' % (k, left, top, right, bottom,
                                                                                    ('  START', '', '', '  QUIT')[k]), RED)
    canvas.write_png(out)


if __name__ == '__main__':
    main()
