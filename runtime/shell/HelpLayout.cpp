#include "shell/HelpLayout.h"

#include <algorithm>

namespace rt {
namespace {

constexpr int kMargin = 10;
constexpr int kIndent = 18;         // list items
constexpr const char* kBullet = "\x95";   // Windows-1252 bullet

// A word with the blanks that follow it: the unit lines break between.
struct Piece {
  std::string text;
  std::string link;
  HelpStyle style;
};

std::vector<Piece> Pieces(const HelpBlock& block) {
  std::vector<Piece> out;
  for (const HelpSpan& span : block.spans) {
    HelpStyle style = block.heading ? HelpStyle::kHeading : span.link.empty() ? HelpStyle::kBody : HelpStyle::kLink;
    size_t i = 0;
    const std::string& t = span.text;
    while (i < t.size()) {
      size_t end = t.find(' ', i);
      end = end == std::string::npos ? t.size() : t.find_first_not_of(' ', end);
      if (end == std::string::npos) end = t.size();
      out.push_back({t.substr(i, end - i), span.link, style});
      i = end;
    }
  }
  return out;
}

}  // namespace

std::vector<HelpBlock> TopicBlocks(const HelpTopic& topic) {
  std::vector<HelpBlock> blocks;
  HelpBlock heading;
  heading.heading = true;
  heading.spans.push_back({topic.title, ""});
  blocks.push_back(heading);
  for (const HelpParagraph& p : topic.paragraphs) {
    HelpBlock b;
    b.spans = p.spans;
    b.listItem = p.listItem;
    blocks.push_back(std::move(b));
  }
  return blocks;
}

std::vector<HelpBlock> IndexBlocks(const HelpFile& file) {
  std::vector<HelpBlock> blocks;
  HelpBlock heading;
  heading.heading = true;
  heading.spans.push_back({"Index", ""});
  blocks.push_back(heading);
  for (const HelpIndexEntry& e : file.Index()) {
    HelpBlock b;
    b.spans.push_back({e.keyword, e.topic});
    blocks.push_back(std::move(b));
  }
  return blocks;
}

HelpPage LayoutHelpPage(const std::vector<HelpBlock>& blocks, int width, const HelpMeasure& measure) {
  HelpPage page;
  int y = kMargin;
  int lineHeight = measure(HelpStyle::kBody, "Ag").cy;
  for (size_t b = 0; b < blocks.size(); ++b) {
    const HelpBlock& block = blocks[b];
    int left = kMargin + (block.listItem ? kIndent : 0);
    int right = std::max(left + 1, width - kMargin);
    HelpLine line;
    line.y = y;
    int x = left;
    bool words = false;   // the line holds a word (the bullet does not count)
    auto finish = [&] {
      if (line.height == 0) line.height = lineHeight;
      y += line.height;
      page.lines.push_back(std::move(line));
      line = HelpLine();
      line.y = y;
      x = left;
      words = false;
    };
    if (block.listItem) {
      SIZE s = measure(HelpStyle::kBody, kBullet);
      line.runs.push_back({kBullet, "", HelpStyle::kBody, kMargin + 4, s.cx});
      line.height = s.cy;
    }
    for (Piece& piece : Pieces(block)) {
      // A line breaks before a word that does not fit, unless the line has
      // none yet: a word wider than the window stands alone.
      std::string shown = piece.text;
      while (!shown.empty() && shown.back() == ' ') shown.pop_back();
      SIZE word = measure(piece.style, shown);
      if (words && x + word.cx > right) finish();
      SIZE full = measure(piece.style, piece.text);
      // Neighbouring words of one kind share a run, so a link reads as one.
      if (words && line.runs.back().link == piece.link && line.runs.back().style == piece.style) {
        line.runs.back().text += piece.text;
        line.runs.back().width += full.cx;
      } else {
        line.runs.push_back({piece.text, piece.link, piece.style, x, full.cx});
      }
      x += full.cx;
      words = true;
      line.height = std::max<int>(line.height, word.cy);
    }
    finish();
    y += lineHeight / 2;   // space between paragraphs
  }
  page.height = y + kMargin;
  return page;
}

}  // namespace rt
