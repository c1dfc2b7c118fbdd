/*
 * Builds the world the setup's tests run in: one program-wide initialization, a generated
 * distribution, a log of the progress meter and scripted answers to modal dialogs.
 * InitSetupProgram comes before any window, because it swaps the meter's window class for one that
 * records. Each text the meter receives then lands in Meter's list and goes on to the test's hook.
 * While a DialogScript lives, the idle hook calls Step, which records a new dialog and queues
 * input for it. Meter's list and hook are static and outlast a test, so the fixture resets both.
 */
#include "SetupTestSupport.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include "SzddEncoder.h"
#include "controls/BitmapBtnI.h"
#include "controls/PercentMeter.h"
#include "runtime/module.h"
#include "setup/DistributionFiles.h"
#include "setup/SetupDialog.h"
#include "setup/Sha256.h"

namespace setup_test {
namespace {

// Counted per DialogScript, not per dialog; a setup stuck in a modal loop aborts on round 2001
// instead of hanging the test run.
constexpr int kMaxIdleRounds = 2000;

LRESULT CALLBACK RecordingMeterProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  LRESULT r = controls::PercentMeterProc(hwnd, msg, wParam, lParam);
  // The real procedure has already run, so a hook sees the new setting. The path fields are read
  // now because the next file overwrites them.
  if (msg == WM_SETTEXT && lParam) {
    HWND dialog = GetParent(hwnd);
    char source[1024] = {}, target[1024] = {};
    GetDlgItemText(dialog, 101, source, sizeof source);
    GetDlgItemText(dialog, 102, target, sizeof target);
    Meter::Steps().push_back({std::atoi(reinterpret_cast<const char*>(lParam)), source, target});
    if (Meter::OnStep()) Meter::OnStep()(dialog);
  }
  return r;
}

std::string Bytes(std::mt19937& rng, size_t n, bool text) {
  std::string s(n, '\0');
  // The literal has exactly 12 characters, so rng() % 12 reaches each of them and never the
  // terminating null.
  for (char& c : s) c = static_cast<char>(text ? "abc defg\nhij"[rng() % 12] : rng() % 256);
  return s;
}

}  // namespace

void InitSetupProgram() {
  static bool done = false;
  if (done) return;
  done = true;
  // Goes with the program's end, after every test's windows.
  static testsupport::TempDir base("setup-test");
  const std::string& home = base.path();
  // The runtime's home and the desktop menu of the tests, never the user's.
  setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
  rt::testing::Init();
  HINSTANCE instance = rt::InitProgram(0, nullptr);
  controls::RegisterBitmapBtnI(instance);
  controls::RegisterPercentMeter(instance);
  WNDCLASS wc{};
  // Copying the registered class keeps its other settings; only the procedure changes. The old
  // class has to go first, since a name can be registered only once per module.
  GetClassInfo(instance, "PercentMeter", &wc);
  UnregisterClass("PercentMeter", instance);
  wc.lpfnWndProc = RecordingMeterProc;
  wc.lpszClassName = "PercentMeter";
  RegisterClass(&wc);
  Ctl3dRegister(instance);
  Ctl3dAutoSubclass(instance);
}

std::map<std::string, std::string> MakeDistribution(const std::string& dir) {
  // The fixed seed gives the same files on every call, so a test can restore a damaged
  // distribution by calling again. An extra draw changes the contents and sizes of whatever is
  // generated after it.
  std::mt19937 rng(18);
  std::map<std::string, std::string> installed;
  for (const setup::FileEntry& f : setup::kFiles) {
    std::string source = f.source;
    bool packed = source.back() == '_';
    std::string original = Bytes(rng, 20000 + rng() % 30000, !packed);
    installed[f.target] = original;
    if (packed) {
      std::string target = f.target;
      // The underscore replaced the name's last letter, so the encoder is given it separately: 'e'
      // for diskorax.exe, stored as diskorax.ex_.
      auto p = szdd::Pack(reinterpret_cast<const uint8_t*>(original.data()), original.size(),
                          static_cast<uint8_t>(target.back()));
      WriteFile(dir + "/" + source, std::string(p.begin(), p.end()));
    } else {
      WriteFile(dir + "/" + source, original);
    }
  }
  // Its 30000 bytes exceed the 25000 byte limit of the full file system test, which needs a file
  // that fails after the small player.
  std::string runtime = Bytes(rng, 30000, false);
  WriteFile(dir + "/" + setup::kRuntimeLibrary, runtime);
  installed[setup::kRuntimeLibrary] = runtime;
  std::string program = Bytes(rng, 12000, false);
  WriteFile(dir + "/" + setup::kSetupProgram, program);
  installed[setup::kSetupProgram] = program;
  std::string tool = Bytes(rng, 9000, false);
  WriteFile(dir + "/" + setup::kCatalogueTool, tool);
  installed[setup::kCatalogueTool] = tool;
  for (int size : setup::kIconSizes) {
    std::string icon = Bytes(rng, 100 + static_cast<size_t>(size), false);
    // WriteFile makes no folders, so the path up to its last slash is created first.
    std::filesystem::create_directories(dir + "/icons/" + setup::IconPath(size).substr(0, setup::IconPath(size).rfind('/')));
    WriteFile(dir + "/icons/" + setup::IconPath(size), icon);
    installed["icons/" + setup::IconPath(size)] = icon;
  }
  WriteManifest(dir, installed);
  return installed;
}

std::string DistributionNameOf(const std::string& installedName) {
  for (const setup::FileEntry& f : setup::kFiles)
    if (installedName == f.target) return f.source;
  return installedName;
}

// Sums and sizes are of the unpacked bytes, but names are the distribution's: a 10000 byte
// diskorax.exe is listed with size 10000 as diskorax.ex_. A test that changes a file's original
// contents must write the manifest again.
void WriteManifest(const std::string& dir, const std::map<std::string, std::string>& installed) {
  std::string text = "Diskora manifest 1\n";
  for (const auto& [name, bytes] : installed) {
    setup::Sha256 sum;
    sum.Update(bytes.data(), bytes.size());
    text += sum.HexDigest() + "  " + std::to_string(bytes.size()) + "  " + DistributionNameOf(name) + "\n";
  }
  WriteFile(dir + "/manifest.txt", text);
}

// A missing file and an empty one both give "", so use Exists to tell them apart.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

bool Exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

bool IsDirectory(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::vector<std::string> ListDir(const std::string& dir) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(dir, ec)) names.push_back(e.path().filename().string());
  // Directory order is unspecified; sorting lets tests compare whole lists.
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<MeterStep>& Meter::Steps() {
  static std::vector<MeterStep> steps;
  return steps;
}

std::vector<int> Meter::Percents() {
  std::vector<int> p;
  for (const MeterStep& s : Steps()) p.push_back(s.percent);
  return p;
}

// Called after the step is stored, so Steps().back() is the current one. Hooks often capture a
// test's locals by reference and must not outlive them.
std::function<void(HWND)>& Meter::OnStep() {
  static std::function<void(HWND)> hook;
  return hook;
}

POINT Centre(const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

DialogScript::DialogScript(std::vector<Answer> answers) : answers_(std::move(answers)) {
  rt::testing::SetIdleHook([this, rounds = 0]() mutable {
    if (++rounds > kMaxIdleRounds) {
      std::fprintf(stderr, "setup test: the program still waits after %d idle rounds\n", kMaxIdleRounds);
      std::abort();
    }
    return Step();
  });
}

// The hook holds this object's address, so it must be gone before the object is.
DialogScript::~DialogScript() { rt::testing::SetIdleHook(nullptr); }

std::vector<std::string> DialogScript::Kinds() const {
  std::vector<std::string> k;
  for (const Shown& s : shown) k.push_back(s.kind);
  return k;
}

bool DialogScript::Step() {
  HWND d = GetActiveWindow();
  // current_ covers only the latest dialog; the window property also keeps an earlier one from
  // being answered twice when it becomes active again.
  if (!d || d == current_ || d == setup::SetupDialog::InstallWindow() || GetProp(d, "SetupTestSeen")) return false;
  Shown s;
  if (GetDlgItem(d, IDYES) && GetDlgItem(d, IDNO)) {
    s.kind = "question";
  } else if (GetDlgItem(d, 904)) {
    // Control 101 alone would not mark a message, as the progress dialog has one too; hence the
    // added test for OK.
    s.kind = "end";
  } else if (GetDlgItem(d, 101) && GetDlgItem(d, IDOK)) {
    s.kind = "message";
  } else {
    return false;   // the install dialog itself
  }
  SetProp(d, "SetupTestSeen", static_cast<HANDLE>(1));
  current_ = d;
  char buf[1024] = {};
  if (s.kind == "end") {
    HWND child = GetWindow(d, GW_CHILD);
    for (; child; child = GetWindow(child, GW_HWNDNEXT)) {
      GetWindowText(child, buf, sizeof buf);
      if (std::string(buf).find("Installation") != std::string::npos) break;
      // Without this, a dialog with no matching child would report its last child's text.
      buf[0] = '\0';
    }
  } else {
    GetDlgItemText(d, 101, buf, sizeof buf);
  }
  s.text = buf;
  // Taken before any input is queued, so the pointer is still where the setup left it.
  GetWindowRect(d, &s.rect);
  GetCursorPos(&s.pointer);
  shown.push_back(s);

  Answer a = answers_.empty() ? Answer::kOk : answers_.front();
  if (!answers_.empty()) answers_.erase(answers_.begin());
  auto click = [&](int id) {
    RECT b;
    GetWindowRect(GetDlgItem(d, id), &b);
    POINT p = Centre(b);
    rt::testing::QueueMouse(1, p);
    rt::testing::QueueMouse(2, p);
  };
  switch (a) {
    case Answer::kYes: click(IDYES); break;
    case Answer::kNo: click(IDNO); break;
    // A question without an OK button gets Yes, so a used-up list agrees to creating a missing
    // directory.
    case Answer::kOk: click(GetDlgItem(d, IDOK) ? IDOK : IDYES); break;
    case Answer::kEscape:
      rt::testing::QueueKey(VK_ESCAPE, true);
      rt::testing::QueueKey(VK_ESCAPE, false);
      break;
    case Answer::kClose:
      // Posted, not sent, so the dialog handles it in its own loop after Step has returned.
      PostMessage(d, WM_SYSCOMMAND, SC_CLOSE, 0);
      break;
    case Answer::kRightClick: {
      RECT c;
      GetClientRect(d, &c);
      POINT p = rt::testing::ScreenPoint(d, 3, c.bottom - 3);
      rt::testing::QueueMouse(1, p, 1);
      rt::testing::QueueMouse(2, p, 1);
      break;
    }
  }
  return true;
}

}  // namespace setup_test
