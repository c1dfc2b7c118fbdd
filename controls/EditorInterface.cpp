/*
 * Answers a dialog resource editor's questions about the two controls through global memory blocks
 * and procedure ids. ListClasses runs first: it keeps the editor's loader for later bitmap
 * requests and hands out ids for the info, style and style-name callbacks. The info callbacks
 * build a description block from a constant table, and the style callbacks run a modal dialog that
 * edits the editor's own block in place. Blocks returned to the editor are unlocked and no longer
 * tracked here.
 */
#include "EditorInterface.h"

#include <cstring>

#include "Library.h"

namespace controls::library {

DWORD editorLoader = 0;

namespace {

// Zero-filling matters: the class name in a list entry and the unused type slots are never
// written.
constexpr UINT kSharedZeroed = GMEM_MOVEABLE | GMEM_DDESHARE | GMEM_ZEROINIT;
constexpr DWORD kDefPushButton = 1;
constexpr int kButtonStyleTemplate = 100;
constexpr int kMeterStyleTemplate = 101;

void PutEntry(BYTE* entry, InfoCallback info, StyleCallback style, FlagsCallback flags) {
  Put32(entry + kEntryInfo, rt::IssueProcId(info));
  Put32(entry + kEntryStyle, rt::IssueProcId(style));
  Put32(entry + kEntryFlags, rt::IssueProcId(flags));
}

struct ControlDescription {
  const char* className;
  const char* defaultText;
  // For example, 0x803F is 63 with the top bit set.
  WORD width, height;   // with the top bit set
  DWORD style;
  const char* description;
  int toolboxBitmap;
  int dropCursor;
};

constexpr ControlDescription kButton{"BitCtrlBtn", "Button", 0x803F, 0x8027, 0x10010000,
                                     "Bitmap Button", 101, 100};
constexpr ControlDescription kMeter{"ProgMeter", "0", 0x807F, 0x801F, 0x0000000B,
                                    "Balkenanzeige", 102, 101};

HGLOBAL MakeInfo(const ControlDescription& d) {
  HGLOBAL mem = GlobalAlloc(kSharedZeroed, kControlInfoSize);
  if (!mem) return 0;
  BYTE* p = static_cast<BYTE*>(GlobalLock(mem));
  if (!p) {
    GlobalFree(mem);
    return 0;
  }
  Put16(p + kInfoVersion, kInterfaceVersion);
  Put16(p + kInfoTypeCount, 1);
  PutText(p + kInfoClassName, kInfoClassNameSize, d.className);
  PutText(p + kInfoDefaultText, kInfoDefaultTextSize, d.defaultText);
  BYTE* type = p + kInfoType0;
  Put16(type + kTypeNumber, 0);
  Put16(type + kTypeWidth, d.width);
  Put16(type + kTypeHeight, d.height);
  Put32(type + kTypeStyle, d.style);
  PutText(type + kTypeDescription, kTypeDescriptionSize, d.description);
  // Loaded afresh for every call; they are the editor's to keep.
  Put16(type + kTypeBitmap, LoadBitmap(ownInstance, MAKEINTRESOURCE(d.toolboxBitmap)));
  Put16(type + kTypeCursor, LoadCursor(ownInstance, MAKEINTRESOURCE(d.dropCursor)));
  GlobalUnlock(mem);
  return mem;
}

WORD RunStyleDialog(int templateId, DLGPROC proc, HWND parent, HGLOBAL controlStyle,
                    DWORD textToId, DWORD idToText) {
  // Not zero-filled, so the three writes below must cover all 10 bytes: 2 + 4 + 4.
  HGLOBAL call = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, kStyleCallDataSize);
  if (!call) return 0;
  BYTE* p = static_cast<BYTE*>(GlobalLock(call));
  if (!p) {
    GlobalFree(call);
    return 0;
  }
  Put16(p + kCallStyleBlock, controlStyle);
  // The block holds IdToText before TextToId, the reverse of the parameter order.
  Put32(p + kCallIdToText, idToText);
  Put32(p + kCallTextToId, textToId);
  // Unlocked before the dialog runs, because each dialog step locks the block again for itself.
  GlobalUnlock(call);

  HWND focus = GetFocus();
  int result = DialogBoxParam(ownInstance, MAKEINTRESOURCE(templateId), parent, proc,
                              static_cast<LPARAM>(call));
  // The window that had the focus may have been destroyed while the dialog was open.
  if (focus && IsWindow(focus)) SetFocus(focus);
  // Only now is the handle free of users: the dialog keeps it as a property until WM_DESTROY.
  GlobalFree(call);
  return static_cast<WORD>(result);
}

// Copies as much of the name as fits with its terminating zero: an editor
// always reads a terminated name, and a buffer of `length` bytes is never
// written past. Answers the characters copied, without the zero.
WORD CopyStyleName(const char* name, LPSTR buffer, WORD length) {
  if (!buffer || length == 0) return 0;
  size_t n = std::strlen(name);
  // The zero-length test above keeps length - 1 from wrapping. With length 8, "BS_PUSHBUTTON"
  // becomes "BS_PUSH" and the answer is 7.
  if (n > static_cast<size_t>(length) - 1) n = static_cast<size_t>(length) - 1;
  std::memcpy(buffer, name, n);
  buffer[n] = '\0';
  return static_cast<WORD>(n);
}

}  // namespace

HGLOBAL ListClasses(DWORD loader) {
  editorLoader = loader;
  HGLOBAL mem = GlobalAlloc(kSharedZeroed, kClassListSize);
  if (!mem) return 0;
  BYTE* p = static_cast<BYTE*>(GlobalLock(mem));
  if (!p) {
    GlobalFree(mem);
    return 0;
  }
  Put16(p + kClassListCount, 2);
  // The meter's entry starts at 2 and the button's at 2 + 32 = 34, ending exactly at the block's
  // 66 bytes.
  PutEntry(p + kClassEntry0, MeterInfo, MeterStyle, MeterFlags);
  PutEntry(p + kClassEntry0 + kClassEntrySize, ButtonInfo, ButtonStyle, ButtonFlags);
  GlobalUnlock(mem);
  return mem;
}

HGLOBAL ButtonInfo() { return MakeInfo(kButton); }
HGLOBAL MeterInfo() { return MakeInfo(kMeter); }

WORD ButtonStyle(HWND parent, HGLOBAL controlStyle, DWORD textToId, DWORD idToText) {
  return RunStyleDialog(kButtonStyleTemplate, ButtonStyleDialogProc, parent, controlStyle,
                        textToId, idToText);
}

WORD MeterStyle(HWND parent, HGLOBAL controlStyle, DWORD textToId, DWORD idToText) {
  return RunStyleDialog(kMeterStyleTemplate, MeterStyleDialogProc, parent, controlStyle,
                        textToId, idToText);
}

WORD ButtonFlags(DWORD style, LPSTR buffer, WORD length) {
  // Only the low four bits choose the name, so 0x10010001 gives the default button and any low
  // value other than 1 the plain one.
  return CopyStyleName((style & 0x0F) == kDefPushButton ? "BS_DEFPUSHBUTTON" : "BS_PUSHBUTTON",
                       buffer, length);
}

WORD MeterFlags(DWORD style, LPSTR buffer, WORD length) {
  return CopyStyleName("SS_SIMPLE", buffer, length);
}

}  // namespace controls::library
