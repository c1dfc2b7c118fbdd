// The blocks that cross between the library and a dialog resource editor.
// They are a binary interface: global memory blocks allocated shared
// (GMEM_DDESHARE), little-endian 16- and 32-bit fields at fixed offsets.
// Callback "far pointers" are 32-bit procedure ids (runtime/memory.h).
//
// ControlClassList (66 bytes, zero-filled), answered by LISTCLASSES
//   0   2   number of classes: 2
//   2   32  ControlClassEntry 0: the progress meter
//   34  32  ControlClassEntry 1: the bitmap button
//
// ControlClassEntry (32 bytes)
//   0   4   info callback          () -> HGLOBAL of a new ControlInfo
//   4   4   style callback         (parent, ControlStyle, TextToId, IdToText) -> WORD
//   8   4   style-name callback    (style, buffer, length) -> WORD characters written
//   12  20  class name, left zero
//
// ControlInfo (596 bytes, zero-filled), answered by an info callback
//   0   2   version 0x0100
//   2   2   number of control types: 1
//   4   20  class name, zero-terminated
//   24  94  default window text, zero-terminated
//   118 10  reserved, zero
//   128 36  ControlType 0
//   164 432 ControlType 1 to 12, zero
//
// ControlType (36 bytes)
//   0   2   type number 0
//   2   2   default width, top bit set
//   4   2   default height, top bit set
//   6   4   default style
//   10  22  description, zero-terminated
//   32  2   toolbox bitmap handle
//   34  2   drop cursor handle
//
// StyleCallData (10 bytes, not zero-filled), made by a style callback and
// handed to its dialog as the creation parameter
//   0   2   the editor's ControlStyle block handle
//   2   4   IdToText callback
//   6   4   TextToId callback
//
// ControlStyle, the editor's block for the control being edited: the library
// reads and writes these fields and leaves every other byte alone
//   8   2   control id
//   10  4   window style
//   34  94  window text (title), zero-terminated
#pragma once

#include <cstring>

#include "runtime/windows.h"

namespace controls::library {

constexpr DWORD kClassListSize = 66;
constexpr DWORD kClassListCount = 0;
constexpr DWORD kClassEntry0 = 2;
constexpr DWORD kClassEntrySize = 32;
constexpr DWORD kEntryInfo = 0;
constexpr DWORD kEntryStyle = 4;
constexpr DWORD kEntryFlags = 8;
constexpr DWORD kEntryClassName = 12;

constexpr DWORD kControlInfoSize = 596;
constexpr DWORD kInfoVersion = 0;
constexpr DWORD kInfoTypeCount = 2;
constexpr DWORD kInfoClassName = 4;
constexpr DWORD kInfoClassNameSize = 20;
constexpr DWORD kInfoDefaultText = 24;
constexpr DWORD kInfoDefaultTextSize = 94;
constexpr DWORD kInfoType0 = 128;

constexpr DWORD kTypeNumber = 0;
constexpr DWORD kTypeWidth = 2;
constexpr DWORD kTypeHeight = 4;
constexpr DWORD kTypeStyle = 6;
constexpr DWORD kTypeDescription = 10;
constexpr DWORD kTypeDescriptionSize = 22;
constexpr DWORD kTypeBitmap = 32;
constexpr DWORD kTypeCursor = 34;

constexpr DWORD kStyleCallDataSize = 10;
constexpr DWORD kCallStyleBlock = 0;
constexpr DWORD kCallIdToText = 2;
constexpr DWORD kCallTextToId = 6;

constexpr DWORD kStyleId = 8;
constexpr DWORD kStyleStyle = 10;
constexpr DWORD kStyleText = 34;
constexpr DWORD kStyleTextSize = 94;
constexpr DWORD kStyleBlockMinimum = kStyleText + kStyleTextSize;   // 128

constexpr WORD kInterfaceVersion = 0x0100;
constexpr WORD kRtBitmap = 2;
// IdToText always gets a buffer of this size and this length.
constexpr WORD kIdTextSize = 257;

// The editor's callbacks as the library calls them.
using LoadResourceCallback = HGLOBAL (*)(LPCSTR type, LPCSTR name);
using IdToTextCallback = void (*)(WORD id, LPSTR buffer, WORD length);
using TextToIdCallback = DWORD (*)(LPCSTR text);
// The library's callbacks as the editor calls them.
using InfoCallback = HGLOBAL (*)();
using StyleCallback = WORD (*)(HWND parent, HGLOBAL controlStyle, DWORD textToId, DWORD idToText);
using FlagsCallback = WORD (*)(DWORD style, LPSTR buffer, WORD length);

inline WORD Get16(const BYTE* p) { return static_cast<WORD>(p[0] | (p[1] << 8)); }
inline DWORD Get32(const BYTE* p) { return Get16(p) | (static_cast<DWORD>(Get16(p + 2)) << 16); }
inline void Put16(BYTE* p, WORD v) {
  p[0] = static_cast<BYTE>(v);
  p[1] = static_cast<BYTE>(v >> 8);
}
inline void Put32(BYTE* p, DWORD v) {
  Put16(p, static_cast<WORD>(v));
  Put16(p + 2, static_cast<WORD>(v >> 16));
}
// Copies at most size - 1 characters and a terminating zero.
inline void PutText(BYTE* p, DWORD size, const char* text) {
  size_t n = std::strlen(text);
  if (n > size - 1) n = size - 1;
  std::memcpy(p, text, n);
  p[n] = 0;
}

}  // namespace controls::library
