#!/usr/bin/env python3
"""Builds the bundle's resources from resources/.

The pages and sheets are written once, as markup templates whose texts are
placeholders ({{Name}}); each language folder resources/lcid/<folder>/ holds
texts.txt with one "Name = text" line per placeholder. For every language this
writes the filled-in markup next to that language's other files, so that the
structure cannot drift between languages. It also draws the image strips and
the sheet background, writes the wireless document as a small PDF per language
and copies the documents, the string tables, the word lists, the style files,
model.txt and the desktop shortcut with its icon.

Usage: build_resources.py SOURCE RESOURCES_OUT DOCUMENTATION_OUT STAMP
"""

import os
import re
import struct
import sys
import zlib

PLACEHOLDER = re.compile(r"\{\{([A-Za-z0-9_.]+)\}\}")


class BuildError(Exception):
    pass


def read_texts(path):
    texts = {}
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if not line.strip() or line.lstrip().startswith("#"):
                continue
            name, sep, text = line.partition(" = ")
            if not sep or not name.strip():
                raise BuildError(f"{path}:{number}: expected 'Name = text'")
            name = name.strip()
            if name in texts:
                raise BuildError(f"{path}:{number}: {name} given twice")
            texts[name] = text.strip()
    return texts


def escape(text):
    return (text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")
            .replace('"', "&quot;"))


def fill(template, texts, source, used):
    def replace(match):
        name = match.group(1)
        if name not in texts:
            raise BuildError(f"{source}: no text for {{{{{name}}}}}")
        used.add(name)
        return escape(texts[name])
    return PLACEHOLDER.sub(replace, template)


def templates(markup_folder):
    found = []
    for root, _, files in os.walk(markup_folder):
        for name in sorted(files):
            if name.endswith(".wex"):
                found.append(os.path.join(root, name))
    return sorted(found)


def build_markup(source, resources_out):
    markup_folder = os.path.join(source, "markup")
    lcid_folder = os.path.join(source, "lcid")
    files = templates(markup_folder)
    for folder in sorted(os.listdir(lcid_folder)):
        language = os.path.join(lcid_folder, folder)
        texts_path = os.path.join(language, "texts.txt")
        if not os.path.isfile(texts_path):
            continue
        texts = read_texts(texts_path)
        used = set()
        out = os.path.join(resources_out, "lcid", folder)
        os.makedirs(out, exist_ok=True)
        for path in files:
            with open(path, encoding="utf-8") as f:
                filled = fill(f.read(), texts, path, used)
            write_if_changed(os.path.join(out, os.path.basename(path)), filled.encode("utf-8"))
        unused = sorted(set(texts) - used)
        if unused:
            raise BuildError(f"{texts_path}: texts no page uses: {', '.join(unused)}")
        for name in sorted(os.listdir(language)):
            if name == "texts.txt" or name.endswith(".pdf.txt"):
                continue
            copy(os.path.join(language, name), os.path.join(out, name))


# ---- Pictures (RGBA PNG written with zlib alone)

def png(width, height, pixel):
    rows = bytearray()
    for y in range(height):
        rows.append(0)
        for x in range(width):
            rows.extend(bytes(pixel(x, y)))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b""))


def strip(slices, width, height, colours, border=(90, 90, 90, 255), mark=None):
    """`slices` pictures side by side, each a rounded box in its state colour."""
    def pixel(x, y):
        index, local = divmod(x, width)
        colour = colours[index % len(colours)]
        edge = local == 0 or local == width - 1 or y == 0 or y == height - 1
        corner = (local in (0, width - 1)) and (y in (0, height - 1))
        if corner:
            return (0, 0, 0, 0)
        if edge:
            return border
        if mark and mark(index, local, y):
            return (30, 30, 30, 255)
        return colour
    return png(width * slices, height, pixel)


def check_mark(index, x, y):
    # The second half of the strip is checked.
    return index >= 4 and 4 <= x <= 11 and 4 <= y <= 11 and abs((x - 4) - (11 - y)) <= 1


def radio_mark(index, x, y):
    return index >= 4 and (x - 7.5) ** 2 + (y - 7.5) ** 2 <= 9


STATES = [(236, 236, 236, 255), (246, 246, 246, 255), (210, 210, 210, 255),
          (225, 232, 245, 255), (200, 200, 200, 160)]


def nine_grid(size):
    def pixel(x, y):
        edge = min(x, y, size - 1 - x, size - 1 - y)
        if edge == 0:
            return (120, 120, 120, 255)
        return (250, 250, 250, 250)
    return png(size, size, pixel)


def build_images(resources_out):
    images = os.path.join(resources_out, "images")
    os.makedirs(images, exist_ok=True)
    pictures = {
        "button.png": strip(5, 20, 24, STATES),
        "checkbox.png": strip(8, 16, 16, STATES[:4], mark=check_mark),
        "radiobutton.png": strip(8, 16, 16, STATES[:4], mark=radio_mark),
        "hyperlink.icon.png": strip(4, 12, 12, [(60, 110, 200, 255), (80, 140, 230, 255),
                                                (40, 80, 160, 255), (160, 160, 160, 255)]),
        "progressbar.png": strip(2, 8, 12, [(220, 220, 220, 255), (70, 140, 220, 255)]),
        "popup.background.png": nine_grid(30),
    }
    pictures["popup_mac.png"] = pictures["popup.background.png"]
    for name, data in pictures.items():
        write_if_changed(os.path.join(images, name), data)


# ---- The wireless document: a one-page PDF of plain lines
#
# Texts that Windows-1252 can hold use the viewer's Helvetica; any other text
# (Arabic) embeds the project's DejaVu Sans and writes glyph numbers, shaped
# and laid out right to left here, since a PDF holds glyphs, not text.

DEFAULT_FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"


def font_tables(data):
    count = struct.unpack_from(">H", data, 4)[0]
    tables = {}
    for i in range(count):
        tag, _, offset, length = struct.unpack_from(">4sLLL", data, 12 + 16 * i)
        tables[tag] = (offset, length)
    return tables


def font_cmap(data, tables):
    """Character to glyph, from the font's Unicode BMP table (format 4)."""
    base = tables[b"cmap"][0]
    subtable = None
    for i in range(struct.unpack_from(">H", data, base + 2)[0]):
        platform, encoding, offset = struct.unpack_from(">HHL", data, base + 4 + 8 * i)
        if (platform, encoding) == (3, 1) and struct.unpack_from(">H", data, base + offset)[0] == 4:
            subtable = base + offset
    if subtable is None:
        raise BuildError("the PDF font has no Unicode character map")
    segments = struct.unpack_from(">H", data, subtable + 6)[0] // 2
    at = subtable + 14
    ends = struct.unpack_from(f">{segments}H", data, at)
    starts = struct.unpack_from(f">{segments}H", data, at + 2 * segments + 2)
    deltas = struct.unpack_from(f">{segments}h", data, at + 4 * segments + 2)
    ranges_at = at + 6 * segments + 2
    ranges = struct.unpack_from(f">{segments}H", data, ranges_at)
    glyphs = {}
    for i in range(segments):
        for code in range(starts[i], min(ends[i], 0xFFFE) + 1):
            if ranges[i] == 0:
                glyph = (code + deltas[i]) & 0xFFFF
            else:
                glyph = struct.unpack_from(">H", data, ranges_at + 2 * i + ranges[i] + 2 * (code - starts[i]))[0]
                if glyph:
                    glyph = (glyph + deltas[i]) & 0xFFFF
            if glyph:
                glyphs[code] = glyph
    return glyphs


def font_advances(data, tables):
    """Each glyph's advance in thousandths of the text size."""
    units = struct.unpack_from(">H", data, tables[b"head"][0] + 18)[0]
    metrics = struct.unpack_from(">H", data, tables[b"hhea"][0] + 34)[0]
    glyph_count = struct.unpack_from(">H", data, tables[b"maxp"][0] + 4)[0]
    at = tables[b"hmtx"][0]
    advances = [struct.unpack_from(">H", data, at + 4 * i)[0] for i in range(metrics)]
    advances += [advances[-1]] * (glyph_count - metrics)
    return [round(a * 1000 / units) for a in advances]


def arabic_forms():
    """Letter to its (isolated, final, initial, medial) presentation forms."""
    import unicodedata
    forms = {}
    ligatures = {}
    positions = {"<isolated>": 0, "<final>": 1, "<initial>": 2, "<medial>": 3}
    for code in range(0xFE70, 0xFEFD):
        parts = unicodedata.decomposition(chr(code)).split()
        if len(parts) < 2 or parts[0] not in positions:
            continue
        letters = "".join(chr(int(p, 16)) for p in parts[1:])
        if len(letters) == 1:
            forms.setdefault(letters, [None] * 4)[positions[parts[0]]] = chr(code)
        elif len(letters) == 2 and letters[0] == "\u0644":  # lam with alef
            ligatures.setdefault(letters, [None] * 4)[positions[parts[0]]] = chr(code)
    return forms, ligatures


def is_mark(ch):
    import unicodedata
    return unicodedata.category(ch) == "Mn"


def shape_arabic(text):
    """Logical Arabic text to its joined presentation forms (marks dropped)."""
    forms, ligatures = arabic_forms()
    letters = [ch for ch in text if not is_mark(ch)]
    joins_after = lambda ch: ch in forms and forms[ch][2] is not None  # noqa: E731
    out = []
    i = 0
    while i < len(letters):
        ch = letters[i]
        joined_before = i > 0 and joins_after(letters[i - 1])
        pair = "".join(letters[i:i + 2])
        if pair in ligatures:
            out.append(ligatures[pair][1 if joined_before else 0])
            i += 2
            continue
        if ch not in forms:
            out.append(ch)
            i += 1
            continue
        joined_after = joins_after(ch) and i + 1 < len(letters) and letters[i + 1] in forms
        index = (3 if joined_after else 1) if joined_before else (2 if joined_after else 0)
        out.append(forms[ch][index] or forms[ch][0] or ch)
        i += 1
    return "".join(out)


MIRRORED = {"(": ")", ")": "(", "\u00AB": "\u00BB", "\u00BB": "\u00AB", "[": "]", "]": "["}


def visual_right_to_left(text):
    """A right-to-left line in drawing order: reversed, with runs of Latin
    letters and digits kept in their own order and brackets mirrored."""
    runs = re.findall(r"[A-Za-z0-9]+(?:[.:,/-][A-Za-z0-9]+)*|.", text)
    return "".join(run if len(run) > 1 or run.isascii() and run.isalnum() else MIRRORED.get(run, run)
                   for run in reversed(runs))


def pdf_text_stream(lines, font):
    def text(value):
        return value.replace("\\", "\\\\").replace("(", "\\(").replace(")", "\\)")
    stream = ["BT", "/F1 12 Tf"]
    y = 740
    for line in lines:
        if font is None:
            stream.append(f"1 0 0 1 72 {y} Tm ({text(line)}) Tj")
        else:
            glyphs, advances = font
            drawn = visual_right_to_left(shape_arabic(line))
            numbers = [glyphs.get(ord(ch), 0) for ch in drawn]
            width = sum(advances[g] for g in numbers) * 12 / 1000
            hexadecimal = "".join(f"{g:04X}" for g in numbers)
            stream.append(f"1 0 0 1 {540 - width:.2f} {y} Tm <{hexadecimal}> Tj")
        y -= 16
    stream.append("ET")
    return "\n".join(stream).encode("latin-1")


def pdf(lines, font_path=DEFAULT_FONT):
    try:
        encoded = [line.encode("cp1252").decode("latin-1") for line in lines]
        font = None
    except UnicodeEncodeError:
        encoded = lines
        try:
            with open(font_path, "rb") as f:
                font_data = f.read()
        except OSError as error:
            raise BuildError(f"the PDF of a non-Latin text needs the font {font_path}: {error}")
        tables = font_tables(font_data)
        font = (font_cmap(font_data, tables), font_advances(font_data, tables))
    content = pdf_text_stream(encoded, font)

    def stream(data, extra=b""):
        packed = zlib.compress(data, 9)
        return (b"<< /Length " + str(len(packed)).encode() + b" /Filter /FlateDecode" + extra +
                b" >>\nstream\n" + packed + b"\nendstream")

    objects = [
        b"<< /Type /Catalog /Pages 2 0 R >>",
        b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 4 0 R >> >> "
        b"/Contents 5 0 R >>",
    ]
    if font is None:
        objects.append(b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>")
        objects.append(stream(content))
    else:
        _, advances = font
        widths = " ".join(str(a) for a in advances).encode()
        objects.append(b"<< /Type /Font /Subtype /Type0 /BaseFont /DejaVuSans /Encoding /Identity-H "
                       b"/DescendantFonts [6 0 R] >>")
        objects.append(stream(content))
        objects.append(b"<< /Type /Font /Subtype /CIDFontType2 /BaseFont /DejaVuSans "
                       b"/CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> "
                       b"/FontDescriptor 7 0 R /CIDToGIDMap /Identity /W [0 [" + widths + b"]] >>")
        objects.append(b"<< /Type /FontDescriptor /FontName /DejaVuSans /Flags 32 /FontBBox [-1021 -463 1793 1232] "
                       b"/ItalicAngle 0 /Ascent 928 /Descent -236 /CapHeight 729 /StemV 80 /FontFile2 8 0 R >>")
        objects.append(stream(font_data, b" /Length1 " + str(len(font_data)).encode()))
    out = bytearray(b"%PDF-1.4\n")
    offsets = []
    for number, body in enumerate(objects, 1):
        offsets.append(len(out))
        out += f"{number} 0 obj\n".encode() + body + b"\nendobj\n"
    xref = len(out)
    out += f"xref\n0 {len(objects) + 1}\n0000000000 65535 f \n".encode()
    for offset in offsets:
        out += f"{offset:010d} 00000 n \n".encode()
    out += f"trailer\n<< /Size {len(objects) + 1} /Root 1 0 R >>\nstartxref\n{xref}\n%%EOF\n".encode()
    return bytes(out)


def build_documents(source, documentation_out):
    documents = os.path.join(source, "documents")
    for folder in sorted(os.listdir(os.path.join(documents, "Help"))):
        help_in = os.path.join(documents, "Help", folder)
        help_out = os.path.join(documentation_out, "Help", folder)
        os.makedirs(help_out, exist_ok=True)
        copy(os.path.join(help_in, "FAQ.html"), os.path.join(help_out, "FAQ.html"))
        with open(os.path.join(help_in, "Disable3rdPartyWireless.pdf.txt"), encoding="utf-8") as f:
            lines = [line.rstrip("\n") for line in f]
        write_if_changed(os.path.join(help_out, "Disable3rdPartyWireless.pdf"), pdf(lines))
    eula = os.path.join(documents, "Legal", "Eula")
    for folder in sorted(os.listdir(eula)):
        copy(os.path.join(eula, folder, "eula.rtf"),
             os.path.join(documentation_out, "Legal", "Eula", folder, "eula.rtf"))
    copy(os.path.join(documents, "Legal", "license.notice.html"),
         os.path.join(documentation_out, "Legal", "license.notice.html"))


# ---- Files

def write_if_changed(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    if os.path.exists(path):
        with open(path, "rb") as f:
            if f.read() == data:
                return
    with open(path, "wb") as f:
        f.write(data)


def copy(source, target):
    with open(source, "rb") as f:
        write_if_changed(target, f.read())


def main(argv):
    if len(argv) != 5:
        print(__doc__, file=sys.stderr)
        return 2
    source, resources_out, documentation_out, stamp = argv[1:]
    try:
        build_markup(source, resources_out)
        build_images(resources_out)
        build_documents(source, documentation_out)
        for name in ("Setup.prc", "QuenBase.prc", "model.txt", "KestrunLumenWi-Fi.webloc"):
            copy(os.path.join(source, name), os.path.join(resources_out, name))
        # The desktop shortcut's icon, beside the drawn pictures.
        copy(os.path.join(source, "images", "vrel.icns"), os.path.join(resources_out, "images", "vrel.icns"))
    except (BuildError, OSError) as error:
        print(f"build_resources: {error}", file=sys.stderr)
        return 1
    write_if_changed(stamp, b"")
    os.utime(stamp)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
