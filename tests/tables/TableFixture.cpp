/*
 * Gives each table test a fresh scratch directory and reset engine globals, and checks the
 * structure of an index file from its raw bytes. InspectIndexFile tests the header and the file
 * size, lets Inspector walk the tree from the root, then follows the free list. Both passes share
 * the seen marks, so a page reached twice is reported, and pages reached by neither show up in the
 * final count. The first problem found is kept, and the remaining fields of the IndexShape may
 * then be incomplete.
 */
#include "TableFixture.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "tables/DbTable.h"

void TableTest::SetUp() {
  char tmpl[] = "/tmp/diskora-tables-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  dir_ = tmpl;
  // These globals outlive a test in the same process, so an error left by one would otherwise
  // reach the next.
  DbError = 0;
  DbErrorFile.clear();
  AutoFlush = true;
  tables::PendingIo = 0;
  MemoText.Bind(Path("memo.txt"));
}

void TableTest::TearDown() {
  MemoText.Close();
  DbError = 0;
  tables::PendingIo = 0;
  std::filesystem::remove_all(dir_);
}

std::vector<uint8_t> TableTest::ReadFile(const std::string& path) {
  std::vector<uint8_t> out;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    std::fseek(f, 0, SEEK_END);
    long n = std::ftell(f);
    std::fseek(f, 0, SEEK_SET);
    out.resize(n > 0 ? static_cast<size_t>(n) : 0);
    if (!out.empty() && std::fread(out.data(), 1, out.size(), f) != out.size()) out.clear();
    std::fclose(f);
  }
  return out;
}

void TableTest::WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

long TableTest::FileSize(const std::string& path) {
  std::error_code ec;
  auto n = std::filesystem::file_size(path, ec);
  return ec ? -1 : static_cast<long>(n);
}

uint32_t TableTest::Le32(const std::vector<uint8_t>& b, size_t at) {
  // The length is not checked, so at + 3 must lie inside b. The top byte is widened first because
  // 128 or more shifted by 24 does not fit an int.
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (uint32_t(b[at + 3]) << 24);
}

uint16_t TableTest::Le16(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}

namespace {

struct Inspector {
  std::vector<uint8_t> file;
  IndexShape shape;
  std::vector<char> seen;
  int leafDepth = -1;

  uint32_t Page32(uint32_t page, size_t at) { return TableTest::Le32(file, page * 1024 + at); }
  uint16_t Page16(uint32_t page, size_t at) { return TableTest::Le16(file, page * 1024 + at); }

  void Fail(const std::string& why) {
    if (shape.problem.empty()) shape.problem = why;
  }

  void Walk(uint32_t page, int depth, bool root) {
    if (!shape.problem.empty()) return;
    // Page 0 is the header, so tree pages start at 1. The range test must come before seen[page],
    // and the mark also ends a walk through pages that form a loop.
    if (page < 1 || page > shape.pageCount || seen[page]) return Fail("bad or repeated page " + std::to_string(page));
    seen[page] = 1;
    ++shape.treePages;
    int count = Page16(page, 28);
    if (root) shape.rootEntries = count;
    if (count > 30 || (!root && count < 15))
      return Fail("page " + std::to_string(page) + " holds " + std::to_string(count) + " entries");
    uint32_t leftmost = Page32(page, 24);
    bool leaf = leftmost == 0;
    if (leaf) {
      if (leafDepth < 0) leafDepth = depth;
      if (leafDepth != depth) return Fail("leaves at different depths");
    }
    std::string previous;
    for (int i = 0; i <= count; ++i) {
      // Slot 0 gives the leftmost child; entry i starts at i * 32 with its key, then the child at
      // + 24 and the record at + 28. Entry 2 thus has its child at 88 and its record at 92.
      uint32_t child = Page32(page, i * 32 + 24);
      if (i > 0) {
        size_t at = page * 1024 + i * 32;
        int len = file[at];
        // The length byte and 23 key bytes fill the 24 bytes before the child number.
        if (len > 23) return Fail("stored key too long");
        std::string key(file.begin() + at + 1, file.begin() + at + 1 + len);
        if (i > 1 && key < previous) return Fail("keys out of order in page " + std::to_string(page));
        previous = key;
        shape.records.push_back(Page32(page, i * 32 + 28));
        shape.storedKeys.push_back(key);
      }
      if (leaf) {
        if (i > 0 && child != 0) return Fail("child in a leaf");
        continue;
      }
      // In order: child 0, entry 1, child 1, entry 2, ...
      Walk(child, depth + 1, false);
    }
  }
};

}  // namespace

IndexShape InspectIndexFile(const std::string& path) {
  Inspector in;
  in.file = TableTest::ReadFile(path);
  IndexShape& s = in.shape;
  if (in.file.size() < 2048 || std::string(in.file.begin(), in.file.begin() + 3) != "TBX") {
    s.problem = "not an index file";
    return s;
  }
  uint32_t root = TableTest::Le32(in.file, 11);
  uint32_t head = TableTest::Le32(in.file, 15);
  s.pageCount = TableTest::Le32(in.file, 19);
  if (in.file.size() != (s.pageCount + 1) * 1024u) {
    s.problem = "file size " + std::to_string(in.file.size()) + " for page count " + std::to_string(s.pageCount);
    return s;
  }
  if (root != 1) s.problem = "root moved";
  in.seen.assign(s.pageCount + 1, 0);
  in.Walk(root, 1, true);
  s.height = in.leafDepth;
  // A free page holds the number of the next one at offset 0, and 0 ends the list.
  for (uint32_t p = head; p != 0 && s.problem.empty(); p = in.Page32(p, 0)) {
    if (p > s.pageCount || in.seen[p]) s.problem = "free list reaches page " + std::to_string(p);
    else {
      in.seen[p] = 1;
      ++s.freePages;
    }
  }
  if (s.problem.empty() && s.treePages + s.freePages != s.pageCount)
    s.problem = "pages unaccounted for: " + std::to_string(s.pageCount - s.treePages - s.freePages);
  return s;
}
