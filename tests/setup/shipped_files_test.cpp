// What leaves the build: every program and library of the distribution (the
// packed ones expanded by msexpand) searches its own folder and nothing else
// for libraries, as readelf sees it; and the player's theme icons are there
// in every size, with a transparent ground round an opaque disc.
#include <png.h>

#include <cstdlib>
#include <regex>

#include "SetupTestSupport.h"
#include "support/RunProcess.h"

namespace setup_test {
namespace {

// The run paths of an ELF file as readelf -d prints them: "RPATH=..." and
// "RUNPATH=..." entries, in order.
std::vector<std::string> RunPaths(const std::string& file) {
  std::string out;
  EXPECT_EQ(testsupport::RunProcessCapture({"readelf", "-d", file}, &out), 0) << out;
  std::vector<std::string> paths;
  std::regex entry(R"(\((RPATH|RUNPATH)\)\s+Library r\w*path: \[([^\]]*)\])");
  for (auto it = std::sregex_iterator(out.begin(), out.end(), entry); it != std::sregex_iterator(); ++it)
    paths.push_back((*it)[1].str() + "=" + (*it)[2].str());
  return paths;
}

#ifdef DIST_DIR
TEST(ShippedFiles, EveryProgramAndLibrarySearchesOnlyItsOwnFolder) {
  if (std::system("command -v readelf >/dev/null 2>&1") != 0) GTEST_SKIP() << "readelf is not installed";
  if (std::system("command -v msexpand >/dev/null 2>&1") != 0) GTEST_SKIP() << "msexpand is not installed";
  TempDir out;
  struct Case {
    const char* file;
    bool packed;
  } cases[] = {{"install", false}, {"libruntime.so", false}, {"diskora-catalogue", false}, {"diskorax.ex_", true},
               {"koractls.dl_", true}, {"ctl3dv2.dl_", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    std::string file = std::string(DIST_DIR) + "/" + c.file;
    if (c.packed) {
      std::string expanded = out / c.file;
      ASSERT_EQ(testsupport::RunProcess({"msexpand"}, {file, expanded}), 0);
      file = expanded;
    }
    EXPECT_EQ(RunPaths(file), std::vector<std::string>{"RUNPATH=$ORIGIN"});
  }
}
#endif

#ifdef ICON_ROOT
TEST(ShippedFiles, TheThemeIconsComeInEverySizeWithATransparentGround) {
  for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
    SCOPED_TRACE(size);
    std::string n = std::to_string(size);
    std::string path = std::string(ICON_ROOT) + "/hicolor/" + n + "x" + n + "/apps/diskora.png";
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str())) << path;
    EXPECT_EQ(image.width, static_cast<png_uint_32>(size));
    EXPECT_EQ(image.height, static_cast<png_uint_32>(size));
    image.format = PNG_FORMAT_RGBA;
    std::vector<png_byte> rgba(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr));
    auto alpha = [&](int x, int y) { return rgba[(static_cast<size_t>(y) * size + x) * 4 + 3]; };
    // The corners lie outside the disc, the centre is its hole; the ring
    // between them (a quarter in from the left) is the disc itself.
    EXPECT_EQ(alpha(0, 0), 0);
    EXPECT_EQ(alpha(size - 1, size - 1), 0);
    EXPECT_EQ(alpha(size / 2, size / 2), 0);
    EXPECT_EQ(alpha(size / 4, size / 2), 255);
  }
}
#endif

}  // namespace
}  // namespace setup_test
