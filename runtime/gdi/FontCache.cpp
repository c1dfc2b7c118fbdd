// Font resolution through fontconfig, rendering through FreeType, caches of
// faces, sizes and glyphs.
//
// Face names: the classic sans faces ("Arial", "MS Sans Serif", "Helv",
// "System", ...) ask for Liberation Sans, which has Arial's metrics; the serif
// and fixed faces ask for Liberation Serif and Liberation Mono. Each request
// carries the generic family as a second choice, so a machine without the
// Liberation fonts still gets a face of the right kind. Other names go to
// fontconfig as they are.
//
// Heights follow the classic meaning: a negative height is the character (em)
// height in pixels, a positive one the cell height (ascent + descent from the
// font's Windows metrics), 0 a 16-pixel cell. Glyphs render at an integer pixel
// size, as TrueType hinting wants. A requested weight of 600 or more on a face
// without a bold style is made bold by striking each glyph twice, one pixel
// apart, as the classic system did; a missing italic is slanted.
//
// Rendering: with smoothing (the default) glyphs are hinted by the font's own
// instructions and drawn with 256 levels of grey coverage blended onto the
// destination; without it they are one-bit glyphs.
#include "gdi/FontCache.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_SIZES_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <tuple>

#include "gdi/GdiObjects.h"
#include "runtime/text.h"

namespace rt::gdi {
namespace {

bool g_smoothing = true;

FT_Library Library() {
  static FT_Library lib = [] {
    FT_Library l = nullptr;
    if (FT_Init_FreeType(&l) != 0) l = nullptr;
    return l;
  }();
  return lib;
}

std::string Lowered(const char* s) {
  std::string r(s ? s : "");
  for (char& c : r) c = AnsiToLowerChar(c);
  return r;
}

struct Alias { const char* name; const char* family; const char* generic; };
constexpr Alias kAliases[] = {
    {"arial", "Liberation Sans", "sans-serif"},
    {"ms sans serif", "Liberation Sans", "sans-serif"},
    {"microsoft sans serif", "Liberation Sans", "sans-serif"},
    {"ms shell dlg", "Liberation Sans", "sans-serif"},
    {"ms shell dlg 2", "Liberation Sans", "sans-serif"},
    {"helv", "Liberation Sans", "sans-serif"},
    {"helvetica", "Liberation Sans", "sans-serif"},
    {"system", "Liberation Sans", "sans-serif"},
    {"small fonts", "Liberation Sans", "sans-serif"},
    {"tahoma", "Liberation Sans", "sans-serif"},
    {"times new roman", "Liberation Serif", "serif"},
    {"times", "Liberation Serif", "serif"},
    {"tms rmn", "Liberation Serif", "serif"},
    {"ms serif", "Liberation Serif", "serif"},
    {"courier new", "Liberation Mono", "monospace"},
    {"courier", "Liberation Mono", "monospace"},
    {"fixedsys", "Liberation Mono", "monospace"},
    {"terminal", "Liberation Mono", "monospace"},
};

struct Resolved {
  std::string file;
  int index = 0;
  std::string family;
  int weight = 400;    // OpenType scale
  bool italic = false;
};

Resolved ResolveFace(const std::string& face, int weight, bool italic, BYTE pitchFamily) {
  static std::map<std::tuple<std::string, int, bool, BYTE>, Resolved> cache;
  auto key = std::make_tuple(Lowered(face.c_str()), weight, italic, pitchFamily);
  if (auto it = cache.find(key); it != cache.end()) return it->second;

  std::string lowered = std::get<0>(key);
  std::string family = face;
  const char* generic = "sans-serif";
  BYTE fam = pitchFamily & 0xF0;
  if (fam == FF_ROMAN) generic = "serif";
  if (fam == FF_MODERN || (pitchFamily & 0x03) == FIXED_PITCH) generic = "monospace";
  for (const Alias& a : kAliases) {
    if (lowered == a.name) {
      family = a.family;
      generic = a.generic;
    }
  }
  if (family.empty()) {
    family = std::strcmp(generic, "serif") == 0 ? "Liberation Serif"
             : std::strcmp(generic, "monospace") == 0 ? "Liberation Mono" : "Liberation Sans";
  }

  Resolved r;
  static bool fcReady = FcInit() == FcTrue;
  if (fcReady) {
    FcPattern* pat = FcPatternCreate();
    std::string utf8 = AnsiToUtf8(family);
    FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(utf8.c_str()));
    FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(generic));
    FcPatternAddInteger(pat, FC_WEIGHT, FcWeightFromOpenType(weight));
    FcPatternAddInteger(pat, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pat, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult res;
    FcPattern* m = FcFontMatch(nullptr, pat, &res);
    if (m) {
      FcChar8* file = nullptr;
      FcChar8* fname = nullptr;
      int index = 0, w = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
      if (FcPatternGetString(m, FC_FILE, 0, &file) == FcResultMatch) r.file = reinterpret_cast<char*>(file);
      if (FcPatternGetString(m, FC_FAMILY, 0, &fname) == FcResultMatch) r.family = Utf8ToAnsi(reinterpret_cast<char*>(fname));
      FcPatternGetInteger(m, FC_INDEX, 0, &index);
      FcPatternGetInteger(m, FC_WEIGHT, 0, &w);
      FcPatternGetInteger(m, FC_SLANT, 0, &slant);
      r.index = index;
      r.weight = FcWeightToOpenType(w);
      r.italic = slant != FC_SLANT_ROMAN;
      FcPatternDestroy(m);
    }
    FcPatternDestroy(pat);
  }
  cache[key] = r;
  return r;
}

// One FreeType face per file, shared by every size of it.
FT_Face FaceFor(const std::string& file, int index) {
  static std::map<std::pair<std::string, int>, FT_Face> faces;
  auto key = std::make_pair(file, index);
  if (auto it = faces.find(key); it != faces.end()) return it->second;
  FT_Face face = nullptr;
  if (!Library() || FT_New_Face(Library(), file.c_str(), index, &face) != 0) face = nullptr;
  if (face) FT_Select_Charmap(face, FT_ENCODING_UNICODE);
  faces[key] = face;
  return face;
}

// Classic weights of the average character width: lower-case letters and space.
constexpr int kAvgWeights[27] = {64, 14, 27, 35, 100, 20, 14, 42, 63, 3, 6, 35, 20, 56,
                                 56, 17, 4, 49, 56, 71, 31, 10, 18, 3, 18, 2, 166};

// Average width in font units from unscaled advances.
double AverageUnits(FT_Face face) {
  double sum = 0;
  for (int i = 0; i < 27; ++i) {
    FT_ULong ch = i < 26 ? 'a' + i : ' ';
    FT_Fixed adv = 0;
    FT_UInt g = FT_Get_Char_Index(face, ch);
    if (g && FT_Get_Advance(face, g, FT_LOAD_NO_SCALE, &adv) == 0) sum += kAvgWeights[i] * static_cast<double>(adv);
  }
  return sum / 1000.0;
}

constexpr int kMaxPixels = 512;

}  // namespace

struct FontInstance::Impl {
  FT_Face face = nullptr;
  FT_Size size = nullptr;
  bool fakeBold = false;
  bool fakeItalic = false;
  int extraAdvance = 0;   // per-character, from the requested spacing of fake bold
};

FontInstance::~FontInstance() {
  if (impl_ && impl_->size) FT_Done_Size(impl_->size);
}

FontInstance* FontInstance::Realize(const LOGFONT& lfIn) {
  LOGFONT lf = lfIn;
  lf.lfFaceName[LF_FACESIZE - 1] = 0;
  int weight = lf.lfWeight <= 0 ? FW_NORMAL : std::min(lf.lfWeight, 1000);
  bool italic = lf.lfItalic != 0;
  // Sizes beyond any screen are clamped, so a wild height cannot exhaust memory.
  int height = std::clamp(lf.lfHeight, -kMaxPixels, kMaxPixels);
  int width = std::clamp(lf.lfWidth, 0, kMaxPixels);

  static std::map<std::tuple<std::string, int, bool, BYTE, int, int, bool, bool>, std::unique_ptr<FontInstance>> cache;
  auto key = std::make_tuple(Lowered(lf.lfFaceName), weight, italic, lf.lfPitchAndFamily, height, width,
                             lf.lfUnderline != 0, lf.lfStrikeOut != 0);
  if (auto it = cache.find(key); it != cache.end()) return it->second.get();

  std::unique_ptr<FontInstance> fi(new FontInstance);
  fi->impl_ = std::make_unique<Impl>();
  Impl& im = *fi->impl_;
  Resolved r = ResolveFace(lf.lfFaceName, weight, italic, lf.lfPitchAndFamily);
  im.face = r.file.empty() ? nullptr : FaceFor(r.file, r.index);
  fi->family_ = r.family.empty() ? std::string(lf.lfFaceName) : r.family;
  fi->underline_ = lf.lfUnderline != 0;
  fi->strikeOut_ = lf.lfStrikeOut != 0;
  TEXTMETRIC& tm = fi->metrics_;

  FT_Face face = im.face;
  if (face && FT_New_Size(face, &im.size) == 0) {
    FT_Activate_Size(im.size);
    TT_OS2* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    TT_HoriHeader* hhea = static_cast<TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
    double upem = face->units_per_EM ? face->units_per_EM : 2048;
    double winAscent = os2 && os2->usWinAscent ? os2->usWinAscent : face->ascender;
    double winDescent = os2 && os2->usWinAscent ? os2->usWinDescent : -face->descender;
    double em;
    if (height < 0) em = -height;
    else if (height > 0) em = height * upem / (winAscent + winDescent);
    else em = 16 * upem / (winAscent + winDescent);
    int ppem = std::max(1, static_cast<int>(std::lround(em)));
    double avgUnits = AverageUnits(face);
    int xppem = ppem;
    if (width > 0 && avgUnits > 0) xppem = std::max(1, static_cast<int>(std::lround(width * upem / avgUnits)));
    FT_Set_Pixel_Sizes(face, static_cast<FT_UInt>(xppem), static_cast<FT_UInt>(ppem));
    double ys = ppem / upem, xs = xppem / upem;

    im.fakeBold = weight >= 600 && r.weight < 600;
    im.fakeItalic = italic && !r.italic;
    im.extraAdvance = im.fakeBold ? 1 : 0;

    tm.tmAscent = static_cast<int>(std::lround(winAscent * ys));
    tm.tmDescent = static_cast<int>(std::lround(winDescent * ys));
    if (height > 0) tm.tmDescent = std::max(0, height - tm.tmAscent);
    tm.tmHeight = tm.tmAscent + tm.tmDescent;
    tm.tmInternalLeading = std::max(0, tm.tmHeight - ppem);
    if (hhea) {
      double gap = hhea->Line_Gap - ((winAscent + winDescent) - (hhea->Ascender - hhea->Descender));
      tm.tmExternalLeading = std::max(0, static_cast<int>(std::lround(gap * ys)));
    }
    tm.tmAveCharWidth = std::max(1, static_cast<int>(std::lround(avgUnits * xs))) + im.extraAdvance;
    tm.tmMaxCharWidth = static_cast<int>(std::lround(face->max_advance_width * xs)) + im.extraAdvance;
    tm.tmWeight = im.fakeBold ? FW_BOLD : r.weight;
    tm.tmItalic = italic ? 1 : 0;
    tm.tmPitchAndFamily = static_cast<BYTE>(TMPF_TRUETYPE | TMPF_VECTOR | (FT_IS_FIXED_WIDTH(face) ? 0 : TMPF_FIXED_PITCH) |
                                            ((lf.lfPitchAndFamily & 0xF0) ? (lf.lfPitchAndFamily & 0xF0) : FF_SWISS));

    double ulPos = face->underline_position ? -face->underline_position : upem / 10;
    double ulThick = face->underline_thickness ? face->underline_thickness : upem / 20;
    fi->underlineOffset_ = std::max(1, static_cast<int>(std::lround(ulPos * ys)));
    fi->underlineThickness_ = std::max(1, static_cast<int>(std::lround(ulThick * ys)));
    if (os2 && os2->yStrikeoutSize) {
      fi->strikeOffset_ = static_cast<int>(std::lround(os2->yStrikeoutPosition * ys));
      fi->strikeThickness_ = std::max(1, static_cast<int>(std::lround(os2->yStrikeoutSize * ys)));
    } else {
      fi->strikeOffset_ = tm.tmAscent / 3;
    }
  } else {
    // No usable font file: text is measured as blank cells so layouts stay sane.
    im.face = nullptr;
    int cell = height > 0 ? height : height < 0 ? -height * 5 / 4 : 16;
    tm.tmHeight = cell;
    tm.tmAscent = cell * 4 / 5;
    tm.tmDescent = cell - tm.tmAscent;
    tm.tmAveCharWidth = std::max(1, cell / 2);
    tm.tmMaxCharWidth = cell;
    tm.tmWeight = weight;
  }
  tm.tmUnderlined = fi->underline_ ? 1 : 0;
  tm.tmStruckOut = fi->strikeOut_ ? 1 : 0;
  tm.tmFirstChar = 0x20;
  tm.tmLastChar = 0xFF;
  tm.tmDefaultChar = 0x1F;
  tm.tmBreakChar = 0x20;
  tm.tmCharSet = ANSI_CHARSET;
  tm.tmOverhang = 0;
  tm.tmDigitizedAspectX = 96;
  tm.tmDigitizedAspectY = 96;

  FontInstance* raw = fi.get();
  cache[key] = std::move(fi);
  return raw;
}

const Glyph& FontInstance::GlyphOf(unsigned char c) {
  int mode = g_smoothing ? 1 : 0;
  std::unique_ptr<Glyph>& slot = glyphs_[mode][c];
  if (slot) return *slot;
  slot = std::make_unique<Glyph>();
  Glyph& g = *slot;
  Impl& im = *impl_;
  if (c < 0x20) return g;   // control characters take no room and show nothing
  if (!im.face) {
    g.advance = metrics_.tmAveCharWidth;
    return g;
  }
  FT_Activate_Size(im.size);
  FT_UInt index = FT_Get_Char_Index(im.face, AnsiToUnicode(c));
  FT_Int32 flags = mode ? FT_LOAD_TARGET_NORMAL : (FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME);
  if (FT_Load_Glyph(im.face, index, flags) != 0) return g;
  FT_GlyphSlot slotp = im.face->glyph;
  if (im.fakeItalic) FT_GlyphSlot_Oblique(slotp);
  if (FT_Render_Glyph(slotp, mode ? FT_RENDER_MODE_NORMAL : FT_RENDER_MODE_MONO) != 0) return g;
  const FT_Bitmap& bm = slotp->bitmap;
  g.advance = static_cast<int>((slotp->advance.x + 32) >> 6) + im.extraAdvance;
  g.left = slotp->bitmap_left;
  g.top = slotp->bitmap_top;
  g.width = static_cast<int>(bm.width) + im.extraAdvance;
  g.height = static_cast<int>(bm.rows);
  g.coverage.assign(static_cast<size_t>(g.width) * g.height, 0);
  for (int y = 0; y < g.height; ++y) {
    const unsigned char* row = bm.buffer + static_cast<ptrdiff_t>(y) * bm.pitch;
    for (int x = 0; x < static_cast<int>(bm.width); ++x) {
      BYTE v;
      if (bm.pixel_mode == FT_PIXEL_MODE_MONO) v = (row[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
      else v = row[x];
      BYTE& out = g.coverage[static_cast<size_t>(y) * g.width + x];
      out = std::max(out, v);
      if (im.fakeBold) {
        BYTE& right = g.coverage[static_cast<size_t>(y) * g.width + x + 1];
        right = std::max(right, v);
      }
    }
  }
  return g;
}

FontInstance* ContextFont(HFONT font) {
  FontObject* f = FindFont(font);
  if (!f) f = FindFont(GetStockObject(SYSTEM_FONT));
  if (!f->realized) f->realized = FontInstance::Realize(f->font);
  return f->realized;
}

}  // namespace rt::gdi

namespace rt {

void SetTextSmoothing(bool on) { gdi::g_smoothing = on; }
bool TextSmoothing() { return gdi::g_smoothing; }

std::string ResolveFontFile(const std::string& face, int weight, bool italic) {
  return gdi::ResolveFace(face, weight <= 0 ? FW_NORMAL : weight, italic, 0).file;
}

}  // namespace rt
