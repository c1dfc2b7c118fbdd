// The library's side of the resource editor's custom-control interface: the
// class list, and the info, style and style-name callbacks it hands out.
// Layouts in EditorBlocks.h.
#pragma once

#include "EditorBlocks.h"

namespace controls::library {

// LISTCLASSES: stores the loader and answers a new ControlClassList, 0 when
// it cannot be allocated.
HGLOBAL ListClasses(DWORD loader);

HGLOBAL ButtonInfo();
HGLOBAL MeterInfo();
WORD ButtonStyle(HWND parent, HGLOBAL controlStyle, DWORD textToId, DWORD idToText);
WORD MeterStyle(HWND parent, HGLOBAL controlStyle, DWORD textToId, DWORD idToText);
WORD ButtonFlags(DWORD style, LPSTR buffer, WORD length);
WORD MeterFlags(DWORD style, LPSTR buffer, WORD length);

// The procedures of the style dialogs (templates 100 and 101); their creation
// parameter is the StyleCallData handle.
BOOL ButtonStyleDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL MeterStyleDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);

}  // namespace controls::library
