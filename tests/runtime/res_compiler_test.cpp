// diskora-rc, run as the build runs it, on a script with every statement kind;
// the block it writes is read here independently, by the layout written down
// in tools/rc/ResourceBlock.h.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/TempDir.h"

namespace {

// RES_FIXTURES has to be defined by the build as a string literal. Paths are built by appending
// "/name", and the dependency test searches for exactly that spelling.
const std::string kFixtures = RES_FIXTURES;

// Binary mode keeps line ends and NUL bytes as they are on disk. A file that cannot be opened
// reads as an empty string, so missing output shows up later, as a block shorter than 8 bytes.
std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Going from char to uint8_t turns negative chars into 128..255, so bytes above 0x7F compare as
// plain numbers.
std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::string s = ReadText(path);
  return std::vector<uint8_t>(s.begin(), s.end());
}

bool Exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

class TempDir : public testsupport::TempDir {
 public:
  TempDir() : testsupport::TempDir("res_compiler") {}
  std::string Write(const std::string& name, const std::string& text) const {
    std::string p = *this / name;
    // The stream is a temporary: it is closed at the end of this statement, so the text is on disk
    // before the compiler is started. An existing file of that name is replaced.
    std::ofstream(p, std::ios::binary) << text;
    return p;
  }
};

// The exit code is -1 when the command did not end by a normal exit, which keeps it apart from the
// 1 expected for a reported error.
struct RunResult {
  int exitCode;
  std::string errors;
};

// Runs the compiler through the shell with its outputs under fixed names in dir, where the callers
// look for them. Paths are put in single quotes, so spaces are fine but a path must not contain a
// single quote itself.
RunResult Compile(const TempDir& dir, const std::string& script) {
  std::string cmd = std::string("'") + DISKORA_RC + "' -o '" + dir.path() + "/out.cpp' --binary '" + dir.path() +
                    "/out.bin' --depfile '" + dir.path() + "/out.d' '" + script + "' 2> '" + dir.path() + "/err.txt'";
  int status = std::system(cmd.c_str());
  // system() gives a wait status, not the exit code itself, so it has to be unpacked. The messages
  // are read back from the file that took stderr.
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadText(dir.path() + "/err.txt")};
}

// Little-endian: the bytes 34 12 give 0x1234. Reading through at() throws when the data is too
// short, so a truncated resource fails the test instead of yielding stray memory.
uint32_t U16(const std::vector<uint8_t>& b, size_t at) { return b.at(at) | (b.at(at + 1) << 8); }
uint32_t U32(const std::vector<uint8_t>& b, size_t at) { return U16(b, at) | (U16(b, at + 2) << 16); }

// A zero type means typeName holds the type, and a zero number means name holds the resource's
// name.
struct Entry {
  uint32_t type = 0, number = 0;
  std::string typeName, name;
  std::vector<uint8_t> data;
};

// The offset counts from the start of the block. Reading stops at the NUL or at the end of the
// block, so an unterminated name cannot run past it.
std::string PoolName(const std::vector<uint8_t>& b, uint32_t offset) {
  std::string s;
  for (size_t i = offset; i < b.size() && b[i]; ++i) s.push_back(static_cast<char>(b[i]));
  return s;
}

// Reads a block, checking the invariants the layout promises.
std::vector<Entry> ReadBlock(const std::vector<uint8_t>& b) {
  std::vector<Entry> out;
  EXPECT_GE(b.size(), 8u);
  // EXPECT records a failure and goes on, and ASSERT cannot be used in a function that returns a
  // value, so the early return is what protects the header reads below.
  if (b.size() < 8) return out;
  EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "DRES");
  EXPECT_EQ(U16(b, 4), 1u);
  uint32_t count = U16(b, 6);
  // An 8-byte header is followed by 20 bytes per entry: with 19 entries the directory ends at 8 +
  // 380 = 388, and names and data must not start before that.
  size_t directoryEnd = 8 + 20 * count;
  for (uint32_t i = 0; i < count; ++i) {
    size_t e = 8 + 20 * i;
    Entry x;
    x.type = U16(b, e);
    x.number = U16(b, e + 2);
    uint32_t typeName = U32(b, e + 4), name = U32(b, e + 8), off = U32(b, e + 12), size = U32(b, e + 16);
    // Comparing two truth values with NE means exactly one of them holds: number and name offset
    // may be neither both set nor both zero.
    EXPECT_NE(x.type == 0, typeName == 0) << "entry " << i << ": a type is a number or a name";
    EXPECT_NE(x.number == 0, name == 0) << "entry " << i << ": a resource is a number or a name";
    if (typeName) {
      EXPECT_GE(typeName, directoryEnd);
      x.typeName = PoolName(b, typeName);
    }
    if (name) {
      EXPECT_GE(name, directoryEnd);
      x.name = PoolName(b, name);
    }
    // Both names are checked in one pass: printable ASCII without lower-case letters. Get compares
    // names exactly, so tests must ask for the upper-case form.
    for (char c : x.name + x.typeName) EXPECT_TRUE(c >= 0x20 && c <= 0x7E && !(c >= 'a' && c <= 'z')) << x.name;
    EXPECT_EQ(off % 4, 0u) << "data of entry " << i << " is not 4-aligned";
    EXPECT_GE(off, directoryEnd);
    EXPECT_LE(off + size, b.size());
    // The range is tested again because the expectation above does not stop the loop. A bad entry
    // is still listed, with empty data, so later entries keep their positions.
    if (off + size <= b.size()) x.data.assign(b.begin() + off, b.begin() + off + size);
    out.push_back(std::move(x));
  }
  return out;
}

// Returns the first match, or null. The pointer goes into the vector passed in and is good only
// while that vector is unchanged. typeName is not compared, so entries with a named type need a
// search of their own.
const Entry* Get(const std::vector<Entry>& all, uint32_t type, const std::string& name, uint32_t number = 0) {
  for (const Entry& e : all)
    if (e.type == type && e.name == name && e.number == number) return &e;
  return nullptr;
}

// The 16 strings of a string-table resource.
std::vector<std::string> StringSlots(const Entry& e) {
  // Each slot is a 16-bit length followed by that many bytes, without a terminator. An empty slot
  // still takes its two length bytes, so a table of empty strings is 32 bytes long.
  std::vector<std::string> out;
  size_t at = 0;
  for (int i = 0; i < 16; ++i) {
    uint32_t len = U16(e.data, at);
    // Built from a pair of iterators rather than a C string, so NULs inside a string survive.
    out.emplace_back(e.data.begin() + at + 2, e.data.begin() + at + 2 + len);
    at += 2 + len;
  }
  // The sixteen slots must use up the resource exactly; leftover bytes mean a wrong length or
  // padding.
  EXPECT_EQ(at, e.data.size());
  return out;
}

struct Item {
  uint32_t style;
  int x, y, cx, cy;
  uint32_t id;
  std::string cls, text;
  // Stays -1 unless the item's text was stored as a number, in which case text is empty.
  int ordinal = -1;
};
struct Dialog {
  uint32_t style;
  int x, y, cx, cy, points;
  std::string menu, cls, caption, face;
  std::vector<Item> items;
};

// Walks the template front to back with one position, at, which both lambdas advance. The fields
// have no offsets of their own, so the reads must stay in stored order; one skipped or swapped
// read shifts what follows.
Dialog ReadDialog(const std::vector<uint8_t>& d) {
  size_t at = 0;
  // The cast through int16_t restores the sign: a stored 0xFFFE becomes -2, as in the y of dialog
  // 300.
  auto s16 = [&]() { int v = static_cast<int16_t>(U16(d, at)); at += 2; return v; };
  auto text = [&](int* ordinal) {
    std::string s;
    // A leading 0xFF byte marks a number instead of text: the marker and a 16-bit value, three
    // bytes in total. Otherwise the text runs to a NUL, which is stepped over.
    if (d.at(at) == 0xFF) {
      *ordinal = static_cast<int>(U16(d, at + 1));
      at += 3;
      return s;
    }
    while (d.at(at)) s.push_back(static_cast<char>(d[at++]));
    ++at;
    return s;
  };
  Dialog g;
  int unused = -1;
  g.style = U32(d, 0);
  at = 4;
  // Separate statements fix the order of the reads, which matters because each call moves the
  // position.
  g.x = s16(); g.y = s16(); g.cx = s16(); g.cy = s16();
  uint32_t count = U16(d, at); at += 2;
  g.points = static_cast<int>(U16(d, at)); at += 2;
  g.menu = text(&unused); g.cls = text(&unused); g.caption = text(&unused); g.face = text(&unused);
  for (uint32_t i = 0; i < count; ++i) {
    Item it;
    it.style = U32(d, at); at += 4;
    it.x = s16(); it.y = s16(); it.cx = s16(); it.cy = s16();
    it.id = U16(d, at); at += 2;
    it.cls = text(&unused);
    it.text = text(&it.ordinal);
    g.items.push_back(it);
  }
  EXPECT_EQ(at, d.size()) << "bytes left after the last item";
  return g;
}

// The program script is compiled once and its block parsed once; the tests then share the result
// and must only read it. The directory is kept until teardown because the dependency test reads
// out.d from it.
class CompiledProgramScript : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new TempDir;
    RunResult r = Compile(*dir_, kFixtures + "/res_program.rc");
    // On failure this leaves the function at once, with block_ and entries_ still empty, and
    // prints the compiler's messages.
    ASSERT_EQ(r.exitCode, 0) << r.errors;
    block_ = ReadBytes(dir_->path() + "/out.bin");
    entries_ = ReadBlock(block_);
  }
  static void TearDownTestSuite() { delete dir_; }
  static TempDir* dir_;
  static std::vector<uint8_t> block_;
  static std::vector<Entry> entries_;
};
TempDir* CompiledProgramScript::dir_;
std::vector<uint8_t> CompiledProgramScript::block_;
std::vector<Entry> CompiledProgramScript::entries_;

TEST_F(CompiledProgramScript, DirectoryListsEveryResourceInScriptOrderWithStringsLast) {
  // Exactly one of type and typeName is set in a row, and likewise one of name and number, as
  // ReadBlock demands.
  struct Want { uint32_t type; const char* typeName; const char* name; uint32_t number; };
  // Images come before the group that refers to them: icons 1 and 2 (type 3) before group 14,
  // cursor 1 (type 1) before group 12. String tables, type 6, close the list in rising number.
  const Want want[] = {
      {2, "", "", 100},          {2, "", "BMP_TOPDOWN", 0}, {2, "", "BMP_MONO", 0},
      {3, "", "", 1},            {3, "", "", 2},            {14, "", "", 1},
      {1, "", "", 1},            {12, "", "CUR_HAND", 0},   {9, "", "ACC_1", 0},
      {5, "", "DLG_MESSAGEL", 0}, {5, "", "", 300},          {5, "", "DLG_ALL", 0},
      {10, "", "CREDITS", 0},    {10, "", "RAW_MONO", 0},   {0, "TEXTFILE", "", 500},
      {6, "", "", 1},            {6, "", "", 2},            {6, "", "", 7},
      {6, "", "", 3126},
  };
  // ASSERT, because the loop indexes want by the position in entries_ and would run past its end
  // if there were more.
  ASSERT_EQ(entries_.size(), std::size(want));
  for (size_t i = 0; i < entries_.size(); ++i) {
    EXPECT_EQ(entries_[i].type, want[i].type) << i;
    EXPECT_EQ(entries_[i].typeName, want[i].typeName) << i;
    EXPECT_EQ(entries_[i].name, want[i].name) << i;
    EXPECT_EQ(entries_[i].number, want[i].number) << i;
  }
}

// A string id maps to resource id / 16 + 1 and slot id % 16. Id 17 gives resource 2, slot 1; id
// 100 gives resource 7, slot 4; id 50000 gives resource 3126, slot 0.
TEST_F(CompiledProgramScript, StringTablesHoldSixteenCountedWindows1252Slots) {
  auto first = StringSlots(*Get(entries_, 6, "", 1));
  EXPECT_EQ(first[0], "");
  EXPECT_EQ(first[1], "Programm");
  EXPECT_EQ(first[2], "Zeile eins\nZeile \"zwei\"");
  for (int i = 3; i < 16; ++i) EXPECT_EQ(first[i], "") << i;
  // 17 is slot 1 of resource 2; the UTF-8 script's umlauts and dash are single bytes.
  EXPECT_EQ(StringSlots(*Get(entries_, 6, "", 2))[1], "Zur\xFC" "ckspulen \x96 Gr\xF6\xDF" "e");
  EXPECT_EQ(StringSlots(*Get(entries_, 6, "", 7))[4], "Ein langer Text, aus zwei Teilen");
  // The length is spelled out because the text contains NULs: 9 letters, a NUL, 5 characters and a
  // final NUL make 16. Without it the expected string would stop after "Programme".
  EXPECT_EQ(StringSlots(*Get(entries_, 6, "", 3126))[0], std::string("Programme\0*.exe\0", 16));
}

TEST_F(CompiledProgramScript, BitmapsBecomePackedDibsWithFullColourTablesAndBottomUpRows) {
  const Entry& p = *Get(entries_, 2, "", 100);
  EXPECT_EQ(U32(p.data, 0), 40u);
  EXPECT_EQ(U32(p.data, 4), 5u);
  EXPECT_EQ(U32(p.data, 8), 3u);
  EXPECT_EQ(U16(p.data, 14), 4u);
  EXPECT_EQ(U32(p.data, 16), 0u);    // BI_RGB
  // Five pixels of 4 bits are 20 bits, which round up to a 4-byte row.
  EXPECT_EQ(U32(p.data, 20), 12u);   // 3 rows of 4 bytes
  EXPECT_EQ(U32(p.data, 32), 0u);    // colours used: the whole table
  // A 40-byte header, sixteen 4-byte colours and 12 bytes of pixels give 116. The count of colours
  // used is 0, so a reader expects the full table for 4 bits even though the file had six entries.
  ASSERT_EQ(p.data.size(), 40u + 16 * 4 + 12);
  for (int i = 0; i < 6; ++i) {      // the file's six entries, then zeros
    // A table entry is stored blue, green, red, so +2 is red and +1 is green. Entry 5 has red 200
    // and green 55.
    EXPECT_EQ(p.data[40 + 4 * i + 2], 40 * i);
    EXPECT_EQ(p.data[40 + 4 * i + 1], 255 - 40 * i);
  }
  for (int i = 6; i < 16; ++i) EXPECT_EQ(U32(p.data, 40 + 4 * i), 0u);
  // The gap the file had before its rows is gone: rows follow the table.
  for (int y = 0; y < 3; ++y) {
    // Rows start at 40 + 64 = 104 and run bottom-up, so the picture's top row, y = 0, is the last
    // one, at 112.
    const uint8_t* row = p.data.data() + 104 + 4 * (2 - y);
    for (int x = 0; x < 5; ++x) {
      // Two pixels share a byte, with the left one in the high half.
      int index = (x % 2) ? row[x / 2] & 15 : row[x / 2] >> 4;
      EXPECT_EQ(index, (x + 2 * y) % 6) << x << "," << y;
    }
  }

  const Entry& t = *Get(entries_, 2, "BMP_TOPDOWN");
  EXPECT_EQ(static_cast<int32_t>(U32(t.data, 8)), 2);   // turned bottom-up
  // There is no colour table here. The nine bytes compared below are one row's pixels, rounded up
  // to 12 in storage.
  ASSERT_EQ(t.data.size(), 40u + 2 * 12);
  EXPECT_EQ(std::vector<uint8_t>(t.data.begin() + 40, t.data.begin() + 49),
            (std::vector<uint8_t>{255, 255, 255, 0, 0, 0, 128, 128, 128}));   // bottom row first

  const Entry& m = *Get(entries_, 2, "BMP_MONO");
  EXPECT_EQ(U32(m.data, 0), 40u);    // from the 12-byte core header
  EXPECT_EQ(U16(m.data, 14), 1u);
  // The first 8 bytes after the header are two colours of 4 bytes each; the core header's file
  // form has 3 bytes per colour. The other 8 are two rows, each padded to 4 bytes.
  ASSERT_EQ(m.data.size(), 40u + 8 + 8);
  EXPECT_EQ(U32(m.data, 40), 0u);
  EXPECT_EQ(U32(m.data, 44), 0x00FFFFFFu);
  EXPECT_EQ(m.data[48], 0x0F);
  EXPECT_EQ(m.data[52], 0xA5);
}

TEST_F(CompiledProgramScript, IconsAndCursorsAreGroupsOverNumberedImages) {
  const Entry& group = *Get(entries_, 14, "", 1);
  // A group is a 6-byte header with 14 bytes per image, so the second image's record starts at 6 +
  // 14 = 20.
  ASSERT_EQ(group.data.size(), 6u + 2 * 14);
  EXPECT_EQ(U16(group.data, 2), 1u);
  EXPECT_EQ(U16(group.data, 4), 2u);
  const Entry& big = *Get(entries_, 3, "", 2);
  // width, height, planes, bits, size, image number
  EXPECT_EQ(U16(group.data, 20), 32u);
  EXPECT_EQ(U16(group.data, 22), 32u);
  EXPECT_EQ(U16(group.data, 24), 1u);
  EXPECT_EQ(U16(group.data, 26), 4u);
  EXPECT_EQ(U32(group.data, 28), big.data.size());
  EXPECT_EQ(U16(group.data, 32), 2u);
  // The height counts the colour picture and the mask below it, 32 rows each.
  EXPECT_EQ(U32(big.data, 8), 64u);   // doubled height
  // Header 40, table 64, colour rows of 16 bytes (32 pixels of 4 bits) and mask rows of 4 bytes
  // (32 pixels of 1 bit): 744 in all.
  EXPECT_EQ(big.data.size(), 40u + 16 * 4 + 32 * 16 + 32 * 4);

  const Entry& cursorGroup = *Get(entries_, 12, "CUR_HAND");
  EXPECT_EQ(U16(cursorGroup.data, 2), 2u);
  EXPECT_EQ(U16(cursorGroup.data, 6 + 6), 1u);    // bit count
  EXPECT_EQ(U16(cursorGroup.data, 6 + 12), 1u);   // cursor image 1
  const Entry& cursor = *Get(entries_, 1, "", 1);
  // A cursor image opens with its hot spot, here x 5 and y 7, so the bitmap header starts at
  // offset 4 instead of 0.
  EXPECT_EQ(U16(cursor.data, 0), 5u);
  EXPECT_EQ(U16(cursor.data, 2), 7u);
  EXPECT_EQ(U32(cursor.data, 4), 40u);
}

TEST_F(CompiledProgramScript, AcceleratorsAreSixBytesAndTheLastIsMarked) {
  const Entry& a = *Get(entries_, 9, "ACC_1");
  // Each row is flags, key, command. The last row's 0x81 is the end mark 0x80 on top of 0x01; no
  // earlier row may carry 0x80, or a reader would stop there.
  const uint32_t want[][3] = {{0x01, 0x70, 901}, {0x00, 17, 902}, {0x10, 'a', 903},
                              {0x0F, 0x2E, 904}, {0x81, 'X', 905}};
  ASSERT_EQ(a.data.size(), 6 * std::size(want));
  for (size_t i = 0; i < std::size(want); ++i) {
    EXPECT_EQ(U16(a.data, 6 * i), want[i][0]) << i;
    EXPECT_EQ(U16(a.data, 6 * i + 2), want[i][1]) << i;
    EXPECT_EQ(U16(a.data, 6 * i + 4), want[i][2]) << i;
  }
}

TEST_F(CompiledProgramScript, DialogTemplateCarriesStyleFontCaptionAndEveryItem) {
  Dialog m = ReadDialog(Get(entries_, 5, "DLG_MESSAGEL")->data);
  // The low byte 0xC0 is DS_MODALFRAME 0x80 with DS_SETFONT 0x40.
  EXPECT_EQ(m.style, 0x80C800C0u);   // FONT adds DS_SETFONT
  EXPECT_EQ(std::vector<int>({m.x, m.y, m.cx, m.cy}), std::vector<int>({18, 18, 207, 89}));
  EXPECT_EQ(m.points, 8);
  EXPECT_EQ(m.face, "Helv");
  EXPECT_EQ(m.caption, "Diskora");
  EXPECT_EQ(m.cls, "");
  ASSERT_EQ(m.items.size(), 5u);
  // Ids are stored in 16 bits, so an id of -1 reads back as 0xFFFF.
  EXPECT_EQ(m.items[0].id, 0xFFFFu);
  EXPECT_EQ(m.items[0].cls, "Button");
  EXPECT_EQ(m.items[1].cls, "BitCtrlBtn");
  EXPECT_EQ(m.items[1].text, "Bitmap");
  // This is WS_CHILD 0x40000000 and WS_VISIBLE 0x10000000 with nothing else added.
  EXPECT_EQ(m.items[1].style, 0x50000000u);
  EXPECT_EQ(m.items[3].style, 0x50000004u);   // CONTROL adds WS_CHILD | WS_VISIBLE
  EXPECT_EQ(m.items[4].style, 0x50010001u);

  Dialog n = ReadDialog(Get(entries_, 5, "", 300)->data);
  EXPECT_EQ(n.style, 0x80C800C0u);
  EXPECT_EQ(n.y, -2);
  EXPECT_EQ(n.cls, "BorDlg");
  EXPECT_EQ(n.items[1].y, -1);
  EXPECT_EQ(n.items[1].cy, 161);
  // The literal is cut after \xFC so that the escape visibly ends there.
  EXPECT_EQ(n.items[2].text, "&Nicht verf\xFC" "gbar");
}

TEST_F(CompiledProgramScript, ShortControlStatementsGiveTheClassicClassesAndStyles) {
  Dialog g = ReadDialog(Get(entries_, 5, "DLG_ALL")->data);
  EXPECT_EQ(g.style, 0x80880000u);   // no STYLE: popup, border, system menu; no font
  EXPECT_EQ(g.points, 0);
  struct Want { const char* cls; uint32_t id; uint32_t style; const char* text; };
  // The styles are the final sums. Edit 106 is child and visible 0x50000000, border 0x00800000,
  // tab stop 0x00010000 and 0x88 of its own. Button 115 has the child bit without the visible one,
  // so visible is a default and not forced.
  const Want want[] = {
      {"Static", 101, 0x50020000, "Links"},      {"Static", 102, 0x50020081, "Mitte"},
      {"Static", 103, 0x50000002, "Rechts"},     {"Button", 104, 0x58010000, "&Druck"},
      {"Button", 1, 0x50010001, "OK"},           {"Edit", 106, 0x50810088, ""},
      {"ListBox", 105, 0x50000081, ""},          {"ComboBox", 107, 0x50210003, ""},
      {"Button", 108, 0x50000007, "Gruppe"},     {"Button", 109, 0x50010002, "Ja"},
      {"Button", 110, 0x50010003, "Auto"},       {"Button", 111, 0x50030004, "Eins"},
      {"Button", 112, 0x50010009, "Zwei"},       {"Static", 113, 0x50000003, ""},
      {"Static", 114, 0x50800003, "Cur_Hand"},   {"Button", 115, 0x4000000B, "Eigen"},
      {"ScrollBar", 116, 0x50000001, ""},
  };
  // The loop and the checks after it index the items directly, so a wrong count has to end the
  // test here.
  ASSERT_EQ(g.items.size(), std::size(want));
  for (size_t i = 0; i < std::size(want); ++i) {
    EXPECT_EQ(g.items[i].cls, want[i].cls) << i;
    EXPECT_EQ(g.items[i].id, want[i].id) << i;
    EXPECT_EQ(g.items[i].style, want[i].style) << i << ": 0x" << std::hex << g.items[i].style;
    EXPECT_EQ(g.items[i].text, want[i].text) << i;
  }
  EXPECT_EQ(g.items[13].ordinal, 1);   // ICON 1 names icon resource 1
  EXPECT_EQ(std::vector<int>({g.items[13].x, g.items[13].y, g.items[13].cx, g.items[13].cy}),
            std::vector<int>({5, 6, 0, 0}));
  // This item names its picture by text, so no number is stored. The text keeps its mixed case
  // although names in the directory are upper case.
  EXPECT_EQ(g.items[14].ordinal, -1);
  EXPECT_EQ(std::vector<int>({g.items[15].x, g.items[15].y}), std::vector<int>({-3, -4}));
}

// In CREDITS the strings have no terminator and the values no padding between them: 'a' 'b', the
// 16-bit 0x0102 low byte first, the 32-bit 7, then 'c', nine bytes in all. RAW_MONO keeps the
// whole BMP file, including the file header that a BITMAP resource drops.
TEST_F(CompiledProgramScript, DataResourcesAreTheBytesGiven) {
  EXPECT_EQ(Get(entries_, 10, "CREDITS")->data,
            (std::vector<uint8_t>{'a', 'b', 0x02, 0x01, 7, 0, 0, 0, 'c'}));
  EXPECT_EQ(Get(entries_, 10, "RAW_MONO")->data, ReadBytes(kFixtures + "/res_mono.bmp"));
  // Searched by hand because the type is a name, which Get does not look at.
  const Entry* text = nullptr;
  for (const Entry& e : entries_)
    if (e.typeName == "TEXTFILE" && e.number == 500) text = &e;
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->data, ReadBytes(kFixtures + "/res_ids.h"));
}

TEST_F(CompiledProgramScript, DependencyFileNamesTheHeaderAndEveryPicture) {
  std::string d = ReadText(dir_->path() + "/out.d");
  // rfind with position 0 can match only at the start, so this tests that the rule's target comes
  // first.
  EXPECT_EQ(d.rfind(dir_->path() + "/out.cpp:", 0), 0u) << d;
  for (const char* f : {"res_program.rc", "res_ids.h", "res_pattern.bmp", "res_disc.ico", "res_hand.cur"})
    EXPECT_NE(d.find(kFixtures + "/" + f), std::string::npos) << f;
}

TEST(ResourceCompiler, ScriptsInWindows1252AndUtf8WithBomGiveTheSameText) {
  TempDir dir;
  for (const std::string& prefix : {std::string(), std::string("\xEF\xBB\xBF")}) {
    // The literal is split before "e" because e is a hex digit and would otherwise be taken into
    // the \xDF escape. The two letters are one byte each here and two bytes each in the UTF-8
    // form, yet both must end as F6 DF.
    std::string text = prefix == "" ? "STRINGTABLE BEGIN 1 \"Gr\xF6\xDF" "e\" END\n"
                                    : prefix + "STRINGTABLE BEGIN 1 \"Gr\xC3\xB6\xC3\x9F" "e\" END\n";
    RunResult r = Compile(dir, dir.Write("enc.rc", text));
    ASSERT_EQ(r.exitCode, 0) << r.errors;
    auto entries = ReadBlock(ReadBytes(dir.path() + "/out.bin"));
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(StringSlots(entries[0])[1], "Gr\xF6\xDF" "e");
  }
}

TEST(ResourceCompiler, FaultyScriptsFailWithFileLineAndReasonAndWriteNothing) {
  const std::string pattern = kFixtures + "/res_pattern.bmp";
  // Thirty macros, each naming the one before twice: 2^30 tokens from a few lines.
  std::string doubling = "#define A0 +1\n";
  for (int i = 1; i <= 30; ++i)
    doubling += "#define A" + std::to_string(i) + " A" + std::to_string(i - 1) + " A" + std::to_string(i - 1) + "\n";
  struct Case { const char* what; std::string script; int line; const char* message; };
  // The arithmetic cases aim at the edges of 64 bits. -0x80000000 * 0x80000000 * 2 is -2^63, which
  // fits, but dividing it by -1 gives 2^63, which does not. In the STYLE case both factors are
  // -2^32 and their product 2^64 would wrap to 0, a value that looks like a valid style. A case's
  // line is the one the message must name, counted from 1.
  const Case cases[] = {
      {"unknown control", "1 DIALOG 0,0,10,10\nBEGIN\n  BUTTONX \"a\", 1, 0,0,1,1\nEND\n", 3,
       "unknown control statement"},
      {"names differ only in case", "A BITMAP \"" + pattern + "\"\na bitmap \"" + pattern + "\"\n", 2, "defined twice"},
      {"string twice", "STRINGTABLE\nBEGIN\n 1 \"a\"\n 1 \"b\"\nEND\n", 4, "defined twice"},
      {"not a bitmap", "X BITMAP \"" + kFixtures + "/res_program.rc\"\n", 1, "not a BMP file"},
      {"open string", "STRINGTABLE\nBEGIN\n 1 \"open\nEND\n", 3, "string not closed"},
      {"unknown name", "1 DIALOG 0,0,10,FOO\n", 1, "unknown name FOO"},
      {"open #if", "#if 1\n", 1, "#if without #endif"},
      {"outside the code page", "STRINGTABLE\nBEGIN\n1 \"a \xE2\x86\x92 b\"\nEND\n", 3, "Windows-1252"},
      {"missing file", "\nX ICON \"nope.ico\"\n", 2, "cannot open"},
      {"function-like macro", "#define F(x) x\nSTRINGTABLE BEGIN F(1) \"a\" END\n", 2, "function-like"},
      {"self-expanding macro", "#define A B\n#define B A\nSTRINGTABLE BEGIN A \"a\" END\n", 3, "expands into itself"},
      {"long key", "X ACCELERATORS\nBEGIN\n \"ab\", 1\nEND\n", 3, "one character"},
      {"menus", "X MENU BEGIN END\n", 1, "not supported"},
      {"id beyond 16 bits", "1 DIALOG 0,0,10,10\nBEGIN\n CONTROL \"\", 70000, \"Button\", 0, 0,0,1,1\nEND\n", 3,
       "does not fit 16 bits"},
      {"resource 0", "0 BITMAP \"" + pattern + "\"\n", 1, "out of range"},
      {"unclosed block", "STRINGTABLE\nBEGIN\n 1 \"a\"\n", 3, "before END"},
      {"directory included", "\n#include \".\"\n", 2, "cannot open"},
      {"directory as a picture", "X BITMAP \".\"\n", 1, "cannot open"},
      {"device included", "#include \"/dev/zero\"\n", 1, "cannot open"},
      {"second #else", "#if 0\n#else\n#else\n#endif\n", 3, "#else after #else"},
      {"#elif after #else", "#if 0\n#else\n#elif 1\n#endif\n", 3, "#elif after #else"},
      {"deep #if", "#if " + std::string(5000, '(') + "1" + std::string(5000, ')') + "\n#endif\n", 1,
       "nested too deeply"},
      {"deep expression", "1 DIALOG 0,0,10," + std::string(5000, '-') + "1\nBEGIN\nEND\n", 1, "nested too deeply"},
      {"#if overflow", "#if (-0x80000000 * 0x80000000 * 2) / -1\n#endif\n", 1, "out of range"},
      {"#if product overflow", "#if 0xFFFFFFFF * 0xFFFFFFFF * 0xFFFFFFFF\n#endif\n", 1, "out of range"},
      {"style product wrapping to 0", "1 DIALOG 0,0,10,10\nSTYLE (-0x80000000 * 2) * (-0x80000000 * 2)\nBEGIN\nEND\n",
       2, "out of range"},
      {"doubling macros in #if", doubling + "#if A30\n#endif\n", 32, "expands to more than"},
      {"doubling macros in a resource", doubling + "1 DIALOG 0,0,10,1 A30\nBEGIN\nEND\n", 32, "expands to more than"},
  };
  for (const Case& c : cases) {
    // A fresh directory per case, so an output file found below can only come from this run.
    TempDir dir;
    std::string script = dir.Write("bad.rc", c.script);
    RunResult r = Compile(dir, script);
    // Exactly 1, not merely non-zero: a compiler that crashes on the script must not pass as one
    // that reported the fault.
    EXPECT_EQ(r.exitCode, 1) << c.what;
    std::string where = script + ":" + std::to_string(c.line) + ": error: ";
    EXPECT_NE(r.errors.find(where), std::string::npos) << c.what << ": " << r.errors;
    EXPECT_NE(r.errors.find(c.message), std::string::npos) << c.what << ": " << r.errors;
    EXPECT_FALSE(Exists(dir.path() + "/out.cpp")) << c.what;
    EXPECT_FALSE(Exists(dir.path() + "/out.bin")) << c.what;
  }
}

// BMP files the runtime refuses are refused by the compiler too, rather than
// compiled into a bitmap that never loads: a pixel offset back inside the
// colour table, a small header's height past 32767 (it has no top-down form),
// a colour count past 4096 on a 24-bit picture.
TEST(ResourceCompiler, BitmapsTheRuntimeWouldRefuseAreRefused) {
  std::string pattern = ReadText(kFixtures + "/res_pattern.bmp");
  // The patches below write up to offset 49, so a short or missing fixture must stop the test
  // first.
  ASSERT_GT(pattern.size(), 60u);
  auto put32 = [](std::string& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  std::string inside = pattern;
  // The file header is 14 bytes and the info header 40, so 54 is where the table starts and no
  // pixel row may begin there.
  put32(inside, 10, 14 + 40);   // the first colour
  // The length 26 is given because of the NULs: a 14-byte file header and a 12-byte core header.
  // Two 3-byte colours follow, so the pixel offset 0x20 is right. The height bytes FD FF are
  // 65533, but read as signed they would be -3, and the 16 pixel bytes would be enough for three
  // 4-byte rows.
  std::string core("BM\0\0\0\0\0\0\0\0\x20\0\0\0\x0C\0\0\0\x08\0\xFD\xFF\x01\0\x01\0", 26);
  core += std::string(6, '\0') + std::string(16, '\x55');
  std::string truecolour = pattern;
  truecolour[28] = 24;                 // 24 bits, no table needed ...
  put32(truecolour, 46, 0x2E2E2E2E);   // ... but a colour count beyond any table
  struct Case { const char* what; std::string bytes; };
  const Case cases[] = {{"offset inside the table", inside},
                        {"small header, height 65533", core},
                        {"24 bits, colour count 0x2E2E2E2E", truecolour}};
  for (const Case& c : cases) {
    TempDir dir;
    dir.Write("bad.bmp", c.bytes);
    std::string script = dir.Write("bad.rc", "X BITMAP \"bad.bmp\"\n");
    RunResult r = Compile(dir, script);
    EXPECT_EQ(r.exitCode, 1) << c.what;
    EXPECT_NE(r.errors.find(script + ":1: error: "), std::string::npos) << c.what << ": " << r.errors;
  }
}

// The include depth limit ends the recursion with an ordinary error and exit code 1.
TEST(ResourceCompiler, IncludingItselfIsStoppedNotLooped) {
  TempDir dir;
  std::string script = dir.Write("self.rc", "#include \"self.rc\"\n");
  RunResult r = Compile(dir, script);
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.errors.find("nested too deeply"), std::string::npos) << r.errors;
}

}  // namespace
