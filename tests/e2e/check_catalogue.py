"""Reads the player's catalogue with dbfread, a dBASE reader nobody here wrote, told the
Windows-1252 code page, and checks the disc the end-to-end test entered.
Usage: check_catalogue.py DIRECTORY IDENTITY TOTAL_TIME TRACK_TIME..."""
import os
import sys

from dbfread import DBF

TITLES = ["Süße Träume", "Größenwahn", "Weiß der Geier", "Ölpest", "Übermorgen"]


def table(directory, name):
    for f in os.listdir(directory):
        if f.upper() == name:
            return list(DBF(os.path.join(directory, f), encoding="cp1252"))
    raise SystemExit("no " + name)


def expect(what, got, wanted):
    if got != wanted:
        raise SystemExit("%s: %r, expected %r" % (what, got, wanted))


def main():
    directory, identity, total = sys.argv[1], sys.argv[2], sys.argv[3]
    times = sys.argv[4:]
    discs = table(directory, "CD_MAIN.DBF")
    expect("discs", len(discs), 1)
    d = discs[0]
    expect("field order", list(d.keys()),
           ["LFD_NR", "CD_ID", "TITEL", "INTERPRET", "ANMERKUNG", "PLAYLIST", "TOT_ZEIT", "TOT_TITEL", "PLAYMODE"])
    expect("LFD_NR", d["LFD_NR"], 1)
    expect("CD_ID", d["CD_ID"], identity)
    expect("TITEL", d["TITEL"], "Blühende Landschaften")
    expect("INTERPRET", d["INTERPRET"], "Die Ärzte")
    expect("ANMERKUNG", d["ANMERKUNG"], "Geschenk für Jürgen")
    expect("TOT_ZEIT", d["TOT_ZEIT"], total)
    expect("TOT_TITEL", d["TOT_TITEL"], len(times))
    expect("PLAYMODE", d["PLAYMODE"], 3)
    expect("PLAYLIST", d["PLAYLIST"], "03-01")
    tracks = table(directory, "CD_TITLE.DBF")
    expect("tracks", len(tracks), len(times))
    for i, t in enumerate(tracks):
        n = i + 1
        expect("field order", list(t.keys()), ["TITLE", "CD", "TITEL_NR", "TITEL", "INTERPRET", "ZEIT"])
        expect("TITLE %d" % n, t["TITLE"], "001:%02d" % n)
        expect("CD %d" % n, t["CD"], 1)
        expect("TITEL_NR %d" % n, t["TITEL_NR"], n)
        expect("TITEL %d" % n, t["TITEL"], TITLES[i])
        expect("INTERPRET %d" % n, t["INTERPRET"], "Gäste" if n == 2 else "")
        expect("ZEIT %d" % n, t["ZEIT"], times[i])
    print("ok")


main()
