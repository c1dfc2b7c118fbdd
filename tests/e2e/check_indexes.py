"""Checks a catalogue's index files against its tables, written from their
formats alone: every record (deleted ones too) has exactly one entry, every
entry of a character index keeps the first 23 characters of its record's key,
the entries ascend. Also: no blank disc record, no track of no disc, no
journal left, and dbfread (a dBASE reader nobody here wrote) reads as many
records as the header counts. Prints what it finds; exit 1 when anything.
Usage: check_indexes.py DIRECTORY"""
import os
import struct
import sys

from dbfread import DBF

PAGE = 1024
STORED = 23
# (index file, table, field) for the indexes on character fields; LFD_NR's
# numeric keys are checked for their records only.
CHARACTER = [("CD_ID.TBX", "CD_MAIN.DBF", "CD_ID"), ("TITEL.TBX", "CD_MAIN.DBF", "TITEL"),
             ("INTERPR.TBX", "CD_MAIN.DBF", "INTERPRET"), ("TITLE.TBX", "CD_TITLE.DBF", "TITLE")]
NUMERIC = [("LFD_NR.TBX", "CD_MAIN.DBF")]

FOLD = {"Ä": "AE", "ä": "AE", "Ö": "OE", "ö": "OE", "Ü": "UE", "ü": "UE", "ß": "SS"}
for letters, plain in (("Åàáâå", "A"), ("Éèéê", "E"), ("ìíîï", "I"), ("òóô", "O"), ("ùúû", "U"), ("Çç", "C"),
                       ("Ññ", "N"), ("ÿ", "Y")):
    FOLD.update({c: plain for c in letters})


def character_key(text):
    """A character field's key: blanks around it dropped; letters upper-cased,
    the accented ones plain (umlauts and sharp s as two letters); anything
    else dropped, and then the character that takes its place is kept as it
    stands (the classic pass-over)."""
    s = list(text.strip(" ")[:255])
    i = 0
    while i < len(s):
        c = s[i]
        up = c.upper() if "a" <= c <= "z" else c
        if up in FOLD:
            folded = FOLD[up]
            s[i:i + 1] = list(folded)
            i += len(folded)
        elif up.isascii() and (up.isdigit() or "A" <= up <= "Z"):
            s[i] = up
            i += 1
        else:
            del s[i]
            i += 1  # passed over
        del s[255:]
    return "".join(s).encode("cp1252")


def records(directory, name):
    """The header's count and the raw records, deletion flag first."""
    path = os.path.join(directory, name)
    with open(path, "rb") as f:
        raw = f.read()
    counted = struct.unpack("<I", raw[4:8])[0]
    header_length, record_length = struct.unpack("<HH", raw[8:12])
    rows = [raw[header_length + r * record_length:header_length + (r + 1) * record_length] for r in range(counted)]
    table = DBF(path, encoding="cp1252")
    read = len(list(table)) + len(list(table.deleted))
    return counted, rows, read


def field_slices(directory, name):
    """Offset and width of every field, from the table's descriptors."""
    with open(os.path.join(directory, name), "rb") as f:
        head = f.read(32 * 64)
    fields, offset, at = {}, 1, 32
    while head[at] != 0x0D:
        fname = head[at:at + 11].split(b"\0")[0].decode("ascii")
        width = head[at + 16]
        fields[fname] = (offset, width)
        offset += width
        at += 32
    return fields


def walk(path):
    """Every entry of the tree in order, as (stored key, record)."""
    with open(path, "rb") as f:
        data = f.read()
    if len(data) < 2 * PAGE or data[:3] != b"TBX":
        raise ValueError("not an index file")
    if data[25] != 0:
        raise ValueError("left marked as being changed")
    root = struct.unpack("<I", data[11:15])[0]
    out = []

    def page(p, depth):
        if depth > 8 or p * PAGE + PAGE > len(data):
            raise ValueError("page %d out of the file" % p)
        b = data[p * PAGE:(p + 1) * PAGE]
        count = struct.unpack("<H", b[28:30])[0]
        left = struct.unpack("<I", b[24:28])[0]
        if left:
            page(left, depth + 1)
        for i in range(1, count + 1):
            e = b[32 * i:32 * i + 32]
            key = e[1:1 + min(e[0], STORED)]
            child, rec = struct.unpack("<II", e[24:32])
            out.append((key, rec))
            if child:
                page(child, depth + 1)

    page(root, 0)
    return out


def main():
    directory = sys.argv[1]
    faults = []
    tables = {}
    for name in ("CD_MAIN.DBF", "CD_TITLE.DBF"):
        counted, rows, read = records(directory, name)
        if read != counted:
            faults.append("%s: dbfread reads %d records, the header counts %d" % (name, read, counted))
        tables[name] = (counted, rows, field_slices(directory, name))
    for index, table, field in CHARACTER + [(i, t, None) for i, t in NUMERIC]:
        counted, rows, fields = tables[table]
        try:
            entries = walk(os.path.join(directory, index))
        except (OSError, ValueError) as e:
            faults.append("%s: %s" % (index, e))
            continue
        seen = [rec for _, rec in entries]
        if sorted(seen) != list(range(1, counted + 1)):
            faults.append("%s: entries for records %s, the table has %d" % (index, sorted(seen)[:10], counted))
            continue
        if field is None:
            continue
        offset, width = fields[field]
        previous = b""
        for stored, rec in entries:
            text = rows[rec - 1][offset:offset + width].decode("cp1252")
            key = character_key(text)
            if stored != key[:STORED]:
                faults.append("%s: record %d filed as %r, its key is %r" % (index, rec, stored, key))
            if key < previous:
                faults.append("%s: record %d out of order" % (index, rec))
            previous = key
    # Contents: no blank disc, no live track of no disc.
    counted, rows, fields = tables["CD_MAIN.DBF"]
    o, w = fields["LFD_NR"]
    oi, wi = fields["CD_ID"]
    numbers = set()
    for r, row in enumerate(rows, 1):
        if row[:1] == b"*":
            continue
        nr, ident = row[o:o + w].strip(), row[oi:oi + wi].strip()
        if not nr or not ident:
            faults.append("CD_MAIN.DBF: record %d is a blank disc" % r)
        else:
            numbers.add(int(nr))
    counted, rows, fields = tables["CD_TITLE.DBF"]
    o, w = fields["CD"]
    for r, row in enumerate(rows, 1):
        if row[:1] != b"*" and int(row[o:o + w].strip() or b"0") not in numbers:
            faults.append("CD_TITLE.DBF: record %d belongs to no disc" % r)
    if any(f.upper() == "CATALOG.JNL" for f in os.listdir(directory)):
        faults.append("a journal is left")
    for f in faults:
        print(f)
    sys.exit(1 if faults else 0)


main()
