// export: every field of both tables in UTF-8, for spreadsheets and scripts.
//
//   csv   RFC 4180: a header row, then one row per track with its disc's
//         fields in front; columns "CD_MAIN.<field>" and "CD_TITLE.<field>"
//         (both tables have TITEL and INTERPRET); CRLF line ends; a field
//         holding a comma, a quote or a line end is quoted, quotes doubled.
//         A disc without track records has one row with empty track fields.
//   json  an array of one object per disc: its fields by name, numeric
//         fields as numbers (null when blank), and "tracks", an array of
//         objects with the track fields.
//
// No byte-order mark: Python's csv and json read the file as it is, and
// LibreOffice takes UTF-8 from the text itself. Discs come by running
// number, tracks by track number. Track records of no disc are not
// exported (check reports them); their count goes to standard error.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include <unistd.h>

#include "catalogue/tool/CatalogueSnapshot.h"
#include "catalogue/tool/Commands.h"

namespace diskorax::tool {

namespace {

constexpr const char* kExportUsage =
    "usage: diskora-catalogue [--catalogue DIR] export --format csv|json [--output FILE]\n"
    "\n"
    "Every field of CD_MAIN and CD_TITLE in UTF-8, to standard output or FILE.\n"
    "csv: a header row, then one row per track with its disc's fields in front\n"
    "(columns CD_MAIN.<field>, CD_TITLE.<field>), quoted as RFC 4180 says.\n"
    "json: an array of one object per disc, its tracks in \"tracks\".\n";

std::string CsvField(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string q = "\"";
  for (char c : text) {
    if (c == '"') q += '"';
    q += c;
  }
  return q + "\"";
}

std::string JsonString(const std::string& utf8) {
  std::string j = "\"";
  for (unsigned char c : utf8) {
    if (c == '"' || c == '\\') {
      j += '\\';
      j += static_cast<char>(c);
    } else if (c < 0x20) {
      char e[8];
      std::snprintf(e, sizeof e, "\\u%04x", c);
      j += e;
    } else {
      j += static_cast<char>(c);
    }
  }
  return j + "\"";
}

// JSON's number syntax: -?(0|[1-9][0-9]*)(\.[0-9]+)?
bool JsonNumber(const std::string& t) {
  size_t i = t[0] == '-' ? 1 : 0;
  size_t digits = i;
  while (digits < t.size() && t[digits] >= '0' && t[digits] <= '9') ++digits;
  if (digits == i || (t[i] == '0' && digits > i + 1)) return false;
  if (digits == t.size()) return true;
  if (t[digits] != '.' || digits + 1 == t.size()) return false;
  for (size_t k = digits + 1; k < t.size(); ++k)
    if (t[k] < '0' || t[k] > '9') return false;
  return true;
}

std::string JsonValue(const SnapshotTable::Field& f, const std::string& ansi) {
  if (f.type != 'N' && f.type != 'F') return JsonString(Utf8(ansi));
  if (ansi.empty()) return "null";
  // What another program put into a numeric field need not be a number.
  return JsonNumber(ansi) ? ansi : JsonString(Utf8(ansi));
}

void Csv(const CatalogueSnapshot& s, std::string& out) {
  std::string header;
  for (const auto& f : s.discTable.fields) header += (header.empty() ? "" : ",") + CsvField("CD_MAIN." + f.name);
  for (const auto& f : s.trackTable.fields) header += "," + CsvField("CD_TITLE." + f.name);
  out += header + "\r\n";
  for (const SnapshotDisc& d : s.Discs(1)) {
    std::string disc;
    for (size_t i = 0; i < d.row->values.size(); ++i) disc += (i ? "," : "") + CsvField(Utf8(d.row->values[i]));
    auto row = [&](const SnapshotTable::Row* t) {
      std::string line = disc;
      for (size_t i = 0; i < s.trackTable.fields.size(); ++i) line += "," + (t ? CsvField(Utf8(t->values[i])) : "");
      out += line + "\r\n";
    };
    if (d.tracks.empty()) row(nullptr);
    for (const auto* t : d.tracks) row(t);
  }
}

void Json(const CatalogueSnapshot& s, std::string& out) {
  out += "[";
  bool firstDisc = true;
  for (const SnapshotDisc& d : s.Discs(1)) {
    out += firstDisc ? "\n  {" : ",\n  {";
    firstDisc = false;
    for (size_t i = 0; i < s.discTable.fields.size(); ++i)
      out += JsonString(s.discTable.fields[i].name) + ": " + JsonValue(s.discTable.fields[i], d.row->values[i]) + ", ";
    out += "\"tracks\": [";
    for (size_t k = 0; k < d.tracks.size(); ++k) {
      out += k ? ",\n    {" : "\n    {";
      for (size_t i = 0; i < s.trackTable.fields.size(); ++i)
        out += (i ? ", " : "") + JsonString(s.trackTable.fields[i].name) + ": " +
               JsonValue(s.trackTable.fields[i], d.tracks[k]->values[i]);
      out += "}";
    }
    out += d.tracks.empty() ? "]}" : "\n  ]}";
  }
  out += firstDisc ? "]\n" : "\n]\n";
}

}  // namespace

int Export(const Context& c, const Args& args) {
  if (WantsHelp(args)) return Usage(kExportUsage);
  std::string format, output;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--format" && i + 1 < args.size()) format = args[++i];
    else if (args[i] == "--output" && i + 1 < args.size()) output = args[++i];
    else return Usage(kExportUsage, "unknown argument \"" + args[i] + "\"");
  }
  if (format != "csv" && format != "json")
    return Usage(kExportUsage, format.empty() ? "no --format given" : "unknown format \"" + format + "\"");

  std::string why;
  auto s = CatalogueSnapshot::Read(c.dir, &why);
  if (!s) return Refuse("cannot read the catalogue in " + c.dir + ": " + why);
  std::string text;
  if (format == "csv") Csv(*s, text);
  else Json(*s, text);
  if (size_t orphans = s->OrphanTracks().size())
    std::fprintf(stderr, "diskora-catalogue: %zu track record%s of no disc not exported\n", orphans,
                 orphans == 1 ? "" : "s");

  if (output.empty()) {
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size()) return Refuse("cannot write the output");
    return kDone;
  }
  // Written beside the file and renamed over it: a failed export leaves what
  // was there.
  std::string temporary = output + ".part";
  FILE* f = std::fopen(temporary.c_str(), "wb");
  if (!f) return Refuse("cannot write " + output + ": " + std::strerror(errno));
  bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  ok = std::fflush(f) == 0 && ok;
  ok = fsync(fileno(f)) == 0 && ok;
  ok = std::fclose(f) == 0 && ok;
  if (!ok || std::rename(temporary.c_str(), output.c_str()) != 0) {
    int e = errno;
    std::remove(temporary.c_str());
    return Refuse("cannot write " + output + ": " + std::strerror(e));
  }
  return kDone;
}

}  // namespace diskorax::tool
