/*
 * Fills the text controls of the progress dialog, which the base class centres over the install
 * window.
 */
#include "setup/CopyProgressDialog.h"

#include <cstdio>

#include "runtime/windows.h"

namespace setup {

CopyProgressDialog::CopyProgressDialog(fw::Window* parent) : SetupDialog(parent, "DLG_PERCENT", kCentreOnInstall) {}

// The base class is not called, so Esc leaves the dialog up while files are copied.
void CopyProgressDialog::Cancel(fw::Message& m) { m.result = 0; }

void CopyProgressDialog::ShowCopyNames(const char* source, const char* target) {
  SetDlgItemText(Handle(), kSourceControl, source);
  SetDlgItemText(Handle(), kTargetControl, target);
}

void CopyProgressDialog::ShowCopyPercent(int percent) {
  char text[6];
  std::snprintf(text, sizeof text, "%d", percent);
  SetDlgItemText(Handle(), kMeterControl, text);
}

}  // namespace setup
