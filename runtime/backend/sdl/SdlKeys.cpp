/*
 * Turns SDL keys into virtual keys with PC scan codes, and typed UTF-8 into code page bytes.
 * KeyFor settles keypad keys first; for other keys it takes what the place table gives, lets the
 * character override the virtual key, and falls back to the US letter and digit places. The other
 * public functions stand alone: one sorts virtual keys by whether they type, one tells AltGr text
 * from plain Alt, one converts text. Nothing is kept between calls, so they need no order.
 */
#include "backend/sdl/SdlKeys.h"

#include <cstring>

#include "runtime/messages.h"
#include "runtime/text.h"

namespace rt::sdl {
namespace {

// Scan codes of the PC keyboard (set 1) by key place; letters through their rows.
BYTE LetterScan(char c) {
  // Scan codes run on without gaps along a row, so a letter's index is added to its row's start:
  // 's' is second in its row and gives 0x1E + 1 = 0x1F. Pass only 'a' to 'z': strchr would also
  // match a zero character, at the row's terminator.
  static const char* rows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
  static const BYTE starts[] = {0x10, 0x1E, 0x2C};
  for (int r = 0; r < 3; ++r)
    if (const char* p = std::strchr(rows[r], c)) return static_cast<BYTE>(starts[r] + (p - rows[r]));
  return 0;
}

struct PlaceKey {
  SDL_Scancode place;
  UINT vk;
  // Must not be 0 in a table entry, because KeyFor reads a scan of 0 as "no entry matched".
  BYTE scan;
  // Tells apart keys that share a scan code: Return and keypad Enter are both 0x1C, left and right
  // Ctrl both 0x1D.
  bool extended;
};

// Keys known by their place: everything that is not a letter or digit.
constexpr PlaceKey kPlaces[] = {
    {SDL_SCANCODE_ESCAPE, VK_ESCAPE, 0x01, false},
    {SDL_SCANCODE_MINUS, VK_OEM_MINUS, 0x0C, false},
    {SDL_SCANCODE_EQUALS, VK_OEM_PLUS, 0x0D, false},
    {SDL_SCANCODE_BACKSPACE, VK_BACK, 0x0E, false},
    {SDL_SCANCODE_TAB, VK_TAB, 0x0F, false},
    {SDL_SCANCODE_LEFTBRACKET, VK_OEM_4, 0x1A, false},
    {SDL_SCANCODE_RIGHTBRACKET, VK_OEM_6, 0x1B, false},
    {SDL_SCANCODE_RETURN, VK_RETURN, 0x1C, false},
    {SDL_SCANCODE_LCTRL, VK_CONTROL, 0x1D, false},
    {SDL_SCANCODE_SEMICOLON, VK_OEM_1, 0x27, false},
    {SDL_SCANCODE_APOSTROPHE, VK_OEM_7, 0x28, false},
    {SDL_SCANCODE_GRAVE, VK_OEM_3, 0x29, false},
    {SDL_SCANCODE_LSHIFT, VK_SHIFT, 0x2A, false},
    {SDL_SCANCODE_BACKSLASH, VK_OEM_5, 0x2B, false},
    {SDL_SCANCODE_NONUSHASH, VK_OEM_5, 0x2B, false},
    {SDL_SCANCODE_COMMA, VK_OEM_COMMA, 0x33, false},
    {SDL_SCANCODE_PERIOD, VK_OEM_PERIOD, 0x34, false},
    {SDL_SCANCODE_SLASH, VK_OEM_2, 0x35, false},
    {SDL_SCANCODE_RSHIFT, VK_SHIFT, 0x36, false},
    {SDL_SCANCODE_KP_MULTIPLY, VK_MULTIPLY, 0x37, false},
    {SDL_SCANCODE_LALT, VK_MENU, 0x38, false},
    {SDL_SCANCODE_SPACE, VK_SPACE, 0x39, false},
    {SDL_SCANCODE_CAPSLOCK, VK_CAPITAL, 0x3A, false},
    {SDL_SCANCODE_F1, VK_F1, 0x3B, false},
    {SDL_SCANCODE_F2, VK_F2, 0x3C, false},
    {SDL_SCANCODE_F3, VK_F3, 0x3D, false},
    {SDL_SCANCODE_F4, VK_F4, 0x3E, false},
    {SDL_SCANCODE_F5, VK_F5, 0x3F, false},
    {SDL_SCANCODE_F6, VK_F6, 0x40, false},
    {SDL_SCANCODE_F7, VK_F7, 0x41, false},
    {SDL_SCANCODE_F8, VK_F8, 0x42, false},
    {SDL_SCANCODE_F9, VK_F9, 0x43, false},
    {SDL_SCANCODE_F10, VK_F10, 0x44, false},
    {SDL_SCANCODE_NUMLOCKCLEAR, VK_NUMLOCK, 0x45, true},
    {SDL_SCANCODE_SCROLLLOCK, VK_SCROLL, 0x46, false},
    {SDL_SCANCODE_KP_MINUS, VK_SUBTRACT, 0x4A, false},
    {SDL_SCANCODE_KP_PLUS, VK_ADD, 0x4E, false},
    {SDL_SCANCODE_NONUSBACKSLASH, VK_OEM_102, 0x56, false},
    {SDL_SCANCODE_F11, VK_F11, 0x57, false},
    {SDL_SCANCODE_F12, VK_F12, 0x58, false},
    {SDL_SCANCODE_KP_ENTER, VK_RETURN, 0x1C, true},
    {SDL_SCANCODE_RCTRL, VK_CONTROL, 0x1D, true},
    {SDL_SCANCODE_KP_DIVIDE, VK_DIVIDE, 0x35, true},
    {SDL_SCANCODE_PRINTSCREEN, VK_SNAPSHOT, 0x37, true},
    {SDL_SCANCODE_RALT, VK_MENU, 0x38, true},
    {SDL_SCANCODE_PAUSE, VK_PAUSE, 0x45, false},
    {SDL_SCANCODE_HOME, VK_HOME, 0x47, true},
    {SDL_SCANCODE_UP, VK_UP, 0x48, true},
    {SDL_SCANCODE_PAGEUP, VK_PRIOR, 0x49, true},
    {SDL_SCANCODE_LEFT, VK_LEFT, 0x4B, true},
    {SDL_SCANCODE_RIGHT, VK_RIGHT, 0x4D, true},
    {SDL_SCANCODE_END, VK_END, 0x4F, true},
    {SDL_SCANCODE_DOWN, VK_DOWN, 0x50, true},
    {SDL_SCANCODE_PAGEDOWN, VK_NEXT, 0x51, true},
    {SDL_SCANCODE_INSERT, VK_INSERT, 0x52, true},
    {SDL_SCANCODE_DELETE, VK_DELETE, 0x53, true},
    // Media keys (XF86AudioPlay and Pause both come as SDL's play key).
    {SDL_SCANCODE_AUDIONEXT, VK_MEDIA_NEXT_TRACK, 0x19, true},
    {SDL_SCANCODE_AUDIOPREV, VK_MEDIA_PREV_TRACK, 0x10, true},
    {SDL_SCANCODE_AUDIOSTOP, VK_MEDIA_STOP, 0x24, true},
    {SDL_SCANCODE_AUDIOPLAY, VK_MEDIA_PLAY_PAUSE, 0x22, true},
};

// The keypad: its digit with Num Lock on, its cursor key with it off.
struct PadKey {
  SDL_Scancode place;
  UINT digitVk;
  UINT cursorVk;
  // There is no extended flag here, so KeyFor leaves it false. That alone separates keypad 7
  // without Num Lock from the Home key: both give VK_HOME and 0x47.
  BYTE scan;
};
constexpr PadKey kPad[] = {
    {SDL_SCANCODE_KP_7, VK_NUMPAD7, VK_HOME, 0x47},   {SDL_SCANCODE_KP_8, VK_NUMPAD8, VK_UP, 0x48},
    {SDL_SCANCODE_KP_9, VK_NUMPAD9, VK_PRIOR, 0x49},  {SDL_SCANCODE_KP_4, VK_NUMPAD4, VK_LEFT, 0x4B},
    {SDL_SCANCODE_KP_5, VK_NUMPAD5, VK_CLEAR, 0x4C},  {SDL_SCANCODE_KP_6, VK_NUMPAD6, VK_RIGHT, 0x4D},
    {SDL_SCANCODE_KP_1, VK_NUMPAD1, VK_END, 0x4F},    {SDL_SCANCODE_KP_2, VK_NUMPAD2, VK_DOWN, 0x50},
    {SDL_SCANCODE_KP_3, VK_NUMPAD3, VK_NEXT, 0x51},   {SDL_SCANCODE_KP_0, VK_NUMPAD0, VK_INSERT, 0x52},
    {SDL_SCANCODE_KP_PERIOD, VK_DECIMAL, VK_DELETE, 0x53},
};

// Punctuation by the character the key gives: the US and German assignments
// of the classic keyboard drivers do not collide.
UINT PunctuationVk(SDL_Keycode sym) {
  // The result 0 means "no opinion" and leaves KeyFor with the key's place.
  switch (sym) {
    case ';': return VK_OEM_1;
    case '=': return VK_OEM_PLUS;
    case ',': return VK_OEM_COMMA;
    case '-': return VK_OEM_MINUS;
    case '.': return VK_OEM_PERIOD;
    case '/': return VK_OEM_2;
    case '`': return VK_OEM_3;
    case '[': return VK_OEM_4;
    case '\\': return VK_OEM_5;
    case ']': return VK_OEM_6;
    case '\'': return VK_OEM_7;
    // German layout.
    case 0xFC: return VK_OEM_1;     // ü
    case '+': return VK_OEM_PLUS;
    case '#': return VK_OEM_2;
    case 0xF6: return VK_OEM_3;     // ö
    case 0xDF: return VK_OEM_4;     // ß
    case '^': return VK_OEM_5;
    case 0xB4: return VK_OEM_6;     // ´
    case 0xE4: return VK_OEM_7;     // ä
    case '<': return VK_OEM_102;
    default: return 0;
  }
}

// The 0 key stands after 9 in the row, not before 1: '1' gives 0x02, '9' gives 0x0A and '0' gives
// 0x0B.
BYTE DigitScan(char d) { return d == '0' ? 0x0B : static_cast<BYTE>(0x02 + (d - '1')); }

}  // namespace

KeyInfo KeyFor(SDL_Keycode sym, SDL_Scancode place, Uint16 mod) {
  KeyInfo k;
  // The keypad comes first and returns at once, so neither the character nor the place table can
  // change its result.
  for (const PadKey& p : kPad) {
    if (p.place != place) continue;
    bool digits = (mod & KMOD_NUM) != 0;
    k.vk = digits ? p.digitVk : p.cursorVk;
    k.scan = p.scan;
    return k;
  }
  for (const PlaceKey& p : kPlaces) {
    if (p.place != place) continue;
    k.vk = p.vk;
    k.scan = p.scan;
    k.extended = p.extended;
    break;
  }
  // Only the virtual key follows the character; the scan code stays with the place. The German key
  // at the US Y place has sym 'z': vk becomes 'Z', while the scan below is that of 'y', 0x15.
  if (sym >= 'a' && sym <= 'z') {
    k.vk = static_cast<UINT>(sym - 'a' + 'A');
  } else if (sym >= '0' && sym <= '9') {
    k.vk = static_cast<UINT>(sym);
  } else if (UINT vk = PunctuationVk(sym); vk && (k.vk == 0 || (k.vk >= VK_OEM_1 && k.vk <= VK_OEM_102))) {
    // The character decides among the character keys; function and control keys keep their place.
    k.vk = vk;
  }
  // Still 0 only when kPlaces had no entry for this place.
  if (k.scan == 0) {
    // Letters and digits also have a place on the US keyboard.
    if (place >= SDL_SCANCODE_A && place <= SDL_SCANCODE_Z) {
      k.scan = LetterScan(static_cast<char>('a' + (place - SDL_SCANCODE_A)));
      // Reached without a virtual key when the layout's character is no Latin letter, digit or
      // listed punctuation: a Cyrillic letter on the A place still gives 'A', so shortcuts keep
      // working.
      if (k.vk == 0) k.vk = static_cast<UINT>('A' + (place - SDL_SCANCODE_A));
    } else if (place >= SDL_SCANCODE_1 && place <= SDL_SCANCODE_0) {
      // SDL numbers the 0 key after 9, hence the range from 1 to 0 above and the separate case
      // here.
      char d = place == SDL_SCANCODE_0 ? '0' : static_cast<char>('1' + (place - SDL_SCANCODE_1));
      k.scan = DigitScan(d);
      if (k.vk == 0) k.vk = static_cast<UINT>(d);
    }
  }
  return k;
}

bool TypesCharacters(UINT vk) {
  // The ranges rely on the numeric order of the virtual keys: VK_OEM_1 to VK_OEM_3 also takes in
  // plus, comma, minus, period and VK_OEM_2. Return, Tab and Backspace count as not typing.
  return (vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9') || vk == VK_SPACE ||
         (vk >= VK_NUMPAD0 && vk <= VK_DIVIDE && vk != VK_SEPARATOR) || (vk >= VK_OEM_1 && vk <= VK_OEM_3) ||
         (vk >= VK_OEM_4 && vk <= VK_OEM_7) || vk == VK_OEM_102;
}

bool AltGrTyped(SDL_Keycode sym, Uint16 mod, const std::string& ansiText) {
  // Left Alt or either Ctrl held as well makes it a shortcut, whatever text came with it.
  if (!(mod & (KMOD_RALT | KMOD_MODE)) || (mod & (KMOD_LALT | KMOD_CTRL)) || ansiText.empty()) return false;
  // The key's own character (its layout's, unshifted) is what plain Alt gives.
  if (sym <= 0 || sym > 0xFF) return true;
  // Folds ASCII capitals only, so that "Q" typed with Shift or Caps Lock still equals the keycode
  // 'q'. With '@' from that key, 0x40 against 0x71 differs and counts as AltGr.
  auto fold = [](unsigned c) { return (c >= 'A' && c <= 'Z') ? c + 32 : c; };
  return fold(static_cast<unsigned char>(ansiText[0])) != fold(static_cast<unsigned>(sym));
}

std::string AnsiCharsOf(const char* utf8, bool* dropped) {
  std::string out;
  // Set before the null check, so the caller's flag is valid on every return.
  if (dropped) *dropped = false;
  if (!utf8) return out;
  const auto* p = reinterpret_cast<const unsigned char*>(utf8);
  while (*p) {
    char32_t cp;
    int more;
    if (*p < 0x80) {
      cp = *p;
      more = 0;
    } else if ((*p & 0xE0) == 0xC0) {
      cp = *p & 0x1F;
      more = 1;
    } else if ((*p & 0xF0) == 0xE0) {
      cp = *p & 0x0F;
      more = 2;
    } else if ((*p & 0xF8) == 0xF0) {
      cp = *p & 0x07;
      more = 3;
    } else {
      break;
    }
    ++p;
    // Each continuation byte adds six bits: C3 A9 starts as 3 and becomes (3 << 6) | 0x29 = 0xE9.
    // The terminating zero fails the test too, so a sequence cut short never reads past the end;
    // what was converted before it is kept.
    for (int i = 0; i < more; ++i, ++p) {
      if ((*p & 0xC0) != 0x80) return out;
      cp = (cp << 6) | (*p & 0x3F);
    }
    // Control characters, tab and newline among them, are skipped without setting *dropped.
    if (cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp < 0xA0)) continue;
    int b = UnicodeToAnsi(cp);
    if (b > 0) out.push_back(static_cast<char>(b));
    else if (dropped) *dropped = true;
  }
  return out;
}

}  // namespace rt::sdl
