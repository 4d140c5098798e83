#!/usr/bin/env python3
"""Writes the native document fixtures of the tests: hostile files in pass/
(they load) and fail/ (they are refused), and documents of the older
versions 1.0 to 1.13 in older/, documents of later versions with lines of
particular formats and kinds in current/, each built record by record from the
layouts the reader accepts. Run it from any folder; it writes beside itself. Files named fuzz_*.lxd are
finds of the fuzz driver (bench/native_fuzz.cpp), kept as they were found."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def rec(tag, data=b""):
    return struct.pack("<HH", tag, len(data)) + data


def version(major, minor, release=0):
    return (major << 16) | (minor << 8) | release


def header(lines, ver=0x400DF, counter=0, tag=0xC001):
    return rec(tag, struct.pack("<III", lines, ver, counter))


def font(face=b"Arial", size=40, height=-13, weight=400, style=0):
    rest = bytes(8) + face.ljust(32, b"\0")
    return rec(0xC013, struct.pack("<hhhhhh", size, height, 0, 0, 0, weight) + rest + bytes([style]))


def line(text, flags=0x14):
    return rec(0xC042, struct.pack("<H", flags) + text)


def run(length, rtype=0, style=0, colour=0, fnt=0):
    return rec(0xC040, struct.pack("<HHBBh", rtype, length, style, colour, fnt))


END_LINE = rec(0xC01C)
END = rec(0xC002)


def simple(text=b"text", lines=1):
    return (header(lines) + rec(0xC012, struct.pack("<H", 1)) + font() + line(text) + run(len(text)) +
            END_LINE + END)


def write(folder, name, data):
    os.makedirs(os.path.join(HERE, folder), exist_ok=True)
    with open(os.path.join(HERE, folder, name), "wb") as f:
        f.write(data)


# ---- Files that load.
fonts = rec(0xC012, struct.pack("<H", 1)) + font()
PASS = {
    # Records the reader does not know are skipped by their length.
    "unknown_tags.lxd": header(1) + rec(0xC0FF, b"xyz") + fonts + rec(0xCFFF) + line(b"ok") + rec(0xC0EE, b"\1") +
    run(2) + END_LINE + END,
    # A header of length 4: the line count only, version 0.
    "header_lines_only.lxd": rec(0xC001, struct.pack("<I", 1)) + fonts + line(b"old") + run(3) + END_LINE + END,
    # A header claiming no lines: nothing is read.
    "zero_lines.lxd": header(0) + fonts + line(b"ignored") + run(7) + END_LINE + END,
    # A line count far beyond the lines stored.
    "huge_line_count.lxd": header(0x7FFFFFFF) + fonts + line(b"one") + run(3) + END_LINE + END,
    # Runs that cover more and less than their line's text.
    "run_past_text.lxd": header(2) + fonts + line(b"abc") + run(500) + END_LINE + line(b"defgh") + run(2) +
    END_LINE + END,
    # Colour and font indices beyond the tables.
    "indices_past_tables.lxd": header(1) + fonts + line(b"xy") + run(1, colour=200, fnt=7) + run(1, fnt=-3) +
    END_LINE + END,
    # No font list at all, runs naming font 0 and 1.
    "no_fonts.lxd": header(1) + line(b"nf") + run(1, fnt=1) + run(1) + END_LINE + END,
    # More fonts than the count, a screen form without a count.
    "fonts_beyond_count.lxd": header(1) + rec(0xC051, bytes(52)) + rec(0xC012, struct.pack("<H", 1)) + font() +
    font(b"Courier New") + line(b"f") + run(1, fnt=1) + END_LINE + END,
    # A colour table whose count lies about its length.
    "colour_count_lies.lxd": header(1) + fonts + rec(0xC025, struct.pack("<HII", 200, 0x0000FF, 0x00FF00)) +
    line(b"c") + run(1, colour=1) + END_LINE + END,
    # An object run whose text length is far past its record.
    "object_text_length_lies.lxd": header(1) + fonts + line(b"\x01") +
    rec(0xC041, struct.pack("<H", 12) + struct.pack("<BBhHHH", 0, 0, 0, 0, 0xFFFF, 0) + b"\0" + b"NAME") +
    END_LINE + END,
    # A tab list whose count is past its length; one before any line.
    "tab_count_lies.lxd": header(1) + fonts + rec(0xC019, bytes([255, 0]) + bytes(10)) + line(b"t", 0x94) +
    run(1) + rec(0xC019, bytes([255, 0]) + struct.pack("<iiBB", 100, 200, 1, 0)) + END_LINE + END,
    # Resolutions and units of 0.
    "zero_resolutions.lxd": header(1) + rec(0xC022, bytes(4)) + rec(0xC052, bytes(4)) + rec(0xC027, bytes(2)) +
    rec(0xC023, bytes(10)) + fonts + line(b"z") + run(1) + END_LINE + END,
    # Runs and an end of line before any line record.
    "runs_before_lines.lxd": header(1) + fonts + run(5) + rec(0xC01C) + line(b"r") + run(1) + END_LINE + END,
    # Records shorter than their fixed fields.
    "short_records.lxd": header(1) + rec(0xC012, b"\1") + rec(0xC013, b"\0" * 10) + rec(0xC025, b"\1") +
    line(b"s") + rec(0xC040, b"\0\0") + rec(0xC041, b"\x0c") + rec(0xC04F, bytes(10)) + rec(0xC019, b"") +
    rec(0xC042, b"") + END_LINE + END,
    # A picture whose metafile bytes are not a metafile, and a bitmap whose
    # header lies about its size.
    "bad_pictures.lxd": header(1) + fonts + line(b"\x04\x04") +
    rec(0xC04F, bytes(48) + struct.pack("<I", 20) + b"garbage-not-metafile") +
    rec(0xC048, bytes(48) + struct.pack("<I", 40) + struct.pack("<IiiHHIIiiII", 0x7FFFFFFF, 4, 4, 1, 24, 0, 0, 0, 0, 0, 0)) +
    END_LINE + END,
    # Field records with texts that lack their terminating zero, and a name
    # for a field that does not exist.
    "field_texts_unterminated.lxd": header(1) + rec(0xC03E, struct.pack("<HII", 20, 0, 0) + b"abc") +
    rec(0xC03F, struct.pack("<H", 20) + b"NAME") + rec(0xC03F, struct.pack("<H", 99) + b"GHOST\0") + fonts +
    line(b"f") + run(1) + END_LINE + END,
    # A longer header than the reader knows.
    "long_header.lxd": rec(0xC001, struct.pack("<IIII", 1, 0x400DF, 3, 99)) + fonts + line(b"h") + run(1) +
    END_LINE + END,
}
# ---- Files that are refused: (bytes).
FAIL = {
    "not_native.lxd": b"{\\rtf1 not a native document}",
    "newer_major.lxd": header(1, version(5, 0)) + fonts + line(b"x") + run(1) + END_LINE + END,
    "empty.lxd": b"",
    "three_bytes.lxd": b"\x01\xc0\x0c",
    "no_end_record.lxd": header(1) + fonts + line(b"x") + run(1) + END_LINE,
    "length_past_end.lxd": header(1) + fonts + struct.pack("<HH", 0xC042, 400) + b"\x14\0abc",
    # A split picture whose pieces bring more than its stated size.
    "split_picture_overrun.lxd": header(1) + fonts + line(b"\x04") +
    struct.pack("<HH", 0xC050, 0xFFFF) + bytes(48) + struct.pack("<I", 100) + bytes(0xFFFF - 52) +
    rec(0xC050, bytes(10)) + END_LINE + END,
    # A split picture claiming nearly 4 GB.
    "split_picture_huge.lxd": header(1) + fonts + line(b"\x04") +
    struct.pack("<HH", 0xC050, 0xFFFF) + bytes(48) + struct.pack("<I", 0xFFFFFFF0) + bytes(0xFFFF - 52) +
    rec(0xC050, b"") + END_LINE + END,
    # A split record whose next piece carries another tag.
    "split_wrong_chunk.lxd": header(1) + fonts + line(b"\x04") +
    struct.pack("<HH", 0xC049, 0xFFFF) + bytes(48) + struct.pack("<I", 40) +
    struct.pack("<IiiHHIIiiII", 40, 200, 200, 1, 24, 0, 0, 0, 0, 0, 0) + bytes(0xFFFF - 92) +
    rec(0xC050, bytes(5)) + END_LINE + END,
}

for name, data in PASS.items():
    write("pass", name, data)
for name, data in FAIL.items():
    write("fail", name, data)

# ---- Older versions.


def old_header(minor, release=0, lines=1):
    return header(lines, version(1, minor, release))


def old_line(text, flags=0x14):
    return rec(0xC003, struct.pack("<H", flags) + text)


def old_run(minor, length, style=0, colour=0, slot=0, rtype=0, fnt=0):
    if minor <= 9:
        return rec(0xC00A, bytes([rtype, 0, 0, 0, 0, (style & 0x3F) | (slot << 6), colour]) + struct.pack("<H", length))
    return rec(0xC00A, struct.pack("<BHBBhBB", rtype, length, style, colour, fnt, 0, 0))


def slot_font(slot, face=b"Arial", height=-13, weight=400):
    lf = struct.pack("<iiiii", height, 0, 0, 0, weight) + bytes(8) + face.ljust(32, b"\0")
    return rec(0xC014 + slot, lf)


def old_printer_font(face=b"Courier New", size=40, height=-13, style=0):
    lf = struct.pack("<iiiii", height, 0, 0, 0, 400) + bytes(8) + face.ljust(32, b"\0")
    return rec(0xC013, struct.pack("<h", size) + lf + bytes([style]))


def old_fonts(minor):
    if minor <= 9:
        return slot_font(0) + slot_font(1, b"Courier New")
    return rec(0xC012, struct.pack("<H", 2)) + old_printer_font(b"Arial") + old_printer_font(b"Courier New")


def old_field_data(minor, fid, text):
    if minor < 14:
        return rec(0xC021, struct.pack("<HI", fid, 0) + text + b"\0")
    return b""


# One document per version: "Version 1.N" in font 1, and a field.
for minor in range(0, 14):
    body = (old_header(minor, ord("a")) + old_fonts(minor) + old_field_data(minor, 12, b"dato") +
            rec(0xC026, bytes([12]) + b"NOMBRE\0") +
            old_line(b"Version 1.%d" % minor) + old_run(minor, 7) + old_run(minor, 4 if minor < 10 else 5, slot=1, fnt=1) +
            rec(0xC01C) + END)
    write("older", "v1_%02d.lxd" % minor, body)

# Line flag repairs by release byte.
for rel in (b"d", b"e"):
    write("older", "v1_04_%s_hidden.lxd" % rel.decode(),
          old_header(4, rel[0]) + slot_font(0) + old_line(b"hidden", 0x414) + old_run(4, 6) + rec(0xC01C) + END)
# Colour index translation below 1.9.
write("older", "v1_05_colour.lxd",
      old_header(5) + slot_font(0) + old_line(b"red") + old_run(5, 3, colour=1) + rec(0xC01C) + END)
# A numbering marker at the line's start (1.2): a field object of type 8.
marker = rec(0xC018, bytes([8]) + bytes([0, 0]) + struct.pack("<HHB", 0, 2, 0) + b"1.")
write("older", "v1_02_numbering.lxd",
      old_header(2) + slot_font(0) + old_line(b"\x01Item") + marker + old_run(2, 4) + rec(0xC01C) + END)
# The last stored line is empty.
write("older", "v1_06_empty_last.lxd",
      old_header(6, 0, 2) + slot_font(0) + old_line(b"only") + old_run(6, 4) + rec(0xC01C) + old_line(b"") +
      old_run(6, 0) + rec(0xC01C) + END)
# The blank at a soft line break: put back in 1.8, not in 1.10 'b', not after '-'.
for name, minor, rel, first in (("v1_08_soft_break.lxd", 8, 0, b"word"), ("v1_10_b_soft_break.lxd", 10, ord("b"), b"word"),
                                ("v1_08_hyphen.lxd", 8, 0, b"hy-")):
    fonts_ = old_fonts(minor)
    write("older", name,
          old_header(minor, rel, 2) + fonts_ + old_line(first, 0x08) + old_run(minor, len(first)) + rec(0xC01C) +
          old_line(b"next") + old_run(minor, 4) + rec(0xC01C) + END)
# Page set-up in printer pixels (1.3) and in document units (1.5 'f').
for name, minor, rel in (("v1_03_pixels.lxd", 3, 0), ("v1_05_units.lxd", 5, ord("f"))):
    write("older", name,
          old_header(minor, rel) + rec(0xC022, struct.pack("<HH", 300, 300)) +
          rec(0xC023, struct.pack("<HHHHH", 300, 150, 1500, 2400, 75)) + slot_font(0) + old_line(b"p") +
          old_run(minor, 1) + rec(0xC01C) + END)


# Numbering groups (1.2): heads are markers of type 8, ends markers of type 9;
# a group's body lines and the line before a new head or an end are given
# the kinds that close the group.
def marker_line(kind_type, text):
    return (old_line(b"\x01" + text) + rec(0xC018, bytes([kind_type, 0, 0]) + struct.pack("<HHB", 0, 0, 0)) +
            old_run(2, len(text)) + rec(0xC01C))


def plain_line(text):
    return old_line(text) + old_run(2, len(text)) + rec(0xC01C)


write("older", "v1_02_groups.lxd",
      old_header(2, 0, 7) + slot_font(0) + marker_line(8, b"Head") + plain_line(b"body") + marker_line(8, b"Next") +
      plain_line(b"more") + plain_line(b"plain") + marker_line(9, b"End") + plain_line(b"after") + END)
write("older", "v1_02_nested_heads.lxd",
      old_header(2, 0, 5) + slot_font(0) + marker_line(8, b"Head") + marker_line(8, b"Sub") + plain_line(b"body") +
      marker_line(9, b"End") + plain_line(b"tail") + END)
# Two centred, double-spaced lines, in an older and in a current body.
write("older", "v1_12_centred.lxd",
      old_header(12, ord("a"), 2) + old_fonts(12) + old_line(b"A", 0x216) + old_run(12, 1) + rec(0xC01C) +
      old_line(b"B", 0x216) + old_run(12, 1) + rec(0xC01C) + END)
write("current", "centred.lxd", header(2) + fonts + line(b"A", 0x216) + run(1) + END_LINE + line(b"B", 0x216) + run(1) +
      END_LINE + END)


# A 2.2 'a' document with field objects of types 36 and 37 (and 2.2 without
# the release byte): the lines its writer mixed up around a group's end.
def field_object(ftype):
    return rec(0xC041, struct.pack("<H", ftype) + struct.pack("<BBhHHH", 0, 0, 0, 0, 0, 0) + b"\0")


def field_data(fid, text):
    return rec(0xC03E, struct.pack("<HII", fid, 0, 0) + text + b"\0")


for name, rel in (("v2_02_a_fields.lxd", ord("a")), ("v2_02_fields.lxd", 0)):
    write("current", name,
          header(4, version(2, 2, rel)) + fonts + field_data(36, b"uno") + field_data(37, b"dos") +
          line(b"\x01x") + field_object(36) + run(1) + END_LINE + line(b"y\x01") + run(1) + field_object(37) +
          END_LINE + line(b"z") + run(1) + END_LINE + line(b"w") + run(1) + END_LINE + END)
