// Realized fonts: a LOGFONT resolved to a font file and rendered by FreeType at
// one size (internal to runtime/gdi).
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "runtime/gdi.h"

namespace rt::gdi {

struct Glyph {
  int advance = 0;                // pixels to the next pen position
  int left = 0;                   // bitmap's left edge relative to the pen
  int top = 0;                    // bitmap's top row above the baseline
  int width = 0;
  int height = 0;
  std::vector<BYTE> coverage;     // width x height, 0..255
};

class FontInstance {
 public:
  // The realized font of a LOGFONT; instances live as long as the runtime.
  static FontInstance* Realize(const LOGFONT& font);

  const TEXTMETRIC& Metrics() const { return metrics_; }
  const std::string& Family() const { return family_; }
  bool Underline() const { return underline_; }
  bool StrikeOut() const { return strikeOut_; }
  int UnderlineOffset() const { return underlineOffset_; }     // rows below the baseline
  int UnderlineThickness() const { return underlineThickness_; }
  int StrikeOffset() const { return strikeOffset_; }           // rows above the baseline
  int StrikeThickness() const { return strikeThickness_; }

  // Glyphs of Windows-1252 characters in the present rendering mode.
  const Glyph& GlyphOf(unsigned char c);
  int Advance(unsigned char c) { return GlyphOf(c).advance; }

  struct Impl;
  ~FontInstance();

 private:
  FontInstance() = default;
  std::unique_ptr<Impl> impl_;
  TEXTMETRIC metrics_{};
  std::string family_;
  bool underline_ = false;
  bool strikeOut_ = false;
  int underlineOffset_ = 1;
  int underlineThickness_ = 1;
  int strikeOffset_ = 3;
  int strikeThickness_ = 1;
  std::array<std::unique_ptr<Glyph>, 256> glyphs_[2];
};

// The realized font of a context's selected font (the system font when none).
FontInstance* ContextFont(HFONT font);

}  // namespace rt::gdi
