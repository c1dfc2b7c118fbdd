// import-cddb: discs from local CDDB (xmcd) files, stored as the player's
// disc dialog stores a disc entered with these titles, under the identity
// the player computes for the same disc in a drive.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <strings.h>
#include <sys/stat.h>

#include "catalogue/Catalogue.h"
#include "catalogue/CatalogueCheck.h"
#include "catalogue/CatalogueLock.h"
#include "catalogue/CatalogueSchema.h"
#include "catalogue/DiscIds.h"
#include "catalogue/tool/Commands.h"
#include "catalogue/tool/XmcdFile.h"
#include "tables/DbError.h"
#include "tables/DbFile.h"

namespace diskorax::tool {

namespace {

constexpr const char* kImportUsage =
    "usage: diskora-catalogue [--catalogue DIR] import-cddb [--replace] FILE...\n"
    "\n"
    "Stores the disc of each local CDDB (xmcd) file with its titles, under the identity\n"
    "the player computes for that disc in a drive, so that the player recognises it.\n"
    "DTITLE gives performer and title (\"Artist / Title\"), TTITLEn the track titles\n"
    "(\"Artist / Title\" on a disc by \"Various\"), EXTD the remark. Titles are cut\n"
    "to the catalogue's 40 characters, the remark to 20. A disc whose identity is stored\n"
    "already is left alone; --replace writes the file's titles over the stored ones.\n";

constexpr size_t kTextWidth = 40, kRemarkWidth = 20;
// The player's own text for a track without a title.
constexpr const char* kTrackTitle = "Titel %i";

// What the import had to change in a file's texts to store them.
struct Changes {
  bool cut = false;        // longer than the field
  bool replaced = false;   // characters the code page lacks, now "?"
};

// One line of the file's text, in the catalogue's code page, as the dialog
// would take it: line ends as blanks, at most `width` characters.
std::string Field(const std::string& utf8, size_t width, Changes* changes) {
  std::string text = Ansi(utf8);
  if (std::count(text.begin(), text.end(), '?') > std::count(utf8.begin(), utf8.end(), '?')) changes->replaced = true;
  for (char& ch : text)
    if (ch == '\n' || ch == '\r' || ch == '\t') ch = ' ';
  if (text.size() > width) {
    text.resize(width);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    changes->cut = true;
  }
  return text;
}

bool Various(const std::string& performer) {
  return strcasecmp(performer.c_str(), "Various") == 0 || strcasecmp(performer.c_str(), "Various Artists") == 0;
}

void CopyText(char* to, size_t size, const std::string& text) {
  std::snprintf(to, size, "%s", text.c_str());
}

}  // namespace

int ImportCddb(const Context& c, const Args& args) {
  if (WantsHelp(args)) return Usage(kImportUsage);
  bool replace = false;
  std::vector<std::string> files;
  for (const auto& a : args) {
    if (a == "--replace") replace = true;
    else if (a.rfind("--", 0) == 0) return Usage(kImportUsage, "unknown argument \"" + a + "\"");
    else files.push_back(a);
  }
  if (files.empty()) return Usage(kImportUsage, "no file given");

  struct stat folder;
  if (stat(c.dir.c_str(), &folder) != 0 || !S_ISDIR(folder.st_mode)) return Refuse("there is no folder " + c.dir);
  // One writer at a time, as between two players: a player that has the
  // catalogue open would not see the discs stored behind its back.
  CatalogueLock lock;
  CatalogueLock::Result locked = lock.Acquire(c.dir);
  if (locked == CatalogueLock::Result::kHeldElsewhere) {
    pid_t holder = CatalogueLock::Holder(c.dir);
    return Refuse("the catalogue in " + c.dir + " is open in a player" +
                  (holder ? " (process " + std::to_string(holder) + ")" : std::string()) + "; close it first");
  }
  if (locked == CatalogueLock::Result::kFailed)
    return Refuse("cannot lock the catalogue in " + c.dir + ": " + std::strerror(lock.Error()));
  // A catalogue is made where there is none, as the player makes one at its
  // first start; a mistyped folder should not go unnoticed.
  const bool fresh = FileExists(c.dir + "CD_MAIN.DBF") == dbeFileNotFound;
  CatalogueTables tables = OpenCatalogue(c.dir);
  if (tables.Open() && fresh) std::printf("a new catalogue was made in %s\n", c.dir.c_str());
  if (!tables.Open())
    return Refuse("cannot open the catalogue in " + c.dir + (tables.failedFile.empty() ? "" : ": " + tables.failedFile));
  // Opened as the player opens it: what an interrupted entry left is cleaned
  // before anything is stored.
  for (const CatalogueFinding& f : RepairCatalogue(tables.discs.get(), tables.tracks.get()))
    std::printf("catalogue: %s\n", f.text.c_str());
  Catalogue catalogue(tables.discs.get(), tables.tracks.get());

  int status = kDone;
  for (const std::string& file : files) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    if (!in) {
      status = Refuse(file + ": cannot be read");
      continue;
    }
    std::string why;
    std::optional<XmcdDisc> disc = ReadXmcd(bytes.str(), &why);
    if (!disc) {
      status = Refuse(file + ": " + why);
      continue;
    }
    if (disc->title.empty() || disc->performer.empty()) {
      status = Refuse(file + ": no disc title and performer (DTITLE=Artist / Title)");
      continue;
    }
    bool exact = true;
    FrameToc frames = XmcdFrameToc(*disc, &exact);
    DiscToc toc = DeviceToc(frames);
    const std::string identity = DiscIdentity(toc);

    Changes changes;
    DiscInfo info{};
    CopyText(info.title, sizeof info.title, Field(disc->title, kTextWidth, &changes));
    CopyText(info.performer, sizeof info.performer, Field(disc->performer, kTextWidth, &changes));
    CopyText(info.remark, sizeof info.remark, Field(disc->extended.substr(0, disc->extended.find('\n')), kRemarkWidth, &changes));
    info.isNew = 1;
    std::vector<TrackEntry> titles;
    const bool various = Various(disc->performer);
    for (size_t i = 0; i < disc->trackTitles.size(); ++i) {
      std::string title = disc->trackTitles[i], performer;
      size_t slash = title.find(" / ");
      if (various && slash != std::string::npos) {
        performer = title.substr(0, slash);
        title = title.substr(slash + 3);
      }
      TrackEntry e{Field(title, kTextWidth, &changes), std::nullopt};
      if (e.title.empty()) {
        char text[32];
        std::snprintf(text, sizeof text, kTrackTitle, static_cast<int>(i) + 1);
        e.title = text;
      }
      if (std::string p = Field(performer, kTextWidth, &changes); !p.empty()) e.performer = p;
      titles.push_back(std::move(e));
    }

    const std::string shown = Utf8(std::string(info.performer) + " / " + info.title);
    // As the player's entry sees it: identities that differ only in their
    // separators are the same disc.
    if (catalogue.FindDisc(identity)) {
      DiscRecord stored = catalogue.ReadDisc();
      if (!replace) {
        std::printf("%s: %s is stored already as disc %d (%s%s); left alone\n", file.c_str(), identity.c_str(),
                    stored.number, Utf8(stored.performer + " / " + stored.title).c_str(),
                    stored.identity == identity ? "" : (", as " + stored.identity).c_str());
        continue;
      }
      info.isNew = 0;
      // As in the disc dialog, an empty remark keeps the one stored.
      if (!info.remark[0]) CopyText(info.remark, sizeof info.remark, stored.remark);
      if (!catalogue.WriteEditedDisc(info, titles)) {
        const std::string& field = catalogue.RefusedField();
        status = Refuse(file + ": the catalogue did not take the titles of disc " + std::to_string(stored.number) +
                        (field.empty() ? std::string() : ": its " + field + " does not fit the field"));
        continue;
      }
      std::printf("%s: disc %d (%s) replaced: %s\n", file.c_str(), stored.number, identity.c_str(), shown.c_str());
    } else {
      int32_t number = 0;
      if (!catalogue.WriteNewDisc(info, toc, titles, &number)) {
        const std::string& field = catalogue.RefusedField();
        status = Refuse(file + ": the catalogue did not take the disc" +
                        (field.empty() ? std::string(" (the tables could not be written)")
                                       : ": its " + field + " does not fit the field"));
        continue;
      }
      std::printf("%s: stored as disc %d (%s): %s\n", file.c_str(), number, identity.c_str(), shown.c_str());
    }
    if (changes.cut) std::printf("%s: texts cut to the catalogue's field widths\n", file.c_str());
    if (changes.replaced)
      std::printf("%s: characters that Windows-1252, the catalogue's code page, lacks are stored as \"?\"\n",
                  file.c_str());
    if (!exact)
      std::printf("%s: the file gives the disc length in whole seconds only; the identity may be a second off\n",
                  file.c_str());
    if (!disc->discId.empty() && strcasecmp(disc->discId.c_str(), CddbDiscId(frames).c_str()) != 0)
      std::printf("%s: the file's DISCID %s is not the id of its offsets (%s)\n", file.c_str(), disc->discId.c_str(),
                  CddbDiscId(frames).c_str());
  }
  return status;
}

}  // namespace diskorax::tool
