// Helpers that reach a dialog's controls by id.
#include <cstdio>
#include <cstdlib>
#include <climits>

#include "runtime/controls.h"
#include "runtime/dialogs.h"
#include "runtime/window.h"

// Each helper looks the control up by id afresh and talks to it by message, so no handle is kept
// between calls. A missing control gives 0 or is skipped. The integer helpers go through the text
// helpers.
LRESULT SendDlgItemMessage(HWND dialog, int id, UINT msg, WPARAM wParam, LPARAM lParam) {
  HWND c = GetDlgItem(dialog, id);
  return c ? SendMessage(c, msg, wParam, lParam) : 0;
}

void SetDlgItemText(HWND dialog, int id, LPCSTR text) {
  if (HWND c = GetDlgItem(dialog, id)) SendMessage(c, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : ""));
}

int GetDlgItemText(HWND dialog, int id, LPSTR buffer, int size) {
  if (!buffer || size <= 0) return 0;
  buffer[0] = 0;
  HWND c = GetDlgItem(dialog, id);
  if (!c) return 0;
  return static_cast<int>(SendMessage(c, WM_GETTEXT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(buffer)));
}

void SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned) {
  // The longest result, "-2147483648", takes 11 characters plus the terminator.
  char text[16];
  if (isSigned) std::snprintf(text, sizeof text, "%d", static_cast<int>(value));
  else std::snprintf(text, sizeof text, "%u", value);
  SetDlgItemText(dialog, id, text);
}

UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned) {
  if (translated) *translated = FALSE;
  char text[64];
  // Zero length means an empty or a missing control. Empty text goes on to fail the digit test
  // below, with translated still FALSE.
  if (!GetDlgItemText(dialog, id, text, sizeof text) && !GetDlgItem(dialog, id)) return 0;
  const char* p = text;
  while (*p == ' ') ++p;
  bool negative = false;
  if (*p == '-' && isSigned) {
    negative = true;
    ++p;
  }
  if (*p < '0' || *p > '9') return 0;
  // The 16-bit ranges: 0..65535 unsigned, -32768..32767 signed.
  long long v = 0;
  while (*p >= '0' && *p <= '9') {
    v = v * 10 + (*p++ - '0');
    // Testing after each digit keeps v at 655359 or less, so a long run of digits cannot overflow
    // it.
    if (v > 65535) return 0;
  }
  while (*p == ' ') ++p;
  if (*p) return 0;
  if (negative) v = -v;
  // Signed "-32768" passes, while "-32769" and "40000" are refused.
  if (isSigned && (v < -32768 || v > 32767)) return 0;
  if (translated) *translated = TRUE;
  // Going through int keeps the sign: "-5" comes back as -5 once the caller casts to int.
  return static_cast<UINT>(static_cast<int>(v));
}

void CheckDlgButton(HWND dialog, int id, UINT check) { SendDlgItemMessage(dialog, id, BM_SETCHECK, check, 0); }

UINT IsDlgButtonChecked(HWND dialog, int id) {
  HWND c = GetDlgItem(dialog, id);
  return c ? static_cast<UINT>(SendMessage(c, BM_GETCHECK, 0, 0)) : 0;
}

void CheckRadioButton(HWND dialog, int firstId, int lastId, int checkId) {
  // A checkId outside the range leaves the whole group unchecked.
  for (int id = firstId; id <= lastId; ++id) {
    HWND c = GetDlgItem(dialog, id);
    if (c) SendMessage(c, BM_SETCHECK, id == checkId ? BST_CHECKED : BST_UNCHECKED, 0);
  }
}
