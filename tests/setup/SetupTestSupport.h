// What the setup's tests share: the program made the setup's module on the
// headless backend with its controls and the 3D look; temporary folders; a
// distribution of packed stand-in files; a record of what the meter and the
// progress dialog showed; and the answering of the setup's modal dialogs.
#pragma once

#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

#include "runtime/testing.h"
#include "runtime/windows.h"
#include "support/TempDir.h"

namespace setup_test {

// Once per program: headless backend and test clock, the program's module,
// "BitmapBtnI" and "PercentMeter" (recorded, see Meter), the 3D look, and
// XDG_DATA_HOME / XDG_CONFIG_HOME in a temporary folder of the test's own.
void InitSetupProgram();

// A folder that goes with its contents when the object goes.
using TempDir = testsupport::TempDir;

// The distribution's files in `dir`, packed where the real ones are, with
// their manifest; answers each installed file name (an icon by its path
// below the data home, "icons/hicolor/...") with the bytes it must have.
std::map<std::string, std::string> MakeDistribution(const std::string& dir);
// The distribution's name of an installed file ("diskorax.exe": "diskorax.ex_").
std::string DistributionNameOf(const std::string& installedName);
// The manifest of `installed` (as MakeDistribution answers it) into `dir`.
void WriteManifest(const std::string& dir, const std::map<std::string, std::string>& installed);

std::string ReadFile(const std::string& path);   // "" when it cannot be read
void WriteFile(const std::string& path, const std::string& bytes);
bool Exists(const std::string& path);
bool IsDirectory(const std::string& path);
std::vector<std::string> ListDir(const std::string& dir);   // sorted names, "" when missing

// What the meter was set to, and what the progress dialog showed at each
// setting, since the last Clear.
struct MeterStep {
  int percent;
  std::string source, target;
};
struct Meter {
  static std::vector<MeterStep>& Steps();
  static void Clear() { Steps().clear(); }
  static std::vector<int> Percents();
  // Called with the progress dialog at each setting, after the meter drew.
  static std::function<void(HWND)>& OnStep();
};

// One modal dialog the setup showed, as it stood when it came up.
struct Shown {
  std::string kind;   // "question" (Ja/Nein), "message" (OK), "end" (the final dialog)
  std::string text;   // control 101 (the final dialog: its static text)
  RECT rect{};
  POINT pointer{};
};

// How a shown dialog is answered.
// kClose is the title bar's close (the system command).
enum class Answer { kYes, kNo, kOk, kEscape, kRightClick, kClose };

// Answers the setup's modal dialogs, in order, while the object lives: the
// next answer of the list for each new dialog (kOk when the list is used up).
class DialogScript {
 public:
  explicit DialogScript(std::vector<Answer> answers = {});
  ~DialogScript();
  DialogScript(const DialogScript&) = delete;
  DialogScript& operator=(const DialogScript&) = delete;
  std::vector<Shown> shown;
  std::vector<std::string> Kinds() const;

 private:
  bool Step();
  std::vector<Answer> answers_;
  HWND current_ = 0;
};

POINT Centre(const RECT& r);

}  // namespace setup_test
