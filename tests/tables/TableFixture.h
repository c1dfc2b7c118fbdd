// Shared helpers of the table engine tests: a scratch directory per test and file access.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

class TableTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  std::string Path(const std::string& leaf) const { return dir_ + "/" + leaf; }
  static std::vector<uint8_t> ReadFile(const std::string& path);
  static void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes);
  static long FileSize(const std::string& path);
  static uint32_t Le32(const std::vector<uint8_t>& b, size_t at);
  static uint16_t Le16(const std::vector<uint8_t>& b, size_t at);

  std::string dir_;
};
