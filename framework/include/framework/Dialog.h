// Dialog objects: a dialog made from a template in the module's resources, run
// modally (Execute) or modeless (Create). Its set-up binds the control objects
// made "from resource" to the template's controls, creates any other child
// objects and, when a transfer buffer is set, fills the controls from it; OK reads
// them back (after the close query) and ends the dialog with IDOK.
#pragma once

#include <string>

#include "framework/Control.h"
#include "framework/Window.h"

namespace fw {

class Dialog : public Window {
 public:
  Dialog(Window* parent, const char* templateName, HINSTANCE module = 0);
  Dialog(Window* parent, int templateId, HINSTANCE module = 0);
  ~Dialog() override;

  bool Create() override;          // modeless
  virtual int Execute();           // modal; the id that ended it, -1 on failure
  void SetupWindow() override;
  bool CloseWindow() override;     // WM_CLOSE: as Cancel
  void DefaultProcessing(Message& m) override;

  virtual void Ok(Message& m);
  virtual void Cancel(Message& m);
  // Ends the dialog with `result` (modal) or destroys it (modeless).
  void EndWith(int result);

  // Reads (Get) or fills (Set) every transfer-enabled control, in child order.
  void TransferData(TransferDirection direction);
  void* TransferBuffer = nullptr;

  bool IsModal() const { return modal_; }

  FW_MESSAGE_MAP()

 private:
  static BOOL StaticDlgProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  LPCSTR TemplateRef() const;
  void OnInitDialog(Message& m);
  void OnOkMessage(Message& m) { Ok(m); }
  void OnCancelMessage(Message& m) { Cancel(m); }
  void OnNcDestroy(Message& m);

  std::string templateName_;
  int templateId_ = 0;
  HINSTANCE module_;
  bool modal_ = false;
};

}  // namespace fw
