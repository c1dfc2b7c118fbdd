// The clipboard: one for the process, holding global memory blocks by format.
// It serves the edit control's cut, copy and paste, and programs that ask.
//
// Its text (CF_TEXT) is the desktop's: text put there is offered to other
// programs (in UTF-8) when the clipboard is closed, and text another
// program copied replaces it when it is read. The backend holds the shared
// text; what came from here is known by its bytes, so that the runtime's own
// text is read back as it was put, without a round through UTF-8. Characters
// of a shared text that Windows-1252 lacks are dropped with a beep, never
// turned into something else. The primary selection (the text last selected,
// pasted with the middle button) goes the same way, for the edit control.
#include <map>
#include <string>

#include "controls/StandardControls.h"
#include "runtime/backend.h"
#include "runtime/controls.h"
#include "runtime/memory.h"
#include "runtime/messages.h"
#include "runtime/text.h"
#include "runtime/window.h"

namespace {

struct Clipboard {
  bool open = false;
  HWND openedBy = 0;
  HWND owner = 0;
  std::map<UINT, HANDLE> data;
  bool textChanged = false;   // CF_TEXT set or emptied since the clipboard was opened
  std::string offered[2];     // UTF-8 offered to the desktop, by SharedText
};

using rt::Backend;

// The text of a block, up to its terminator.
std::string BlockText(HANDLE h) {
  std::string t;
  if (!h) return t;
  DWORD size = GlobalSize(h);
  if (const char* p = static_cast<const char*>(GlobalLock(h))) {
    size_t n = 0;
    while (n < size && p[n]) ++n;
    t.assign(p, n);
    GlobalUnlock(h);
  }
  return t;
}

HANDLE TextBlock(const std::string& t) {
  HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, static_cast<DWORD>(t.size() + 1));
  if (auto* p = static_cast<char*>(GlobalLock(mem))) {
    std::copy(t.begin(), t.end(), p);
    p[t.size()] = 0;
    GlobalUnlock(mem);
    return mem;
  }
  if (mem) GlobalFree(mem);
  return 0;
}

// UTF-8 into the code page: characters it lacks, and bytes that are no
// UTF-8, are dropped, and *dropped says so.
std::string SharedToAnsi(const std::string& utf8, bool* dropped) {
  std::string out;
  *dropped = false;
  size_t i = 0;
  while (i < utf8.size()) {
    auto b = static_cast<unsigned char>(utf8[i]);
    int n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    char32_t cp = n == 1 ? b : n == 2 ? (b & 0x1F) : n == 3 ? (b & 0x0F) : (b & 0x07);
    bool ok = n > 0 && i + n <= utf8.size();
    for (int k = 1; ok && k < n; ++k) {
      auto c = static_cast<unsigned char>(utf8[i + k]);
      ok = (c >> 6) == 2;
      cp = (cp << 6) | (c & 0x3F);
    }
    i += ok ? n : 1;
    int a = ok ? rt::UnicodeToAnsi(cp) : -1;
    // The code page's unassigned bytes stand for C1 controls: no text.
    if (a < 0 || (cp >= 0x80 && cp < 0xA0)) {
      *dropped = true;
      continue;
    }
    out += static_cast<char>(a);
  }
  return out;
}

// What the desktop holds of `which`, when another program put it there.
bool ForeignText(Clipboard& c, Backend::SharedText which, std::string* ansi) {
  std::string shared;
  if (!rt::CurrentBackend().GetSharedText(which, &shared)) return false;
  if (shared == c.offered[static_cast<int>(which)]) return false;   // our own
  bool dropped;
  *ansi = SharedToAnsi(shared, &dropped);
  if (dropped) MessageBeep(0);
  return true;
}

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
  if (c.textChanged) {
    c.textChanged = false;
    auto it = c.data.find(CF_TEXT);
    std::string utf8 = rt::AnsiToUtf8(BlockText(it == c.data.end() ? 0 : it->second));
    c.offered[0] = utf8;
    rt::CurrentBackend().SetSharedText(Backend::SharedText::kClipboard, utf8);
  }
  return TRUE;
}

BOOL EmptyClipboard() {
  Clipboard& c = Board();
  if (!c.open) return FALSE;
  FreeAll(c);
  c.owner = c.openedBy;
  c.textChanged = true;   // the desktop's text goes too
  return TRUE;
}

HANDLE SetClipboardData(UINT format, HANDLE data) {
  Clipboard& c = Board();
  if (!c.open || !format) return 0;
  auto it = c.data.find(format);
  if (it != c.data.end() && it->second && it->second != data) GlobalFree(it->second);
  c.data[format] = data;
  if (format == CF_TEXT) c.textChanged = true;
  return data;
}

HANDLE GetClipboardData(UINT format) {
  Clipboard& c = Board();
  if (!c.open) return 0;
  std::string foreign;
  if (format == CF_TEXT && ForeignText(c, Backend::SharedText::kClipboard, &foreign)) {
    // Another program's copy: it is the clipboard's text now, and only text.
    FreeAll(c);
    c.owner = 0;
    c.data[CF_TEXT] = TextBlock(foreign);
    c.offered[0].clear();
    rt::CurrentBackend().GetSharedText(Backend::SharedText::kClipboard, &c.offered[0]);
  }
  auto it = c.data.find(format);
  return it == c.data.end() ? 0 : it->second;
}

BOOL IsClipboardFormatAvailable(UINT format) {
  Clipboard& c = Board();
  if (c.data.count(format)) return TRUE;
  std::string shared;
  return format == CF_TEXT && rt::CurrentBackend().GetSharedText(Backend::SharedText::kClipboard, &shared) &&
         shared != c.offered[0];
}

namespace rt::ctl {

void OfferPrimarySelection(const std::string& ansi) {
  if (ansi.empty()) return;
  Clipboard& c = Board();
  c.offered[1] = AnsiToUtf8(ansi);
  CurrentBackend().SetSharedText(Backend::SharedText::kPrimary, c.offered[1]);
}

bool PrimarySelection(std::string* ansi) {
  Clipboard& c = Board();
  std::string shared;
  if (!CurrentBackend().GetSharedText(Backend::SharedText::kPrimary, &shared)) return false;
  bool dropped;
  *ansi = SharedToAnsi(shared, &dropped);
  if (dropped && shared != c.offered[1]) MessageBeep(0);
  return true;
}

}  // namespace rt::ctl

HWND GetClipboardOwner() {
  Clipboard& c = Board();
  return IsWindow(c.owner) ? c.owner : 0;
}
