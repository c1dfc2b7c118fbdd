#!/usr/bin/python3
"""Changes a catalogue's tables as another dBASE program does, with
python3-dbf, which knows nothing of the index files. Arguments: the folder,
then one action:
  title DISC TEXT      the title of disc record DISC (from 1)
  identity DISC TEXT   its CD_ID
  blank-disc           a blank disc record appended
  stray-track CD       a track record of disc CD appended
  delete-track REC     track record REC marked deleted"""
import sys

import dbf

folder, action, args = sys.argv[1], sys.argv[2], sys.argv[3:]


def table(name):
    t = dbf.Table(folder + "/" + name, codepage="cp1252")
    t.open(dbf.READ_WRITE)
    return t


if action in ("title", "identity"):
    t = table("CD_MAIN.DBF")
    with t[int(args[0]) - 1] as r:
        setattr(r, "titel" if action == "title" else "cd_id", args[1])
elif action == "blank-disc":
    t = table("CD_MAIN.DBF")
    t.append()
elif action == "stray-track":
    t = table("CD_TITLE.DBF")
    t.append({"title": "0%s:01" % args[0], "cd": int(args[0]), "titel_nr": 1, "titel": "Fremd", "zeit": "1:00"})
elif action == "delete-track":
    t = table("CD_TITLE.DBF")
    dbf.delete(t[int(args[0]) - 1])
else:
    sys.exit("unknown action " + action)
t.close()
