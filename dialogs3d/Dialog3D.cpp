#include "dialogs3d/Dialog3D.h"

#include "runtime/ctl3d.h"
#include "runtime/windows.h"

namespace diskorax {

const fw::MessageMap Dialog3D::kMessageMap{&fw::Dialog::kMessageMap, {
    fw::OnMessage<&Dialog3D::OnCtlColor>(WM_CTLCOLOR),
    fw::OnMessage<&Dialog3D::OnActivation>(WM_NCACTIVATE),
    fw::OnMessage<&Dialog3D::OnActivation>(WM_ACTIVATE),
    fw::OnMessage<&Dialog3D::OnFramePaint>(WM_SETTEXT),
    fw::OnMessage<&Dialog3D::OnFramePaint>(WM_NCPAINT),
}};

Dialog3D::Dialog3D(fw::Window* parent, const char* templateName, HINSTANCE module)
    : Dialog(parent, templateName, module) {}

void Dialog3D::SetupWindow() {
  Dialog::SetupWindow();
  Ctl3dSubclassDlg(Handle(), CTL3D_ALL);
}

void Dialog3D::OnCtlColor(fw::Message& m) {
  m.result = static_cast<LRESULT>(Ctl3dCtlColorEx(m.message, m.wParam, m.lParam));
}

void Dialog3D::OnActivation(fw::Message& m) {
  if (!frame3D) {
    DefaultProcessing(m);
    return;
  }
  if (m.message == WM_NCACTIVATE) {
    // The library's frame painting does the standard handling first.
    m.result = Ctl3dDlgFramePaint(Handle(), m.message, m.wParam, m.lParam);
    return;
  }
  // The dialog manager's own activation handling (it moves the focus, it
  // paints nothing) follows once this procedure has answered.
  Ctl3dDlgFramePaint(Handle(), m.message, m.wParam, m.lParam);
  DefaultProcessing(m);
}

void Dialog3D::OnFramePaint(fw::Message& m) {
  if (frame3D) {
    m.result = Ctl3dDlgFramePaint(Handle(), m.message, m.wParam, m.lParam);
    return;
  }
  DefaultProcessing(m);
}

}  // namespace diskorax
