#include "player/controls/OptionsDialog.h"

#include <cstring>
#include <unistd.h>

#include "framework/Application.h"
#include "player/MixerCommand.h"
#include "runtime/commdlg.h"
#include "runtime/filename.h"
#include "runtime/module.h"
#include "runtime/windows.h"

namespace diskorax {

namespace {
constexpr UINT kProgramFilter = 50000;   // "Programme", "*.exe"
// Check box and its option bit.
constexpr struct {
  int box;
  uint16_t bit;
} kBits[] = {{OptionsDialog::kAutoPlay, 1}, {OptionsDialog::kRepeat, 8}, {OptionsDialog::kMinimize, 2},
             {OptionsDialog::kStopOnExit, 4}};
}  // namespace

const fw::MessageMap OptionsDialog::kMessageMap{&PlayerDialog::kMessageMap, {
    fw::OnChild<&OptionsDialog::OnBrowse>(kBrowse),
}};

OptionsDialog::OptionsDialog(fw::Window* parent, char* mixer, uint16_t& options)
    : PlayerDialog(parent, "DLG_OPTIONS", 0), mixer_(mixer), options_(options) {}

void OptionsDialog::SetupWindow() {
  PlayerDialog::SetupWindow();
  HWND self = Handle();
  for (const auto& b : kBits) CheckDlgButton(self, b.box, (options_ & b.bit) ? 1 : 0);
  if (mixer_[0]) SetDlgItemText(self, kMixer, mixer_);
}

void OptionsDialog::OnBrowse(fw::Message& m) {
  m.result = 0;
  char filter[128];
  // Zeroed first: the filter's pairs end in a double zero.
  std::memset(filter, 0, sizeof filter);
  LoadString(rt::ProgramInstance(), kProgramFilter, filter, sizeof filter - 2);
  char file[256] = {};
  // The dialog starts in the working folder, named as the runtime names files.
  char cwd[1024] = {};
  std::string directory;
  if (getcwd(cwd, sizeof cwd)) directory = rt::InsideNameOrReport(cwd, "the working folder");
  OPENFILENAME ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = Handle();
  ofn.hInstance = rt::ProgramInstance();
  ofn.lpstrFilter = filter;
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = file;
  ofn.nMaxFile = sizeof file;
  ofn.lpstrInitialDir = directory.empty() ? nullptr : directory.c_str();
  ofn.lpTemplateName = "dlg_FileOpen";
  ofn.Flags = OFN_HIDEREADONLY | OFN_ENABLETEMPLATE;
  // A browsed path with blanks must stay one word of the command line.
  if (GetOpenFileName(&ofn)) SetDlgItemText(Handle(), kMixer, MixerCommandFor(file).c_str());
}

void OptionsDialog::Ok(fw::Message& m) {
  m.result = 0;
  HWND self = Handle();
  // The other bits go; bit 2's box cannot be reached, so it comes back as it was.
  uint16_t bits = 0;
  for (const auto& b : kBits)
    if (IsDlgButtonChecked(self, b.box)) bits |= b.bit;
  options_ = bits;
  char text[kMixerWidth + 1] = {};
  GetDlgItemText(self, kMixer, text, sizeof text);
  std::strcpy(mixer_, text);
  EndWith(IDOK);
}

int RunOptionsDialog(fw::Window* parent, char* mixer, uint16_t& options) {
  auto* d = new OptionsDialog(parent, mixer, options);
  if (fw::Application* app = fw::GetApplication()) return app->ExecDialog(d);
  int result = d->Execute();
  delete d;
  return result;
}

}  // namespace diskorax
