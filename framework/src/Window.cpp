#include "framework/Window.h"

#include <algorithm>
#include <unordered_map>

#include "framework/Application.h"

namespace fw {

namespace {

// Window handles to their objects. One thread runs every window procedure, so
// no lock is needed.
std::unordered_map<HWND, Window*>& Objects() {
  static std::unordered_map<HWND, Window*> objects;
  return objects;
}

// The object whose window CreateWindow is making right now: its first
// messages arrive before CreateWindow returns the handle.
Window* g_creating = nullptr;

}  // namespace

const MessageMap Window::kMessageMap{nullptr, {}};

Window::Window(Window* parent, const char* title) : parent_(parent), title_(title ? title : "") {
  if (parent_) {
    parent_->children_.push_back(this);
    Attr.style = WS_CHILD | WS_VISIBLE;
    Attr.x = Attr.y = Attr.w = Attr.h = 0;
  } else {
    Attr.style = WS_OVERLAPPEDWINDOW;
  }
}

Window::~Window() {
  if (hwnd_ && IsWindow(hwnd_)) {
    // Our own part is already gone: let the window's last messages go to the
    // default procedure rather than to a half-destroyed object.
    HWND h = hwnd_;
    Unbind();
    if (!ownClass_ && standardProc_) SetWindowProc(h, standardProc_);
    DestroyWindow(h);
  }
  // Children in reverse order of construction.
  while (!children_.empty()) {
    Window* child = children_.back();
    children_.pop_back();
    child->parent_ = nullptr;
    delete child;
  }
  if (parent_) parent_->RemoveChild(this);
}

void Window::RemoveChild(Window* child) {
  children_.erase(std::remove(children_.begin(), children_.end(), child), children_.end());
}

Window* Window::ChildWithId(int id) const {
  for (Window* c : children_) {
    if (c->Attr.id == id) return c;
  }
  return nullptr;
}

const char* Window::GetClassName() const { return "FwWindow"; }

HINSTANCE Window::Instance() const {
  Application* app = GetApplication();
  return app ? app->Instance() : 0;
}

void Window::GetWindowClass(WNDCLASS& wc) {
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = &Window::StaticWndProc;
  wc.cbClsExtra = 0;
  wc.cbWndExtra = 0;
  wc.hInstance = Instance();
  wc.hIcon = 0;
  wc.hCursor = LoadCursor(0, IDC_ARROW);
  wc.hbrBackground = static_cast<HBRUSH>(COLOR_WINDOW + 1);
  wc.lpszMenuName = nullptr;
  wc.lpszClassName = GetClassName();
}

bool Window::Create() {
  if (Status != 0) return false;
  if (hwnd_) return true;
  const char* className = GetClassName();
  if (ownClass_) {
    WNDCLASS existing{};
    if (!GetClassInfo(Instance(), className, &existing)) {
      WNDCLASS wc{};
      GetWindowClass(wc);
      wc.lpszClassName = className;
      if (!RegisterClass(&wc)) return false;
    }
  }
  HWND parentHandle = parent_ ? parent_->Handle() : 0;
  Window* outer = g_creating;
  g_creating = ownClass_ ? this : nullptr;
  HWND h = CreateWindowEx(Attr.exStyle, className, title_.c_str(), Attr.style, Attr.x, Attr.y, Attr.w,
                          Attr.h, parentHandle, static_cast<HMENU>(Attr.id), Instance(), Attr.param);
  g_creating = outer;
  if (!h) {
    if (hwnd_) Unbind();
    return false;
  }
  if (!ownClass_) {
    // A standard control: it made itself; now we see its messages first.
    SubclassWindow(h);
    SetupWindow();
  }
  return hwnd_ != 0;
}

void Window::Bind(HWND hwnd) {
  hwnd_ = hwnd;
  Objects()[hwnd] = this;
}

void Window::Unbind() {
  if (hwnd_) {
    auto it = Objects().find(hwnd_);
    if (it != Objects().end() && it->second == this) Objects().erase(it);
  }
  hwnd_ = 0;
}

void Window::SubclassWindow(HWND hwnd) {
  Bind(hwnd);
  ownClass_ = false;
  standardProc_ = SetWindowProc(hwnd, &Window::StaticWndProc);
  RECT r;
  GetWindowRect(hwnd, &r);
  Attr.w = r.right - r.left;
  Attr.h = r.bottom - r.top;
  Attr.id = GetDlgCtrlID(hwnd);
}

Window* Window::FromHandle(HWND hwnd) {
  auto it = Objects().find(hwnd);
  return it == Objects().end() ? nullptr : it->second;
}

void Window::CreateChildren() {
  // Copy: a child's set-up may construct further children of ours.
  std::vector<Window*> list = children_;
  for (Window* c : list) {
    if (!c->Handle() && c->Status == 0) c->Create();
  }
}

void Window::SetupWindow() { CreateChildren(); }

bool Window::CanClose() {
  for (Window* c : children_) {
    if (c->Handle() && !c->CanClose()) return false;
  }
  return true;
}

void Window::Paint(HDC, PAINTSTRUCT&) {}

bool Window::CloseWindow() {
  if (!CanClose()) return false;
  Destroy();
  return true;
}

void Window::Destroy() {
  if (hwnd_) DestroyWindow(hwnd_);
}

LRESULT Window::StaticWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  Window* w = FromHandle(hwnd);
  if (!w && g_creating) {
    w = g_creating;
    g_creating = nullptr;
    w->Bind(hwnd);
  }
  if (!w) return DefWindowProc(hwnd, msg, wParam, lParam);
  return w->HandleMessage(msg, wParam, lParam);
}

LRESULT Window::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  HWND h = hwnd_;
  Message m{h, msg, wParam, lParam};
  Dispatch(m);
  // The window's last message is where an object that goes with its window
  // deletes itself: let go of the handle only while it still names us.
  if (msg == WM_NCDESTROY && FromHandle(h) == this) Unbind();
  return m.result;
}

void Window::Dispatch(Message& m) {
  if (MessageHandler h = GetMessageMap()->Find(MapKind::Message, m.message)) {
    h(*this, m);
  } else {
    StandardHandling(m);
  }
}

void Window::StandardHandling(Message& m) {
  switch (m.message) {
    case WM_CREATE:
      if (ownClass_) {
        DefaultProcessing(m);
        SetupWindow();
        m.result = Status == 0 ? 0 : -1;
        return;
      }
      break;
    case WM_PAINT:
      if (ownClass_) {
        PAINTSTRUCT ps{};
        HDC dc = BeginPaint(hwnd_, &ps);
        Paint(dc, ps);
        EndPaint(hwnd_, &ps);
        m.result = 0;
        return;
      }
      break;
    case WM_CLOSE:
      CloseWindow();
      m.result = 0;
      return;
    case WM_COMMAND:
      DispatchCommand(m);
      return;
    case WM_MOVE:
    case WM_SIZE: {
      DefaultProcessing(m);
      RECT r;
      GetWindowRect(hwnd_, &r);
      if (!IsIconic(hwnd_)) {
        if (parent_ && (Attr.style & WS_CHILD)) {
          POINT p{r.left, r.top};
          ScreenToClient(parent_->Handle(), &p);
          Attr.x = p.x;
          Attr.y = p.y;
        } else {
          Attr.x = r.left;
          Attr.y = r.top;
        }
        Attr.w = r.right - r.left;
        Attr.h = r.bottom - r.top;
      }
      return;
    }
    case WM_DESTROY: {
      Application* app = GetApplication();
      if (app && app->MainWindow() == this) PostQuitMessage(0);
      break;
    }
    default:
      break;
  }
  DefaultProcessing(m);
}

void Window::DispatchCommand(Message& m) {
  const MessageMap* map = GetMessageMap();
  // A notification from a control first looks for the control's entry; a
  // command (menu, accelerator, Enter in a dialog) for the command's. Each
  // falls back to the other, as a dialog's Enter names its default button.
  MapKind first = m.Control() ? MapKind::Child : MapKind::Command;
  MapKind second = m.Control() ? MapKind::Command : MapKind::Child;
  MessageHandler h = map->Find(first, m.Id());
  if (!h) h = map->Find(second, m.Id());
  if (h) {
    h(*this, m);
    return;
  }
  DefaultProcessing(m);
}

void Window::DefaultProcessing(Message& m) {
  if (!ownClass_ && standardProc_) {
    m.result = CallWindowProc(standardProc_, m.hwnd, m.message, m.wParam, m.lParam);
  } else {
    m.result = DefWindowProc(m.hwnd, m.message, m.wParam, m.lParam);
  }
}

}  // namespace fw
