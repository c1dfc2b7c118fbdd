// A help file: topics of text with links between them, and an index.
//
// Help files are text of our own design, one directive or text line a line
// (LF or CR LF). The file is UTF-8 when it is well-formed UTF-8, otherwise
// Windows-1252, the runtime's code page; the model holds Windows-1252 text, as
// every string the runtime draws.
//
//   # a comment                   a line whose first character is '#'
//   @title Diskora 1.0 Hilfe      the help window's caption; at most once,
//                                 before the first topic
//   @topic play Abspielen         starts a topic: an id (letters, digits and
//                                 _ - .; unique without regard to case) and a
//                                 title (the rest of the line, not empty)
//   @context 200                  inside a topic: its number for HELP_CONTEXT
//                                 (0 to 2^31 - 1, unique)
//   Text lines ...                the topic's text. Lines that follow each other
//                                 form one paragraph, wrapped to the window;
//                                 an empty line ends it; a line starting with
//                                 "- " is a list item, a paragraph of its own.
//                                 {Label|id} is a link to topic id, {id} a link
//                                 labelled with that topic's title; "{{" is a
//                                 literal '{' and "@@" at the start a literal '@'.
//   @index                        ends the topics; each following line is an
//                                 index entry "Keyword = id" (the keyword is
//                                 shown, the id is opened). Without @index the
//                                 index lists every topic by its title.
//
// The first topic is the one a help window shows when asked for no topic in
// particular. Anything else is refused with the line and the reason: an
// unknown directive, text before the first topic, a link or an index entry
// to a topic that does not exist, a duplicate id or context, an unclosed
// link, an empty file, or a file larger than 4 MiB.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace rt {

struct HelpSpan {
  std::string text;
  std::string link;     // the target topic's id; empty for plain text
};

struct HelpParagraph {
  std::vector<HelpSpan> spans;
  bool listItem = false;
};

struct HelpTopic {
  std::string id;
  std::string title;
  long context = -1;    // -1: none
  std::vector<HelpParagraph> paragraphs;
};

struct HelpIndexEntry {
  std::string keyword;
  std::string topic;    // id
};

class HelpFile {
 public:
  static constexpr size_t kMaxSize = 4u << 20;

  // false with `error` set ("line 12: ...") when the text is refused.
  bool Parse(std::string_view text, std::string* error);
  bool Load(const std::string& path, std::string* error);

  const std::string& Title() const { return title_; }
  const std::vector<HelpTopic>& Topics() const { return topics_; }
  const std::vector<HelpIndexEntry>& Index() const { return index_; }

  const HelpTopic* Find(std::string_view id) const;        // without regard to case
  const HelpTopic* FindContext(long context) const;
  // The first index entry whose keyword starts with `prefix`, without regard
  // to case (HELP_KEY and HELP_PARTIALKEY); null when none does.
  const HelpIndexEntry* FindKeyword(std::string_view prefix) const;

 private:
  std::string title_;
  std::vector<HelpTopic> topics_;
  std::vector<HelpIndexEntry> index_;
};

}  // namespace rt
