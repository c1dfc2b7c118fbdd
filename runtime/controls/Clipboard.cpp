// The clipboard: one for the process, holding global memory blocks by format.
// It serves the edit control's cut, copy and paste, and programs that ask.
#include <map>

#include "runtime/controls.h"
#include "runtime/memory.h"
#include "runtime/window.h"

namespace {

struct Clipboard {
  bool open = false;
  HWND openedBy = 0;
  HWND owner = 0;
  std::map<UINT, HANDLE> data;
};

Clipboard& Board() {
  static Clipboard c;
  return c;
}

void FreeAll(Clipboard& c) {
  for (auto& [format, h] : c.data)
    if (h) GlobalFree(h);
  c.data.clear();
}

}  // namespace

BOOL OpenClipboard(HWND owner) {
  Clipboard& c = Board();
  if (c.open) return FALSE;   // someone else has it open
  c.open = true;
  c.openedBy = owner;
  return TRUE;
}

BOOL CloseClipboard() {
  Clipboard& c = Board();
  if (!c.open) return FALSE;
  c.open = false;
  return TRUE;
}

BOOL EmptyClipboard() {
  Clipboard& c = Board();
  if (!c.open) return FALSE;
  FreeAll(c);
  c.owner = c.openedBy;
  return TRUE;
}

HANDLE SetClipboardData(UINT format, HANDLE data) {
  Clipboard& c = Board();
  if (!c.open || !format) return 0;
  auto it = c.data.find(format);
  if (it != c.data.end() && it->second && it->second != data) GlobalFree(it->second);
  c.data[format] = data;
  return data;
}

HANDLE GetClipboardData(UINT format) {
  Clipboard& c = Board();
  if (!c.open) return 0;
  auto it = c.data.find(format);
  return it == c.data.end() ? 0 : it->second;
}

BOOL IsClipboardFormatAvailable(UINT format) { return Board().data.count(format) ? TRUE : FALSE; }

HWND GetClipboardOwner() {
  Clipboard& c = Board();
  return IsWindow(c.owner) ? c.owner : 0;
}
