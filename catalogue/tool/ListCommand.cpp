// list and search: the discs as lines for a terminal.
//
//   disc   number, total time, track count, "performer / title"
//   track  indented: number, title, "(performer)" when the track has its own,
//          length
#include <cstdio>

#include "catalogue/DiscIdentity.h"
#include "catalogue/tool/CatalogueSnapshot.h"
#include "catalogue/tool/Commands.h"
#include "tables/IndexKeys.h"

namespace diskorax::tool {

namespace {

constexpr const char* kListUsage =
    "usage: diskora-catalogue [--catalogue DIR] list [--sort number|title|performer] [--tracks]\n"
    "\n"
    "One line a disc: running number, total time, number of tracks, performer / title,\n"
    "in the order of the running number (default), the title or the performer, as the\n"
    "player sorts them. --tracks adds each disc's tracks below it.\n";

constexpr const char* kSearchUsage =
    "usage: diskora-catalogue [--catalogue DIR] search TEXT\n"
    "\n"
    "The discs and tracks whose title or performer holds TEXT, compared as the\n"
    "catalogue's index compares: case, umlauts (\xC3\xA4 as ae, \xC3\x9F as ss) and everything but\n"
    "letters and digits do not matter. Each track found is shown below its disc.\n";

// On failure the refusal is already printed and *status holds kRefused, so the caller just returns
// it. On success *status stays as the caller set it.
std::optional<CatalogueSnapshot> Load(const Context& c, int* status) {
  std::string why;
  auto s = CatalogueSnapshot::Read(c.dir, &why);
  if (!s) *status = Refuse("cannot read the catalogue in " + c.dir + ": " + why);
  return s;
}

// Pads while the text is still Windows-1252, where one byte is one character; after Utf8 an umlaut
// would count twice. The size tests keep the unsigned subtraction from wrapping: "12" gets three
// blanks, while a number of six digits gets none and shifts the line.
void PrintDisc(const CatalogueSnapshot& s, const SnapshotDisc& d) {
  std::string line = s.Disc(d, "LFD_NR");
  line = std::string(line.size() < 5 ? 5 - line.size() : 0, ' ') + line;
  std::string time = s.Disc(d, "TOT_ZEIT"), count = s.Disc(d, "TOT_TITEL");
  line += "  " + std::string(time.size() < 6 ? 6 - time.size() : 0, ' ') + time;
  line += "  " + std::string(count.size() < 2 ? 2 - count.size() : 0, ' ') + count;
  line += "  " + s.Disc(d, "INTERPRET") + " / " + s.Disc(d, "TITEL");
  std::printf("%s\n", Utf8(line).c_str());
}

void PrintTrack(const CatalogueSnapshot& s, const SnapshotTable::Row* t) {
  std::string n = s.Track(t, "TITEL_NR");
  // The number ends in column 22 whether it has one digit or two: "7" gets 21 blanks, "12" gets
  // 20, so the full stops line up.
  std::string line(n.size() < 2 ? 22 - n.size() : 20, ' ');
  line += n + ". " + s.Track(t, "TITEL");
  if (std::string p = s.Track(t, "INTERPRET"); !p.empty()) line += " (" + p + ")";
  line += "  " + s.Track(t, "ZEIT");
  std::printf("%s\n", Utf8(line).c_str());
}

// The index's folding, a character at a time: the index's own walk over a
// whole text passes over the character after a removed one ("Die \xC4rzte"
// keeps its "\xC4"), which would hide words from a search.
std::string Fold(const std::string& text) {
  std::string folded;
  for (char ch : text) folded += CharacterKey(std::string(1, ch));
  return folded;
}

// `folded` must have been through Fold already and must not be empty, since an empty string is
// found in every text.
bool Holds(const std::string& text, const std::string& folded) {
  return Fold(text).find(folded) != std::string::npos;
}

}  // namespace

int List(const Context& c, const Args& args) {
  if (WantsHelp(args)) return Usage(kListUsage);
  int order = 1;
  bool tracks = false;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--tracks") {
      tracks = true;
    } else if (args[i] == "--sort" && i + 1 < args.size()) {
      // Takes the value along with the option, so the loop does not meet it as an argument; a
      // "--sort" at the very end falls through to the usage error.
      const std::string& o = args[++i];
      if (o == "number") order = 1;
      else if (o == "title") order = 2;
      else if (o == "performer") order = 3;
      else return Usage(kListUsage, "unknown order \"" + o + "\"");
    } else {
      return Usage(kListUsage, "unknown argument \"" + args[i] + "\"");
    }
  }
  int status = kDone;
  auto s = Load(c, &status);
  if (!s) return status;
  for (const SnapshotDisc& d : s->Discs(order)) {
    PrintDisc(*s, d);
    if (tracks)
      for (const auto* t : d.tracks) PrintTrack(*s, t);
  }
  return kDone;
}

int Search(const Context& c, const Args& args) {
  if (WantsHelp(args)) return Usage(kSearchUsage);
  if (args.empty()) return Usage(kSearchUsage, "no text to search for");
  std::string text;
  // Joins the arguments with single blanks, so several words can be searched for without quoting
  // them in the shell.
  for (const auto& a : args) text += (text.empty() ? "" : " ") + a;
  // Converted before folding because Fold goes byte by byte: a UTF-8 umlaut would reach it as two
  // unrelated characters and miss the stored one.
  const std::string folded = Fold(Ansi(text));
  // Text such as "..." folds to nothing and would match every disc, so it ends here as wrong
  // usage, before the catalogue is read.
  if (folded.empty()) return Usage(kSearchUsage, "the text has no letter or digit to search for");
  int status = kDone;
  auto s = Load(c, &status);
  if (!s) return status;
  for (const SnapshotDisc& d : s->Discs(1)) {
    // Title and performer are tested apart, so a text running from one into the other is not
    // found.
    bool disc = Holds(s->Disc(d, "TITEL"), folded) || Holds(s->Disc(d, "INTERPRET"), folded);
    std::vector<const SnapshotTable::Row*> hits;
    for (const auto* t : d.tracks)
      if (Holds(s->Track(t, "TITEL"), folded) || Holds(s->Track(t, "INTERPRET"), folded)) hits.push_back(t);
    // A disc is shown for its own match or for a track's; matched by its title alone, it appears
    // without tracks.
    if (!disc && hits.empty()) continue;
    PrintDisc(*s, d);
    for (const auto* t : hits) PrintTrack(*s, t);
  }
  // Finding nothing is no error: the output is empty and the status still kDone.
  return kDone;
}

}  // namespace diskorax::tool
