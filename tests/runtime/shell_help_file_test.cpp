// The help file format: what a good file becomes, and what is refused.
#include <gtest/gtest.h>

#include "shell/HelpFile.h"

using rt::HelpFile;

namespace {

// Help text is parsed from memory and the resulting topics, paragraphs, spans and index entries
// are compared with what the text should give. This sample mixes CRLF line ends, a comment,
// escapes, both link forms and ids in differing case; the later tests use short texts for one rule
// each. Parse fills the HelpFile or, on failure, an error with the line number and no topics. The
// last test builds a file close to kMaxSize to exercise the lookups at scale.
const char* kGood =
    "# Hilfe zum CD-Spieler\r\n"
    "@title Diskora 1.0 Hilfe\r\n"
    "@topic start Willkommen\r\n"
    "Diskora spielt Ihre CDs\r\n"
    "und merkt sich {die Titel|katalog}.\r\n"
    "\r\n"
    "- Abspielen: {play}\r\n"
    "- Tasten: {{F1} zeigt diese Hilfe\r\n"
    "@@ am Zeilenanfang\r\n"
    "@topic play Abspielen\r\n"
    "@context 200\r\n"
    "Dr\xC3\xBC" "cken Sie die Taste.\r\n"
    "@topic katalog Katalog\r\n"
    "Zur\xC3\xBC" "ck zum {Anfang|START}.\r\n"
    "@index\r\n"
    "Abspielen = play\r\n"
    "\r\n"
    "CD-Katalog = Katalog\r\n"
    "Anfang = start\r\n";

// Flattens a paragraph to one string, a link becoming [text->target], so one comparison covers the
// order of the spans, their text and their targets.
std::string Text(const rt::HelpParagraph& p) {
  std::string s;
  for (const auto& span : p.spans) s += span.link.empty() ? span.text : "[" + span.text + "->" + span.link + "]";
  return s;
}

}  // namespace

TEST(HelpFile, ReadsTopicsParagraphsLinksAndIndex) {
  HelpFile f;
  std::string error;
  ASSERT_TRUE(f.Parse(kGood, &error)) << error;
  EXPECT_EQ(f.Title(), "Diskora 1.0 Hilfe");
  ASSERT_EQ(f.Topics().size(), 3u);

  const rt::HelpTopic& start = f.Topics()[0];
  EXPECT_EQ(start.title, "Willkommen");
  // The blank line ends the first paragraph and each "- " starts another, while the "@@" line has
  // no blank line before it and so continues the second list item.
  ASSERT_EQ(start.paragraphs.size(), 3u);
  EXPECT_EQ(Text(start.paragraphs[0]), "Diskora spielt Ihre CDs und merkt sich [die Titel->katalog].");
  EXPECT_FALSE(start.paragraphs[0].listItem);
  EXPECT_EQ(Text(start.paragraphs[1]), "Abspielen: [Abspielen->play]") << "a bare link takes the title";
  EXPECT_TRUE(start.paragraphs[1].listItem);
  // Two escapes meet here: "{{" gives a plain brace instead of opening a link, and "@@" at the
  // start of a line gives a plain @ instead of a directive.
  EXPECT_EQ(Text(start.paragraphs[2]), "Tasten: {F1} zeigt diese Hilfe @ am Zeilenanfang");

  // UTF-8 arrives as Windows-1252; links and the index find ids in any case.
  EXPECT_EQ(Text(f.Topics()[1].paragraphs[0]), "Dr\xFC" "cken Sie die Taste.");
  // The source says START, but the stored link is the id as its @topic line spells it, so links
  // can be compared directly with ids.
  EXPECT_EQ(Text(f.Topics()[2].paragraphs[0]), "Zur\xFC" "ck zum [Anfang->start].");
  ASSERT_EQ(f.Index().size(), 3u);
  EXPECT_EQ(f.Index()[1].keyword, "CD-Katalog");
  EXPECT_EQ(f.Index()[1].topic, "katalog");

  // The addresses are compared, which shows that the lookups return the stored topic itself and
  // not a copy.
  EXPECT_EQ(f.Find("PLAY"), &f.Topics()[1]);
  EXPECT_EQ(f.FindContext(200), &f.Topics()[1]);
  EXPECT_EQ(f.FindContext(201), nullptr);
  // The beginning of a keyword is enough, in any case: "cd-k" finds "CD-Katalog".
  EXPECT_EQ(f.FindKeyword("cd-k")->topic, "katalog");
  EXPECT_EQ(f.FindKeyword("Zzz"), nullptr);
}

TEST(HelpFile, Windows1252FilesAndAMissingIndex) {
  HelpFile f;
  std::string error;
  // The byte F6 cannot start a UTF-8 sequence, so this text is taken as Windows-1252 and its bytes
  // are kept. The literal is split before the "e" because a hex escape would otherwise swallow it
  // as another digit.
  ASSERT_TRUE(f.Parse("@topic a Gr\xF6\xDF" "e\n\xC4nderung\n@topic b Zweites\nx\n", &error)) << error;
  EXPECT_EQ(f.Topics()[0].title, "Gr\xF6\xDF" "e");
  EXPECT_EQ(Text(f.Topics()[0].paragraphs[0]), "\xC4nderung");
  ASSERT_EQ(f.Index().size(), 2u) << "without @index every topic is listed";
  EXPECT_EQ(f.Index()[1].keyword, "Zweites");
  EXPECT_EQ(f.Title(), "");
}

TEST(HelpFile, RefusesBrokenFilesWithTheLine) {
  struct Case {
    const char* text;
    const char* error;
  } cases[] = {
      {"", "no topic"},
      {"# nur Kommentar\n", "no topic"},
      {"Text\n@topic a A\n", "line 1: text before the first topic"},
      {"@topic a A\n@title Zu spaet\n", "line 2: @title belongs once"},
      {"@topic a\n", "line 1: @topic a has no title"},
      {"@topic a/b Pfad\n", "line 1: @topic needs an id"},
      {"@topic a A\n@topic A Nochmal\n", "line 2: topic A is defined twice"},
      {"@topic a A\n@context zwei\n", "line 2: @context needs a number"},
      {"@topic a A\n@context 9999999999\n", "line 2: @context number too large"},
      {"@topic a A\n@context 1\n@topic b B\n@context 1\n", "line 4: context 1 is used twice"},
      {"@context 1\n", "line 1: @context outside a topic"},
      {"@topic a A\n@bild x.bmp\n", "line 2: unknown directive @bild"},
      {"@topic a A\nsiehe {b\n", "line 2: a link is not closed"},
      {"@topic a A\nsiehe {|}\n", "line 2: a link without a topic"},
      {"@topic a A\nsiehe {Text|fehlt}\n", "line 2: link to a topic that does not exist: fehlt"},
      {"@topic a A\n@index\nKein Gleich\n", "line 3: an index entry reads"},
      {"@topic a A\n@index\nX = b\n", "line 3: index entry for a topic that does not exist: b"},
      {"@topic a A\n@index\n@topic b B\n", "line 3: nothing but index entries"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    HelpFile f;
    std::string error;
    EXPECT_FALSE(f.Parse(c.text, &error));
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
    // Several cases fail after a complete @topic line, so an empty list here shows that topics
    // already read are dropped.
    EXPECT_TRUE(f.Topics().empty()) << "a refused file leaves nothing behind";
  }
  HelpFile big;
  std::string error;
  EXPECT_FALSE(big.Parse(std::string(HelpFile::kMaxSize + 1, 'x'), &error));
  EXPECT_FALSE(big.Load("/nonexistent/diskorax.hlp", &error));
  EXPECT_NE(error.find("/nonexistent/diskorax.hlp"), std::string::npos);
}

// A file as large as allowed, of nothing but small topics that link to each
// other and all carry contexts: every lookup is by key, so it reads in about
// the time it takes to scan it (it took minutes when each topic was checked
// against every earlier one). Its last line repeats an id, written
// differently, to show the check still sees every earlier topic.
TEST(HelpFile, AFileOfManyTopicsReadsWholeAndStillFindsTheDuplicate) {
  std::string text;
  int n = 0;
  // Stopping 64 bytes early leaves room for the last topic and the line added later. With a
  // six-digit number a topic takes 42 bytes, so at least 22 remain and the 18-byte duplicate still
  // fits under kMaxSize.
  for (; text.size() < HelpFile::kMaxSize - 64; ++n) {
    std::string id = "t" + std::to_string(n);
    // Halving the number links each topic to one that is certain to exist: t7 links to t3, and t0
    // to itself.
    text += "@topic " + id + " T\n@context " + std::to_string(n) + "\n{t" + std::to_string(n / 2) + "}\n";
  }
  HelpFile f;
  std::string error;
  ASSERT_TRUE(f.Parse(text, &error)) << error;
  ASSERT_EQ(f.Topics().size(), static_cast<size_t>(n));
  EXPECT_GT(n, 100000);
  EXPECT_EQ(f.FindContext(n - 1), &f.Topics().back());
  EXPECT_EQ(f.Topics().back().paragraphs[0].spans.back().link, "t" + std::to_string((n - 1) / 2));
  EXPECT_EQ(f.Index().size(), static_cast<size_t>(n));

  text += "@topic T0 Nochmal\n";
  // The same object is parsed again with T0 against the first topic t0, so the refusal comes from
  // the id and not from the size.
  EXPECT_FALSE(f.Parse(text, &error));
  EXPECT_NE(error.find("topic T0 is defined twice"), std::string::npos) << error;
}
