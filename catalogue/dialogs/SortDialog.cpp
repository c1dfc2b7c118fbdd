/*
 * Shows the caller's sort order as three radio buttons and writes the checked one back on OK; the
 * order is held by reference and must outlive the dialog.
 */
#include "catalogue/dialogs/SortDialog.h"

#include "runtime/windows.h"

namespace diskorax {

SortDialog::SortDialog(fw::Window* parent, uint8_t& sortOrder) : fw::Dialog(parent, "DLG_SORT"), sortOrder_(sortOrder) {}

void SortDialog::SetupWindow() {
  fw::Dialog::SetupWindow();
  // A value outside 1..3 selects 1. Order 3 checks button 100 + 3 = 103.
  int order = sortOrder_ >= 1 && sortOrder_ <= 3 ? sortOrder_ : 1;
  CheckRadioButton(Handle(), kByNumber, kByPerformer, 100 + order);
}

void SortDialog::Ok(fw::Message& m) {
  m.result = 0;
  HWND self = Handle();
  sortOrder_ = IsDlgButtonChecked(self, kByNumber)  ? 1
               : IsDlgButtonChecked(self, kByTitle) ? 2
               : IsDlgButtonChecked(self, kByPerformer) ? 3
                                                        : sortOrder_;
  EndWith(IDOK);
}

}  // namespace diskorax
