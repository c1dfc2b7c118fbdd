// Lays a help page out in lines: headings, wrapped paragraphs, list items
// with a bullet, and the places of the links. Measuring is the caller's, so
// the layout can be computed (and tested) without a device context.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/types.h"
#include "shell/HelpFile.h"

namespace rt {

enum class HelpStyle { kBody, kHeading, kLink };

struct HelpRun {
  std::string text;
  std::string link;    // the topic id a link opens; empty for plain text
  HelpStyle style = HelpStyle::kBody;
  int x = 0;
  int width = 0;
};

struct HelpLine {
  int y = 0;           // top, in page coordinates
  int height = 0;
  std::vector<HelpRun> runs;
};

struct HelpPage {
  std::vector<HelpLine> lines;
  int height = 0;      // of the whole page, margins included
};

// Width and height of `text` in `style`.
using HelpMeasure = std::function<SIZE(HelpStyle style, std::string_view text)>;

// One block of a page: a heading or a paragraph, possibly a list item.
struct HelpBlock {
  std::vector<HelpSpan> spans;
  bool heading = false;
  bool listItem = false;
};

std::vector<HelpBlock> TopicBlocks(const HelpTopic& topic);
std::vector<HelpBlock> IndexBlocks(const HelpFile& file);   // heading "Index", one entry a line

HelpPage LayoutHelpPage(const std::vector<HelpBlock>& blocks, int width, const HelpMeasure& measure);

}  // namespace rt
