// The manifest and its sums: SHA-256 against the system's sha256sum at the
// lengths where padding changes, the manifest's format with each way a line
// can be wrong, and the build's own manifest (summed by CMake) against what
// the setup computes from the distribution's files, packed ones expanded.
#include <cstdlib>

#include "SetupTestSupport.h"
#include "setup/DistributionCheck.h"
#include "setup/DistributionFiles.h"
#include "setup/Manifest.h"
#include "setup/Sha256.h"
#include "support/RunProcess.h"

namespace setup_test {
namespace {

// Hashes bytes with one Sha256 object, handing it at most piece bytes per Update. With 100 bytes
// and a piece of 37 the calls get 37, 37 and 26 bytes. Empty input makes no Update call at all, so
// the digest is that of nothing; for other input a piece of 0 would loop forever.
std::string Sum(const std::string& bytes, size_t piece) {
  setup::Sha256 sum;
  for (size_t i = 0; i < bytes.size(); i += piece) sum.Update(bytes.data() + i, std::min(piece, bytes.size() - i));
  return sum.HexDigest();
}

TEST(Sha256, AgreesWithSha256sumAtEveryPaddingBoundary) {
  // These two fixed digests need no outside tool, so they stand before the skip and are checked
  // even where sha256sum is absent.
  EXPECT_EQ(Sum("", 1), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(Sum("abc", 1), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  if (std::system("command -v sha256sum >/dev/null 2>&1") != 0) GTEST_SKIP() << "sha256sum is not installed";
  TempDir dir;
  // Padding adds one byte and an eight-byte length, so 55 bytes just fill a 64-byte block (55 + 1
  // + 8) and 56 spill into a second. 119 and 120 are the same edge one block later.
  for (size_t length : {1u, 55u, 56u, 57u, 63u, 64u, 65u, 119u, 120u, 128u, 1000u, 100000u}) {
    SCOPED_TRACE(length);
    std::string bytes;
    // 131 is odd, so the pattern takes all 256 byte values before it repeats and neighbouring
    // blocks differ; length shifts where it starts.
    for (size_t i = 0; i < length; ++i) bytes += static_cast<char>((i * 131 + length) & 0xFF);
    WriteFile(dir / "data", bytes);
    std::string out;
    ASSERT_EQ(testsupport::RunProcessCapture({"sha256sum", dir / "data"}, &out), 0);
    // The tool prints the file's name after the digest; only the 64 hex digits are compared.
    std::string want = out.substr(0, 64);
    // Fed whole, byte by byte and in pieces across block ends.
    EXPECT_EQ(Sum(bytes, bytes.size()), want);
    EXPECT_EQ(Sum(bytes, 1), want);
    EXPECT_EQ(Sum(bytes, 37), want);
  }
}

TEST(Manifest, TakesItsFormatAndNothingElse) {
  const std::string sum(64, 'a');
  const std::string head = "Diskora manifest 1\n";
  // A line is the sum, two blanks, the size, two blanks and the name, ended by a line feed. A size
  // of 0 and a name with folders in it are both accepted.
  auto parsed = setup::Manifest::Parse(head + sum + "  12  diskorax.ex_\n" + std::string(64, '0') +
                                       "  0  icons/hicolor/16x16/apps/diskora.png\n");
  ASSERT_TRUE(parsed);
  ASSERT_TRUE(parsed->Find("diskorax.ex_"));
  EXPECT_EQ(parsed->Find("diskorax.ex_")->size, 12u);
  EXPECT_EQ(parsed->Find("diskorax.ex_")->sum, sum);
  EXPECT_EQ(parsed->Find("icons/hicolor/16x16/apps/diskora.png")->size, 0u);
  EXPECT_FALSE(parsed->Find("install"));
  EXPECT_TRUE(setup::Manifest::Parse(head)) << "a manifest of no files is whole";
  struct Case {
    const char* why;
    std::string text;
  } bad[] = {
      {"empty", ""},
      {"another first line", "Diskora manifest 2\n" + sum + "  1  a\n"},
      {"the last line cut", head + sum + "  1  a"},
      {"CR LF", "Diskora manifest 1\r\n" + sum + "  1  a\r\n"},
      {"a short sum", head + std::string(63, 'a') + "  1  a\n"},
      {"upper-case hex", head + std::string(64, 'A') + "  1  a\n"},
      {"a size with a leading zero", head + sum + "  01  a\n"},
      {"a size that is no number", head + sum + "  1x  a\n"},
      {"one blank", head + sum + " 1  a\n"},
      {"no name", head + sum + "  1  \n"},
      {"a name twice", head + sum + "  1  a\n" + sum + "  2  a\n"},
      {"an absolute name", head + sum + "  1  /etc/passwd\n"},
      {"a name going up", head + sum + "  1  icons/../../x\n"},
      {"a name ending in a blank", head + sum + "  1  a \n"},
      {"an empty line", head + "\n"},
  };
  // EXPECT rather than ASSERT, so one run reports each wrongly accepted text by its reason.
  for (const Case& c : bad) EXPECT_FALSE(setup::Manifest::Parse(c.text)) << c.why;
}

#ifdef DIST_DIR
TEST(Manifest, TheBuildsManifestHoldsWhatTheDistributionExpandsTo) {
  setup::DistributionCheck check = setup::CheckDistribution(DIST_DIR);
  EXPECT_EQ(check.result, setup::DistributionCheck::Result::kGood) << check.file;
  // Equal counts here and a successful Find for each name below together rule out extra entries in
  // the manifest.
  EXPECT_EQ(check.manifest.Entries().size(), setup::DistributionNames().size());
  for (const std::string& name : setup::DistributionNames()) {
    SCOPED_TRACE(name);
    setup::ManifestEntry got;
    // The packed flag makes the sum and size those of the expanded contents, which is what the
    // manifest records. ASSERT stops the test before an unfilled entry is compared.
    ASSERT_TRUE(setup::SumOfContents(std::string(DIST_DIR) + "/" + name, setup::IsPackedName(name), &got));
    ASSERT_TRUE(check.manifest.Find(name));
    EXPECT_EQ(got.sum, check.manifest.Find(name)->sum);
    EXPECT_EQ(got.size, check.manifest.Find(name)->size);
  }
}
#endif

}  // namespace
}  // namespace setup_test
