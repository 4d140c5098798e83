#!/usr/bin/env python3
"""Draws the library's three splitter cursors as 32x32 monochrome .cur files."""
import struct, sys, os

W = H = 32

def cursor(pixels, hotspot):
    # pixels: set of (x, y) drawn black; everything else transparent.
    xor_rows, and_rows = [], []
    for y in range(H - 1, -1, -1):  # bottom-up DIB rows
        xr = ar = 0
        for x in range(W):
            bit = 1 << (31 - x)
            if (x, y) in pixels:
                pass            # AND 0, XOR 0: black
            elif (x, y) in halo:
                xr |= bit       # AND 0, XOR 1: white outline
            else:
                ar |= bit       # AND 1, XOR 0: transparent
        xor_rows.append(struct.pack('>I', xr))
        and_rows.append(struct.pack('>I', ar))
    bih = struct.pack('<IiiHHIIiiII', 40, W, H * 2, 1, 1, 0, 0, 0, 0, 2, 0)
    palette = struct.pack('<II', 0x000000, 0xFFFFFF)
    image = bih + palette + b''.join(xor_rows) + b''.join(and_rows)
    header = struct.pack('<HHH', 0, 2, 1)
    entry = struct.pack('<BBBBHHII', W, H, 0, 0, hotspot[0], hotspot[1], len(image), 6 + 16)
    return header + entry + image

def arrow_pair(horizontal):
    px = set()
    c = 15
    for i in range(-9, 10):          # shaft
        for t in (-1, 0):
            px.add((c + i, c + t) if horizontal else (c + t, c + i))
    for k in range(5):               # two arrow heads
        for j in range(-k, k + 1):
            for end, sign in ((c - 10, 1), (c + 9, -1)):
                p = end + sign * k
                px.add((p, c + j) if horizontal else (c + j, p))
    for i in range(-3, 3):           # the splitter bar across the shaft
        for t in (-1, 0):
            px.add((c + t, c + i * 2) if horizontal else (c + i * 2, c + t))
    return px

def grow(px):
    out = set()
    for (x, y) in px:
        for dx in (-1, 0, 1):
            for dy in (-1, 0, 1):
                q = (x + dx, y + dy)
                if 0 <= q[0] < W and 0 <= q[1] < H and q not in px:
                    out.add(q)
    return out

out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), '..', 'resources')
for name, px in (('splith.cur', arrow_pair(True)), ('splitv.cur', arrow_pair(False)),
                 ('splitx.cur', arrow_pair(True) | arrow_pair(False))):
    halo = grow(px)
    with open(os.path.join(out, name), 'wb') as f:
        f.write(cursor(px, (15, 15)))
