// Resources: what a module's compiled resource script holds (strings,
// bitmaps, icons, cursors, dialog templates, accelerator tables, raw data),
// found by number or by name without regard to case ("dlg_MessageL" finds
// "DLG_MESSAGEL"), and "#123" as a name means the number 123. Instance 0
// stands for the program, except in LoadIcon (and LoadCursor), where it asks
// for a standard one, as it always did. The compiled layout is described
// once, in tools/rc/ResourceBlock.h.
//
// LoadCursor is declared with the window manager (window.h): it keeps the
// standard cursors and hands cursors of a module to this loader.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "runtime/export.h"
#include "runtime/types.h"

RT_API_BEGIN

struct MSG;

#ifndef MAKEINTRESOURCE
#define MAKEINTRESOURCE(i) (reinterpret_cast<LPSTR>(static_cast<uintptr_t>(static_cast<WORD>(i))))
#endif
#ifndef IS_INTRESOURCE
#define IS_INTRESOURCE(p) ((reinterpret_cast<uintptr_t>(p) >> 16) == 0)
#endif

#define RT_CURSOR MAKEINTRESOURCE(1)
#define RT_BITMAP MAKEINTRESOURCE(2)
#define RT_ICON MAKEINTRESOURCE(3)
#define RT_MENU MAKEINTRESOURCE(4)
#define RT_DIALOG MAKEINTRESOURCE(5)
#define RT_STRING MAKEINTRESOURCE(6)
#define RT_FONTDIR MAKEINTRESOURCE(7)
#define RT_FONT MAKEINTRESOURCE(8)
#define RT_ACCELERATOR MAKEINTRESOURCE(9)
#define RT_RCDATA MAKEINTRESOURCE(10)
#define RT_GROUP_CURSOR MAKEINTRESOURCE(12)
#define RT_GROUP_ICON MAKEINTRESOURCE(14)

// Accelerator flags.
constexpr BYTE FVIRTKEY = 0x01;
constexpr BYTE FNOINVERT = 0x02;
constexpr BYTE FSHIFT = 0x04;
constexpr BYTE FCONTROL = 0x08;
constexpr BYTE FALT = 0x10;

// Copies at most size - 1 characters and a terminating zero; answers the
// characters copied, 0 (with an empty buffer) when the string is absent.
int LoadString(HINSTANCE instance, UINT id, LPSTR buffer, int size);
// A new bitmap each call; the caller deletes it. 0 when absent or damaged.
HBITMAP LoadBitmap(HINSTANCE instance, LPCSTR name);
// Icons and cursors are shared: the same handle for each load, not destroyed
// by the caller. The image closest to 32 x 32 is taken. Instance 0 asks for a
// standard icon (IDI_*), which comes from the standard icon loader when one is
// installed.
HICON LoadIcon(HINSTANCE instance, LPCSTR name);
// Shared like icons; DestroyAcceleratorTable is there for completeness.
HACCEL LoadAccelerators(HINSTANCE instance, LPCSTR name);
BOOL DestroyAcceleratorTable(HACCEL accel);
// For WM_KEYDOWN / WM_SYSKEYDOWN (virtual-key entries, with Shift, Ctrl and
// Alt exactly as the entry says) and WM_CHAR / WM_SYSCHAR (character entries):
// sends WM_COMMAND (command, MAKELPARAM(0, 1)) to `hwnd` and answers 1.
int TranslateAccelerator(HWND hwnd, HACCEL accel, const MSG* msg);

HRSRC FindResource(HINSTANCE instance, LPCSTR name, LPCSTR type);
// A new moveable global block holding a copy of the resource's data (a bitmap
// as a packed device-independent bitmap). FreeResource (or GlobalFree)
// releases it; FreeResource answers 0 when it freed the block.
HGLOBAL LoadResource(HINSTANCE instance, HRSRC resource);
void* LockResource(HGLOBAL data);
BOOL UnlockResource(HGLOBAL data);
BOOL FreeResource(HGLOBAL data);
DWORD SizeofResource(HINSTANCE instance, HRSRC resource);

namespace rt {

// Called by the code diskora-rc generates, while a module loads and unloads.
void RegisterResourceBlock(const void* block, std::size_t size);
void UnregisterResourceBlock(const void* block);

// The bytes of a resource in its module, valid while the module is loaded.
bool FindResourceData(HINSTANCE instance, LPCSTR name, LPCSTR type, const void** data, DWORD* size);

// A dialog template, for the dialog manager. Positions and sizes in dialog
// units; strings Windows-1252.
struct DialogItem {
  std::string className;     // "Button", "Edit", "Static", "ListBox", "ComboBox", "ScrollBar" or any
  WORD id = 0;               // 0xFFFF for -1
  std::string text;
  int textOrdinal = -1;      // a resource number instead of a text (icon controls), else -1
  int x = 0, y = 0, cx = 0, cy = 0;
  DWORD style = 0;
};
struct DialogTemplate {
  DWORD style = 0;
  int x = 0, y = 0, cx = 0, cy = 0;
  std::string menu;          // empty: none, or see menuOrdinal
  int menuOrdinal = -1;
  std::string className;     // empty: the standard dialog class
  std::string caption;
  int pointSize = 0;         // 0: no font given (DS_SETFONT clear)
  std::string faceName;
  std::vector<DialogItem> items;
};
// false for data that is not a whole template.
bool ParseDialogTemplate(const void* data, size_t size, DialogTemplate* out);
bool LoadDialogTemplate(HINSTANCE instance, LPCSTR name, DialogTemplate* out);

struct AcceleratorEntry {
  BYTE flags;     // FVIRTKEY, FNOINVERT, FSHIFT, FCONTROL, FALT
  WORD key;
  WORD command;
};
// The entries behind a handle, 0 for an unknown one.
const std::vector<AcceleratorEntry>* AcceleratorEntries(HACCEL accel);

// A module's cursor (the window manager's LoadCursor calls this for an
// instance other than 0), and the hot spot of a cursor made here.
HCURSOR LoadModuleCursor(HINSTANCE instance, LPCSTR name);
POINT CursorHotspot(HCURSOR cursor);

// Whoever draws the standard icons installs their loader (id: 32512 ...).
using StandardIconLoader = std::function<HICON(WORD id)>;
void SetStandardIconLoader(StandardIconLoader loader);

}  // namespace rt

RT_API_END
