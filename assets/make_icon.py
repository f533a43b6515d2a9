#!/usr/bin/env python3
"""Builds the program's icon files from their text source.

make_icon.py SOURCE ICO PNG16 PNG32

Writes the .ico with every image of SOURCE (in its order, each with its AND
mask) and PNGs of its 16- and 32-pixel 16-colour images. Each file is
written to a temporary name beside it and then renamed, so a failed run
leaves no half-written file.
"""
import os
import struct
import sys
import zlib

# The classic 16-colour palette of icons, in its order.
PALETTE_16 = [
    0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
    0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF,
]
PALETTE_2 = [0x000000, 0xFFFFFF]
TRANSPARENT = "."


class IconSourceError(Exception):
    pass


def read_source(path):
    """Returns the images as (size, colours, rows of RGB or None)."""
    colours = {}
    images = []
    with open(path, encoding="utf-8") as source:
        lines = [line.rstrip("\n") for line in source]
    number = 0
    while number < len(lines):
        line = lines[number]
        number += 1
        words = line.split()
        if not words or words[0].startswith("#"):
            continue
        if words[0] == "colour" and len(words) == 3 and len(words[1]) == 1:
            colours[words[1]] = int(words[2], 16)
        elif words[0] == "image" and len(words) == 3:
            size, count = int(words[1]), int(words[2])
            if count not in (2, 16):
                raise IconSourceError(f"line {number}: an image has 2 or 16 colours")
            palette = PALETTE_2 if count == 2 else PALETTE_16
            rows = []
            for row_text in lines[number:number + size]:
                if len(row_text) != size:
                    raise IconSourceError(f"line {number + len(rows) + 1}: {size} pixels expected")
                row = []
                for char in row_text:
                    if char == TRANSPARENT:
                        row.append(None)
                    elif char in colours and colours[char] in palette:
                        row.append(colours[char])
                    else:
                        raise IconSourceError(
                            f"line {number + len(rows) + 1}: '{char}' is no colour of this image")
                rows.append(row)
            if len(rows) != size:
                raise IconSourceError(f"line {number}: {size} rows expected")
            number += size
            images.append((size, count, rows))
        else:
            raise IconSourceError(f"line {number}: cannot read '{line}'")
    if not images:
        raise IconSourceError("no image")
    return images


def padded_row(bits):
    """Packs a row of bits, most significant first, padded to 32 bits."""
    data = bytearray()
    for start in range(0, len(bits), 8):
        byte = 0
        for bit in bits[start:start + 8]:
            byte = (byte << 1) | bit
        data.append(byte << (8 - len(bits[start:start + 8])))
    data.extend(b"\0" * (-len(data) % 4))
    return bytes(data)


def dib(size, count, rows):
    """The icon image as the icon format keeps it: header, palette, colour
    bits and AND mask, both bottom-up."""
    palette = PALETTE_2 if count == 2 else PALETTE_16
    bit_count = 1 if count == 2 else 4
    colour_rows = []
    mask_rows = []
    for row in reversed(rows):
        indices = [0 if pixel is None else palette.index(pixel) for pixel in row]
        if bit_count == 1:
            colour_rows.append(padded_row(indices))
        else:
            bits = []
            for index in indices:
                bits.extend((index >> shift) & 1 for shift in (3, 2, 1, 0))
            colour_rows.append(padded_row(bits))
        mask_rows.append(padded_row([1 if pixel is None else 0 for pixel in row]))
    bits = b"".join(colour_rows) + b"".join(mask_rows)
    header = struct.pack("<IiiHHIIiiII", 40, size, 2 * size, 1, bit_count, 0, len(bits), 0, 0,
                         count, 0)
    colour_table = b"".join(struct.pack("<BBBB", c & 0xFF, (c >> 8) & 0xFF, c >> 16, 0)
                            for c in palette)
    return header + colour_table + bits, bit_count


def ico(images):
    entries = b""
    bodies = b""
    offset = 6 + 16 * len(images)
    for size, count, rows in images:
        body, bit_count = dib(size, count, rows)
        entries += struct.pack("<BBBBHHII", size % 256, size % 256, count % 256, 0, 1,
                               bit_count, len(body), offset + len(bodies))
        bodies += body
    return struct.pack("<HHH", 0, 1, len(images)) + entries + bodies


def png(rows):
    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))

    size = len(rows)
    raw = b"".join(
        b"\0" + b"".join(b"\0\0\0\0" if pixel is None else
                         struct.pack(">BBBB", pixel >> 16, (pixel >> 8) & 0xFF, pixel & 0xFF, 255)
                         for pixel in row) for row in rows)
    return (b"\x89PNG\r\n\x1a\n" +
            chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def write_whole(path, data):
    temporary = path + ".tmp"
    with open(temporary, "wb") as out:
        out.write(data)
    os.replace(temporary, path)


def main(argv):
    if len(argv) != 5:
        print("usage: make_icon.py SOURCE ICO PNG16 PNG32", file=sys.stderr)
        return 2
    source, ico_path, png16_path, png32_path = argv[1:]
    try:
        images = read_source(source)
    except (IconSourceError, ValueError) as error:
        print(f"{source}: {error}", file=sys.stderr)
        return 1
    full_colour = {size: rows for size, count, rows in images if count == 16}
    missing = [size for size in (16, 32) if size not in full_colour]
    if missing:
        print(f"{source}: no 16-colour image of {missing[0]} pixels", file=sys.stderr)
        return 1
    write_whole(ico_path, ico(images))
    write_whole(png16_path, png(full_colour[16]))
    write_whole(png32_path, png(full_colour[32]))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
