#!/usr/bin/python3
"""Reads a catalogue's export back with Python's csv and json, as a user's
script would (no options), and compares every field with what python3-dbfread
reads from the two tables. Arguments: catalogue folder, CSV file, JSON file,
number of discs expected. Prints what differs and exits 1."""
import csv
import json
import sys

from dbfread import DBF

folder, csv_path, json_path, disc_count = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
faults = []


def table(name):
    t = DBF(folder + "/" + name, encoding="cp1252", char_decode_errors="strict")
    return t.field_names, [dict(r) for r in t]


def text(v):
    if v is None:
        return ""
    if isinstance(v, str):
        return v.strip()
    return str(v)


disc_fields, discs = table("CD_MAIN.DBF")
track_fields, tracks = table("CD_TITLE.DBF")
discs.sort(key=lambda d: d["LFD_NR"])
tracks_of = {}
for t in tracks:
    tracks_of.setdefault(t["CD"], []).append(t)
for ts in tracks_of.values():
    ts.sort(key=lambda t: t["TITEL_NR"])
if len(discs) != disc_count:
    faults.append("dbfread reads %d discs, not %d" % (len(discs), disc_count))

# CSV: one row per track, disc fields in front.
expected_rows = []
for d in discs:
    for t in tracks_of.get(d["LFD_NR"], [None]):
        row = {"CD_MAIN." + f: text(d[f]) for f in disc_fields}
        row.update({"CD_TITLE." + f: (text(t[f]) if t else "") for f in track_fields})
        expected_rows.append(row)
with open(csv_path, newline="") as f:
    reader = csv.DictReader(f)
    header = reader.fieldnames
    rows = list(reader)
want_header = ["CD_MAIN." + f for f in disc_fields] + ["CD_TITLE." + f for f in track_fields]
if header != want_header:
    faults.append("csv header %r, not %r" % (header, want_header))
if rows != expected_rows:
    faults.append("csv rows differ:\n%r\n%r" % (rows, expected_rows))

# JSON: one object per disc with its tracks; numbers as numbers.
with open(json_path) as f:
    exported = json.load(f)
expected_json = []
for d in discs:
    o = {f: (d[f] if isinstance(d[f], (int, float)) or d[f] is None else d[f].strip()) for f in disc_fields}
    o["tracks"] = [{f: (t[f] if not isinstance(t[f], str) else t[f].strip()) for f in track_fields}
                   for t in tracks_of.get(d["LFD_NR"], [])]
    expected_json.append(o)
if exported != expected_json:
    faults.append("json differs:\n%r\n%r" % (exported, expected_json))

for fault in faults:
    print(fault)
sys.exit(1 if faults else 0)
