/*
 * Reads help text into topics, spans and index entries, and answers lookups by id, context number
 * and keyword prefix. Load reads the bytes and hands them to Parse, which brings them to
 * Windows-1252 and runs a one-use Parser that writes straight into the HelpFile's own lists. The
 * parser goes over the lines once, noting links by position, and resolves them after the last
 * line, so a link may name a topic that comes later. The first error ends the parse, and Parse
 * then empties the model.
 */
#include "shell/HelpFile.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <unordered_map>
#include <unordered_set>

#include "runtime/filename.h"
#include "runtime/text.h"

namespace rt {
namespace {

// Folds one Windows-1252 byte: Ü (0xDC) becomes ü (0xFC). 0xD7 is the multiplication sign, which
// sits among the capitals but has no lower case.
unsigned char Lower(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return static_cast<unsigned char>(c + 0x20);
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<unsigned char>(c + 0x20);   // À..Þ
  return c;
}

bool SameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (Lower(static_cast<unsigned char>(a[i])) != Lower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

std::string_view Trim(std::string_view s) {
  size_t b = s.find_first_not_of(" \t");
  if (b == std::string_view::npos) return {};
  size_t e = s.find_last_not_of(" \t");
  return s.substr(b, e - b + 1);
}

// The allowed characters leave out blanks, '=', '|', braces and '#'. So an id needs no quoting in
// a directive, link or index entry, and cannot equal HelpWindow's page names "#index" and
// "#error".
bool ValidId(std::string_view id) {
  if (id.empty()) return false;
  for (char c : id) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
              c == '-' || c == '.';
    if (!ok) return false;
  }
  return true;
}

std::string LineError(int line, const std::string& what) { return "line " + std::to_string(line) + ": " + what; }

// Positions instead of a pointer to the span, since the vectors move their elements as they grow.
// The line is kept for the error Resolve may report much later.
struct PendingLink {
  size_t topic, paragraph, span;
  int line;
};

// Expects the three referenced members to be empty: indexLines_ runs beside index_ from its first
// entry. Good for one Run, as nothing resets its state.
class Parser {
 public:
  Parser(std::string& title, std::vector<HelpTopic>& topics, std::vector<HelpIndexEntry>& index)
      : title_(title), topics_(topics), index_(index) {}

  bool Run(std::string_view text, std::string* error) {
    int lineNo = 0;
    size_t pos = 0;
    // With <=, an empty text or the end after a last newline counts as one more empty line. A line
    // without a newline puts pos past the size and ends the loop.
    while (pos <= text.size()) {
      size_t nl = text.find('\n', pos);
      std::string_view line = text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
      pos = nl == std::string_view::npos ? text.size() + 1 : nl + 1;
      ++lineNo;
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      if (!Line(line, lineNo)) {
        *error = error_;
        return false;
      }
    }
    if (topics_.empty()) {
      *error = "the file has no topic";
      return false;
    }
    if (!Resolve()) {
      *error = error_;
      return false;
    }
    return true;
  }

 private:
  bool Fail(int line, const std::string& what) {
    error_ = LineError(line, what);
    return false;
  }

  bool Line(std::string_view line, int no) {
    // Comments are taken out first, also inside the index, and leave open_ alone: text lines on
    // either side of a comment still join into one paragraph.
    if (!line.empty() && line[0] == '#') return true;
    if (inIndex_) return IndexLine(line, no);
    // Tested before the directive, which also begins with '@'. Dropping one '@' turns "@@home"
    // into the text "@home"; after @index such a line goes to IndexLine and is refused.
    if (line.size() >= 2 && line[0] == '@' && line[1] == '@') return TextLine(line.substr(1), no);
    if (!line.empty() && line[0] == '@') return Directive(line.substr(1), no);
    return TextLine(line, no);
  }

  bool Directive(std::string_view d, int no) {
    // Even a @context in the middle of a topic ends the running paragraph; text after it starts a
    // new one.
    open_ = false;
    size_t sp = d.find_first_of(" \t");
    std::string_view name = d.substr(0, sp);
    std::string_view rest = sp == std::string_view::npos ? std::string_view() : Trim(d.substr(sp));
    if (name == "title") {
      if (haveTitle_ || !topics_.empty()) return Fail(no, "@title belongs once before the first topic");
      if (rest.empty()) return Fail(no, "@title without a text");
      title_ = rest;
      haveTitle_ = true;
      return true;
    }
    if (name == "topic") {
      size_t idEnd = rest.find_first_of(" \t");
      std::string_view id = rest.substr(0, idEnd);
      std::string_view topicTitle = idEnd == std::string_view::npos ? std::string_view() : Trim(rest.substr(idEnd));
      if (!ValidId(id)) return Fail(no, "@topic needs an id of letters, digits, _ - or .");
      if (topicTitle.empty()) return Fail(no, "@topic " + std::string(id) + " has no title");
      // Ids and contexts are looked up by key, never against every earlier
      // topic: a big file must not take time by the square of its topics.
      if (!ids_.emplace(Folded(id), topics_.size()).second)
        return Fail(no, "topic " + std::string(id) + " is defined twice");
      // The size stored in ids_ was taken before the push below, so it is the place this topic
      // gets.
      HelpTopic t;
      t.id = id;
      t.title = topicTitle;
      topics_.push_back(std::move(t));
      return true;
    }
    if (name == "context") {
      if (topics_.empty()) return Fail(no, "@context outside a topic");
      if (topics_.back().context >= 0) return Fail(no, "the topic has a context already");
      // Ten digits at most keep stoll in range: 9999999999 fits a long long and is then refused by
      // the limit of 2147483647. Numbers clash by value, so 07 and 7 are the same context.
      if (rest.empty() || rest.size() > 10 || rest.find_first_not_of("0123456789") != std::string_view::npos)
        return Fail(no, "@context needs a number");
      long long v = std::stoll(std::string(rest));
      if (v > 0x7FFFFFFF) return Fail(no, "@context number too large");
      if (!contexts_.insert(v).second) return Fail(no, "context " + std::string(rest) + " is used twice");
      topics_.back().context = static_cast<long>(v);
      return true;
    }
    if (name == "index") {
      if (!rest.empty()) return Fail(no, "@index takes nothing after it");
      inIndex_ = true;
      return true;
    }
    return Fail(no, "unknown directive @" + std::string(name));
  }

  bool TextLine(std::string_view line, int no) {
    if (Trim(line).empty()) {
      open_ = false;
      return true;
    }
    if (topics_.empty()) return Fail(no, "text before the first topic");
    HelpTopic& topic = topics_.back();
    // The dash counts at the very start of the line, before trimming; an indented "- x" is
    // ordinary text.
    bool item = line.size() >= 2 && line[0] == '-' && line[1] == ' ';
    if (item) line.remove_prefix(2);
    line = Trim(line);
    if (!open_ || item) {
      topic.paragraphs.emplace_back();
      topic.paragraphs.back().listItem = item;
      open_ = true;
    } else {
      // A line break within a paragraph becomes one blank. It goes in as plain text, so it does
      // not lengthen a link that ended the line before.
      Plain(topic.paragraphs.back(), " ");
    }
    return Spans(line, no);
  }

  // Appends to the last span when that is plain, else opens a new one, so text after a link stays
  // out of its label.
  static void Plain(HelpParagraph& p, std::string_view text) {
    if (p.spans.empty() || !p.spans.back().link.empty()) p.spans.emplace_back();
    p.spans.back().text += text;
  }

  // "See {Play|play} now" gives the spans "See ", "Play" with the link play, and " now". A '}'
  // outside a link is kept as text. A link has to close on its own line, since lines are scanned
  // one by one.
  bool Spans(std::string_view line, int no) {
    HelpParagraph& p = topics_.back().paragraphs.back();
    size_t i = 0;
    while (i < line.size()) {
      size_t brace = line.find('{', i);
      if (brace == std::string_view::npos) {
        Plain(p, line.substr(i));
        break;
      }
      Plain(p, line.substr(i, brace - i));
      if (brace + 1 < line.size() && line[brace + 1] == '{') {
        Plain(p, "{");
        i = brace + 2;
        continue;
      }
      size_t close = line.find('}', brace + 1);
      if (close == std::string_view::npos) return Fail(no, "a link is not closed with }");
      std::string_view inner = line.substr(brace + 1, close - brace - 1);
      size_t bar = inner.find('|');
      HelpSpan link;
      link.text = bar == std::string_view::npos ? std::string_view() : Trim(inner.substr(0, bar));
      // Without a bar the whole inside is the id, and the label stays empty until Resolve fills in
      // the topic's title.
      link.link = Trim(bar == std::string_view::npos ? inner : inner.substr(bar + 1));
      if (link.link.empty()) return Fail(no, "a link without a topic");
      if (bar != std::string_view::npos && link.text.empty()) return Fail(no, "a link without a label");
      p.spans.push_back(std::move(link));
      links_.push_back({topics_.size() - 1, topics_.back().paragraphs.size() - 1, p.spans.size() - 1, no});
      i = close + 1;
    }
    return true;
  }

  bool IndexLine(std::string_view line, int no) {
    if (Trim(line).empty()) return true;
    if (line[0] == '@') return Fail(no, "nothing but index entries may follow @index");
    // The last '=' divides, as an id has none: "a = b = play" gives the keyword "a = b" and the
    // topic play.
    size_t eq = line.rfind('=');
    if (eq == std::string_view::npos) return Fail(no, "an index entry reads \"Keyword = topic\"");
    HelpIndexEntry e;
    e.keyword = Trim(line.substr(0, eq));
    e.topic = Trim(line.substr(eq + 1));
    if (e.keyword.empty() || e.topic.empty()) return Fail(no, "an index entry reads \"Keyword = topic\"");
    index_.push_back(std::move(e));
    indexLines_.push_back(no);
    return true;
  }

  // The key form of ids_. It folds with the same Lower as SameText, so the parser and
  // HelpFile::Find agree on which ids are equal.
  static std::string Folded(std::string_view id) {
    std::string f(id);
    for (char& c : f) c = static_cast<char>(Lower(static_cast<unsigned char>(c)));
    return f;
  }

  // The pointer leads into topics_ and holds as long as no topic is added, which is so during
  // Resolve.
  const HelpTopic* Target(std::string_view id) const {
    auto it = ids_.find(Folded(id));
    return it == ids_.end() ? nullptr : &topics_[it->second];
  }

  bool Resolve() {
    for (const PendingLink& l : links_) {
      HelpSpan& span = topics_[l.topic].paragraphs[l.paragraph].spans[l.span];
      const HelpTopic* target = Target(span.link);
      if (!target) return Fail(l.line, "link to a topic that does not exist: " + span.link);
      // The link takes over the spelling of the topic's own id: {Play|PLAY} is stored as play, so
      // later comparisons of page names can be exact.
      span.link = target->id;
      if (span.text.empty()) span.text = target->title;
    }
    for (size_t i = 0; i < index_.size(); ++i) {
      const HelpTopic* target = Target(index_[i].topic);
      if (!target) return Fail(indexLines_[i], "index entry for a topic that does not exist: " + index_[i].topic);
      index_[i].topic = target->id;
    }
    // inIndex_ stays set from @index to the end, so an @index with no entries leaves an empty
    // index instead of the list of titles.
    if (!inIndex_) {
      for (const HelpTopic& t : topics_) index_.push_back({t.title, t.id});
    }
    return true;
  }

  std::string& title_;
  std::vector<HelpTopic>& topics_;
  std::vector<HelpIndexEntry>& index_;
  std::vector<PendingLink> links_;
  std::unordered_map<std::string, size_t> ids_;   // folded id -> topic
  std::unordered_set<long long> contexts_;
  std::vector<int> indexLines_;
  std::string error_;
  bool haveTitle_ = false;
  bool inIndex_ = false;
  bool open_ = false;   // a paragraph takes further lines
};

}  // namespace

bool HelpFile::Parse(std::string_view text, std::string* error) {
  std::string scratch;
  if (!error) error = &scratch;
  title_.clear();
  topics_.clear();
  index_.clear();
  if (text.size() > kMaxSize) {
    *error = "the file is larger than 4 MiB";
    return false;
  }
  // Left in, the byte order mark would be the start of the first line and hide a '#' or '@' there.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  // Declared outside the block because text becomes a view into it and must stay valid until the
  // parser has run.
  std::string converted;
  if (IsUtf8(text)) {
    converted = Utf8ToAnsi(text);   // characters Windows-1252 lacks show as '?'
    text = converted;
  }
  Parser parser(title_, topics_, index_);
  if (!parser.Run(text, error)) {
    title_.clear();
    topics_.clear();
    index_.clear();
    return false;
  }
  return true;
}

// Failures before Parse leave the model as it was, while a refused text empties it. Callers have
// to go by the result, not by what Topics() holds.
bool HelpFile::Load(const std::string& path, std::string* error) {
  std::string scratch;
  if (!error) error = &scratch;
  std::ifstream f(DiskName(path), std::ios::binary);
  if (!f) {
    *error = path + ": " + std::strerror(errno);
    return false;
  }
  std::string data;
  char buf[65536];
  // A last partial read fails yet delivers bytes, which gcount reports: 70000 bytes come as 65536
  // and 4464. The size check inside the loop stops a huge file before all of it is in memory.
  while (f.read(buf, sizeof buf) || f.gcount() > 0) {
    data.append(buf, static_cast<size_t>(f.gcount()));
    if (data.size() > kMaxSize) {
      *error = "the file is larger than 4 MiB";
      return false;
    }
  }
  // Plain end of file does not set bad(), so this singles out a real read error.
  if (f.bad()) {
    *error = path + ": cannot be read";
    return false;
  }
  return Parse(data, error);
}

const HelpTopic* HelpFile::Find(std::string_view id) const {
  for (const HelpTopic& t : topics_) {
    if (SameText(t.id, id)) return &t;
  }
  return nullptr;
}

const HelpTopic* HelpFile::FindContext(long context) const {
  // -1 marks topics without a context, so a negative number must not reach the loop.
  if (context < 0) return nullptr;
  for (const HelpTopic& t : topics_) {
    if (t.context == context) return &t;
  }
  return nullptr;
}

// File order decides, not the alphabet: with "Player" listed before "Play", the prefix "play"
// gives "Player". An empty prefix matches the first entry.
const HelpIndexEntry* HelpFile::FindKeyword(std::string_view prefix) const {
  for (const HelpIndexEntry& e : index_) {
    if (e.keyword.size() >= prefix.size() && SameText(std::string_view(e.keyword).substr(0, prefix.size()), prefix))
      return &e;
  }
  return nullptr;
}

}  // namespace rt
