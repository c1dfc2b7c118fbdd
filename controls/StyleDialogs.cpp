// The library's own dialogs that edit one control's title, id and style for
// the resource editor (templates 100 "Bitmap-Schalter" and 101
// "Balkenanzeige"). The StyleCallData handle rides on the dialog as the
// property "Prop" from WM_INITDIALOG to WM_DESTROY.
#include <cstring>

#include "EditorInterface.h"
#include "Library.h"

namespace controls::library {

namespace {

const char* const kProp = "Prop";
constexpr DWORD kDefPushButton = 1;

// Both blocks locked for one step of a dialog: the call data and, through it,
// the editor's ControlStyle. A style block too small for the fields this
// library writes is left alone.
class StyleBlocks {
 public:
  explicit StyleBlocks(HGLOBAL call) : call_(call) {
    callData_ = static_cast<BYTE*>(GlobalLock(call_));
    if (!callData_) return;
    style_ = Get16(callData_ + kCallStyleBlock);
    if (GlobalSize(style_) < kStyleBlockMinimum) return;
    styleData_ = static_cast<BYTE*>(GlobalLock(style_));
  }
  ~StyleBlocks() {
    if (styleData_) GlobalUnlock(style_);
    if (callData_) GlobalUnlock(call_);
  }
  StyleBlocks(const StyleBlocks&) = delete;
  StyleBlocks& operator=(const StyleBlocks&) = delete;

  bool ok() const { return styleData_ != nullptr; }
  WORD id() const { return Get16(styleData_ + kStyleId); }
  DWORD style() const { return Get32(styleData_ + kStyleStyle); }
  void title(char out[kStyleTextSize]) const {
    std::memcpy(out, styleData_ + kStyleText, kStyleTextSize);
    out[kStyleTextSize - 1] = '\0';
  }
  void setId(WORD id) { Put16(styleData_ + kStyleId, id); }
  void setStyle(DWORD style) { Put32(styleData_ + kStyleStyle, style); }
  BYTE* titleField() { return styleData_ + kStyleText; }

  void IdToText(WORD id, char buffer[kIdTextSize]) const {
    buffer[0] = '\0';
    if (auto f = rt::ResolveProcIdAs<IdToTextCallback>(Get32(callData_ + kCallIdToText)))
      f(id, buffer, kIdTextSize);
    buffer[kIdTextSize - 1] = '\0';
  }
  WORD TextToId(LPCSTR text) const {
    auto f = rt::ResolveProcIdAs<TextToIdCallback>(Get32(callData_ + kCallTextToId));
    return f ? LOWORD(f(text)) : 0;
  }

 private:
  HGLOBAL call_;
  BYTE* callData_ = nullptr;
  HGLOBAL style_ = 0;
  BYTE* styleData_ = nullptr;
};

struct StyleBox {
  int id;
  DWORD bit;
};
constexpr StyleBox kStyleBoxes[] = {
    {104, WS_TABSTOP}, {105, WS_DISABLED}, {106, WS_GROUP}, {107, WS_VISIBLE}};

void ReadTitle(HWND dialog, int control, StyleBlocks& blocks) {
  // At most 93 characters: the field is 94 bytes with its zero.
  GetDlgItemText(dialog, control, reinterpret_cast<LPSTR>(blocks.titleField()), kStyleTextSize);
  blocks.titleField()[kStyleTextSize - 1] = 0;
}

WORD ReadId(HWND dialog, int control, const StyleBlocks& blocks) {
  char text[kIdTextSize] = {};
  GetDlgItemText(dialog, control, text, kIdTextSize);
  return blocks.TextToId(text);
}

// What sets the two dialogs apart: the controls of the title and the id, and
// whether the dialog edits the style too (the button's does, with its radio
// buttons and check boxes; the meter's leaves the style alone).
struct StyleDialogLayout {
  int title;       // edit of the title
  int idEntry;     // edit of the id's text
  int idDisplay;   // the id's text once more, 0 for none
  bool editsStyle;
};
constexpr StyleDialogLayout kButtonDialog{101, 102, 103, true};
constexpr StyleDialogLayout kMeterDialog{100, 101, 0, false};

void InitStyleDialog(const StyleDialogLayout& layout, HWND dialog, HGLOBAL call) {
  SetProp(dialog, kProp, call);
  StyleBlocks blocks(call);
  if (!blocks.ok()) return;
  char title[kStyleTextSize];
  blocks.title(title);
  SetDlgItemText(dialog, layout.title, title);
  char idText[kIdTextSize];
  for (int control : {layout.idEntry, layout.idDisplay}) {
    if (!control) continue;
    blocks.IdToText(blocks.id(), idText);
    SetDlgItemText(dialog, control, idText);
  }
  if (!layout.editsStyle) return;
  DWORD style = blocks.style();
  CheckRadioButton(dialog, 120, 121, (style & 0x0F) == kDefPushButton ? 121 : 120);
  for (const StyleBox& box : kStyleBoxes) CheckDlgButton(dialog, box.id, (style & box.bit) ? 1 : 0);
}

// OK: title, id and (for the button) the style written back; 1 when written.
int ConfirmStyleDialog(const StyleDialogLayout& layout, HWND dialog) {
  StyleBlocks blocks(GetProp(dialog, kProp));
  if (!blocks.ok()) return 0;
  ReadTitle(dialog, layout.title, blocks);
  blocks.setId(ReadId(dialog, layout.idEntry, blocks));
  if (layout.editsStyle) {
    // Built anew: every other bit of the old style is dropped.
    DWORD style = IsDlgButtonChecked(dialog, 121) ? kDefPushButton : 0;
    for (const StyleBox& box : kStyleBoxes)
      if (IsDlgButtonChecked(dialog, box.id)) style |= box.bit;
    blocks.setStyle(style);
  }
  return 1;
}

BOOL StyleDialogProc(const StyleDialogLayout& layout, HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_INITDIALOG:
      InitStyleDialog(layout, dialog, static_cast<HGLOBAL>(lParam));
      return TRUE;   // the dialog manager sets the focus
    case WM_COMMAND:
      if (wParam == IDOK) {
        EndDialog(dialog, ConfirmStyleDialog(layout, dialog));
        return TRUE;
      }
      if (wParam == IDCANCEL) {
        EndDialog(dialog, 0);   // the style block stays as it was
        return TRUE;
      }
      return FALSE;
    case WM_DESTROY:
      RemoveProp(dialog, kProp);
      return FALSE;
    default:
      return FALSE;
  }
}

}  // namespace

BOOL ButtonStyleDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
  return StyleDialogProc(kButtonDialog, dialog, msg, wParam, lParam);
}

BOOL MeterStyleDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
  return StyleDialogProc(kMeterDialog, dialog, msg, wParam, lParam);
}

}  // namespace controls::library
