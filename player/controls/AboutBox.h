// AboutBox ("DLG_INFOABOUT"): centred on the screen, the program's picture in
// a CreditWindow that scrolls its credits on a double click.
#pragma once

#include "dialogs3d/PlayerDialog.h"

namespace diskorax {

class CreditWindow;

class AboutBox : public PlayerDialog {
 public:
  explicit AboutBox(fw::Window* parent);
  ~AboutBox() override;
  void SetupWindow() override;
  CreditWindow* Credits() const { return credits_; }

 private:
  CreditWindow* credits_;
};

void RunAboutBox(fw::Window* parent);

}  // namespace diskorax
