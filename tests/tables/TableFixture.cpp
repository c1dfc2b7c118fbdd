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
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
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
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (uint32_t(b[at + 3]) << 24);
}

uint16_t TableTest::Le16(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}
