// Local CDDB (xmcd) files: any bytes are read without harm, and a file that is
// accepted describes a disc the catalogue can store: 1 to 99 rising offsets,
// a lead-out settled on after the last of them within the file's last second,
// a title slot for each track, texts in UTF-8. A refused file says why.
#include <string>

#include "FuzzSupport.h"
#include "catalogue/tool/XmcdFile.h"
#include "runtime/text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  std::string why;
  std::optional<diskorax::XmcdDisc> disc = diskorax::ReadXmcd(bytes, &why);
  if (!disc) {
    FUZZ_CHECK(!why.empty(), "a refused file says why");
    return 0;
  }
  FUZZ_CHECK(!disc->offsets.empty() && disc->offsets.size() <= 99, "1 to 99 tracks");
  for (size_t i = 1; i < disc->offsets.size(); ++i)
    FUZZ_CHECK(disc->offsets[i] > disc->offsets[i - 1], "offsets rise");
  FUZZ_CHECK(disc->trackTitles.size() == disc->offsets.size(), "a title slot for each track");
  for (const std::string* t : {&disc->performer, &disc->title, &disc->extended})
    FUZZ_CHECK(rt::IsUtf8(*t), "texts are UTF-8");
  for (const std::string& t : disc->trackTitles) FUZZ_CHECK(rt::IsUtf8(t), "track titles are UTF-8");
  bool exact = false;
  diskorax::FrameToc toc = diskorax::XmcdFrameToc(*disc, &exact);
  FUZZ_CHECK(toc.Valid(), "the table of contents is one a drive could read");
  FUZZ_CHECK(toc.leadout / diskorax::kFramesPerSecond == disc->discSeconds, "the lead-out lies in the file's last second");
  diskorax::DiscToc d = diskorax::DeviceToc(toc);
  FUZZ_CHECK(d.trackCount == static_cast<int>(disc->offsets.size()), "the device counts every track");
  FUZZ_CHECK(diskorax::DiscIdentity(d).size() <= 15 || disc->discSeconds > 99 * 60 + 59,
             "the identity of a disc up to 99:59 fits its field");
  return 0;
}
