// Window objects: a C++ object bound to a runtime window for its whole life.
//
// A window object is constructed with its attributes, gets its window in
// Create(), sets itself up in SetupWindow() (the base creates the child objects'
// windows there, in construction order), answers the close query in CanClose(),
// and paints in Paint(). Messages reach it through its message map; what no
// entry handles gets the framework's standard handling, which ends in the
// window's default procedure (DefWindowProc for windows of the object's own
// class, the standard control's procedure for a subclassed control).
//
// Ownership: a parent owns its child objects and deletes them in its
// destructor. The object outlives its window in the normal course (the window is
// destroyed through WM_CLOSE or DestroyWindow, then the owner deletes the
// object); deleting an object whose window still exists destroys the window.
// An object that goes with its window may delete itself in a handler, also
// in that of its window's last message, WM_NCDESTROY.
#pragma once

#include <string>
#include <vector>

#include "framework/Message.h"
#include "runtime/window.h"

namespace fw {

class Application;

struct WindowAttr {
  DWORD style = 0;
  DWORD exStyle = 0;
  int x = CW_USEDEFAULT;
  int y = 0;
  int w = CW_USEDEFAULT;
  int h = 0;
  int id = 0;
  LPVOID param = nullptr;
};

class Window {
 public:
  Window(Window* parent, const char* title);
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Virtual operations, in slot order.
  virtual ~Window();
  virtual const char* GetClassName() const;
  virtual void GetWindowClass(WNDCLASS& wc);
  virtual bool Create();
  virtual void SetupWindow();
  virtual bool CanClose();
  virtual void Paint(HDC dc, PAINTSTRUCT& ps);
  virtual const MessageMap* GetMessageMap() const { return &kMessageMap; }
  static const MessageMap kMessageMap;

  HWND Handle() const { return hwnd_; }
  Window* Parent() const { return parent_; }
  const std::vector<Window*>& Children() const { return children_; }
  Window* ChildWithId(int id) const;
  const std::string& Title() const { return title_; }

  // What the framework's own handling does with a message no map entry took:
  // create/set-up, paint, close query, command dispatch, size bookkeeping; all
  // else goes to DefaultProcessing.
  void StandardHandling(Message& m);
  // The window's default procedure.
  virtual void DefaultProcessing(Message& m);
  // WM_COMMAND: by child notification (control id) or by command number.
  void DispatchCommand(Message& m);

  // The close query, then the window goes. Answers whether it closed.
  virtual bool CloseWindow();
  void Show(int cmd) { ShowWindow(hwnd_, cmd); }
  void Destroy();

  // Messages straight into the object's dispatch (used by the window
  // procedure thunks and by tests).
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam);

  // The object bound to a window, if any.
  static Window* FromHandle(HWND hwnd);

  WindowAttr Attr;
  int Status = 0;   // non-zero: construction failed; Create() refuses

 protected:
  // Controls of the standard classes and dialog items are subclassed: the
  // object sees their messages first and passes the rest to `standardProc_`.
  bool OwnClass() const { return ownClass_; }
  void SetOwnClass(bool own) { ownClass_ = own; }
  void Bind(HWND hwnd);
  void Unbind();
  void SubclassWindow(HWND hwnd);
  void SetTitleField(const char* title) { title_ = title ? title : ""; }
  HINSTANCE Instance() const;
  void CreateChildren();

  WNDPROC standardProc_ = nullptr;

 private:
  static LRESULT StaticWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  void Dispatch(Message& m);
  void RemoveChild(Window* child);

  HWND hwnd_ = 0;
  Window* parent_;
  std::string title_;
  std::vector<Window*> children_;
  bool ownClass_ = true;
  friend class Dialog;
};

}  // namespace fw
