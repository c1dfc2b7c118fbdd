// Settings files: classic reads, writes that keep everything else, damaged
// files, and the runtime's home.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/resource.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "runtime/profile.h"
#include "support/TempDir.h"

namespace {

// Checks the profile calls against real files: a test plants exact bytes, makes its calls, then
// compares the answers or the whole file with what it expects. The Profile fixture gives each test
// a directory of its own and a path to a file that does not exist yet. Reads go through Get and
// List, while ReadFile shows what a write did to each byte, including those it should have left
// alone. The RuntimeHome fixture redirects the environment variables that decide where WIN.INI and
// bare file names live, and puts them back afterwards.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Binary mode keeps CR, LF and zero bytes as given. The temporary stream dies at the end of the
// statement, so the text is flushed and the file closed before a profile call opens it.
void WriteFile(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

class Profile : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = tmp_.path();
    path_ = dir_ + "/DISKORAX.INI";
  }

  // size is what the call is told about the buffer and must not exceed the 256 bytes of buf. A
  // smaller one tests the cutting of long values.
  std::string Get(const char* section, const char* key, const char* def, int size = 256) {
    char buf[256];
    int n = GetPrivateProfileString(section, key, def, buf, size, path_.c_str());
    // The count leaves out the closing zero, also for a cut value: "sndvol -x" read with size 4
    // gives "snd" and 3.
    EXPECT_EQ(n, static_cast<int>(std::string(buf).size()));
    return buf;
  }
  // A list answer, with its zeros, up to the double zero.
  std::string List(const char* section, int size, int* answered) {
    char buf[256];
    // The filler is not zero, so a terminator the call failed to write cannot be mistaken for one
    // that was there by chance.
    std::memset(buf, '#', sizeof buf);
    *answered = GetPrivateProfileString(section, nullptr, "unused", buf, size, path_.c_str());
    std::string out;
    // Stops at an empty name, which is a zero at the very start or straight after another zero,
    // and keeps the zero that ends each name before it.
    for (int i = 0; i + 1 < size && !(buf[i] == '\0' && (i == 0 || buf[i - 1] == '\0')); ++i) out.push_back(buf[i]);
    return out;
  }
  // Lists hidden names too, so a leftover shows up whatever it is called.
  std::string Listing() const {
    std::string out;
    DIR* d = opendir(dir_.c_str());
    while (dirent* e = d ? readdir(d) : nullptr) out += std::string(e->d_name) + "\n";
    if (d) closedir(d);
    return out;
  }

  testsupport::TempDir tmp_{"res_profile"};
  std::string dir_, path_;
};

// Each line serves a case: blanks around a value, an empty value, values that are no number or
// only start with one, a second section differing only in case, and comments inside and outside a
// section.
const char kSample[] =
    "; Diskora settings\n"
    "[Settings]\n"
    "Options = 9  \n"
    "Mixer=  sndvol -x   \n"
    "Empty=\n"
    "Sort=abc\n"
    "Minus=-3\n"
    "Lead=12abc\n"
    "\n"
    "[settings]\n"
    "Options=1\n"
    "[Other]\n"
    "; a comment in a section\n"
    "Key=Value\n";

TEST_F(Profile, ReadsFindNamesWithoutCaseTrimValuesAndFallBackToDefaults) {
  WriteFile(path_, kSample);
  struct Case { const char* section; const char* key; const char* def; const char* want; };
  const Case cases[] = {
      {"Settings", "Options", "x", "9"},
      {"SETTINGS", "options", "x", "9"},          // and the later [settings] is not read
      {"Settings", "Mixer", "", "sndvol -x"},
      {"Settings", "Empty", "def", ""},           // present, empty: not the default
      {"Settings", "Absent", "def", "def"},
      {"Settings", "Absent", nullptr, ""},
      {"Nowhere", "Key", "d", "d"},
      {" Other ", " Key ", "", "Value"},
      {"Other", "; a comment in a section", "no", "no"},
  };
  for (const Case& c : cases) EXPECT_EQ(Get(c.section, c.key, c.def), c.want) << c.section << "/" << c.key;
  EXPECT_EQ(Get("Settings", "Mixer", "", 4), "snd");   // cut to the buffer

  const char* f = path_.c_str();
  EXPECT_EQ(GetPrivateProfileInt("Settings", "Options", 0, f), 9u);
  // A key that is present never yields the default: "abc" has no leading digits and counts as 0,
  // while "12abc" below is read as far as the digits go.
  EXPECT_EQ(GetPrivateProfileInt("Settings", "Sort", 1, f), 0u);      // present but no number
  EXPECT_EQ(GetPrivateProfileInt("Settings", "Absent", 7, f), 7u);
  // The answer is unsigned, so a negative setting comes back wrapped round and has to be cast to a
  // signed type by whoever expects one.
  EXPECT_EQ(GetPrivateProfileInt("Settings", "Minus", 0, f), static_cast<UINT>(-3));
  EXPECT_EQ(GetPrivateProfileInt("Settings", "Lead", 0, f), 12u);
  EXPECT_EQ(GetPrivateProfileInt("Settings", "Absent", 1, (dir_ + "/missing.ini").c_str()), 1u);
}

TEST_F(Profile, NullSectionOrKeyListsTheNamesDoubleZeroTerminated) {
  WriteFile(path_, kSample);
  int n;
  // Each name counts with its own zero, 8 + 1 + 5 + 1 = 15, and the extra zero that ends the list
  // is not counted. The second [settings] is not listed again.
  EXPECT_EQ(List(nullptr, 256, &n), std::string("Settings\0Other\0", 15));
  EXPECT_EQ(n, 15);
  EXPECT_EQ(List("settings", 256, &n), std::string("Options\0Mixer\0Empty\0Sort\0Minus\0Lead\0", 36));
  EXPECT_EQ(n, 36);
  // In 10 bytes there is room for the eight letters and two closing zeros, so a cut list answers
  // size - 2 = 8.
  EXPECT_EQ(List(nullptr, 10, &n), std::string("Settings\0", 9));   // cut, still double-zero terminated
  EXPECT_EQ(n, 8);
  EXPECT_EQ(List("Nowhere", 256, &n), "");
  EXPECT_EQ(n, 0);
}

TEST_F(Profile, WritingAKeyChangesOneLineAndKeepsEverythingElse) {
  WriteFile(path_, kSample);
  ASSERT_TRUE(WritePrivateProfileString("settings", "OPTIONS", "5", path_.c_str()));
  std::string want = kSample;
  // 13 is the length of the old text with its two trailing blanks; the rewritten line loses them
  // and the blanks around the equals sign.
  want.replace(want.find("Options = 9  "), 13, "Options=5");   // the file's spelling of the key stays
  EXPECT_EQ(ReadFile(path_), want);

  ASSERT_TRUE(WritePrivateProfileString("Settings", "Window", "100,50", path_.c_str()));
  // The + 1 steps over the line end of Lead=12abc, so the new key goes before the blank line that
  // separates the sections, not after it.
  want.insert(want.find("\n\n[settings]") + 1, "Window=100,50\n");   // after the section's last key
  EXPECT_EQ(ReadFile(path_), want);

  ASSERT_TRUE(WritePrivateProfileString("New", "A", "  padded  ", path_.c_str()));
  // A new section is added at the end behind a blank line, and the value is stored without its
  // outer blanks.
  want += "\n[New]\nA=padded\n";
  EXPECT_EQ(ReadFile(path_), want);
  EXPECT_EQ(Get("new", "a", ""), "padded");
  EXPECT_EQ(Get("Other", "Key", ""), "Value");
  EXPECT_EQ(Listing().find(".tmp"), std::string::npos) << "temporary file left behind";
}

TEST_F(Profile, NullValueDeletesAKeyAndNullKeyDeletesTheSection) {
  WriteFile(path_, kSample);
  ASSERT_TRUE(WritePrivateProfileString("Settings", "Mixer", nullptr, path_.c_str()));
  EXPECT_EQ(Get("Settings", "Mixer", "gone"), "gone");
  EXPECT_EQ(Get("Settings", "Options", ""), "9");
  ASSERT_TRUE(WritePrivateProfileString("SETTINGS", nullptr, nullptr, path_.c_str()));
  // Both [Settings] and the later [settings] are removed, although reads use only the first;
  // otherwise the second would come to light after the deletion. The comment above the first
  // header belongs to no section and stays.
  EXPECT_EQ(ReadFile(path_), "; Diskora settings\n[Other]\n; a comment in a section\nKey=Value\n");
  // Deleting what is not there changes nothing and is no error.
  EXPECT_TRUE(WritePrivateProfileString("Settings", "Mixer", nullptr, path_.c_str()));
  EXPECT_TRUE(WritePrivateProfileString("Nowhere", nullptr, nullptr, path_.c_str()));
}

TEST_F(Profile, FirstWriteCreatesTheFileAndAMissingDirectoryFails) {
  ASSERT_TRUE(WritePrivateProfileString("Settings", "Sort", "1", path_.c_str()));
  // A new file starts with the header itself, without the blank line that goes before a section
  // added to existing text.
  EXPECT_EQ(ReadFile(path_), "[Settings]\nSort=1\n");
  std::string nowhere = dir_ + "/no/such/dir/DISKORAX.INI";
  EXPECT_FALSE(WritePrivateProfileString("Settings", "Sort", "1", nowhere.c_str()));
  // Even the first missing directory must not have been made on the way to failing.
  EXPECT_NE(access((dir_ + "/no").c_str(), F_OK), 0);
  // Deleting from a file that does not exist creates nothing.
  std::string other = dir_ + "/OTHER.INI";
  EXPECT_TRUE(WritePrivateProfileString("A", "B", nullptr, other.c_str()));
  EXPECT_NE(access(other.c_str(), F_OK), 0);
}

TEST_F(Profile, WritesThatWouldBreakTheFileAreRefusedAndChangeNothing) {
  WriteFile(path_, kSample);
  struct Case { const char* section; const char* key; const char* value; };
  // A line break in a value or name would start a new line of the file. A "]" in a section name,
  // or a key that holds "=" or begins with "[" or ";", would be read back as something else, and
  // empty names are refused too.
  const Case cases[] = {
      {"Settings", "Mixer", "a\n[Evil]\nx=y"}, {"Settings", "Mixer", "a\rb"}, {"Set]tings", "Mixer", "a"},
      {"Set\ntings", "Mixer", "a"},          {"Settings", "Mi=xer", "a"},    {"Settings", "[Mixer", "a"},
      {"Settings", ";Mixer", "a"},           {"Settings", "", "a"},          {"", "Mixer", "a"},
  };
  for (const Case& c : cases)
    EXPECT_FALSE(WritePrivateProfileString(c.section, c.key, c.value, path_.c_str())) << c.section << "/" << c.key;
  EXPECT_EQ(ReadFile(path_), kSample);
}

TEST_F(Profile, ReplacedByRenameSoAReaderOfTheOldFileSeesItWhole) {
  WriteFile(path_, kSample);
  chmod(path_.c_str(), 0640);
  // The descriptor stays bound to the old file, so it can still be read after the name has come to
  // stand for the new one.
  int fd = open(path_.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  ASSERT_TRUE(WritePrivateProfileString("Settings", "Options", "1234567", path_.c_str()));
  // sizeof counts the terminator, so the buffer is one byte longer than the sample and a file that
  // had grown in place would not compare equal.
  std::string old(sizeof kSample, '\0');
  ssize_t n = pread(fd, old.data(), old.size(), 0);
  close(fd);
  EXPECT_EQ(old.substr(0, static_cast<size_t>(n)), kSample);   // never rewritten in place
  struct stat st;
  ASSERT_EQ(stat(path_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);                         // the file's mode stays

  std::string link = dir_ + "/LINKED.INI";
  ASSERT_EQ(symlink(path_.c_str(), link.c_str()), 0);
  ASSERT_TRUE(WritePrivateProfileString("Settings", "Sort", "2", link.c_str()));
  // lstat looks at the link itself; stat would follow it and report a regular file even if the
  // link were intact.
  ASSERT_EQ(lstat(link.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));                            // a link stays a link
  EXPECT_EQ(Get("Settings", "Sort", ""), "2");
}

TEST_F(Profile, DamagedFileIsReadAsFarAsItGoesAndItsBytesSurviveAWrite) {
  // The length is given because the text holds zero bytes, at which a plain literal would end.
  // Together with the very long line it checks that parsing depends neither on C strings nor on a
  // fixed line buffer.
  std::string damaged = std::string("[Settings]\r\nA=1\r\n") + std::string("\0\x01\xFF junk\0=x\r\n", 14) +
                        std::string(100000, 'x') + "\r\n" + "=no key\r\n" + "[Broken\r\nB=2\r\nC=3";
  WriteFile(path_, damaged);
  EXPECT_EQ(Get("Settings", "A", ""), "1");
  EXPECT_EQ(Get("Broken", "B", ""), "2");   // a header without "]" still opens its section
  EXPECT_EQ(Get("Broken", "C", ""), "3");   // the last line has no line end
  int n;
  EXPECT_EQ(List(nullptr, 256, &n), std::string("Settings\0Broken\0", 16));

  ASSERT_TRUE(WritePrivateProfileString("Broken", "C", "4", path_.c_str()));
  std::string want = damaged;
  // The old last line is the three characters C=3 at the very end, so everything before them, junk
  // included, must come back byte for byte.
  want.replace(want.size() - 3, 3, "C=4\r\n");   // CR LF kept, and a final one added
  EXPECT_EQ(ReadFile(path_), want);
}

// Blanks are trimmed before the quotes come off, so those inside the quotes survive. The first and
// last characters must be the same kind of quote and two separate characters: a lone quote stays,
// and a doubled pair loses just its outer one.
TEST_F(Profile, OnePairOfMatchingQuotesIsTakenOffTheValue) {
  struct Case { const char* line; const char* want; };
  const Case cases[] = {
      {"k=\"a b\"", "a b"},       {"k=\" x\"", " x"},          {"k='y '", "y "},
      {"k=  \"a\"  ", "a"},       {"k=\"\"", ""},              {"k=\"\"x\"\"", "\"x\""},
      {"k=\"a'", "\"a'"},         {"k=\"", "\""},              {"k=a\"b\"", "a\"b\""},
      {"k=\"a\" b", "\"a\" b"},
  };
  for (const Case& c : cases) {
    WriteFile(path_, std::string("[S]\n") + c.line + "\n");
    EXPECT_EQ(Get("S", "k", "default"), c.want) << c.line;
  }
}

TEST_F(Profile, AByteOrderMarkIsSkippedOnReadAndKeptOnWrite) {
  WriteFile(path_, "\xEF\xBB\xBF[Settings]\r\nA=1\r\n");
  // Had the mark been taken as part of the first line, that line would not start with "[" and the
  // section would not be found.
  EXPECT_EQ(Get("Settings", "A", ""), "1");
  int n;
  EXPECT_EQ(List(nullptr, 256, &n), std::string("Settings\0", 9));
  ASSERT_TRUE(WritePrivateProfileString("Settings", "B", "2", path_.c_str()));
  EXPECT_EQ(ReadFile(path_), "\xEF\xBB\xBF[Settings]\r\nA=1\r\nB=2\r\n");
}

// A write changes its own line and nothing else: other lines' endings, a last
// line without one (or ending in a CR alone), stray bytes.
TEST_F(Profile, AWriteKeepsEveryByteOutsideTheLineItChanges) {
  struct Case { std::string before; const char* section; const char* key; const char* value; std::string after; };
  // A changed line keeps its own line end, even where the rest of the file uses another. An added
  // line follows the file's style, and a last line without an end gets one first: "A=1" with a
  // lone CR is completed to CR LF before B=2 goes below it with a plain LF.
  const Case cases[] = {
      {"[S]\nA=1\n[T]\nZ=0", "S", "A", "2", "[S]\nA=2\n[T]\nZ=0"},
      {"[S]\nA=1\n[T]\nZ=0\r", "S", "A", "2", "[S]\nA=2\n[T]\nZ=0\r"},
      {"[S]\r\nA=1\nB=2\r\n", "S", "A", "3", "[S]\r\nA=3\nB=2\r\n"},
      {"[S]\nA=1", "S", "B", "2", "[S]\nA=1\nB=2\n"},
      {"[S]\nA=1\r", "S", "B", "2", "[S]\nA=1\r\nB=2\n"},
      {"; a\rb\n[S]\nA=1\n  ; x  \n", "S", "A", "2", "; a\rb\n[S]\nA=2\n  ; x  \n"},
      {std::string("[S]\nA=1\n\0\xFF\n", 11), "S", "A", "2", std::string("[S]\nA=2\n\0\xFF\n", 11)},
      {"\xEF\xBB\xBF[S]\nA=\"1\"\n", "S", "A", "2", "\xEF\xBB\xBF[S]\nA=2\n"},
      {"[S]\nA=1\n[T]\nZ=0", "T", nullptr, nullptr, "[S]\nA=1\n"},
  };
  for (const Case& c : cases) {
    WriteFile(path_, c.before);
    ASSERT_TRUE(WritePrivateProfileString(c.section, c.key, c.value, path_.c_str()));
    // Printed with escapes, since the cases differ mainly in characters that cannot be seen.
    EXPECT_EQ(ReadFile(path_), c.after) << testing::PrintToString(c.before);
  }
}

TEST_F(Profile, CrLfFilesStayCrLfAndFileNamesMatchWithoutCase) {
  std::string lower = dir_ + "/diskorax.ini";
  WriteFile(lower, "[Settings]\r\nSort=1\r\n");
  ASSERT_TRUE(WritePrivateProfileString("Settings", "Window", "1,2", path_.c_str()));   // DISKORAX.INI
  EXPECT_EQ(ReadFile(lower), "[Settings]\r\nSort=1\r\nWindow=1,2\r\n");
  // On a file system that tells case apart, the upper-case name must still be missing: the write
  // went to the existing diskorax.ini.
  EXPECT_NE(access(path_.c_str(), F_OK), 0) << "a second spelling of the file was made";
  EXPECT_EQ(Get("Settings", "Window", ""), "1,2");
}

TEST_F(Profile, AWriteThatRunsOutOfSpaceFailsAndLeavesTheOldFileAndNoLeftovers) {
  WriteFile(path_, kSample);
  std::string before = Listing();
  // The file size limit stands in for a full disk: writes past it fail.
  struct rlimit old;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  // Passing the limit raises SIGXFSZ, which by default ends the process; ignored, it lets the
  // write return an error instead.
  void (*oldHandler)(int) = signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old;
  // Only the soft limit is lowered, so it can be raised again without privileges. The value of 300
  // characters cannot fit in 64 bytes.
  small.rlim_cur = 64;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  std::string big(300, 'v');
  BOOL written = WritePrivateProfileString("Settings", "Mixer", big.c_str(), path_.c_str());
  // The limit and the handler hold for the whole process, so they are put back before the checks
  // below can print or return.
  setrlimit(RLIMIT_FSIZE, &old);
  signal(SIGXFSZ, oldHandler);
  EXPECT_FALSE(written);
  EXPECT_EQ(ReadFile(path_), kSample);
  EXPECT_EQ(Listing(), before) << "a temporary file was left behind";
  EXPECT_EQ(Get("Settings", "Mixer", ""), "sndvol -x");
}

TEST_F(Profile, AReadOnlyDirectoryRefusesTheWriteAndKeepsTheFile) {
  WriteFile(path_, kSample);
  ASSERT_EQ(chmod(dir_.c_str(), 0500), 0);
  // A privileged user passes the permission check despite mode 0500, and the refusal cannot be
  // provoked then. The mode is restored before skipping, so that the directory can be emptied
  // again.
  if (access(dir_.c_str(), W_OK) == 0) {
    chmod(dir_.c_str(), 0700);
    GTEST_SKIP() << "this user writes into read-only directories";
  }
  BOOL written = WritePrivateProfileString("Settings", "Sort", "9", path_.c_str());
  chmod(dir_.c_str(), 0700);
  // The file's own mode was not touched, so a write that succeeded here would have changed it in
  // place instead of replacing it.
  EXPECT_FALSE(written);
  EXPECT_EQ(ReadFile(path_), kSample);
}

class RuntimeHome : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = tmp_.path();
    const char* x = std::getenv("XDG_DATA_HOME");
    const char* h = std::getenv("HOME");
    // Remembers unset apart from empty, so that TearDown can remove the variable again instead of
    // leaving an empty one.
    hadXdg_ = x != nullptr;
    // Copied into strings, because a later setenv may invalidate what getenv pointed to.
    oldXdg_ = x ? x : "";
    oldHome_ = h ? h : "";
  }
  void TearDown() override {
    if (hadXdg_) setenv("XDG_DATA_HOME", oldXdg_.c_str(), 1);
    else unsetenv("XDG_DATA_HOME");
    setenv("HOME", oldHome_.c_str(), 1);
  }
  testsupport::TempDir tmp_{"res_home"};
  std::string dir_, oldXdg_, oldHome_;
  bool hadXdg_ = false;
};

TEST_F(RuntimeHome, WinIniAndBareNamesLiveInTheHomeUnderXdgDataHome) {
  setenv("XDG_DATA_HOME", dir_.c_str(), 1);
  EXPECT_EQ(rt::RuntimeHome(), dir_ + "/diskora-runtime");
  EXPECT_EQ(rt::SystemDirectory(), dir_ + "/diskora-runtime/system");
  struct stat st;
  // The test has not made this directory; asking for its path is enough to have it there.
  ASSERT_EQ(stat(rt::SystemDirectory().c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));

  ASSERT_TRUE(WriteProfileString("Desktop", "Wallpaper", "(None)"));
  EXPECT_EQ(ReadFile(dir_ + "/diskora-runtime/WIN.INI"), "[Desktop]\nWallpaper=(None)\n");
  char buf[32];
  EXPECT_EQ(GetProfileString("desktop", "WALLPAPER", "", buf, sizeof buf), 6);
  EXPECT_STREQ(buf, "(None)");
  EXPECT_EQ(GetProfileInt("Desktop", "Absent", 3), 3u);
  // A name without any directory goes to the runtime's home, not to the current directory.
  ASSERT_TRUE(WritePrivateProfileString("S", "K", "V", "PRIVATE.INI"));
  EXPECT_EQ(ReadFile(dir_ + "/diskora-runtime/PRIVATE.INI"), "[S]\nK=V\n");
}

TEST_F(RuntimeHome, RelativeXdgDataHomeIsIgnoredForHomeLocalShare) {
  setenv("XDG_DATA_HOME", "relative/path", 1);
  setenv("HOME", dir_.c_str(), 1);
  // The home must follow the environment at each call: an answer kept from an earlier test in the
  // same process would name that test's directory.
  EXPECT_EQ(rt::RuntimeHome(), dir_ + "/.local/share/diskora-runtime");
  unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(rt::RuntimeHome(), dir_ + "/.local/share/diskora-runtime");
}

}  // namespace
