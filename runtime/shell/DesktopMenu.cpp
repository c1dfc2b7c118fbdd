/*
 * Keeps program groups and their items as freedesktop files under the user's data and config
 * directories. A group is a pair of files, a directory entry with the shown name and a merged menu
 * file that includes one category; an item is a launcher carrying that category. Nothing is held
 * in memory but the two base paths, which ForUser has to fill first: paths, categories and
 * existence checks are derived afresh from the group and title text through Slug. AddItem needs
 * the pair CreateGroup writes, and DeleteGroup finds the launchers again by file name and
 * category.
 */
#include "shell/DesktopMenu.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <vector>

#include "runtime/text.h"
#include "shell/CommandLine.h"

namespace rt {
namespace {

// Begins the file names built here and is also what DeleteGroup searches for, so with another
// value groups already on disk would no longer be found.
constexpr const char* kPrefix = "diskora-";

// Windows-1252 lower case by adding 0x20. 0xD7 is the multiplication sign amid the capital
// letters; shifted, it would become 0xF7, the division sign.
unsigned char Lower(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return static_cast<unsigned char>(c + 0x20);
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<unsigned char>(c + 0x20);
  return c;
}

// Turns a name into a file name part: lower case letters and digits stay, each run of other bytes
// becomes one '-', and none is left at either end. "Games" gives "games" with no loss; "My Games"
// gives "my-games", which differs from "my games", so a hash is added. Names that differ just in
// case share a slug on purpose of the lower-casing; an empty name gives an empty slug.
std::string Slug(const std::string& name, bool* lossy) {
  std::string slug;
  std::string lower;
  for (unsigned char c : name) {
    unsigned char l = Lower(c);
    lower += static_cast<char>(l);
    bool keep = (l >= 'a' && l <= 'z') || (l >= '0' && l <= '9');
    if (keep) {
      slug += static_cast<char>(l);
    } else if (!slug.empty() && slug.back() != '-') {
      slug += '-';
    }
  }
  while (!slug.empty() && slug.back() == '-') slug.pop_back();
  *lossy = slug != lower;
  if (*lossy) {
    // FNV-1a over the lower-cased name, not the slug, so "a b" and "a+b", both "a-b" as slugs, get
    // different endings. The ending is part of file names on disk: changing the hash would orphan
    // existing groups and items.
    uint32_t h = 2166136261u;
    for (unsigned char c : lower) h = (h ^ c) * 16777619u;
    char hex[10];
    std::snprintf(hex, sizeof hex, "%08x", h);
    // With no letter or digit in the name, as in "+++", the eight hex digits are the whole slug.
    slug += slug.empty() ? hex : std::string("-") + hex;
  }
  return slug;
}

// A value of type string or localestring: the escapes of the desktop entry
// format, and no control characters (a newline would start a new key).
std::string EscapeValue(const std::string& utf8) {
  std::string out;
  for (char c : utf8) {
    if (c == '\\') {
      out += "\\\\";
    } else if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
      out += ' ';
    } else {
      out += c;
    }
  }
  return out;
}

// Whether a command word or a directory can stand in a launcher as it is.
// Control characters (C0, DEL, and the C1 ones the code page's unassigned
// bytes become) have no form in a desktop entry's value: written as blanks
// they would split an argument or change a path, so such an item is refused.
bool LauncherCanHold(const std::string& ansi) {
  for (char ch : ansi) {
    char32_t cp = AnsiToUnicode(static_cast<unsigned char>(ch));
    if (cp < 0x20 || (cp >= 0x7F && cp < 0xA0)) return false;
  }
  return true;
}

// Covers element text, the one place it is used; quotes are left alone, so the result does not
// suit an attribute value.
std::string XmlEscape(const std::string& s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      default: out += c;
    }
  }
  return out;
}

// Creates missing parents first by calling itself on the path up to the last slash; the test for
// slash > 0 ends this below the root. EEXIST counts as success because another process may create
// the directory between stat and mkdir.
bool MakeDirs(const std::string& dir) {
  if (dir.empty()) return false;
  struct stat st;
  if (stat(dir.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
  size_t slash = dir.find_last_of('/');
  if (slash != std::string::npos && slash > 0 && !MakeDirs(dir.substr(0, slash))) return false;
  return mkdir(dir.c_str(), 0700) == 0 || errno == EEXIST;
}

// Writes a temporary file beside the target and renames it over it, so a reader finds the old text
// or the new one, not a half-written file. The same directory keeps both on one file system, which
// rename needs.
bool WriteWhole(const std::string& path, const std::string& text) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos || !MakeDirs(path.substr(0, slash))) return false;
  std::string temp = path + ".new-" + std::to_string(getpid());
  int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  const char* p = text.data();
  size_t left = text.size();
  bool ok = true;
  while (left > 0) {
    ssize_t w = write(fd, p, left);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) {
      ok = false;
      break;
    }
    p += w;
    left -= static_cast<size_t>(w);
  }
  // close stands first so that it runs even after a failed write; its own error counts too, since
  // some file systems report a write failure there.
  ok = (close(fd) == 0) && ok;
  if (!ok || rename(temp.c_str(), path.c_str()) != 0) {
    unlink(temp.c_str());
    return false;
  }
  return true;
}

// The dot has to lie in the last path component: "/a.d/icon" is refused because a slash follows
// its last dot.
bool ImageFile(const std::string& path) {
  if (path.empty() || path[0] != '/') return false;
  size_t dot = path.rfind('.');
  if (dot == std::string::npos || path.find('/', dot) != std::string::npos) return false;
  std::string ext = path.substr(dot + 1);
  for (char& c : ext) c = static_cast<char>(Lower(static_cast<unsigned char>(c)));
  return ext == "png" || ext == "svg" || ext == "xpm";
}

// The theme name of an image in an icon theme folder, else empty.
std::string ThemeIconName(const std::string& path) {
  // .../icons/<theme>/<size>/<context>/<name>.png
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    parts.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  // An absolute path has an empty first part, hence six at least.
  // "/usr/share/icons/hicolor/48x48/apps/foo.png" splits into eight, and the fifth from the end is
  // "icons", so the result is "foo".
  if (parts.size() < 6 || parts[parts.size() - 5] != "icons") return std::string();
  const std::string& file = parts.back();
  size_t dot = file.rfind('.');
  std::string ext = dot == std::string::npos ? std::string() : file.substr(dot + 1);
  if (ext != "png" || dot == 0) return std::string();
  std::string name = file.substr(0, dot);
  for (char c : name) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
              c == '.';
    if (!ok) return std::string();
  }
  return name;
}

// A ';'-separated list with its empty entries dropped and each entry ended by
// ';', as a launcher's list values are written. Nothing when an entry fails
// `valid`.
template <typename Valid>
std::optional<std::string> LauncherList(const std::string& list, Valid valid) {
  // "Audio;;Video" becomes "Audio;Video;". An empty list gives an empty string, which callers must
  // tell apart from the refusal of a bad entry.
  std::string out;
  size_t start = 0;
  while (start < list.size()) {
    size_t end = list.find(';', start);
    if (end == std::string::npos) end = list.size();
    std::string name = list.substr(start, end - start);
    start = end + 1;
    if (name.empty()) continue;
    if (!valid(name)) return std::nullopt;
    out += name + ";";
  }
  return out;
}

bool NameCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
}

// Main categories of the desktop menu ("AudioVideo", "Player"): letters,
// digits and '-'.
std::optional<std::string> MainCategories(const std::string& list) {
  return LauncherList(list, [](const std::string& name) {
    for (char c : name)
      if (!NameCharacter(c)) return false;
    return true;
  });
}

// Media types: type/subtype of letters, digits and "-+.".
std::optional<std::string> MediaTypes(const std::string& list) {
  return LauncherList(list, [](const std::string& name) {
    size_t slash = name.find('/');
    // Exactly one slash with text on both sides: "audio/x-wav" passes, while "audio", "audio/",
    // "/x-wav" and "a/b/c" do not. The accepted list goes into the launcher unescaped, so this
    // check is what keeps line breaks out of it.
    if (slash == std::string::npos || slash == 0 || slash + 1 == name.size() ||
        name.find('/', slash + 1) != std::string::npos)
      return false;
    for (char c : name)
      if (!NameCharacter(c) && c != '+' && c != '.' && c != '/') return false;
    return true;
  });
}

// Ties items to their group: the menu file includes this category and each launcher written by
// AddItem lists it, so both must come from here.
std::string Category(const std::string& group) { return "X-Diskora-" + DesktopMenu::GroupId(group); }

}  // namespace

// A base directory variable counts only when it holds an absolute path; otherwise the fallback
// below the home directory is used, with the password database standing in for an unusable HOME.
// Answers false if either base stays empty.
bool DesktopMenu::ForUser(DesktopMenu* menu) {
  const char* home = std::getenv("HOME");
  if (!home || home[0] != '/') {
    struct passwd* pw = getpwuid(getuid());
    home = pw ? pw->pw_dir : nullptr;
  }
  auto base = [home](const char* var, const char* fallback) -> std::string {
    const char* v = std::getenv(var);
    if (v && v[0] == '/') return v;
    if (home && home[0] == '/') return std::string(home) + fallback;
    return "";
  };
  menu->dataHome_ = base("XDG_DATA_HOME", "/.local/share");
  menu->configHome_ = base("XDG_CONFIG_HOME", "/.config");
  return !menu->dataHome_.empty() && !menu->configHome_.empty();
}

std::string DesktopMenu::GroupId(const std::string& name) {
  bool lossy;
  return Slug(name, &lossy);
}

std::string DesktopMenu::DirectoryFile(const std::string& group) const {
  return dataHome_ + "/desktop-directories/" + kPrefix + GroupId(group) + ".directory";
}

std::string DesktopMenu::MenuFile(const std::string& group) const {
  return configHome_ + "/menus/applications-merged/" + kPrefix + GroupId(group) + ".menu";
}

// Titles with the same slug share a file, so adding "Editor" and then "EDITOR" to a group replaces
// the first launcher.
std::string DesktopMenu::ItemFile(const std::string& group, const std::string& title) const {
  bool lossy;
  return dataHome_ + "/applications/" + kPrefix + GroupId(group) + "-" + Slug(title, &lossy) + ".desktop";
}

// Both files must exist. A group whose creation stopped after the directory entry counts as
// absent, and CreateGroup can simply be run again.
bool DesktopMenu::HasGroup(const std::string& name) const {
  struct stat st;
  return !name.empty() && stat(DirectoryFile(name).c_str(), &st) == 0 && stat(MenuFile(name).c_str(), &st) == 0;
}

bool DesktopMenu::CreateGroup(const std::string& name) {
  if (name.empty() || dataHome_.empty() || configHome_.empty()) return false;
  std::string id = kPrefix + GroupId(name);
  std::string directory =
      "[Desktop Entry]\n"
      "Type=Directory\n"
      "Version=1.0\n"
      "Name=" + EscapeValue(AnsiToUtf8(name)) + "\n"
      "Icon=folder\n";
  std::string menu =
      "<!DOCTYPE Menu PUBLIC \"-//freedesktop//DTD Menu 1.0//EN\"\n"
      " \"http://www.freedesktop.org/standards/menu-spec/1.0/menu.dtd\">\n"
      "<Menu>\n"
      "  <Name>Applications</Name>\n"
      "  <Menu>\n"
      "    <Name>" + XmlEscape(id) + "</Name>\n"
      "    <Directory>" + XmlEscape(id) + ".directory</Directory>\n"
      "    <Include>\n"
      "      <Category>" + XmlEscape(Category(name)) + "</Category>\n"
      "    </Include>\n"
      "  </Menu>\n"
      "</Menu>\n";
  // The folder's entry first: a menu file naming a missing entry would show
  // an unnamed folder.
  return WriteWhole(DirectoryFile(name), directory) && WriteWhole(MenuFile(name), menu);
}

// Checks every input before writing, so a refused item leaves no file behind. A command line of ""
// alone is refused too: it splits into one word, but an empty one.
bool DesktopMenu::AddItem(const std::string& group, const DesktopItem& item) {
  if (!HasGroup(group)) return false;
  std::optional<std::vector<std::string>> words = SplitCommandLine(item.commandLine);
  if (!words || words->empty() || (*words)[0].empty()) return false;
  for (const std::string& w : *words)
    if (!LauncherCanHold(w)) return false;
  if (!LauncherCanHold(item.directory)) return false;
  std::optional<std::string> categories = MainCategories(item.categories);
  if (!categories) return false;
  std::optional<std::string> mimeTypes = MediaTypes(item.mimeTypes);
  if (!mimeTypes) return false;

  std::string title = item.title;
  if (title.empty()) {
    const std::string& program = (*words)[0];
    size_t slash = program.rfind('/');
    title = slash == std::string::npos ? program : program.substr(slash + 1);
  }
  std::string exec;
  for (const std::string& w : *words) {
    if (!exec.empty()) exec += ' ';
    // Quoted here for the Exec key, then escaped once more by EscapeValue as a string value; the
    // order matters, because a reader undoes the string escapes first.
    exec += QuoteExecArgument(AnsiToUtf8(w));
  }
  // QuoteExecArgument would double the '%' and turn the code into plain text.
  if (!mimeTypes->empty()) exec += " %U";   // a field code, not an argument: unquoted
  std::string icon = "application-x-executable";
  if (ImageFile(item.iconFile)) {
    std::string themed = ThemeIconName(item.iconFile);
    icon = themed.empty() ? AnsiToUtf8(item.iconFile) : themed;
  }

  std::string entry =
      "[Desktop Entry]\n"
      "Type=Application\n"
      "Version=1.0\n"
      "Name=" + EscapeValue(AnsiToUtf8(title)) + "\n"
      "Exec=" + EscapeValue(exec) + "\n"
      "Icon=" + EscapeValue(icon) + "\n";
  if (!item.directory.empty()) entry += "Path=" + EscapeValue(AnsiToUtf8(item.directory)) + "\n";
  // The checked list already ends in ';' or is empty, so the group's category can follow directly:
  // "AudioVideo;" and group "Games" give "AudioVideo;X-Diskora-games;". It has to stay last, as
  // DeleteGroup looks for it at the end of the line.
  entry +=
      "Terminal=false\n"
      "Categories=" + *categories + Category(group) + ";\n";
  if (!mimeTypes->empty()) entry += "MimeType=" + *mimeTypes + "\n";
  return WriteWhole(ItemFile(group, title), entry);
}

bool DesktopMenu::DeleteGroup(const std::string& name) {
  if (!HasGroup(name)) return false;
  // Launchers are ours when both the file name and the category say so.
  std::string apps = dataHome_ + "/applications";
  // The prefix alone is not enough: for group "a" it is "diskora-a-", which also begins the
  // launchers of a group "a-b". The category decides between them.
  std::string start = kPrefix + GroupId(name) + "-";
  // The group's category is the last of the Categories line.
  std::string mark = Category(name) + ";";
  if (DIR* d = opendir(apps.c_str())) {
    while (dirent* e = readdir(d)) {
      std::string file = e->d_name;
      // The length test comes before the subtraction of 8, the length of ".desktop", which would
      // wrap around for a shorter name.
      if (file.compare(0, start.size(), start) != 0 || file.size() < 8 ||
          file.compare(file.size() - 8, 8, ".desktop") != 0)
        continue;
      std::string path = apps + "/" + file;
      FILE* f = std::fopen(path.c_str(), "rb");
      if (!f) continue;
      std::string text(8192, '\0');
      text.resize(std::fread(text.data(), 1, text.size(), f));
      std::fclose(f);
      size_t at = text.find("\nCategories=");
      if (at == std::string::npos) continue;
      // 12 is the length of the searched text, line break included, so the line starts right after
      // the '='.
      size_t from = at + 12, end = text.find('\n', from);
      std::string line = text.substr(from, end == std::string::npos ? std::string::npos : end - from);
      // The category must be the whole line or follow a ';', so that the tail of a longer category
      // name does not match.
      bool ours = line.size() >= mark.size() && line.compare(line.size() - mark.size(), mark.size(), mark) == 0 &&
                  (line.size() == mark.size() || line[line.size() - mark.size() - 1] == ';');
      if (ours) unlink(path.c_str());
    }
    closedir(d);
  }
  // The menu file goes first, so no menu is left naming a missing directory entry. The second
  // unlink is tried even when the first fails, and the answer is true only if both succeed.
  bool ok = unlink(MenuFile(name).c_str()) == 0;
  return unlink(DirectoryFile(name).c_str()) == 0 && ok;
}

}  // namespace rt
