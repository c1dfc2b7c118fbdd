// The player's help file as it lies beside the program: it must read without
// a fault, every topic must be reachable from the index the player opens, no
// topic may be empty or overlong, and the names of buttons and options must
// be the ones the program shows. Then the help window shows it on the
// headless screen, and the index and one topic are written as PNG pictures.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/testing.h"
#include "runtime/text.h"
#include "runtime/windows.h"
#include "shell/HelpFile.h"
#include "shell/HelpWindow.h"

namespace {

const char* kPath = DISKORA_HELP_FILE;

std::string Raw() {
  std::ifstream f(kPath, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

std::string Text(const rt::HelpParagraph& p) {
  std::string s;
  for (const rt::HelpSpan& span : p.spans) s += span.text;
  return s;
}

std::string Text(const rt::HelpTopic& t) {
  std::string s;
  for (const rt::HelpParagraph& p : t.paragraphs) s += Text(p) + "\n";
  return s;
}

std::string AllText(const rt::HelpFile& f) {
  std::string s = f.Title() + "\n";
  for (const rt::HelpTopic& t : f.Topics()) s += t.title + "\n" + Text(t);
  for (const rt::HelpIndexEntry& e : f.Index()) s += e.keyword + "\n";
  return s;
}

// The model holds Windows-1252 text; the expectations below are UTF-8.
std::string Ansi(const char* utf8) { return rt::Utf8ToAnsi(utf8); }

class HelpFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(file_.Load(kPath, &error)) << kPath << ": " << error;
  }
  rt::HelpFile file_;
};

}  // namespace

TEST_F(HelpFileTest, EveryCharacterSurvivesTheCodePage) {
  std::string raw = Raw();
  ASSERT_FALSE(raw.empty());
  // Well-formed UTF-8 whose every character Windows-1252 has: a character
  // the code page lacks would show as '?' in the help window.
  EXPECT_EQ(rt::AnsiToUtf8(rt::Utf8ToAnsi(raw)), raw);
  EXPECT_EQ(file_.Title(), "Diskora 1.0 - Hilfe");
  const rt::HelpTopic* overview = file_.Find("ueberblick");
  ASSERT_NE(overview, nullptr);
  EXPECT_EQ(overview->title, "Die Frontplatte im \xDC" "berblick") << "the umlaut is one Windows-1252 byte";
}

TEST_F(HelpFileTest, TheIndexLeadsToEveryTopic) {
  ASSERT_GE(file_.Index().size(), 12u);
  std::set<std::string> listed;
  for (const rt::HelpIndexEntry& e : file_.Index()) {
    SCOPED_TRACE(e.keyword);
    ASSERT_NE(file_.Find(e.topic), nullptr);
    EXPECT_TRUE(listed.insert(e.topic).second) << "one index entry a topic";
  }
  // Follow the links from the index, breadth first.
  std::set<std::string> reached(listed);
  std::vector<std::string> queue(listed.begin(), listed.end());
  while (!queue.empty()) {
    const rt::HelpTopic* t = file_.Find(queue.back());
    queue.pop_back();
    ASSERT_NE(t, nullptr);
    for (const rt::HelpParagraph& p : t->paragraphs)
      for (const rt::HelpSpan& s : p.spans) {
        if (s.link.empty()) continue;
        EXPECT_NE(file_.Find(s.link), nullptr) << t->id << " links to " << s.link;
        EXPECT_FALSE(s.text.empty()) << t->id << ": a link without a label";
        if (reached.insert(s.link).second) queue.push_back(s.link);
      }
  }
  for (const rt::HelpTopic& t : file_.Topics()) EXPECT_TRUE(reached.count(t.id)) << t.id << " cannot be reached";
  // The topics the player's manual needs, each in the index itself.
  for (const char* id : {"ueberblick", "wiedergabe", "titelwahl", "abspielmodi", "programm", "tastatur", "datenbank",
                         "einstellungen", "kleine-ansicht", "hilfeblasen", "installation", "info"})
    EXPECT_TRUE(listed.count(id)) << id;
}

TEST_F(HelpFileTest, NoTopicIsEmpty) {
  for (const rt::HelpTopic& t : file_.Topics()) {
    SCOPED_TRACE(t.id);
    ASSERT_FALSE(t.paragraphs.empty());
    size_t letters = 0;
    for (char c : Text(t)) letters += c != ' ' && c != '\n';
    EXPECT_GT(letters, 80u) << "a topic says something";
    for (const rt::HelpParagraph& p : t.paragraphs) EXPECT_NE(Text(p).find_first_not_of(' '), std::string::npos);
  }
}

TEST_F(HelpFileTest, NamesTheProgramsOwnTexts) {
  std::string all = AllText(file_);
  // Button help texts, dialog captions and option names, as the program
  // writes them; a misspelt one sends the reader looking for a thing that
  // is not there.
  for (const char* text : {"Wiedergabe", "Datenbank", "Einstellungen",
                           "Vorheriger Titel", "Nächster Titel", "Vorspulen", "Zurückspulen",
                           "Einzug oder Auswurf der CD", "Mixer aufrufen", "Einstellungen ändern",
                           "Info-Fenster anzeigen", "Umschalten zwischen Datenbank- und Abspielmodus",
                           "Entsprechenden Titel anwählen", "Titel der angezeigten CD editieren",
                           "Nächste CD anzeigen", "Vorherige CD anzeigen", "CD in die Datenbank aufnehmen",
                           "Alle CD's der Datenbank auflisten", "Sortierreihenfolge der CD's ändern",
                           "An das Ende der Datenbank springen", "Zum Anfang der Datenbank springen",
                           "Automatische Wiedergabe, sobald eine CD eingelegt wird", "Wiederholtes Abspielen",
                           "Wiedergabe beim Verlassen stoppen", "Neue CD aufnehmen", "CD editieren",
                           "Datenbank listen", "Sortierung", "Laufende Nummer", "Info über Diskora",
                           "Diskora - Datenbank", "CD ist nicht in der Datenbank", "Normal", "Shuffle", "Progr.",
                           "Programmgruppe erstellen", "DISKORAX.INI"})
    EXPECT_NE(all.find(Ansi(text)), std::string::npos) << text;
  // The files and words of other systems have no place in this one.
  for (const char* text : {"C:\\", "WINDOWS\\", ".EXE"}) EXPECT_EQ(all.find(text), std::string::npos) << text;
}

// ---- In the help window ----

namespace {

class HelpWindowTest : public ::testing::Test {
 protected:
  void SetUp() override { rt::testing::Init(); }
  void TearDown() override {
    WinHelp(0, nullptr, HELP_QUIT, 0);
    rt::testing::PumpUntilIdle();
  }
  static HWND Window() { return FindWindow("RtHelpWindow", nullptr); }
  static std::string Screen(const std::string& name) { return std::string(DISKORA_HELP_SCREENS) + "/" + name; }
};

}  // namespace

TEST_F(HelpWindowTest, F1OpensTheIndexAndItsLinksLeadOn) {
  // The player asks for its own path with "HLP": the file lies beside it.
  ASSERT_TRUE(WinHelp(0, kPath, HELP_INDEX, 0));
  rt::testing::PumpUntilIdle();
  HWND w = Window();
  ASSERT_NE(w, 0);
  EXPECT_EQ(rt::HelpWindow::Page(w), "#index");
  char caption[64];
  GetWindowText(w, caption, sizeof caption);
  EXPECT_STREQ(caption, "Diskora 1.0 - Hilfe");

  rt::HelpFile file;
  ASSERT_TRUE(file.Load(kPath, nullptr));
  auto links = rt::HelpWindow::Links(w);
  ASSERT_EQ(links.size(), file.Index().size()) << "the whole index fits the first screen";
  for (size_t i = 0; i < links.size(); ++i) EXPECT_EQ(links[i].second, file.Index()[i].topic);
  EXPECT_TRUE(rt::testing::WriteWindowPng(w, Screen("help-index.png")));

  const RECT& r = links[1].first;
  ASSERT_EQ(links[1].second, "wiedergabe");
  rt::testing::Click(rt::testing::ScreenPoint(w, (r.left + r.right) / 2, (r.top + r.bottom) / 2));
  EXPECT_EQ(rt::HelpWindow::Page(w), "wiedergabe");
  EXPECT_TRUE(rt::testing::WriteWindowPng(w, Screen("help-wiedergabe.png")));
}

TEST_F(HelpWindowTest, EveryTopicTakesAtMostTwoScreens) {
  ASSERT_TRUE(WinHelp(0, kPath, HELP_INDEX, 0));
  rt::testing::PumpUntilIdle();
  HWND w = Window();
  ASSERT_NE(w, 0);
  RECT client;
  GetClientRect(w, &client);
  rt::HelpFile file;
  ASSERT_TRUE(file.Load(kPath, nullptr));
  for (const rt::HelpTopic& t : file.Topics()) {
    SCOPED_TRACE(t.id);
    ASSERT_TRUE(rt::HelpWindow::ShowTopic(w, t.id));
    rt::testing::PumpUntilIdle();
    EXPECT_TRUE(rt::testing::WriteWindowPng(w, Screen("help-" + t.id + ".png")));
    rt::testing::KeyPress(VK_END);
    // Scrolled to the end, the page has moved by what lies below the first
    // screen; the strip at the top takes 26 pixels of the client area.
    EXPECT_LE(rt::HelpWindow::Scroll(w), client.bottom - 26);
    if (rt::HelpWindow::Scroll(w) > 0) {
      EXPECT_TRUE(rt::testing::WriteWindowPng(w, Screen("help-" + t.id + "-end.png")));
    }
  }
}
