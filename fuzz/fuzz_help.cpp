// Help files: any text is read or refused with a line and reason; a file
// that is read has every link and index entry leading to a topic it holds,
// and reading it again gives the same.
#include <string>

#include "FuzzSupport.h"
#include "shell/HelpFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  rt::HelpFile f;
  std::string error;
  if (!f.Parse(text, &error)) {
    FUZZ_CHECK(!error.empty(), "a refusal gives its reason");
    FUZZ_CHECK(f.Topics().empty() && f.Index().empty(), "a refused file leaves nothing");
    return 0;
  }
  FUZZ_CHECK(!f.Topics().empty(), "a file read has a topic");
  for (const rt::HelpTopic& t : f.Topics()) {
    FUZZ_CHECK(f.Find(t.id) == &t, "every topic is found by its id");
    if (t.context >= 0) FUZZ_CHECK(f.FindContext(t.context) == &t, "every context leads to its topic");
    for (const rt::HelpParagraph& p : t.paragraphs)
      for (const rt::HelpSpan& s : p.spans)
        if (!s.link.empty()) FUZZ_CHECK(f.Find(s.link) != nullptr, "every link leads to a topic");
  }
  for (const rt::HelpIndexEntry& e : f.Index()) FUZZ_CHECK(f.Find(e.topic) != nullptr, "every index entry leads on");
  rt::HelpFile again;
  FUZZ_CHECK(again.Parse(text, &error) && again.Topics().size() == f.Topics().size(), "reading is repeatable");
  return 0;
}
