#!/usr/bin/env python3
"""tools/picture_reference.py over a tiny author's game: the game's own
pictures are drawn, whatever kind of BMP they are and in any letter case,
and each picture it lacks is taken from the bundled game with one line
saying so; a picture smaller than what the game draws of it is named."""
import os
import struct
import subprocess
import sys
import tempfile
import unittest
import zlib

SOURCE = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..')
TOOL = os.path.join(SOURCE, 'tools', 'picture_reference.py')
BLUE = (0, 0, 200)
GREEN = (0, 255, 0)
GREY = (90, 90, 90)


def bmp32_top_down(width, height, colour):
    """A 32-bit top-down BMP of one colour: a kind the engine shows."""
    info = struct.pack('<IiiHHIIiiII', 40, width, -height, 1, 32, 0, 0, 0, 0, 0, 0)
    data = bytes((colour[2], colour[1], colour[0], 255)) * (width * height)
    return b'BM' + struct.pack('<IHHI', 54 + len(data), 0, 0, 54) + info + data


def bmp_rle8(width, height, colour):
    """An 8-bit run-length BMP of one colour, each row one run."""
    info = struct.pack('<IiiHHIIiiII', 40, width, height, 1, 8, 1, 0, 0, 0, 1, 0)
    palette = bytes((colour[2], colour[1], colour[0], 0))
    runs = b''.join(bytes((width, 0, 0, 0)) for _ in range(height)) + b'\x00\x01'
    offset = 54 + len(palette)
    return b'BM' + struct.pack('<IHHI', offset + len(runs), 0, 0, offset) + info + palette + runs


def read_png(path):
    """The rows of an 8-bit RGB PNG whose rows are all unfiltered, as the tool writes them."""
    with open(path, 'rb') as source:
        data = source.read()
    width, height = struct.unpack_from('>II', data, 16)
    pos, pixels = 8, b''
    while pos < len(data):
        length, kind = struct.unpack_from('>I4s', data, pos)
        if kind == b'IDAT':
            pixels += data[pos + 8:pos + 8 + length]
        pos += 12 + length
    raw = zlib.decompress(pixels)
    stride = 1 + 3 * width
    return [[tuple(raw[y * stride + 1 + 3 * x:y * stride + 4 + 3 * x]) for x in range(width)] for y in range(height)]


class PictureReferenceTest(unittest.TestCase):
    def run_tool(self, game, out):
        return subprocess.run([sys.executable, TOOL, game, out], capture_output=True, text=True, timeout=120)

    def test_draws_an_authors_game_with_the_bundled_pictures_it_lacks(self):
        with tempfile.TemporaryDirectory() as game:
            os.makedirs(os.path.join(game, 'Scene'))
            os.makedirs(os.path.join(game, 'DATA'))
            with open(os.path.join(game, 'Scene', 'scn001.txt'), 'wb') as scene:
                scene.write(b'##SceneDescriptor\n##loadbg data\\Harbour.bmp\n##initend\n')
            with open(os.path.join(game, 'DATA', 'harbour.BMP'), 'wb') as picture:
                picture.write(bmp32_top_down(640, 480, BLUE))
            with open(os.path.join(game, 'DATA', 'YR.bmp'), 'wb') as picture:
                picture.write(bmp_rle8(169, 420, GREY))
            with open(os.path.join(game, 'DATA', 'hr.bmp'), 'wb') as picture:
                picture.write(bmp32_top_down(150, 400, BLUE))
            with open(os.path.join(game, 'DATA', 'em.bmp'), 'wb') as picture:
                picture.write(b'not a picture')
            out = os.path.join(game, 'reference.png')
            result = self.run_tool(game, out)
            self.assertEqual(result.returncode, 0, result.stderr)
            lines = result.stderr.splitlines()
            bundled = {'yr_e', 'yr_m', 'hr_e', 'hr_m', 'selwnd', 'selcheck', 'textwnd', 'textwnd_btn',
                       'textwnd_wait', 'menuitem', 'title'}
            self.assertEqual(len(lines), len(bundled) + 2, result.stderr)
            for name in bundled:
                self.assertIn('no data/%s.bmp; the bundled %s.bmp is drawn' % (name, name), result.stderr)
            self.assertTrue(any('em.bmp: not a BMP file; the bundled em.bmp is drawn' in line for line in lines),
                            result.stderr)
            self.assertIn('hr.bmp is 150x400, smaller than the 272x400 the game draws: the game shows none of it',
                          result.stderr)
            for own in ('bg_room.bmp', 'yr.bmp', 'hr.bmp'):
                self.assertNotIn('the bundled %s ' % own, result.stderr)
            rows = read_png(out)
            self.assertEqual((len(rows[0]), len(rows)), (1300, 1010))
            # The game screen starts at (10, 24): the game's background at its
            # top right, the game's yr.bmp at the portrait's place (440, 60).
            self.assertEqual(rows[24 + 5][10 + 630], BLUE)
            self.assertEqual(rows[24 + 300][10 + 440 + 5], GREY)

    def test_the_bundled_game_needs_no_fallback(self):
        with tempfile.TemporaryDirectory() as scratch:
            result = self.run_tool(os.path.join(SOURCE, 'demo'), os.path.join(scratch, 'reference.png'))
            self.assertEqual(result.returncode, 0, result.stderr)
            self.assertEqual(result.stderr, '')

    def test_a_missing_game_folder_is_refused(self):
        with tempfile.TemporaryDirectory() as scratch:
            result = self.run_tool(os.path.join(scratch, 'nothing'), os.path.join(scratch, 'reference.png'))
            self.assertNotEqual(result.returncode, 0)
            self.assertIn('no such game folder', result.stderr)


if __name__ == '__main__':
    unittest.main()
