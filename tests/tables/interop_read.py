"""Reads a table with dbfread, an independent dBASE reader, and compares every field with
the expectations the engine's test wrote. Usage: interop_read.py TABLE EXPECTED.
Expected lines: deleted flag, then per field its value in hex (cp1252 text) or '-'."""
import datetime
import sys

from dbfread import DBF

FIELDS = ["NAME", "COUNT", "PRICE", "DAY", "FLAG", "NOTE"]


def expected_value(field, text):
    if text is None:
        return "" if field == "NAME" else None
    if field == "NAME" or field == "NOTE":
        return text
    if field in ("COUNT", "PRICE"):
        return float(text)
    if field == "DAY":
        return datetime.date(int(text[:4]), int(text[4:6]), int(text[6:8]))
    if field == "FLAG":
        return text == "T"


def main():
    table, expected_path = sys.argv[1], sys.argv[2]
    rows = []
    with open(expected_path, encoding="ascii") as f:
        for line in f:
            parts = line.rstrip("\n").split("\t")
            values = [None if p == "-" else bytes.fromhex(p).decode("cp1252") for p in parts[1:]]
            rows.append((parts[0] == "1", values))
    dbf = DBF(table, encoding="cp1252", char_decode_errors="strict", load=True)
    if [f.name for f in dbf.fields] != FIELDS:
        print("fields:", [f.name for f in dbf.fields])
        return 1
    want_live = [v for d, v in rows if not d]
    want_deleted = [v for d, v in rows if d]
    problems = 0
    for kind, got_records, want_records in (("record", dbf.records, want_live),
                                             ("deleted record", dbf.deleted, want_deleted)):
        if len(got_records) != len(want_records):
            print("%s count %d, expected %d" % (kind, len(got_records), len(want_records)))
            problems += 1
            continue
        for n, (got, want) in enumerate(zip(got_records, want_records), 1):
            for field, text in zip(FIELDS, want):
                value = got[field]
                expect = expected_value(field, text)
                same = (value == expect) if not isinstance(expect, float) else (
                    value is not None and abs(value - expect) < 1e-9)
                if not same:
                    print("%s %d %s: %r, expected %r" % (kind, n, field, value, expect))
                    problems += 1
    print("compared %d records, %d problems" % (len(rows), problems))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
