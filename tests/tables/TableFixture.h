// Shared helpers of the table engine tests: a scratch directory per test and file access.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

// What an index file holds, read straight from the file (after a Flush).
struct IndexShape {
  std::string problem;  // empty when every structural rule holds
  int height = 0;
  uint32_t pageCount = 0;
  uint32_t treePages = 0;
  uint32_t freePages = 0;
  uint32_t rootEntries = 0;
  std::vector<uint32_t> records;  // in key order
  std::vector<std::string> storedKeys;
};
IndexShape InspectIndexFile(const std::string& path);

class TableTest : public ::testing::Test {
 public:
  static std::vector<uint8_t> ReadFile(const std::string& path);
  static void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes);
  static long FileSize(const std::string& path);
  static uint32_t Le32(const std::vector<uint8_t>& b, size_t at);
  static uint16_t Le16(const std::vector<uint8_t>& b, size_t at);

 protected:
  void SetUp() override;
  void TearDown() override;
  std::string Path(const std::string& leaf) const { return dir_ + "/" + leaf; }

  std::string dir_;
};
