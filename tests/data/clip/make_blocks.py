#!/usr/bin/env python3
"""Writes the clipboard block fixtures: NAME.blk is a native block (long
form, marker 0x7FFF, or short form, marker 0) and NAME.txt its plain-text
companion. pass/ holds blocks that read in whole; fail/ blocks whose stated
counts and sizes do not fit what the block holds, which are refused."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
VERSION = 0x400DF


def logfont(face=b"Arial", height=-42, weight=400):
    lf = struct.pack("<lllll", height, 0, 0, 0, weight)
    lf += bytes([0, 0, 0, 0, 0, 0, 0, 0])
    return lf + face.ljust(32, b"\0")


def header(lines, fonts=1, colours=16, version=VERSION, font_count=None, colour_count=None):
    b = struct.pack("<12I", 0x7FFF, lines, version, 2, 0, 300, 300, 1000, 1000, 6000, 9000, 500)
    b += struct.pack("<I", fonts if font_count is None else font_count)
    for _ in range(fonts):
        b += struct.pack("<I", 40) + logfont() + struct.pack("<I", 0)
    b += struct.pack("<I", colours if colour_count is None else colour_count)
    for i in range(colours):
        b += struct.pack("<I", (i * 0x101010) & 0xFFFFFF)
    return b


def line_head(columns, flags=0x10, level=0, kind=2):
    return struct.pack("<HHHHBB", columns, 12, 3, flags, level, kind)


def run(type_, length, last, style=0, colour=0, font=0):
    return struct.pack("<HHHHBBh", 0, 0 if last else 1, type_, length, style, colour, font)


def dib_2x2():
    bih = struct.pack("<IiiHHIIiiII", 40, 2, 2, 1, 24, 0, 16, 2835, 2835, 0, 0)
    bits = bytes([0, 0, 255, 0, 255, 0, 0, 0]) * 2
    return bih + bits


def picture_object(width=20, above=20, below=0):
    # style, colour, font, width, above, below, dib (non-zero: a bitmap),
    # own width and height, offsets, sizing, metafile 0, box, reserved
    return struct.pack("<BBhHHHIHHhhHIiiiiHH", 0, 0, 0, width, above, below, 1, 2, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0)


def short_picture_object(width=20, above=20, size_mode=1):
    # the fields up to the sizing option; the reader clears what follows
    return struct.pack("<BBhHHHIHHhhH", 0, 0, 0, width, above, 0, 1, 2, 2, 0, 0, size_mode)


def bitmap_description(width=2, height=2, width_bytes=2, bits_pixel=1):
    # BITMAP: type, width, height, bytes per row, planes, bits per pixel, bits
    return struct.pack("<iiiiHHI", 0, width, height, width_bytes, 1, bits_pixel, 0)


def older_header(version, lines=1):
    return struct.pack("<12I", 0x7FFF, lines, version, 2, 0, 300, 300, 1000, 1000, 6000, 9000, 500) + \
        struct.pack("<I", 0) + struct.pack("<I", 0)


def older_line_head(columns, flags=0x08, version=0x10D00):
    # below 1.14 the head has no numbering level and kind
    if version < 0x10E00:
        return struct.pack("<HHHH", columns, 12, 3, flags)
    return line_head(columns, flags)


def field_object(text_len, width=0):
    return struct.pack("<BBhHHHBB", 0, 0, 0, width, text_len, 0x24, 1, 0)


def short_block(lines_bytes, count):
    b = struct.pack("<HI", 0, count) + b"\0" * 4
    b += bytes([1]) + logfont()
    b += (bytes([0]) + b"\0" * 60) * 3
    assert len(b) == 254
    return b + lines_bytes


def short_line(text_len, flags=0x10):
    return struct.pack("<HHH", text_len, 0, flags)


def short_item(type_, length, last, fmt=0, colour=0):
    return struct.pack("<HHBBBH", 0, 0 if last else 1, type_, fmt, colour, length)


def write(folder, name, native, text):
    with open(os.path.join(HERE, folder, name + ".blk"), "wb") as f:
        f.write(native)
    with open(os.path.join(HERE, folder, name + ".txt"), "wb") as f:
        f.write(text + b"\0")


def main():
    # Blocks that read in whole.
    two = header(2) + line_head(5) + run(0, 5, True) + line_head(5, 0x08) + run(0, 2, False, 1) + run(0, 3, True)
    write("pass", "two_lines", two, b"Hello\r\nworld")
    pic = header(1) + line_head(3, 0x08) + run(0, 1, False) + run(6, 1, False) + picture_object()
    pic += struct.pack("<I", 40) + dib_2x2() + run(0, 1, True)
    write("pass", "picture", pic, b"a\x04b")
    fld = header(1) + line_head(2, 0x08) + run(0, 1, False) + run(10, 1, True) + field_object(7)
    write("pass", "field", fld, b"x{Campo}")
    old = struct.pack("<12I", 0x7FFF, 1, 0x10D00, 2, 0, 300, 300, 1000, 1000, 6000, 9000, 500)
    old += struct.pack("<I", 0) + struct.pack("<I", 0)
    old += struct.pack("<HHHH", 3, 12, 3, 0x08) + run(0, 3, True)
    write("pass", "older_head", old, b"old")
    sh = short_block(short_line(5, 0x08) + short_item(0, 5, True), 1)
    write("pass", "short_one_line", sh, b"short")
    sh3 = short_block(short_line(3) + short_item(0, 3, True) + short_line(3) + short_item(0, 3, True) +
                      short_line(2, 0x08) + short_item(0, 2, True), 3)
    write("pass", "short_three_lines", sh3, b"one\r\ntwo\r\nxy")

    # Older blocks: pictures with the short object (versions to 1.27), before
    # 1.21 with a BITMAP description and its bits; fields with a 9-byte head
    # before 1.14 and an 11-byte one in 1.14.
    for name, version in (("older_picture_1_12", 0x10C00), ("older_picture_1_20", 0x11400)):
        b = older_header(version) + older_line_head(3, version=version) + run(0, 1, False) + run(6, 1, False)
        b += short_picture_object() + bitmap_description() + bytes([0x40, 0, 0x80, 0]) + run(0, 1, True)
        write("pass", name, b, b"a\x04b")
    b = older_header(0x11900) + line_head(3, 0x08) + run(0, 1, False) + run(6, 1, False) + short_picture_object()
    b += struct.pack("<I", 40) + dib_2x2() + run(0, 1, True)
    write("pass", "older_picture_1_25", b, b"a\x04b")
    for name, version, head in (("older_field_1_12", 0x10C00, 9), ("older_field_1_14", 0x10E00, 11)):
        b = older_header(version) + older_line_head(3, version=version) + run(0, 1, False) + run(10, 1, False)
        b += field_object(7)[:head] + run(0, 1, True)
        write("pass", name, b, b"x{Campo}y")

    # Blocks whose stated sizes do not fit.
    write("fail", "line_count_beyond", header(1000) + line_head(5) + run(0, 5, True), b"Hello\r\n")
    write("fail", "font_count_beyond", header(1, font_count=5000) + line_head(1) + run(0, 1, True), b"a")
    write("fail", "colour_count_beyond", header(1, colour_count=0xFFFF) + line_head(1) + run(0, 1, True), b"a")
    write("fail", "run_longer_than_text", header(1) + line_head(50, 0x08) + run(0, 50, True), b"short")
    bad_pic = header(1) + line_head(1, 0x08) + run(6, 1, True) + picture_object() + struct.pack("<I", 0x7FFFFFFF)
    write("fail", "picture_size_beyond", bad_pic, b"\x04")
    bad_dib = header(1) + line_head(1, 0x08) + run(6, 1, True) + picture_object() + struct.pack("<I", 40)
    bad_dib += struct.pack("<IiiHHIIiiII", 40, 4000, 4000, 1, 24, 0, 0, 0, 0, 0, 0)
    write("fail", "bitmap_bits_beyond", bad_dib, b"\x04")
    write("fail", "tab_list_beyond", header(1) + line_head(1, 0x90) + bytes([200, 0]), b"a\r\n")
    write("fail", "newer_engine", header(1, version=0x50000) + line_head(1) + run(0, 1, True), b"a")
    write("fail", "header_cut_short", header(1)[:20], b"")
    seg = struct.pack("<I", 1) + b"\0" * 18
    drawing = struct.pack("<BBHHHHHI", 0, 0, 0, 10, 10, 0, 0, 1) + seg * 3
    write("fail", "endless_segments", header(1) + line_head(1, 0x08) + run(5, 1, True) + drawing, b"\x05")
    write("fail", "field_text_beyond", header(1) + line_head(1, 0x08) + run(10, 1, True) + field_object(400), b"{x}")
    write("fail", "run_chain_without_end", header(1) + line_head(2, 0x08) + run(0, 1, False) + run(0, 1, False), b"ab")
    write("fail", "short_line_count_beyond", short_block(short_line(1) + short_item(0, 1, True), 100000), b"a")
    write("fail", "short_items_beyond_length",
          short_block(short_line(2, 0x08) + short_item(0, 2, False) + short_item(0, 2, True), 1), b"abcd")
    sp = struct.pack("<BBHBB4sHHhh", 0, 0, 16, 16, 0, b"\0" * 4, 16, 16, 0, 0)
    sp += struct.pack("<iiiiHHI", 0, 16, 16, 64, 1, 32, 0)
    write("fail", "short_bitmap_bits_beyond", short_block(short_line(1, 0x08) + short_item(6, 0, True) + sp, 1), b"\x04")
    b = older_header(0x10C00) + older_line_head(1, version=0x10C00) + run(6, 1, True) + short_picture_object()
    write("fail", "older_picture_object_cut_short", b[:-6], b"\x04")
    b += bitmap_description(16, 16, 64, 1) + bytes(10)
    write("fail", "older_bitmap_bits_beyond", b, b"\x04")
    b = older_header(0x11900) + line_head(1, 0x08) + run(6, 1, True) + short_picture_object()
    write("fail", "older_short_picture_without_size", b, b"\x04")
    b = older_header(0x10C00) + older_line_head(1, version=0x10C00) + run(10, 1, True) + field_object(7)[:9]
    write("fail", "older_field_text_beyond", b, b"{x}")
    write("fail", "short_reserved_type", short_block(short_line(1, 0x08) + short_item(7, 0, True) + b"\0" * 7, 1), b"x")


if __name__ == "__main__":
    main()
