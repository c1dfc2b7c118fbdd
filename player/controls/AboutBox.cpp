/*
 * Builds the about box round a CreditWindow child, centres that child across the box and runs the
 * box as a dialog.
 */
#include "player/controls/AboutBox.h"

#include "framework/Application.h"
#include "player/controls/CreditWindow.h"
#include "runtime/windows.h"

namespace diskorax {

AboutBox::AboutBox(fw::Window* parent)
    : PlayerDialog(parent, "DLG_INFOABOUT", kCentreOnScreen), credits_(new CreditWindow(this, "BMP_InfoAbout")) {}

AboutBox::~AboutBox() {
  if (credits_ && credits_->Handle()) credits_->Destroy();
}

void AboutBox::SetupWindow() {
  PlayerDialog::SetupWindow();
  if (!credits_ || !credits_->Handle()) return;
  RECT client, own;
  GetClientRect(Handle(), &client);
  GetWindowRect(credits_->Handle(), &own);
  POINT at{own.left, own.top};
  ScreenToClient(Handle(), &at);
  int w = own.right - own.left;
  // Only x changes: a client area 300 wide and a picture 250 wide give x = 25.
  MoveWindow(credits_->Handle(), (client.right - w) / 2, at.y, w, own.bottom - own.top, TRUE);
}

void RunAboutBox(fw::Window* parent) {
  auto* d = new AboutBox(parent);
  if (fw::Application* app = fw::GetApplication()) {
    app->ExecDialog(d);
    return;
  }
  // Without an application the box is run and deleted here; above, ExecDialog takes it over.
  d->Execute();
  delete d;
}

}  // namespace diskorax
