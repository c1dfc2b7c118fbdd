// File names at the runtime's edge: Windows-1252 inside, UTF-8 on disk, and a
// folder named "Jürgen's Lieder" that every service finds under the same name.
// Also the console (--help) and the signals that close the main window.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "runtime/console.h"
#include "runtime/testing.h"
#include "runtime/windows.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

// A hex escape takes in every hex digit that follows it. The r after \xFC is not one, so the
// literal needs no split here.
constexpr char kFolderInside[] = "J\xFCrgen's Lieder";          // as the programs spell it
constexpr char kFolderOnDisk[] = "J\xC3\xBCrgen's Lieder";      // as the file system does

// Polls up to 500 times at 10 ms, so about five seconds pass before it gives up. It answers for
// the name only: the file may still be empty when this returns true.
bool AppearsSoon(const fs::path& path) {
  for (int i = 0; i < 500; ++i) {
    if (fs::exists(path)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// Binary mode keeps the bytes as they are on disk, which the encoding checks compare. A file that
// cannot be opened gives an empty string.
std::string Slurp(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

// Disk() and Inside() name the same folder in its two spellings. root_ goes into both unconverted,
// so they agree only while the temporary path itself is spelled alike in both encodings.
class UmlautFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    rt::testing::Init();
    // A fatal failure here also keeps the test body from running, so no test works with an empty
    // root_.
    ASSERT_TRUE(tmp_.ok());
    root_ = tmp_.path();
    fs::create_directories(Disk());
  }
  void TearDown() override {
    rt::testing::Reset();
  }
  fs::path Disk() const { return root_ / kFolderOnDisk; }
  // Without a name the result is the folder itself, with no slash at its end.
  std::string Inside(const std::string& name = "") const {
    return root_.string() + "/" + kFolderInside + (name.empty() ? "" : "/" + name);
  }
  testsupport::TempDir tmp_{"diskora-names"};
  fs::path root_;
};

}  // namespace

TEST(FileNames, CrossBetweenTheCodePageAndUtf8) {
  // The literals below are split after \xDF and \x9F because the next letter, e, is a hex digit
  // and would be read as part of the escape.
  struct Case {
    const char* inside;
    const char* disk;
  } cases[] = {
      {"/home/user/CD_MAIN.DBF", "/home/user/CD_MAIN.DBF"},
      {"/home/j\xFCrgen", "/home/j\xC3\xBCrgen"},
      {"Stra\xDF" "e \x80", "Stra\xC3\x9F" "e \xE2\x82\xAC"},   // ß and the euro sign
      {"what?", "what?"},                                      // a real '?' stays one
  };
  for (const Case& c : cases) {
    EXPECT_EQ(rt::DiskName(c.inside), c.disk) << c.inside;
    // Must be fatal: the next line dereferences the optional.
    ASSERT_TRUE(rt::InsideName(c.disk).has_value()) << c.disk;
    EXPECT_EQ(*rt::InsideName(c.disk), c.inside) << c.disk;
  }
  // Names with no inside spelling are refused, never folded into another name.
  for (const char* disk : {"/home/\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD",   // Cyrillic
                           "/home/j\xFCrgen",                            // Latin-1 bytes, not UTF-8
                           "\xE6\x97\xA5"}) {
    EXPECT_FALSE(rt::InsideName(disk).has_value()) << disk;
    EXPECT_EQ(rt::InsideNameOrReport(disk, "the test's folder"), "") << disk;
  }
}

TEST_F(UmlautFolder, FilesAndDirectoryListsUseTheInsideName) {
  // The temporary stream closes at the end of the statement, so the file is complete before the
  // lookup.
  std::ofstream(Disk() / "Mixer.sh") << "#!/bin/sh\n";
  std::ofstream(Disk() / "\xD0\x98.txt") << "";   // a name Windows-1252 cannot write
  // Found without regard to case, answered in the inside spelling.
  EXPECT_EQ(rt::FindFileNoCase(Inside("MIXER.SH")), Inside("Mixer.sh"));

  // A directory list shows the folder's files by their inside names and leaves
  // out the one that has none.
  HWND list = CreateWindow("LISTBOX", "", WS_POPUP | LBS_SORT, 0, 0, 200, 200, 0, 0, 0, nullptr);
  ASSERT_NE(list, 0);
  std::string pattern = Inside("*");
  SendMessage(list, LB_DIR, 0, reinterpret_cast<LPARAM>(pattern.c_str()));
  std::vector<std::string> names;
  for (int i = 0; i < static_cast<int>(SendMessage(list, LB_GETCOUNT, 0, 0)); ++i) {
    char buf[256] = {};
    SendMessage(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(buf));
    names.emplace_back(buf);
  }
  // Comparing the whole list also proves that the Cyrillic name was left out, not shown in some
  // replaced form.
  EXPECT_EQ(names, std::vector<std::string>{"Mixer.sh"});
  DestroyWindow(list);
}

TEST_F(UmlautFolder, ASettingsFileThereIsWrittenAndReadUnderItsName) {
  const std::string ini = Inside("DISKORAX.INI");
  ASSERT_TRUE(WritePrivateProfileString("Settings", "Mixer", "K\xF6ln", ini.c_str()));
  EXPECT_TRUE(fs::exists(Disk() / "DISKORAX.INI")) << "written in the folder itself, by its UTF-8 name";
  char value[64] = {};
  GetPrivateProfileString("Settings", "Mixer", "", value, sizeof value, ini.c_str());
  EXPECT_STREQ(value, "K\xF6ln");
  // Only the file's name is converted. The ö inside it stays the single byte F6 and does not
  // become C3 B6.
  EXPECT_NE(Slurp(Disk() / "DISKORAX.INI").find("Mixer=K\xF6ln"), std::string::npos) << "the value is the program's own bytes";
}

TEST_F(UmlautFolder, WinExecStartsAProgramThereWithItsArguments) {
  // The script writes its first argument to ran.txt beside itself. Its inner quotes keep the
  // folder's space and apostrophe from breaking the path.
  fs::path script = Disk() / "mixer";
  fs::path out = Disk() / "ran.txt";
  std::ofstream(script) << "#!/bin/sh\nprintf '%s' \"$1\" > \"$(dirname \"$0\")/ran.txt\"\n";
  chmod(script.c_str(), 0755);
  // The quotes mark where the program's path ends, since the folder name contains a space; the
  // rest is the argument.
  std::string line = "\"" + Inside("mixer") + "\" K\xF6ln";
  EXPECT_GE(WinExec(line.c_str(), SW_SHOWNORMAL), 33u);
  ASSERT_TRUE(AppearsSoon(out));
  // The shell creates ran.txt for the redirection before printf fills it, so its appearance alone
  // does not mean the text is there.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(Slurp(out), "K\xC3\xB6ln") << "the argument reaches the program in UTF-8";
}

TEST_F(UmlautFolder, LoadLibraryFindsAModuleThereAndNamesItInside) {
#ifndef CTL3D_MODULE
  GTEST_SKIP() << "no module file to load";
#else
  fs::copy_file(CTL3D_MODULE, Disk() / "CTL3DV2.DLL");
  // Asked for in lower case while the file is in upper case; the name check below expects the
  // spelling on disk.
  HINSTANCE h = LoadLibrary(Inside("ctl3dv2.dll").c_str());
  // Values below 32 are error codes, not module handles.
  ASSERT_GE(h, 32);
  char name[512];
  GetModuleFileName(h, name, sizeof name);
  EXPECT_EQ(std::string(name), Inside("CTL3DV2.DLL"));
  FreeLibrary(h);
#endif
}

TEST(Console, HelpIsAskedByItsUsualSpellings) {
  struct Case {
    std::vector<const char*> args;
    bool help;
  } cases[] = {
      {{"prog", "--help"}, true}, {{"prog", "-h"}, true},  {{"prog", "/?"}, true},
      {{"prog", "/r", "--help"}, true}, {{"prog", "/r"}, false}, {{"prog"}, false},
  };
  rt::ProgramUsage usage{"PROG", "", "[/r]", ""};
  for (const Case& c : cases) {
    std::vector<char*> argv;
    for (const char* a : c.args) argv.push_back(const_cast<char*>(a));
    // Empties the buffer first, so that earlier output does not land in the captured text.
    fflush(stdout);
    testing::internal::CaptureStdout();
    bool answered = rt::AnswerHelpRequest(static_cast<int>(argv.size()), argv.data(), usage);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(answered, c.help) << c.args.back();
    // None of the usage strings above contains this word, so finding it shows that the runtime
    // adds its own settings to the help.
    EXPECT_EQ(out.find("DISKORA_CDAUDIO") != std::string::npos, c.help) << c.args.back();
  }
}

TEST(Console, TheHelpOfDiskoraxNamesItsArgumentsAndEnds) {
#ifndef DISKORAX_PROGRAM
  GTEST_SKIP() << "the player is not built";
#else
  std::string out;
  // Both display variables are removed so that an attempt to open a window would fail. Joining
  // stderr to the pipe lets the last check see such a message.
  FILE* p = popen("env -u DISPLAY -u WAYLAND_DISPLAY '" DISKORAX_PROGRAM "' --help 2>&1", "r");
  ASSERT_NE(p, nullptr);
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  // pclose returns a wait status, not the exit code, hence the macros below.
  int status = pclose(p);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_NE(out.find("Usage: DISKORAX [/r]"), std::string::npos) << out;
  for (const char* word : {"/r, /R", "DISKORA_BACKEND", "DISKORA_CDAUDIO", "DISKORA_SCREENSHOT_DIR", "DISKORA_AUDIO"})
    EXPECT_NE(out.find(word), std::string::npos) << word;
  EXPECT_EQ(out.find("no display"), std::string::npos) << "no window was made";
#endif
}

namespace {
std::vector<std::string> g_closes;
HWND g_main = 0;

// Records which window was asked to close, then destroys it, which is what ends the waiting loop
// in the test.
LRESULT CALLBACK Logger(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_CLOSE) {
    g_closes.push_back(hwnd == g_main ? "main" : "dialog");
    if (hwnd != g_main) EnableWindow(g_main, TRUE);   // as a modal dialog ends
    DestroyWindow(hwnd);
    return 0;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}
}  // namespace

// One signal a process: the first restores the default action.
TEST(Signals, SigtermCancelsTheDialogThenClosesTheMainWindow) {
  rt::testing::Init();
  WNDCLASS wc{};
  wc.lpfnWndProc = Logger;
  wc.hInstance = 1;
  wc.lpszClassName = "SignalProbe";
  RegisterClass(&wc);
  g_main = CreateWindow("SignalProbe", "Main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 200, 100, 0, 0, 1, nullptr);
  HWND dialog = CreateWindow("SignalProbe", "Dialog", WS_POPUP | WS_CAPTION | WS_VISIBLE, 40, 40, 100, 60, g_main, 0, 1,
                             nullptr);
  ASSERT_TRUE(g_main && dialog);
  // With its owner disabled, the popup stands in for a modal dialog.
  EnableWindow(g_main, FALSE);
  rt::testing::PumpUntilIdle();
  // Must come before raise: under the default action SIGTERM would end the test process.
  rt::CloseMainWindowsOnSignals();
  raise(SIGTERM);
  // The signal is raised once, yet both windows must close within these rounds, about five seconds
  // of sleep at most. Pumping inside the loop lets the close messages reach Logger.
  for (int i = 0; i < 500 && IsWindow(g_main); ++i) {
    rt::testing::PumpUntilIdle();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_FALSE(IsWindow(g_main));
  // The exact list checks the order and also that each window got a single WM_CLOSE.
  EXPECT_EQ(g_closes, (std::vector<std::string>{"dialog", "main"}));
}
