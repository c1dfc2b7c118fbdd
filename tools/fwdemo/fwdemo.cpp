// fwdemo: the application framework at work. A main window with a text and a
// button; the button opens a settings dialog from the program's resources,
// whose controls are filled from a transfer record and read back on OK.
//
// On the headless backend it opens the dialog by itself, lets the runtime write
// both windows to PNG (DISKORA_SCREENSHOT_DIR) and ends; with a real display it
// runs until it is closed.
#include <cstring>
#include <string>

#include "framework/Application.h"
#include "framework/Button.h"
#include "framework/Dialog.h"
#include "framework/Edit.h"
#include "framework/ListBox.h"
#include "framework/Static.h"
#include "runtime/backend.h"
#include "runtime/ctl3d.h"
#include "runtime/windows.h"

namespace {

constexpr int kOpenButton = 10;
constexpr UINT kAutoTimer = 1;
bool g_headless = false;

#pragma pack(push, 1)
struct Settings {
  char title[41];
  WORD autoplay;
  WORD repeat;
  WORD normal;
  WORD shuffle;
  WORD program;
  fw::ListData* tracks;
  fw::ListData* drives;
};
#pragma pack(pop)

class SettingsDialog : public fw::Dialog {
 public:
  SettingsDialog(fw::Window* parent, Settings* settings) : Dialog(parent, "DLG_DEMO") {
    new fw::Edit(this, 101, sizeof settings->title);
    new fw::CheckBox(this, 103);
    new fw::CheckBox(this, 102);
    new fw::RadioButton(this, 104);
    new fw::RadioButton(this, 105);
    new fw::RadioButton(this, 106);
    new fw::ListBox(this, 107);
    new fw::ComboBox(this, 108);
    TransferBuffer = settings;
  }
  void SetupWindow() override {
    Dialog::SetupWindow();
    if (g_headless) SetTimer(Handle(), kAutoTimer, 400, nullptr);
  }
  void OnTimer(fw::Message&) {
    KillTimer(Handle(), kAutoTimer);
    EndWith(IDOK);
  }
  FW_MESSAGE_MAP()
};

const fw::MessageMap SettingsDialog::kMessageMap{&fw::Dialog::kMessageMap, {
    fw::OnMessage<&SettingsDialog::OnTimer>(WM_TIMER),
}};

class DemoWindow : public fw::Window {
 public:
  DemoWindow() : Window(nullptr, "Diskora Beispiel") {
    Attr.style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    Attr.x = 60;
    Attr.y = 60;
    Attr.w = 320;
    Attr.h = 160;
    status_ = new fw::Static(this, 20, "Noch keine Einstellungen gewählt.", 16, 16, 280, 40);
    new fw::Button(this, kOpenButton, "&Einstellungen ...", 16, 70, 140, 26, true);
    std::strcpy(settings_.title, "Abbey Road");
    settings_.autoplay = 1;
    settings_.normal = 1;
    tracks_.strings = {"1. Come Together", "2. Something", "3. Maxwell's Silver Hammer", "4. Oh! Darling",
                       "5. Octopus's Garden", "6. I Want You", "7. Here Comes the Sun"};
    tracks_.selection = 1;
    drives_.strings = {"Demo-CD", "/dev/cdrom"};
    drives_.selection = 0;
    settings_.tracks = &tracks_;
    settings_.drives = &drives_;
  }
  const char* GetClassName() const override { return "FwDemo"; }
  void GetWindowClass(WNDCLASS& wc) override {
    Window::GetWindowClass(wc);
    wc.hbrBackground = static_cast<HBRUSH>(COLOR_BTNFACE + 1);
  }
  void SetupWindow() override {
    Window::SetupWindow();
    if (g_headless) SetTimer(Handle(), kAutoTimer, 300, nullptr);
  }
  void OnOpen(fw::Message&) {
    int result = fw::GetApplication()->ExecDialog(new SettingsDialog(this, &settings_));
    if (result == IDOK) {
      std::string text = std::string("Titel: ") + settings_.title +
                         (settings_.repeat ? ", wiederholt" : "") + (settings_.autoplay ? ", automatisch" : "");
      status_->SetText(text.c_str());
    }
  }
  // The status text sits on the window's grey face, not on white.
  void OnCtlColor(fw::Message& m) {
    HDC dc = static_cast<HDC>(m.wParam);
    SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
    m.result = GetSysColorBrush(COLOR_BTNFACE);
  }
  void OnTimer(fw::Message& m) {
    KillTimer(Handle(), kAutoTimer);
    OnOpen(m);
    UpdateWindow(Handle());
    PostMessage(Handle(), WM_CLOSE, 0, 0);
  }
  FW_MESSAGE_MAP()

 private:
  fw::Static* status_;
  Settings settings_{};
  fw::ListData tracks_;
  fw::ListData drives_;
};

const fw::MessageMap DemoWindow::kMessageMap{&fw::Window::kMessageMap, {
    fw::OnChild<&DemoWindow::OnOpen>(kOpenButton),
    fw::OnMessage<&DemoWindow::OnTimer>(WM_TIMER),
    fw::OnMessage<&DemoWindow::OnCtlColor>(WM_CTLCOLOR),
}};

class DemoApp : public fw::Application {
 public:
  using Application::Application;
  void InitMainWindow() override { SetMainWindow(new DemoWindow); }
};

}  // namespace

int main(int argc, char** argv) {
  HINSTANCE instance = rt::InitProgram(argc, argv);
  g_headless = std::string(rt::CurrentBackend().Name()) == "headless";
  // The dialogs get the 3D frame as the player's do.
  Ctl3dRegister(instance);
  Ctl3dAutoSubclass(instance);
  int status;
  {
    DemoApp app("Diskora Beispiel", instance, SW_SHOWNORMAL);
    status = app.Run();
  }
  Ctl3dUnregister(instance);
  return status;
}
