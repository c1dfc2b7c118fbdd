"""Writes a dBASE III table with memo file using python-dbf, an independent dBASE writer,
and the expectations the engine's test compares with. Usage: interop_write.py TABLE EXPECTED."""
import sys

import dbf

ROWS = [
    ("M\u00fcller & S\u00f6hne", 5, 12.5, (2024, 2, 29), True, "Gr\u00fc\u00dfe aus K\u00f6ln"),
    ("Stra\u00dfe", -42, -3.25, (1999, 12, 31), False, "x" * 1500 + " Ende"),
    ("deleted one", 7, 0.0, (2000, 1, 1), True, "gone"),
    ("Jos\u00e9 exactly twenty", 999999, 99999.99, None, None, None),
    ("", None, None, None, False, "line one\r\nline two"),
]
DELETED = {2}


def main():
    path, expected_path = sys.argv[1], sys.argv[2]
    table = dbf.Table(path, "NAME C(20); COUNT N(6,0); PRICE N(8,2); DAY D; FLAG L; NOTE M",
                      dbf_type="db3", codepage="cp1252")
    table.open(dbf.READ_WRITE)
    for name, count, price, day, flag, note in ROWS:
        table.append((name, count, price, dbf.Date(*day) if day else None, flag, note or ""))
    for i in DELETED:
        dbf.delete(table[i])
    table.close()
    with open(expected_path, "w", encoding="ascii") as out:
        for i, (name, count, price, day, flag, note) in enumerate(ROWS):
            texts = [
                name or None,
                None if count is None else "%d" % count,
                None if price is None else "%.2f" % price,
                None if day is None else "%04d%02d%02d" % day,
                None if flag is None else ("T" if flag else "F"),
                note or None,
            ]
            fields = ["-" if t is None else t.encode("cp1252").hex() for t in texts]
            out.write("\t".join(["1" if i in DELETED else "0"] + fields) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
