// discid: the ids of a disc image or of the disc in a drive, read through the
// same "cdaudio" device the player reads it through.
#include <unistd.h>

#include <cstdio>

#include "catalogue/DiscIds.h"
#include "catalogue/tool/CatalogueSnapshot.h"
#include "catalogue/tool/Commands.h"
#include "cdaudio/CdAudioDevice.h"
#include "tables/DbError.h"
#include "tables/DbFile.h"
#include "tables/IndexKeys.h"

namespace diskorax::tool {

namespace {

constexpr const char* kDiscIdUsage =
    "usage: diskora-catalogue [--catalogue DIR] discid IMAGE|DEVICE\n"
    "\n"
    "For a disc image (a .cue sheet, .toc, .nrg) or a CD drive (/dev/cdrom): the disc's\n"
    "identity in the catalogue, its CDDB (freedb) disc id, its MusicBrainz disc id with\n"
    "the address to look it up at, and whether the catalogue holds the disc.\n";

void Line(const char* label, const std::string& value) { std::printf("%-20s %s\n", label, value.c_str()); }

// The device names what it cannot open on standard error; that reason goes
// into the one line of the refusal instead.
int16_t OpenQuietly(CdAudioDevice& device, const std::string& drive, std::string* reason) {
  std::fflush(stderr);
  FILE* said = std::tmpfile();
  int saved = said ? dup(2) : -1;
  if (saved >= 0) dup2(fileno(said), 2);
  int16_t error = device.OpenDrive(drive);
  if (saved >= 0) {
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
    std::rewind(said);
    char line[512] = {};
    if (std::fgets(line, sizeof line, said)) {
      std::string r = line;
      while (!r.empty() && (r.back() == '\n' || r.back() == '\r')) r.pop_back();
      for (const std::string prefix : {std::string("cdaudio: "), "\"" + drive + "\": "})
        if (r.rfind(prefix, 0) == 0) r.erase(0, prefix.size());
      *reason = r;
    }
  }
  if (said) std::fclose(said);
  return error;
}

}  // namespace

int DiscIdOf(const Context& c, const Args& args) {
  if (WantsHelp(args)) return Usage(kDiscIdUsage);
  if (args.size() != 1 || args[0].rfind("--", 0) == 0)
    return Usage(kDiscIdUsage, args.empty() ? "no disc image or drive given" : "one disc image or drive, please");
  CdAudioDevice device(0);
  std::string reason;
  int16_t error = OpenQuietly(device, args[0], &reason);
  if (error == 291) return Refuse(args[0] + ": in use by another program");
  if (error != 0)
    return Refuse(args[0] + ": cannot be opened as a CD drive or disc image" + (reason.empty() ? "" : ": " + reason));
  if (!device.IsReady()) return Refuse(args[0] + ": no audio disc ready");
  FrameToc frames;
  if (!device.GetFrameToc(frames.starts, frames.leadout) || !frames.Valid())
    return Refuse(args[0] + ": the table of contents cannot be read");
  device.Close();

  const std::string identity = DiscIdentity(DeviceToc(frames));
  MusicBrainzDisc mb = MusicBrainzDiscId(frames);
  Line("catalogue identity", identity);
  Line("CDDB disc id", CddbDiscId(frames));
  Line("MusicBrainz disc id", mb.id.empty() ? "-" : mb.id);
  Line("MusicBrainz lookup", mb.lookupUrl.empty() ? "-" : mb.lookupUrl);

  std::string why;
  auto s = CatalogueSnapshot::Read(c.dir, &why);
  if (!s) {
    Line("in the catalogue", FileExists(c.dir + "CD_MAIN.DBF") == dbeFileNotFound ? "no (there is no catalogue in " + c.dir + ")"
                                                                               : "unknown (" + why + ")");
    return kDone;
  }
  // As the player looks a disc up: identities that differ only in their
  // separators are one disc to it; the same text is taken first.
  const SnapshotDisc* hit = nullptr;
  std::vector<SnapshotDisc> discs = s->Discs(1);
  for (const auto& d : discs)
    if (s->Disc(d, "CD_ID") == identity) {
      hit = &d;
      break;
    }
  if (!hit)
    for (const auto& d : discs)
      if (CharacterKey(s->Disc(d, "CD_ID")) == CharacterKey(identity)) {
        hit = &d;
        break;
      }
  if (!hit) Line("in the catalogue", "no");
  else
    Line("in the catalogue", "disc " + std::to_string(hit->number) + ": " +
                                 Utf8(s->Disc(*hit, "INTERPRET") + " / " + s->Disc(*hit, "TITEL")));
  return kDone;
}

}  // namespace diskorax::tool
