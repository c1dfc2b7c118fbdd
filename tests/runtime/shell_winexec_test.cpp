// Starting programs: the classic answers, the words a command line splits
// into, and that nothing in it ever reaches a shell.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

#include "runtime/windows.h"
#include "shell/CommandLine.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

class Scratch : public testsupport::TempDir {
 public:
  Scratch() : TempDir("diskora-exec") {}
};

// Started programs run on their own; give them a moment to leave a trace.
bool AppearsSoon(const std::string& path) {
  // Up to 500 polls of 10 ms give a limit of about five seconds. The loop leaves as soon as the
  // path exists, so a passing test waits no longer than the started program needs.
  for (int i = 0; i < 500; ++i) {
    if (fs::exists(path)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// A file that cannot be opened reads as an empty string, the same as one not yet written to, so
// callers can poll on emptiness.
std::string Slurp(const std::string& path) {
  std::ifstream f(path);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

}  // namespace

TEST(CommandLine, SplitsAsAShellWouldWithoutExpanding) {
  using Words = std::vector<std::string>;
  struct Case {
    const char* line;
    Words words;
  } cases[] = {
      {"pavucontrol", {"pavucontrol"}},
      {"  mixer   -t 5 \t", {"mixer", "-t", "5"}},
      {"'/opt/Mein Mixer/mix' \"a b\"", {"/opt/Mein Mixer/mix", "a b"}},
      {"a\\ b c\\\\d", {"a b", "c\\d"}},
      {"\"x\\\"y\" 'it''s' \"\\$HOME\" \"\\n\"", {"x\"y", "its", "$HOME", "\\n"}},
      {"echo $HOME ~ *.txt", {"echo", "$HOME", "~", "*.txt"}},
      {"true;reboot | x && y > z", {"true;reboot", "|", "x", "&&", "y", ">", "z"}},
      {"\"\" ''", {"", ""}},
      {"", {}},
      {"a\\\nb", {"ab"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    auto words = rt::SplitCommandLine(c.line);
    // An empty line is a valid result with no words, while a broken line gives no result at all.
    // The assert must come before the dereference below.
    ASSERT_TRUE(words.has_value());
    EXPECT_EQ(*words, c.words);
  }
  // Each of these ends in the middle of something: an open quote or a backslash with nothing after
  // it. In the last one the single quote is plain text inside the open double quote.
  for (const char* bad : {"'open", "\"open", "tail\\", "a \"b 'c"}) {
    EXPECT_FALSE(rt::SplitCommandLine(bad).has_value()) << bad;
  }
}

TEST(CommandLine, ExecArgumentsQuoteWhatTheLauncherWouldSplit) {
  struct Case {
    const char* arg;
    const char* quoted;
  } cases[] = {
      {"/opt/d/DISKORAX", "/opt/d/DISKORAX"},
      {"/opt/Mein Ordner/x", "\"/opt/Mein Ordner/x\""},
      {"a\"b$c`d\\e", "\"a\\\"b\\$c\\`d\\\\e\""},
      {"100%", "100%%"},
      {"", "\"\""},
      {"x;y", "\"x;y\""},
  };
  for (const Case& c : cases) EXPECT_EQ(rt::QuoteExecArgument(c.arg), c.quoted) << c.arg;
}

TEST(WinExec, AnswersTheClassicCodes) {
  Scratch dir;
  std::string notProgram = dir / "data.txt";
  // The temporary stream closes at the end of the statement, so the text is on disk before any
  // program is started.
  std::ofstream(notProgram) << "no program";
  std::string junk = dir / "junk";
  std::ofstream(junk) << "\x01\x02 not a program";
  // The execute bit sets this file apart from data.txt: without the permission the answer is 5,
  // with it but with unusable contents 11.
  chmod(junk.c_str(), 0755);

  struct Case {
    std::string line;
    UINT low, high;   // the answer lies in [low, high]
  } cases[] = {
      {"true", 33, 0xFFFF},
      {"/bin/true --ignored", 33, 0xFFFF},
      {"diskora-no-such-program-here", 2, 2},
      {dir / "missing/prog", 3, 3},   // the folder is missing: path not found
      {notProgram + "/below", 3, 3},
      {notProgram, 5, 5},
      {junk, 11, 11},
      {"", 2, 2},
      {"   ", 2, 2},
      {"'unclosed", 2, 2},
  };
  for (const Case& c : cases) {
    UINT r = WinExec(c.line.c_str(), SW_SHOWNORMAL);
    EXPECT_GE(r, c.low) << c.line;
    EXPECT_LE(r, c.high) << c.line;
  }
  EXPECT_EQ(WinExec(nullptr, SW_SHOWNORMAL), 2u);
}

TEST(WinExec, PassesTheWordsAndNeverAShell) {
  Scratch dir;
  std::ofstream(dir / "Quelle Datei.txt") << "Inhalt";
  std::string line = "cp '" + (dir / "Quelle Datei.txt") + "' \"" + (dir / "Ziel;$x.txt") + "\"";
  // WinExec answers once the program has started, not when cp has finished, so the copy has to be
  // polled for. The target name keeps its semicolon and $x literally.
  ASSERT_GE(WinExec(line.c_str(), SW_SHOWMINIMIZED), 33u);
  ASSERT_TRUE(AppearsSoon(dir / "Ziel;$x.txt"));

  // A shell would run the touch; here "true;" is a program that does not exist.
  std::string injected = "true; touch " + (dir / "pwned");
  EXPECT_EQ(WinExec(injected.c_str(), SW_SHOWNORMAL), 2u);
  std::string piped = "true hi | touch " + (dir / "pwned2");
  EXPECT_GE(WinExec(piped.c_str(), SW_SHOWNORMAL), 33u);   // true gets all the words
  // A file that must not appear cannot be polled for, so a fixed wait gives a wrongly run touch
  // time to show itself.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_FALSE(fs::exists(dir / "pwned"));
  EXPECT_FALSE(fs::exists(dir / "pwned2"));

  // The show command reaches the program.
  std::string env = "sh -c 'echo $DISKORA_CMDSHOW > \"$0\"' " + (dir / "show");
  // The shell here is the program named in the line. It gets the script as one word and the path
  // as $0, and SW_SHOWMINIMIZED is 2, hence the "2" expected below.
  ASSERT_GE(WinExec(env.c_str(), SW_SHOWMINIMIZED), 33u);
  ASSERT_TRUE(AppearsSoon(dir / "show"));
  // The redirection creates the file before echo writes to it, so existence alone is not enough;
  // wait up to a second for contents.
  for (int i = 0; i < 100 && Slurp(dir / "show").empty(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(Slurp(dir / "show"), "2\n");
}
