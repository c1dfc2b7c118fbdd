/*
 * Starts the program, pumps its messages until WM_QUIT and runs modal dialogs. Run calls
 * InitInstance, which needs InitMainWindow to have set a main window and creates it; MessageLoop
 * then offers each message to ProcessAppMsg before translating and dispatching it. The constructor
 * publishes the object through the global that GetApplication reads.
 */
#include "framework/Application.h"

#include <algorithm>

#include "framework/Dialog.h"
#include "framework/Window.h"
#include "runtime/dialogs.h"
#include "runtime/resource.h"

namespace fw {

namespace {
Application* g_application = nullptr;
}

Application* GetApplication() { return g_application; }

Application::Application(const char* name, HINSTANCE instance, int cmdShow)
    : CmdShow(cmdShow), name_(name ? name : ""), instance_(instance) {
  g_application = this;
}

Application::~Application() {
  // The main window goes while g_application is still set, because a modeless dialog among its
  // children calls RemoveModeless through it when destroyed.
  delete mainWindow_;
  mainWindow_ = nullptr;
  if (g_application == this) g_application = nullptr;
}

void Application::InitMainWindow() {}

void Application::InitInstance() {
  InitMainWindow();
  if (!mainWindow_ || !mainWindow_->Create()) {
    Status = -1;
    return;
  }
  // The set-up may have closed the window already (a fatal start-up error).
  if (IsWindow(mainWindow_->Handle())) {
    ShowWindow(mainWindow_->Handle(), CmdShow);
    UpdateWindow(mainWindow_->Handle());
  }
}

int Application::Run() {
  InitInstance();
  if (Status != 0) return Status;
  return MessageLoop();
}

bool Application::ProcessAppMsg(MSG& msg) {
  for (HWND d : modeless_) {
    // Return at once: the dialog may have closed while handling the message and erased its entry
    // from modeless_, which invalidates this loop's iterator.
    if (IsWindow(d) && IsDialogMessage(d, &msg)) return true;
  }
  if (accelerators_ && mainWindow_ && mainWindow_->Handle() &&
      TranslateAccelerator(mainWindow_->Handle(), accelerators_, &msg)) {
    return true;
  }
  return false;
}

int Application::MessageLoop() {
  MSG msg{};
  while (GetMessage(&msg, 0, 0, 0)) {
    if (!ProcessAppMsg(msg)) {
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
  }
  return static_cast<int>(msg.wParam);
}

int Application::ExecDialog(Dialog* dialog) {
  if (!dialog) return -1;
  int result = dialog->Status == 0 ? dialog->Execute() : -1;
  delete dialog;
  return result;
}

void Application::AddModeless(HWND dialog) { modeless_.push_back(dialog); }

void Application::RemoveModeless(HWND dialog) {
  modeless_.erase(std::remove(modeless_.begin(), modeless_.end(), dialog), modeless_.end());
}

}  // namespace fw
