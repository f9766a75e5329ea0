#!/usr/bin/env python3
"""Draws the program's icons (16 and 32 pixels, 32-bit with alpha) into src/shell/resources.

Run it again after changing a design; the .ico files it writes are committed."""
import math
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "src", "shell", "resources")


def rounded_square(x, y, radius=0.22):
    # x, y in 0..1; inside a square with rounded corners, margin 0.04
    m = 0.04
    if x < m or y < m or x > 1 - m or y > 1 - m:
        return False
    cx = min(max(x, m + radius), 1 - m - radius)
    cy = min(max(y, m + radius), 1 - m - radius)
    return (x - cx) ** 2 + (y - cy) ** 2 <= radius ** 2


def letter_q(x, y):
    # a ring with a tail to the lower right
    d = math.hypot(x - 0.47, y - 0.46)
    ring = 0.2 <= d <= 0.31
    tail = abs((x - 0.62) - (y - 0.62)) < 0.075 and 0.56 <= x <= 0.82 and 0.56 <= y <= 0.82
    return ring or tail


def clipboard(x, y):
    board = 0.2 <= x <= 0.8 and 0.16 <= y <= 0.9
    paper = 0.28 <= x <= 0.72 and 0.28 <= y <= 0.82
    clip = 0.36 <= x <= 0.64 and 0.08 <= y <= 0.24
    lines = paper and (abs(y - 0.42) < 0.03 or abs(y - 0.56) < 0.03 or abs(y - 0.70) < 0.03) and x <= 0.64
    if clip:
        return (70, 70, 70)
    if lines:
        return (90, 90, 90)
    if paper:
        return (255, 255, 255)
    if board:
        return (214, 136, 36)
    return None


def q_icon(background):
    def pixel(x, y):
        if not rounded_square(x, y):
            return None
        return (255, 255, 255) if letter_q(x, y) else background
    return pixel


def render(pixel, size, samples=4):
    rows = []
    for py in range(size):
        row = []
        for px in range(size):
            acc = [0, 0, 0, 0]
            for sy in range(samples):
                for sx in range(samples):
                    c = pixel((px + (sx + 0.5) / samples) / size, (py + (sy + 0.5) / samples) / size)
                    if c is not None:
                        acc[0] += c[0]
                        acc[1] += c[1]
                        acc[2] += c[2]
                        acc[3] += 1
            n = samples * samples
            if acc[3]:
                row.append((acc[0] // acc[3], acc[1] // acc[3], acc[2] // acc[3], 255 * acc[3] // n))
            else:
                row.append((0, 0, 0, 0))
        rows.append(row)
    return rows


def icon_image(rows):
    size = len(rows)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    pixels = b"".join(struct.pack("<BBBB", b, g, r, a) for row in reversed(rows) for (r, g, b, a) in row)
    mask_row = ((size + 31) // 32) * 4
    mask = b""
    for row in reversed(rows):
        bits = bytearray(mask_row)
        for x, (_, _, _, a) in enumerate(row):
            if a == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bytes(bits)
    return header + pixels + mask


def arrow(x, y):
    # a triangle pointing right, for entries that open a sub-list
    if 0.25 <= x <= 0.8 and abs(y - 0.5) <= (0.8 - x) * 0.75:
        return (0, 15, 99)
    return None


# The icons of actions, in the program's image lists.

def folder(x, y):
    tab = 0.08 <= x <= 0.45 and 0.2 <= y <= 0.32
    body = 0.08 <= x <= 0.92 and 0.28 <= y <= 0.84
    if body and y <= 0.36 and x > 0.45:
        return (196, 140, 30)
    if tab or body:
        return (232, 180, 60)
    return None


def page(x, y, left=0.2, right=0.8, top=0.06, bottom=0.94):
    # a sheet with a folded corner; None outside, True inside
    if not (left <= x <= right and top <= y <= bottom):
        return None
    fold = 0.22 * (right - left)
    if x - (right - fold) > y - top:
        return None
    return True


def type_text(x, y):
    if page(x, y) is None:
        return None
    if 0.3 <= x <= 0.7 and any(abs(y - line) < 0.035 for line in (0.35, 0.5, 0.65, 0.8)):
        return (30, 80, 170)
    if x < 0.22 or x > 0.78 or y < 0.08 or y > 0.92:
        return (90, 90, 90)
    return (255, 255, 255)


def multiple_clipboard(x, y):
    # two clipboards, the second in front and to the lower right
    front = clipboard((x - 0.16) / 0.84, (y - 0.12) / 0.88)
    if front is not None:
        return front
    back = clipboard(x / 0.84, y / 0.88)
    if back is not None:
        return tuple(min(255, c * 3 // 4 + 40) for c in back)
    return None


def auto_correct(x, y):
    # "abc" bars over a green check mark
    if 0.08 <= y <= 0.3 and any(left <= x <= left + 0.2 for left in (0.1, 0.4, 0.7)):
        return (60, 60, 60)
    d1 = abs((y - 0.62) - (x - 0.2))  # the short stroke, down to the right
    d2 = abs((y - 0.86) + (x - 0.42) * 1.2)  # the long stroke, up to the right
    if (d1 < 0.09 and 0.12 <= x <= 0.44) or (d2 < 0.1 and 0.38 <= x <= 0.92):
        if 0.45 <= y <= 0.95:
            return (30, 150, 60)
    return None


def generic_action(x, y):
    # a document with a lightning bolt
    if page(x, y) is None:
        return None
    inside = 0.22 <= x <= 0.78 and 0.08 <= y <= 0.92
    bolt_upper = 0.22 <= y <= 0.55 and abs(x - (0.62 - (y - 0.22) * 0.6)) < 0.09
    bolt_lower = 0.48 <= y <= 0.86 and abs(x - (0.58 - (y - 0.48) * 0.6)) < 0.09
    if bolt_upper or bolt_lower:
        return (240, 160, 0)
    return (255, 255, 255) if inside else (90, 90, 90)


def write_ico(name, pixel, sizes=(16, 32)):
    images = [icon_image(render(pixel, size)) for size in sizes]
    offset = 6 + 16 * len(images)
    directory = b""
    for size, data in zip(sizes, images):
        directory += struct.pack("<BBBBHHII", size, size, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(struct.pack("<HHH", 0, 1, len(images)) + directory + b"".join(images))


if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    write_ico("enable.ico", q_icon((38, 118, 206)))
    write_ico("disable.ico", q_icon((140, 140, 140)))
    write_ico("enable_tray.ico", q_icon((30, 150, 80)))
    write_ico("disable_tray.ico", q_icon((150, 150, 150)))
    write_ico("multiclip_tray.ico", clipboard)
    write_ico("rlc_arrow.ico", arrow, sizes=(16,))
    write_ico("action_category.ico", folder)
    write_ico("action_type_text.ico", type_text)
    write_ico("action_generic.ico", generic_action)
    write_ico("action_clipboard.ico", clipboard)
    write_ico("action_multiclip.ico", multiple_clipboard)
    write_ico("action_autocorrect.ico", auto_correct)
