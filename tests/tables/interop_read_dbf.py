"""Reads a table's names and memos with python-dbf, an independent dBASE reader that ends a
memo at two 0x1A bytes, and compares them with the expectations the engine's test wrote.
Usage: interop_read_dbf.py TABLE EXPECTED. Expected lines: deleted flag, then the NAME and
NOTE values in hex (cp1252 text) or '-'."""
import sys

import dbf


def main():
    table, expected_path = sys.argv[1], sys.argv[2]
    want = []
    with open(expected_path, encoding="ascii") as f:
        for line in f:
            parts = line.rstrip("\n").split("\t")
            values = ["" if p == "-" else bytes.fromhex(p).decode("cp1252") for p in parts[1:]]
            want.append((parts[0] == "1", values[0], values[1]))
    t = dbf.Table(table, codepage="cp1252")
    t.open(dbf.READ_ONLY)
    problems = 0
    if len(t) != len(want):
        print("%d records, expected %d" % (len(t), len(want)))
        problems += 1
    for n, (record, (deleted, name, note)) in enumerate(zip(t, want), 1):
        got = (dbf.is_deleted(record), record["name"].rstrip(), record["note"])
        if got != (deleted, name, note):
            print("record %d: %r, expected %r" % (n, got, (deleted, name, note)))
            problems += 1
    t.close()
    print("compared %d records, %d problems" % (len(want), problems))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
