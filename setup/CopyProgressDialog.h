// CopyProgressDialog: the modeless dialog DLG_PERCENT that shows which file
// is being copied where, and the meter. Esc does not stop the copying.
#pragma once

#include "setup/SetupDialog.h"

namespace setup {

class CopyProgressDialog : public SetupDialog {
 public:
  static constexpr int kSourceControl = 101;
  static constexpr int kTargetControl = 102;
  static constexpr int kMeterControl = 103;

  explicit CopyProgressDialog(fw::Window* parent);
  void Cancel(fw::Message& m) override;

  // The paths are shown as they are spelled: the file system tells cases
  // apart. A path wider than its line loses characters from its middle,
  // marked by "...", so that its start and its file name stay in sight.
  void ShowCopyNames(const char* source, const char* target);
  // The meter draws the new percentage at once.
  void ShowCopyPercent(int percent);
};

}  // namespace setup
