#include "framework/Dialog.h"

#include "framework/Application.h"
#include "runtime/dialogs.h"
#include "runtime/resource.h"

namespace fw {

namespace {
// The dialog object whose window the dialog manager is making: its first
// messages (WM_SETFONT, ...) come before WM_INITDIALOG hands us the object.
Dialog* g_creatingDialog = nullptr;

// The messages whose answer is the dialog procedure's return value.
bool AnswersDirectly(UINT msg) {
  switch (msg) {
    case WM_INITDIALOG:
    case WM_CTLCOLOR:
    case WM_COMPAREITEM:
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
    case WM_QUERYDRAGICON:
      return true;
    default:
      return false;
  }
}
}  // namespace

const MessageMap Dialog::kMessageMap{&Window::kMessageMap, {
    OnMessage<&Dialog::OnInitDialog>(WM_INITDIALOG),
    OnMessage<&Dialog::OnNcDestroy>(WM_NCDESTROY),
    OnChild<&Dialog::OnOkMessage>(IDOK),
    OnChild<&Dialog::OnCancelMessage>(IDCANCEL),
}};

Dialog::Dialog(Window* parent, const char* templateName, HINSTANCE module)
    : Window(parent, nullptr), templateName_(templateName ? templateName : ""), module_(module) {
  Attr.style = 0;
}

Dialog::Dialog(Window* parent, int templateId, HINSTANCE module)
    : Window(parent, nullptr), templateId_(templateId), module_(module) {
  Attr.style = 0;
}

Dialog::~Dialog() {
  // The window goes in the base's destructor, after the object has let go of
  // it, so OnNcDestroy never sees it: take it off the keyboard list here, or
  // the list would keep a handle that a later window may come to bear.
  if (Handle() && !modal_) {
    if (Application* app = GetApplication()) app->RemoveModeless(Handle());
  }
}

LPCSTR Dialog::TemplateRef() const {
  return templateName_.empty() ? MAKEINTRESOURCE(templateId_) : templateName_.c_str();
}

int Dialog::Execute() {
  if (Status != 0) return -1;
  HINSTANCE module = module_ ? module_ : Instance();
  HWND owner = Parent() ? Parent()->Handle() : 0;
  modal_ = true;
  Dialog* outer = g_creatingDialog;
  g_creatingDialog = this;
  int result = DialogBoxParam(module, TemplateRef(), owner, &Dialog::StaticDlgProc,
                              reinterpret_cast<LPARAM>(this));
  g_creatingDialog = outer;
  modal_ = false;
  return result;
}

bool Dialog::Create() {
  if (Status != 0) return false;
  if (Handle()) return true;
  HINSTANCE module = module_ ? module_ : Instance();
  HWND owner = Parent() ? Parent()->Handle() : 0;
  modal_ = false;
  Dialog* outer = g_creatingDialog;
  g_creatingDialog = this;
  HWND h = CreateDialogParam(module, TemplateRef(), owner, &Dialog::StaticDlgProc,
                             reinterpret_cast<LPARAM>(this));
  g_creatingDialog = outer;
  if (!h) return false;
  if (Application* app = GetApplication()) app->AddModeless(h);
  return true;
}

BOOL Dialog::StaticDlgProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  Window* w = Window::FromHandle(hwnd);
  if (!w) {
    Dialog* d = msg == WM_INITDIALOG ? reinterpret_cast<Dialog*>(lParam) : g_creatingDialog;
    if (!d || d->Handle()) return FALSE;
    d->Bind(hwnd);
    if (d == g_creatingDialog) g_creatingDialog = nullptr;
    w = d;
  }
  Message m{hwnd, msg, wParam, lParam};
  w->Dispatch(m);
  // The object may have deleted itself on its window's last message.
  if (msg == WM_NCDESTROY && Window::FromHandle(hwnd) == w) w->Unbind();
  if (m.defaulted) return FALSE;
  // Where the dialog manager takes the procedure's own answer (a brush for
  // WM_CTLCOLOR, FALSE from WM_INITDIALOG for a focus set by hand) the result
  // is that answer; any other handled message says so and leaves its result
  // in DWL_MSGRESULT.
  if (AnswersDirectly(msg)) return static_cast<BOOL>(m.result);
  if (IsWindow(hwnd)) SetWindowLong(hwnd, DWL_MSGRESULT, static_cast<LONG>(m.result));
  return TRUE;
}

void Dialog::DefaultProcessing(Message& m) {
  m.result = 0;
  m.defaulted = true;
}

void Dialog::OnInitDialog(Message& m) {
  SetupWindow();
  m.result = TRUE;   // the dialog manager gives the focus to the first control
}

void Dialog::SetupWindow() {
  std::vector<Window*> list = Children();
  for (Window* c : list) {
    if (c->Handle()) continue;
    auto* control = dynamic_cast<Control*>(c);
    if (control && control->FromResource()) {
      control->AttachToDialogItem(Handle());
    } else if (c->Status == 0) {
      c->Create();
    }
  }
  if (TransferBuffer) TransferData(TransferDirection::Set);
}

void Dialog::TransferData(TransferDirection direction) {
  if (!TransferBuffer) return;
  auto* p = static_cast<unsigned char*>(TransferBuffer);
  for (Window* c : Children()) {
    auto* control = dynamic_cast<Control*>(c);
    if (!control || !control->TransferEnabled()) continue;
    // A control without a window (its template had no such id) still owns
    // its part of the record: skip over it, or every later control would
    // read and write the parts of its neighbours.
    p += control->Transfer(p, control->Handle() ? direction : TransferDirection::Size);
  }
}

void Dialog::Ok(Message&) {
  if (!CanClose()) return;
  TransferData(TransferDirection::Get);
  EndWith(IDOK);
}

void Dialog::Cancel(Message&) { EndWith(IDCANCEL); }

bool Dialog::CloseWindow() {
  Message m{Handle(), WM_COMMAND, IDCANCEL, 0};
  Cancel(m);
  return true;
}

void Dialog::EndWith(int result) {
  if (!Handle()) return;
  if (modal_) {
    EndDialog(Handle(), result);
  } else {
    DestroyWindow(Handle());
  }
}

void Dialog::OnNcDestroy(Message& m) {
  if (!modal_) {
    if (Application* app = GetApplication()) app->RemoveModeless(Handle());
  }
  DefaultProcessing(m);
}

}  // namespace fw
