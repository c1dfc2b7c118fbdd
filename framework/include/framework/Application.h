// The application object: makes the main window, runs the message loop until the
// main window is gone, and runs modal dialogs.
#pragma once

#include <string>
#include <vector>

#include "runtime/window.h"

namespace fw {

class Window;
class Dialog;

class Application {
 public:
  Application(const char* name, HINSTANCE instance, int cmdShow);
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;
  virtual ~Application();

  // Start of the application: InitInstance, which makes, creates and shows the
  // main window. A derived start calls the base first, then adds its own.
  virtual void InitInstance();
  // Makes the main window object (SetMainWindow).
  virtual void InitMainWindow();
  // Reads and dispatches until WM_QUIT; answers the quit code.
  virtual int MessageLoop();
  // Accelerators and modeless dialogs see a message before it is dispatched;
  // true when one of them took it.
  virtual bool ProcessAppMsg(MSG& msg);

  int Run();
  // Runs a modal dialog object and deletes it; answers its result (-1 when it
  // could not be made).
  int ExecDialog(Dialog* dialog);

  const std::string& Name() const { return name_; }
  HINSTANCE Instance() const { return instance_; }
  Window* MainWindow() const { return mainWindow_; }
  void SetMainWindow(Window* w) { mainWindow_ = w; }
  void SetAccelerators(HACCEL acc) { accelerators_ = acc; }
  HACCEL Accelerators() const { return accelerators_; }
  // Modeless dialogs take their keys through IsDialogMessage.
  void AddModeless(HWND dialog);
  void RemoveModeless(HWND dialog);

  // The show command for the main window's first ShowWindow; set-up code may
  // change it before the window is shown (hidden on a fatal start-up error).
  int CmdShow = SW_SHOWNORMAL;
  int Status = 0;

 private:
  std::string name_;
  HINSTANCE instance_;
  Window* mainWindow_ = nullptr;
  HACCEL accelerators_ = 0;
  std::vector<HWND> modeless_;
};

// The one application object of the program (0 before it is made).
Application* GetApplication();

}  // namespace fw
