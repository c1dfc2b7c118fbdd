// The open-file dialog over a temporary directory: filters, choosing by
// name and from the list, opening directories, the checks of the flags, a
// program's own template, and the results in OPENFILENAME.
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "dlg_test_support.h"

using namespace dlgtest;
namespace fs = std::filesystem;

namespace {

// Each entry is a label and a pattern, both ending in NUL; the literal's own terminator adds the
// second NUL that closes the list. nFilterIndex counts from 1, so 1 means "*.exe" and 2 means
// "*.*".
const char kFilter[] = "Programme\0*.exe\0Alle Dateien\0*.*\0";

// Gives each test a fresh directory and an OPENFILENAME that points into the fixture's own
// members. A test queues its steps in a ModalScript first and then calls GetOpenFileName, which
// returns only once the dialog has closed; the steps therefore store what they see in locals that
// are checked afterwards.
class OpenFileTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    // The process id keeps test processes running side by side out of each other's directory, and
    // the removal clears leftovers from an earlier process with the same id.
    dir = fs::temp_directory_path() / ("diskora_ofn_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "werkzeuge");
    // The mixed case is deliberate input: "alt.EXE" has to match "*.exe", and "Notizen.txt" has to
    // sort after "mixer.exe", though plain byte order would put the capital N first.
    for (const char* n : {"mixer.exe", "Notizen.txt", "alt.EXE"}) std::ofstream(dir / n) << "x";
    std::ofstream(dir / "werkzeuge" / "tief.exe") << "x";
    std::memset(file, 0, sizeof file);
    std::memset(&ofn, 0, sizeof ofn);
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = MakeOwner();
    ofn.lpstrFilter = kFilter;
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = file;
    ofn.nMaxFile = sizeof file;
    // lpstrInitialDir keeps only a pointer, so the text lives in a member; the temporary from
    // dir.string() would be gone before the dialog opens.
    dirText = dir.string();
    ofn.lpstrInitialDir = dirText.c_str();
    ofn.Flags = OFN_HIDEREADONLY | OFN_FILEMUSTEXIST;
  }
  void TearDown() override {
    DialogTest::TearDown();
    fs::remove_all(dir);
  }
  // The texts of a list box of the dialog in front.
  static std::vector<std::string> Items(int id) {
    // Works only inside a script step, while the dialog is the active window.
    HWND l = GetDlgItem(GetActiveWindow(), id);
    std::vector<std::string> out;
    for (int i = 0; i < SendMessage(l, LB_GETCOUNT, 0, 0); ++i) {
      char buf[512] = "";
      SendMessage(l, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buf));
      out.push_back(buf);
    }
    return out;
  }
  // Selects the old text so that the typed name replaces it. The text and Return are only queued,
  // so their effect shows in the next step, not in the one that calls this.
  static void TypeName(const std::string& name) {
    HWND dlg = GetActiveWindow();
    SetFocus(GetDlgItem(dlg, edt1));
    SendDlgItemMessage(dlg, edt1, EM_SETSEL, 0, MAKELPARAM(0, 0xFFFF));
    QueueText(name);
    QueueKeyPress(VK_RETURN);
  }
  fs::path dir;
  std::string dirText;
  char file[256];
  OPENFILENAME ofn;
};

TEST_F(OpenFileTest, TheFilterChoosesTheFilesShownAndANameTypedEndsIt) {
  std::vector<std::string> exes, all, dirs;
  std::string caption, shownDir, pattern;
  bool readOnlyHidden = false, ownerDisabled = false;
  ModalScript script;
  script
      .Then([&] {
        HWND dlg = GetActiveWindow();
        caption = Text(dlg);
        exes = Items(lst1);
        dirs = Items(lst2);
        shownDir = Text(GetDlgItem(dlg, stc1));
        pattern = Text(GetDlgItem(dlg, edt1));
        readOnlyHidden = !IsWindowVisible(GetDlgItem(dlg, chx1));
        ownerDisabled = !IsWindowEnabled(ofn.hwndOwner);
        // The second filter: every file.
        HWND types = GetDlgItem(dlg, cmb1);
        SetFocus(types);
        // Moves from the first filter to the second. The key is handled after this step returns,
        // which is why the new list is read in the next one.
        QueueKeyPress(VK_DOWN);
      })
      .Then([&] {
        all = Items(lst1);
        TypeName("mixer.exe");
      });
  ASSERT_TRUE(GetOpenFileName(&ofn)) << CommDlgExtendedError();
  EXPECT_FALSE(script.Exhausted());
  // The literal is split because a hex escape takes in every hex digit that follows; unsplit, the
  // two letters f would become part of the \xF6 escape.
  EXPECT_EQ(caption, "Datei \xF6" "ffnen");
  EXPECT_EQ(exes, (std::vector<std::string>{"alt.EXE", "mixer.exe"}));
  EXPECT_EQ(all, (std::vector<std::string>{"alt.EXE", "mixer.exe", "Notizen.txt"}));
  EXPECT_EQ(shownDir, dirText);
  EXPECT_EQ(pattern, "*.exe");
  EXPECT_TRUE(readOnlyHidden);
  EXPECT_TRUE(ownerDisabled);
  EXPECT_TRUE(IsWindowEnabled(ofn.hwndOwner));
  ASSERT_FALSE(dirs.empty());
  // Entries are indented with spaces. "werkzeuge" has 9 letters, so everything before the last 9
  // characters must be blank.
  EXPECT_EQ(dirs.back(), std::string(dirs.back().size() - 9, ' ') + "werkzeuge");
  std::string expected = (dir / "mixer.exe").string();
  EXPECT_EQ(std::string(file), expected);
  // For "/tmp/d/mixer.exe", 16 characters long, the name starts at 16 - 9 = 7 and the extension,
  // without its dot, at 16 - 3 = 13.
  EXPECT_EQ(ofn.nFileOffset, expected.size() - 9);
  EXPECT_EQ(ofn.nFileExtension, expected.size() - 3);
  // The index chosen in the dialog is written back over the 1 set in SetUp.
  EXPECT_EQ(ofn.nFilterIndex, 2u);
  EXPECT_EQ(CommDlgExtendedError(), 0u);
}

TEST_F(OpenFileTest, TheProgramsPatternAlsoShowsTheFilesThatMayBeRun) {
  // Programs here mostly have no extension: "*.exe" stands for them too.
  std::ofstream(dir / "lautstaerke") << "#!/bin/sh\n";
  // This one has no extension either but gets no execute permission, so it must stay out of the
  // list.
  std::ofstream(dir / "liesmich") << "x";
  fs::permissions(dir / "lautstaerke", fs::perms::owner_exec, fs::perm_options::add);
  std::vector<std::string> exes;
  ModalScript script;
  script.Then([&] {
    exes = Items(lst1);
    PostMessage(GetActiveWindow(), WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_FALSE(GetOpenFileName(&ofn));
  EXPECT_EQ(exes, (std::vector<std::string>{"alt.EXE", "lautstaerke", "mixer.exe"}));
}

TEST_F(OpenFileTest, ADoubleClickOnADirectoryOpensItAndOneOnAFileChoosesIt) {
  std::vector<std::string> inside;
  std::string shownDir;
  ModalScript script;
  script
      .Then([&] {
        HWND dlg = GetActiveWindow();
        HWND dirs = GetDlgItem(dlg, lst2);
        int last = static_cast<int>(SendMessage(dirs, LB_GETCOUNT, 0, 0)) - 1;
        RECT r;
        // Scroll first: the item's rectangle depends on the top index, and a row outside the
        // visible part could not be clicked.
        SendMessage(dirs, LB_SETTOPINDEX, static_cast<WPARAM>(last), 0);
        SendMessage(dirs, LB_GETITEMRECT, static_cast<WPARAM>(last), reinterpret_cast<LPARAM>(&r));
        POINT p = rt::testing::ScreenPoint(dirs, 10, (r.top + r.bottom) / 2);
        // Two identical rounds at one point make up the double click.
        for (int i = 0; i < 2; ++i) {
          rt::testing::QueueMouse(0, p);
          rt::testing::QueueMouse(1, p);
          rt::testing::QueueMouse(2, p);
        }
      })
      .Then([&] {
        HWND dlg = GetActiveWindow();
        inside = Items(lst1);
        shownDir = Text(GetDlgItem(dlg, stc1));
        HWND files = GetDlgItem(dlg, lst1);
        POINT p = rt::testing::ScreenPoint(files, 10, 4);
        for (int i = 0; i < 2; ++i) {
          rt::testing::QueueMouse(0, p);
          rt::testing::QueueMouse(1, p);
          rt::testing::QueueMouse(2, p);
        }
      });
  ASSERT_TRUE(GetOpenFileName(&ofn));
  EXPECT_EQ(inside, (std::vector<std::string>{"tief.exe"}));
  EXPECT_EQ(shownDir, (dir / "werkzeuge").string());
  EXPECT_EQ(std::string(file), (dir / "werkzeuge" / "tief.exe").string());
}

TEST_F(OpenFileTest, AMissingFileIsRefusedWithAMessageAndTheDialogStays) {
  std::string message;
  ModalScript script;
  script.Then([] { TypeName("fehlt.exe"); })
      .Then([&] {
        // The message box is in front now.
        HWND box = GetActiveWindow();
        // SS_LEFT is 0, so a push button's style bits can pass the first test as well; the dialog
        // code sorts the buttons out and leaves the message text.
        for (HWND c = GetWindow(box, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
          if ((GetWindowStyle(c) & SS_TYPEMASK) == SS_LEFT && !(SendMessage(c, WM_GETDLGCODE, 0, 0) & DLGC_BUTTON))
            message = Text(c);
        QueueKeyPress(VK_RETURN);
      })
      .Then([] { TypeName("werkzeuge"); })   // a directory's name opens it
      .Then([] { TypeName("*.exe"); })       // a pattern filters
      .Then([] { TypeName("tief.exe"); });
  // The last name is typed without a directory, so the path below also proves that "werkzeuge"
  // stayed open while the pattern was applied.
  ASSERT_TRUE(GetOpenFileName(&ofn));
  EXPECT_NE(message.find("fehlt.exe"), std::string::npos);
  EXPECT_EQ(std::string(file), (dir / "werkzeuge" / "tief.exe").string());
}

TEST_F(OpenFileTest, CancelAndErrorsAnswerFalse) {
  {
    ModalScript script;
    script.Then([] { QueueKeyPress(VK_ESCAPE); });
    EXPECT_FALSE(GetOpenFileName(&ofn));
    // A zero error code tells cancelling apart from a failure, as both return FALSE.
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    EXPECT_EQ(file[0], 0);
  }
  {
    // Too small a buffer: its first word tells the size needed.
    char tiny[8] = "";
    ofn.lpstrFile = tiny;
    ofn.nMaxFile = sizeof tiny;
    ModalScript script;
    script.Then([] { TypeName("mixer.exe"); });
    EXPECT_FALSE(GetOpenFileName(&ofn));
    EXPECT_EQ(CommDlgExtendedError(), FNERR_BUFFERTOOSMALL);
    WORD need;
    // Copied bytewise, since a char array need not be aligned for a WORD. The size needed includes
    // the closing NUL, hence the + 1.
    std::memcpy(&need, tiny, sizeof need);
    EXPECT_EQ(need, (dir / "mixer.exe").string().size() + 1);
  }
  {
    // The small buffer went out of scope with its block, so the pointer must be set back before
    // the next call.
    ofn.lpstrFile = file;
    ofn.nMaxFile = sizeof file;
    ofn.Flags |= OFN_ENABLETEMPLATE;
    ofn.hInstance = 0;
    ofn.lpTemplateName = "NO_SUCH_TEMPLATE";
    // No script is needed here: the call fails on the template before a dialog could wait for
    // input.
    EXPECT_FALSE(GetOpenFileName(&ofn));
    EXPECT_EQ(CommDlgExtendedError(), CDERR_FINDRESFAILURE);
  }
}

TEST_F(OpenFileTest, AProgramsTemplateKeepsItsCaptionAndDrivesAreRootAndHome) {
  ofn.Flags = OFN_HIDEREADONLY | OFN_ENABLETEMPLATE;
  ofn.hInstance = 0;
  ofn.lpTemplateName = "dlg_FileOpen";
  ofn.lpstrInitialDir = nullptr;   // the current directory
  std::string caption;
  std::vector<std::string> drives;
  bool helpHidden = false;
  ModalScript script;
  script.Then([&] {
    HWND dlg = GetActiveWindow();
    caption = Text(dlg);
    helpHidden = !IsWindowVisible(GetDlgItem(dlg, pshHelp));
    HWND cb = GetDlgItem(dlg, cmb2);
    for (int i = 0; i < SendMessage(cb, CB_GETCOUNT, 0, 0); ++i) {
      char buf[512] = "";
      SendMessage(cb, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buf));
      drives.push_back(buf);
    }
    TypeName((dir / "Notizen.txt").string());   // an absolute path
  });
  ASSERT_TRUE(GetOpenFileName(&ofn));
  EXPECT_EQ(caption, "Durchsuchen");
  EXPECT_TRUE(helpHidden);
  ASSERT_FALSE(drives.empty());
  EXPECT_EQ(drives[0], "/");
  EXPECT_EQ(std::string(file), (dir / "Notizen.txt").string());
  EXPECT_EQ(ofn.nFileExtension, std::strlen(file) - 3);
}

TEST_F(OpenFileTest, TheDefaultExtensionIsAddedAndAHookSeesTheMessages) {
  ofn.lpstrDefExt = "exe";
  ofn.Flags |= OFN_ENABLEHOOK;
  // Static, because only a lambda without captures converts to the hook's function pointer. The
  // separate reset matters when the test is repeated in one process, as the initializer runs once.
  static int hookCalls = 0;
  hookCalls = 0;
  ofn.lpfnHook = [](HWND, UINT, WPARAM, LPARAM) -> UINT {
    ++hookCalls;
    // FALSE leaves the message to the dialog's own handling.
    return FALSE;
  };
  ModalScript script;
  script.Then([] { TypeName("mixer"); });
  ASSERT_TRUE(GetOpenFileName(&ofn));
  EXPECT_EQ(std::string(file), (dir / "mixer.exe").string());
  EXPECT_GT(hookCalls, 0);
  EXPECT_FALSE(ofn.Flags & OFN_EXTENSIONDIFFERENT);
}

}  // namespace
