// The installation: refused entries, the question for a missing directory,
// the levels it makes, the copy with its meter and paths, the files byte for
// byte, the 3D look in the system directory, the messages with the pointer
// on their centre, and failures that end with a message and no success.
#include <algorithm>
#include <csignal>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>

#include "SetupFixture.h"
#include "SzddEncoder.h"
#include "setup/DistributionFiles.h"
#include "setup/SetupDialog.h"
#include "setup/SetupMessageDialog.h"

namespace setup_test {
namespace {

// A message's text without its line ends: a path too long for a line is
// broken where it does not fit.
std::string Flat(std::string s) {
  s.erase(std::remove(s.begin(), s.end(), '\n'), s.end());
  return s;
}

std::string Format(const char* text, const std::string& arg) {
  std::string s = text;
  size_t at = s.find("%s");
  return at == std::string::npos ? s : s.replace(at, 2, arg);
}

const char* kQuestion = "Das Verzeichnis\n%s\nexistiert nicht. Wollen Sie es anlegen ?";
const char* kCannotCreate =
    "Das Verzeichnis\n%s\nkann nicht angelegt werden. \xDC" "berpr\xFC" "fen Sie, ob der Pfadname richtig eingegeben "
    "wurde.";

class InstallFlowTest : public SetupFixture {};

TEST_F(InstallFlowTest, ABareRootOrAnEmptyEntryIsRefusedSilently) {
  for (const char* entry : {"", "/", "///"}) {
    SCOPED_TRACE(entry);
    EXPECT_FALSE(Install(entry));
    EXPECT_TRUE(shown.empty());
    EXPECT_TRUE(Meter::Steps().empty());
  }
  EXPECT_TRUE(IsWindow(dialog->Handle()));
}

TEST_F(InstallFlowTest, AnExistingTargetIsFilledWithoutAQuestionAndTheMeterRunsTo100) {
  // Case and blanks as typed: the file system tells "Ziel" from "ZIEL".
  std::string dir = target / "Diskora Ziel";
  mkdir(dir.c_str(), 0755);
  EXPECT_TRUE(Install(dir + "/"));
  EXPECT_EQ(kinds, std::vector<std::string>{"end"});
  EXPECT_NE(shown[0].text.find("erfolgreich"), std::string::npos);
  // The runtime library goes with the player, at its percentage.
  EXPECT_EQ(Meter::Percents(), (std::vector<int>{16, 16, 33, 50, 66, 83, 100}));
  ASSERT_EQ(Meter::Steps().size(), 7u);
  EXPECT_EQ(Meter::Steps()[0].source, source / "diskorax.ex_");
  EXPECT_EQ(Meter::Steps()[0].target, dir + "/diskorax.exe");
  EXPECT_EQ(Meter::Steps()[6].target, systemLibrary);
  ExpectInstalled(dir);
  struct stat st;
  ASSERT_EQ(stat((dir + "/diskorax.exe").c_str(), &st), 0);
  EXPECT_TRUE(st.st_mode & S_IXUSR) << "the player must be executable";
  EXPECT_EQ(ListDir(dir), (std::vector<std::string>{"bestell.txt", "diskora-catalogue", "diskorax.exe", "diskorax.hlp",
                                                    "install", "koractls.dll", "libruntime.so", "readme.txt"}))
      << "the five files, the runtime, the setup program and the catalogue tool, and nothing left staged";
  EXPECT_EQ(ListDir(target.path()), std::vector<std::string>{"Diskora Ziel"}) << "no staging folder left beside";
  EXPECT_EQ(dialog->targetDirectory, dir);
}

TEST_F(InstallFlowTest, AThreeDLookAlreadyInTheSystemDirectoryIsKeptAndTheMeterClosesAt83) {
  // Also under a name in other letters, since modules are found without regard to case.
  std::string upper = systemLibrary.substr(0, systemLibrary.size() - 11) + "CTL3DV2.DLL";
  for (const std::string& present : {systemLibrary, upper}) {
    SCOPED_TRACE(present);
    WriteFile(present, "an older version");
    Meter::Clear();
    EXPECT_TRUE(Install(target.path()));
    EXPECT_EQ(Meter::Percents(), (std::vector<int>{16, 16, 33, 50, 66, 83}));
    EXPECT_EQ(ReadFile(present), "an older version");
    unlink(present.c_str());
  }
}

TEST_F(InstallFlowTest, TheQuestionForAMissingDirectory) {
  struct Case {
    Answer answer;
    bool created;
  } cases[] = {{Answer::kNo, false},         {Answer::kYes, true},   {Answer::kEscape, true},
               {Answer::kRightClick, true}, {Answer::kClose, false}};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(n);
    // Three levels below an existing folder, with a blank and an umlaut.
    std::string top = target / ("Neu " + std::to_string(n++));
    std::string typed = top + "/Zwei/\xDC" "ber";
    Meter::Clear();
    EXPECT_EQ(Install(typed, {c.answer}), c.created);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown[0].kind, "question");
    EXPECT_EQ(shown[0].text, Format(kQuestion, typed));
    POINT centre = Centre(shown[0].rect);
    EXPECT_NEAR(shown[0].pointer.x, centre.x, 1);
    EXPECT_NEAR(shown[0].pointer.y, centre.y, 1);
    // Placed over the install dialog.
    RECT install;
    GetWindowRect(dialog->Handle(), &install);
    EXPECT_NEAR(centre.x, Centre(install).x, 1);
    EXPECT_NEAR(centre.y, Centre(install).y, 1);
    if (c.created) {
      EXPECT_EQ(kinds, (std::vector<std::string>{"question", "end"}));
      // On disk the name is UTF-8.
      EXPECT_TRUE(IsDirectory(top + "/Zwei/\xC3\x9C" "ber"));
      ExpectInstalled(top + "/Zwei/\xC3\x9C" "ber");
    } else {
      EXPECT_EQ(kinds, std::vector<std::string>{"question"});
      EXPECT_FALSE(Exists(top)) << "Nein leaves nothing made";
      EXPECT_TRUE(Meter::Steps().empty());
    }
    unlink(systemLibrary.c_str());
  }
}

const char* kNotAbsolute =
    "Der Pfadname\n%s\nist kein vollst\xE4ndiger Pfad. Geben Sie ihn ab dem Wurzelverzeichnis \x84/\x93 ein, ohne "
    "\x84~\x93 und ohne Leerzeichen davor, etwa /home/anna/Diskora.";
const char* kBadCharacters =
    "Der Pfadname\n%s\nenth\xE4lt Anf\xFChrungszeichen, Prozentzeichen, Steuerzeichen oder Zeichen ohne Namen im "
    "Dateisystem. W\xE4hlen Sie einen anderen Namen.";
const char* kNoPermission = "Im Verzeichnis\n%s\nhaben Sie keine Schreibrechte. W\xE4hlen Sie ein anderes Verzeichnis.";

TEST_F(InstallFlowTest, EntriesThatCannotBeUsedGetAMessageAndNothingIsMade) {
  WriteFile(target / "file", "x");
  std::string locked = target / "gesperrt";
  mkdir(locked.c_str(), 0555);
  bool root = geteuid() == 0;   // root writes anywhere
  // 200 characters are taken; one more is refused, however long the entry.
  std::string tooLong = target.path() + "/" + std::string(200 - target.path().size(), 'a');
  std::string longest = tooLong.substr(0, 200);
  tooLong = longest + "b";
  std::string tooLong322 = target.path() + "/" + std::string(322 - target.path().size() - 1, 'c');
  const std::string tooLongText =
      "Der Pfadname ist zu lang. W\xE4hlen Sie ein Verzeichnis, dessen Name h\xF6" "chstens 200 Zeichen lang ist.";
  struct Case {
    std::string entry;
    std::string text;
  } cases[] = {
      {target / "file/sub", Format(kCannotCreate, target / "file/sub")},
      {target / "file", Format(kCannotCreate, target / "file")},
      {"relativ/Ziel", Format(kNotAbsolute, "relativ/Ziel")},
      {"~/Diskora", Format(kNotAbsolute, "~/Diskora")},
      {" " + target.path() + "/x", Format(kNotAbsolute, " " + target.path() + "/x")},
      {tooLong, tooLongText},
      {tooLong322, tooLongText},
      {target / "a\"b", Format(kBadCharacters, target / "a\"b")},
      {target / "100%", Format(kBadCharacters, target / "100%")},
      {target / "a\x81" "b", Format(kBadCharacters, target / "a\x81" "b")},
      {target / "a\tb", Format(kBadCharacters, target / "a\tb")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    // A right click on a message answers OK.
    EXPECT_FALSE(Install(c.entry, {Answer::kRightClick}));
    ASSERT_EQ(kinds, std::vector<std::string>{"message"});
    EXPECT_EQ(shown[0].text, c.text);
    POINT centre = Centre(shown[0].rect);
    EXPECT_NEAR(shown[0].pointer.x, centre.x, 1);
    EXPECT_NEAR(shown[0].pointer.y, centre.y, 1);
  }
  if (!root) {
    // A folder the user may not write in, as the target or above a new one.
    for (const std::string& entry : {locked, locked + "/neu/Diskora"}) {
      SCOPED_TRACE(entry);
      EXPECT_FALSE(Install(entry, {Answer::kYes, Answer::kOk}));
      ASSERT_FALSE(shown.empty());
      EXPECT_EQ(shown.back().text, Format(kNoPermission, locked));
    }
  }
  EXPECT_EQ(ListDir(target.path()), (std::vector<std::string>{"file", "gesperrt"}));
  EXPECT_TRUE(ListDir(locked).empty());
  EXPECT_TRUE(Meter::Steps().empty());
  // The longest entry taken is taken whole, not cut.
  EXPECT_TRUE(Install(longest, {Answer::kYes}));
  EXPECT_TRUE(IsDirectory(longest));
  EXPECT_EQ(dialog->targetDirectory, longest);
}

TEST_F(InstallFlowTest, AMissingDistributionFileStopsBeforeAnythingIsMade) {
  unlink((source / "bestell.tx_").c_str());
  std::string dir = target / "neu";
  EXPECT_FALSE(Install(dir));
  ASSERT_EQ(kinds, std::vector<std::string>{"message"});
  EXPECT_EQ(shown[0].text, Format("Die Datei\n%s\nfehlt. Die Installation kann nicht beginnen, es wurde nichts "
                                  "ver\xE4ndert.", source / "bestell.tx_"));
  EXPECT_FALSE(Exists(dir));
}

TEST_F(InstallFlowTest, InstallingIntoTheSourceDirectoryLeavesTheFilesThatAreThemselvesWhole) {
  EXPECT_TRUE(Install(source.path()));
  EXPECT_EQ(kinds, std::vector<std::string>{"end"});
  ExpectInstalled(source.path());
}

const char* kCopyFailed =
    "Die Datei\n%s\nkann nicht geschrieben werden. \xDC" "berpr\xFC" "fen Sie, ob genug Platz frei ist. Es wurde nichts "
    "ver\xE4ndert.";
const char* kDamaged =
    "Die Datei\n%s\nist besch\xE4" "digt. Kopieren Sie die Verteilung noch einmal und starten Sie die Installation "
    "erneut. Es wurde nichts ver\xE4ndert.";
const char* kMissing = "Die Datei\n%s\nfehlt. Die Installation kann nicht beginnen, es wurde nichts ver\xE4ndert.";

// An earlier installation with its catalogue and settings, in `dir`.
void MakeEarlierInstallation(const std::string& dir) {
  mkdir(dir.c_str(), 0755);
  for (const char* name : {"diskorax.exe", "diskorax.hlp", "koractls.dll", "libruntime.so", "install"})
    WriteFile(dir + "/" + name, std::string("earlier ") + name);
  WriteFile(dir + "/CD_MAIN.DBF", "the catalogue");
  WriteFile(dir + "/DISKORAX.INI", "[Settings]\r\n");
}

TEST_F(InstallFlowTest, ADamagedDistributionIsNamedAndLeavesTheTargetAsItWas) {
  auto replace = [&](const std::string& name, const std::function<std::string(std::string)>& change) {
    std::string path = source / name;
    WriteFile(path, change(ReadFile(path)));
  };
  struct Case {
    const char* what;
    const char* file;   // in the distribution
    std::function<std::string(std::string)> change;   // null: the file is removed
    const char* text;
  } cases[] = {
      // A packed name holding the bytes it should expand to: no SZDD header.
      {"header missing", "koractls.dl_", [&](std::string) { return originals["koractls.dll"]; }, kDamaged},
      {"header missing, an error page", "diskorax.ex_", [](std::string) { return std::string("<html>404</html>"); },
       kDamaged},
      {"200 bytes flipped", "diskorax.ex_",
       [](std::string b) {
         for (size_t i = 0; i < 200; ++i) b[b.size() / 2 + i] = static_cast<char>(~b[b.size() / 2 + i]);
         return b;
       },
       kDamaged},
      {"one byte flipped, not packed", "readme.txt",
       [](std::string b) {
         b[10] ^= 1;
         return b;
       },
       kDamaged},
      {"truncated", "diskorax.hl_", [](std::string b) { return b.substr(0, b.size() / 2); }, kDamaged},
      {"truncated, not packed", "libruntime.so", [](std::string b) { return b.substr(0, b.size() - 1); }, kDamaged},
      {"an icon truncated", "icons/hicolor/48x48/apps/diskora.png", [](std::string b) { return b.substr(1); },
       kDamaged},
      {"the manifest edited", "manifest.txt", [](std::string b) { return b.substr(0, b.size() - 5); }, kDamaged},
      {"missing", "bestell.tx_", nullptr, kMissing},
      {"the setup program missing", "install", nullptr, kMissing},
      {"the manifest missing", "manifest.txt", nullptr, kMissing},
  };
  for (bool earlier : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (earlier ? " over an earlier installation" : " into a new folder"));
      originals = MakeDistribution(source.path());   // whole again
      if (c.change) {
        replace(c.file, c.change);
      } else {
        unlink((source / c.file).c_str());
      }
      std::string dir = target / (earlier ? "alt" : "neu");
      if (earlier) MakeEarlierInstallation(dir);
      std::map<std::string, std::string> before = Snapshot(target.path());
      std::map<std::string, std::string> dataBefore = Snapshot(DataHome());
      Meter::Clear();
      EXPECT_FALSE(Install(dir));
      ASSERT_EQ(kinds, std::vector<std::string>{"message"}) << "no question, no progress, no success";
      EXPECT_EQ(Flat(shown[0].text), Flat(Format(c.text, source / c.file)));
      EXPECT_TRUE(Meter::Steps().empty());
      EXPECT_EQ(Snapshot(target.path()), before) << "the target byte for byte as before";
      EXPECT_EQ(Snapshot(DataHome()), dataBefore);
      EXPECT_FALSE(Exists(systemLibrary));
      std::filesystem::remove_all(dir);
    }
  }
}

TEST_F(InstallFlowTest, AFullFileSystemMidWayLeavesTheTargetAsItWas) {
  for (bool earlier : {false, true}) {
    SCOPED_TRACE(earlier ? "over an earlier installation" : "into a new folder");
    std::string dir = target / (earlier ? "alt" : "neu");
    if (earlier) MakeEarlierInstallation(dir);
    std::map<std::string, std::string> before = Snapshot(target.path());
    // Files may grow to 25000 bytes only: the first bigger one fails to
    // write, after the smaller ones before it (a small player) were written.
    originals["diskorax.exe"] = std::string(10000, 'p');
    auto packed = szdd::Pack(reinterpret_cast<const uint8_t*>(originals["diskorax.exe"].data()), 10000, 'e');
    WriteFile(source / "diskorax.ex_", std::string(packed.begin(), packed.end()));
    WriteManifest(source.path(), originals);
    std::string failing;
    for (const char* name : {"diskorax.exe", setup::kRuntimeLibrary, setup::kSetupProgram, setup::kCatalogueTool,
                             "diskorax.hlp",
                             "koractls.dll", "readme.txt", "bestell.txt"}) {
      if (failing.empty() && originals[name].size() > 25000) failing = name;
    }
    ASSERT_FALSE(failing.empty());
    ASSERT_NE(failing, "diskorax.exe") << "the distribution must have a file written before the failure";
    struct rlimit old;
    getrlimit(RLIMIT_FSIZE, &old);
    struct rlimit small = old;
    small.rlim_cur = 25000;
    auto oldHandler = signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &small);
    bool done = Install(dir, earlier ? std::vector<Answer>{} : std::vector<Answer>{Answer::kYes, Answer::kOk});
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(done);
    ASSERT_EQ(kinds, (earlier ? std::vector<std::string>{"message"} : std::vector<std::string>{"question", "message"}))
        << "no success dialog after a failure";
    EXPECT_EQ(shown.back().text, Format(kCopyFailed, dir + "/" + failing));
    EXPECT_EQ(Snapshot(target.path()), before) << "no staging folder, no new folder, the earlier files as they were";
    EXPECT_FALSE(Exists(systemLibrary));
    EXPECT_TRUE(IsWindow(dialog->Handle())) << "the user can try again";
  }
}

TEST_F(InstallFlowTest, ReinstallingReplacesTheProgramAndKeepsTheCatalogue) {
  std::string dir = target / "alt";
  MakeEarlierInstallation(dir);
  EXPECT_TRUE(Install(dir));
  ExpectInstalled(dir);
  EXPECT_EQ(ReadFile(dir + "/CD_MAIN.DBF"), "the catalogue");
  EXPECT_EQ(ReadFile(dir + "/DISKORAX.INI"), "[Settings]\r\n");
  EXPECT_EQ(ListDir(target.path()), std::vector<std::string>{"alt"});
  for (const std::string& name : ListDir(dir)) EXPECT_EQ(name.find(".old-"), std::string::npos) << name;
}

// Every message shows its whole text, however long the path in it: the
// lines fit the field, the field fits the frame, OK stands below both.
TEST_F(InstallFlowTest, MessagesAreShownWholeAndTheDialogGrowsAsNeeded) {
  for (size_t length : {31u, 90u, 200u}) {
    SCOPED_TRACE(length);
    std::string path = "/" + std::string(length - 1, 'x');
    for (size_t i = 10; i < length; i += 12) path[i] = '/';
    setup::SetupMessageDialog d(dialog, "DLG_MESSAGEL", 2005, path);
    ASSERT_TRUE(d.Create());
    HWND field = GetDlgItem(d.Handle(), 101), ok = GetDlgItem(d.Handle(), IDOK);
    char buf[2048] = {};
    GetWindowText(field, buf, sizeof buf);
    EXPECT_EQ(Flat(buf), Flat(Format(kCopyFailed, path)));
    RECT client;
    GetClientRect(field, &client);
    HDC dc = GetDC(field);
    HGDIOBJ old = SelectObject(dc, static_cast<HGDIOBJ>(SendMessage(field, WM_GETFONT, 0, 0)));
    RECT need{0, 0, client.right, 0};
    DrawText(dc, buf, -1, &need, DT_CALCRECT | DT_WORDBREAK | DT_CENTER | DT_NOPREFIX);
    SelectObject(dc, old);
    ReleaseDC(field, dc);
    EXPECT_LE(need.right, client.right) << "no line wider than the field";
    EXPECT_LE(need.bottom, client.bottom) << "no line below the field";
    RECT f, b, all;
    GetWindowRect(field, &f);
    GetWindowRect(ok, &b);
    GetWindowRect(d.Handle(), &all);
    EXPECT_GE(b.top, f.bottom);
    EXPECT_LE(b.bottom, all.bottom);
    DestroyWindow(d.Handle());
  }
}

TEST_F(InstallFlowTest, TheProgressDialogShowsLongPathsWithTheirFileName) {
  std::string dir = target.path();
  while (dir.size() < 190) dir += "/Verzeichnis";
  std::vector<std::string> problems;
  Meter::OnStep() = [&](HWND progress) {
    for (int id : {101, 102}) {
      HWND field = GetDlgItem(progress, id);
      char buf[1024] = {};
      GetWindowText(field, buf, sizeof buf);
      std::string text = buf;
      RECT client;
      GetClientRect(field, &client);
      HDC dc = GetDC(field);
      HGDIOBJ old = SelectObject(dc, static_cast<HGDIOBJ>(SendMessage(field, WM_GETFONT, 0, 0)));
      SIZE size{};
      GetTextExtentPoint32(dc, buf, static_cast<int>(text.size()), &size);
      SelectObject(dc, old);
      ReleaseDC(field, dc);
      if (size.cx > client.right) problems.push_back(text + ": wider than its field");
      if (text.empty() || text[0] != '/') problems.push_back(text + ": its start is not shown");
    }
  };
  EXPECT_TRUE(Install(dir, {Answer::kYes}));
  EXPECT_TRUE(problems.empty()) << problems[0];
  ASSERT_FALSE(Meter::Steps().empty());
  const std::string& shownTarget = Meter::Steps()[0].target;
  EXPECT_EQ(shownTarget.substr(shownTarget.size() - 16), ".../diskorax.exe") << shownTarget;
}

// The distribution in a folder whose name the code page cannot write: the
// setup reads it by the file system's own names, never from elsewhere.
TEST_F(InstallFlowTest, ADistributionInACyrillicFolderInstalls) {
  std::string cyrillic = source / "\xD0\x97\xD0\xB0\xD0\xB3\xD1\x80\xD1\x83\xD0\xB7\xD0\xBA\xD0\xB8";   // Загрузки
  mkdir(cyrillic.c_str(), 0755);
  originals = MakeDistribution(cyrillic);
  dialog->sourceDirectory = cyrillic;
  std::string dir = target / "Diskora";
  EXPECT_TRUE(Install(dir, {Answer::kYes}));
  ExpectInstalled(dir);
  // A damaged file there is named, as far as the code page can write it.
  WriteFile(cyrillic + "/readme.txt", "anders");
  EXPECT_FALSE(Install(dir));
  ASSERT_EQ(kinds, std::vector<std::string>{"message"});
  EXPECT_EQ(Flat(shown[0].text), Flat(Format(kDamaged, source / "????????/readme.txt")));
}

TEST_F(InstallFlowTest, TheSetupTakesItsFilesFromItsOwnFolderWhereverItIsStarted) {
  auto* other = new setup::InstallDialog();
  ASSERT_TRUE(other->Create());
  char exe[4096];
  ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  ASSERT_GT(n, 0);
  std::string folder(exe, static_cast<size_t>(n));
  folder.resize(folder.rfind('/'));
  EXPECT_EQ(other->sourceDirectory, folder);
  DestroyWindow(other->Handle());
  delete other;
  setup::SetupDialog::SetInstallWindow(dialog->Handle());
}

// The banner takes its bitmap's size; its frame, the line and the buttons
// make room for it, all inside the dialog.
TEST_F(InstallFlowTest, TheBannerStaysInsideItsFrame) {
  HWND d = dialog->Handle();
  RECT banner, client, frame{}, line{};
  GetWindowRect(GetDlgItem(d, 1970), &banner);
  GetWindowRect(d, &client);
  for (HWND c = GetWindow(d, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    RECT r;
    GetWindowRect(c, &r);
    DWORD kind = GetWindowLong(c, GWL_STYLE) & 0x1F;
    if (kind == SS_BLACKFRAME && r.left <= banner.left && r.top <= banner.top) frame = r;
    if (kind == SS_BLACKRECT) line = r;
  }
  EXPECT_GE(banner.left, frame.left);
  EXPECT_GE(banner.top, frame.top);
  EXPECT_LE(banner.right, frame.right) << "the banner draws past its frame";
  EXPECT_LE(banner.bottom, frame.bottom);
  EXPECT_LE(frame.right, line.left) << "the frame reaches over the line";
  for (int id : {IDOK, IDCANCEL}) {
    RECT b;
    GetWindowRect(GetDlgItem(d, id), &b);
    EXPECT_GE(b.left, line.right);
    EXPECT_LE(b.right, client.right);
  }
}

TEST_F(InstallFlowTest, SetupDialogsPlaceThemselvesByTheirMode) {
  MoveWindow(dialog->Handle(), 30, 40, 340, 240, TRUE);
  // Another window stands in for the install dialog, so that modes 1 and 2 differ.
  auto* other = new setup::SetupDialog(dialog, "DLG_ENDE", 99);
  ASSERT_TRUE(other->Create());
  MoveWindow(other->Handle(), 500, 300, 200, 150, TRUE);
  HWND install = setup::SetupDialog::InstallWindow();
  setup::SetupDialog::SetInstallWindow(other->Handle());
  RECT screen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}, parent, over;
  GetWindowRect(dialog->Handle(), &parent);
  GetWindowRect(other->Handle(), &over);
  struct Case {
    int mode;
    RECT around;
  } cases[] = {{0, screen}, {1, over}, {2, parent}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    setup::SetupDialog d(dialog, "DLG_QUESTION", c.mode);
    ASSERT_TRUE(d.Create());
    RECT r;
    GetWindowRect(d.Handle(), &r);
    EXPECT_NEAR(Centre(r).x, Centre(c.around).x, 1);
    EXPECT_NEAR(Centre(r).y, Centre(c.around).y, 1);
    DestroyWindow(d.Handle());
  }
  setup::SetupDialog::SetInstallWindow(install);
  DestroyWindow(other->Handle());
  delete other;
}

// The pictures of the README, written to the test's output folder.
TEST_F(InstallFlowTest, PicturesOfTheInstallAndTheProgressDialogs) {
  std::string dir = std::string(SETUP_TEST_OUTPUT) + "/screenshots";
  std::filesystem::create_directories(dir);
  SetWindowText(dialog->directoryEntry->Handle(), "/home/anna/Programme/Diskora");
  rt::testing::PumpUntilIdle();
  EXPECT_TRUE(rt::testing::WriteWindowPng(dialog->Handle(), dir + "/install-dialog.png"));
  bool written = false;
  Meter::OnStep() = [&](HWND progress) {
    if (Meter::Steps().back().percent == 50 && !written) {
      written = rt::testing::WriteWindowPng(progress, dir + "/progress-dialog.png");
    }
  };
  std::string programs = target / "Programme";
  mkdir(programs.c_str(), 0755);
  EXPECT_TRUE(Install(programs + "/Diskora", {Answer::kYes}));
  EXPECT_TRUE(written);
}

}  // namespace
}  // namespace setup_test
