// Key and text translation of the SDL backend, without windows.
#include <gtest/gtest.h>

#include "backend/sdl/SdlKeys.h"
#include "runtime/messages.h"

namespace {

using rt::sdl::AnsiCharsOf;
using rt::sdl::KeyFor;

// Table test of KeyFor: the virtual key mostly follows the layout's keysym, while the scan code
// follows the physical place. German z on the US y place therefore gives 'Z' with scan 0x15. Where
// the keysym names no digit, as '&' on the French 1 key, the place decides and the result is '1'.
TEST(SdlKeys, VirtualKeysScanCodesAndExtendedFlags) {
  struct Case {
    const char* name;
    SDL_Keycode sym;
    // Two rows with the same place must expect the same scan code whatever their sym: 'q' and
    // French 'a' both sit on SDL_SCANCODE_Q and give 0x10.
    SDL_Scancode place;
    // Num Lock matters for the keypad digits: keypad 8 gives VK_NUMPAD8 with KMOD_NUM and VK_UP
    // without it, and the scan code stays 0x48 in both rows.
    Uint16 mod;
    UINT vk;
    BYTE scan;
    // Tells apart keys that share a scan code. Return and keypad enter both give VK_RETURN with
    // 0x1C, and only the keypad key is extended; slash and keypad divide share 0x35 in the same
    // way.
    bool extended;
  } cases[] = {
      {"q", 'q', SDL_SCANCODE_Q, 0, 'Q', 0x10, false},
      {"m", 'm', SDL_SCANCODE_M, 0, 'M', 0x32, false},
      {"German z on the US y place", 'z', SDL_SCANCODE_Y, 0, 'Z', 0x15, false},
      {"French a on the US q place", 'a', SDL_SCANCODE_Q, 0, 'A', 0x10, false},
      {"1", '1', SDL_SCANCODE_1, 0, '1', 0x02, false},
      {"0", '0', SDL_SCANCODE_0, 0, '0', 0x0B, false},
      {"French digit row gives its place's digit", '&', SDL_SCANCODE_1, 0, '1', 0x02, false},
      {"US semicolon", ';', SDL_SCANCODE_SEMICOLON, 0, VK_OEM_1, 0x27, false},
      {"German u umlaut", 0xFC, SDL_SCANCODE_LEFTBRACKET, 0, VK_OEM_1, 0x1A, false},
      {"German o umlaut", 0xF6, SDL_SCANCODE_SEMICOLON, 0, VK_OEM_3, 0x27, false},
      {"German a umlaut", 0xE4, SDL_SCANCODE_APOSTROPHE, 0, VK_OEM_7, 0x28, false},
      {"German sharp s", 0xDF, SDL_SCANCODE_MINUS, 0, VK_OEM_4, 0x0C, false},
      {"German plus", '+', SDL_SCANCODE_RIGHTBRACKET, 0, VK_OEM_PLUS, 0x1B, false},
      {"German minus", '-', SDL_SCANCODE_SLASH, 0, VK_OEM_MINUS, 0x35, false},
      {"German less-than", '<', SDL_SCANCODE_NONUSBACKSLASH, 0, VK_OEM_102, 0x56, false},
      {"space", ' ', SDL_SCANCODE_SPACE, 0, VK_SPACE, 0x39, false},
      {"return", SDLK_RETURN, SDL_SCANCODE_RETURN, 0, VK_RETURN, 0x1C, false},
      {"keypad enter", SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, 0, VK_RETURN, 0x1C, true},
      {"left shift", SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, 0, VK_SHIFT, 0x2A, false},
      {"right control", SDLK_RCTRL, SDL_SCANCODE_RCTRL, 0, VK_CONTROL, 0x1D, true},
      {"right alt", SDLK_RALT, SDL_SCANCODE_RALT, 0, VK_MENU, 0x38, true},
      {"left arrow", SDLK_LEFT, SDL_SCANCODE_LEFT, 0, VK_LEFT, 0x4B, true},
      {"delete", SDLK_DELETE, SDL_SCANCODE_DELETE, 0, VK_DELETE, 0x53, true},
      {"F12", SDLK_F12, SDL_SCANCODE_F12, 0, VK_F12, 0x58, false},
      {"keypad 8 with Num Lock", SDLK_KP_8, SDL_SCANCODE_KP_8, KMOD_NUM, VK_NUMPAD8, 0x48, false},
      {"keypad 8 without", SDLK_KP_8, SDL_SCANCODE_KP_8, 0, VK_UP, 0x48, false},
      {"keypad point without", SDLK_KP_PERIOD, SDL_SCANCODE_KP_PERIOD, 0, VK_DELETE, 0x53, false},
      {"keypad divide", SDLK_KP_DIVIDE, SDL_SCANCODE_KP_DIVIDE, KMOD_NUM, VK_DIVIDE, 0x35, true},
      {"play/pause", SDLK_AUDIOPLAY, SDL_SCANCODE_AUDIOPLAY, 0, VK_MEDIA_PLAY_PAUSE, 0x22, true},
      {"media stop", SDLK_AUDIOSTOP, SDL_SCANCODE_AUDIOSTOP, 0, VK_MEDIA_STOP, 0x24, true},
      {"next track", SDLK_AUDIONEXT, SDL_SCANCODE_AUDIONEXT, 0, VK_MEDIA_NEXT_TRACK, 0x19, true},
      {"previous track", SDLK_AUDIOPREV, SDL_SCANCODE_AUDIOPREV, 0, VK_MEDIA_PREV_TRACK, 0x10, true},
      // A key the classic keyboard had no place for: the mute key.
      {"unknown key", SDLK_AUDIOMUTE, SDL_SCANCODE_AUDIOMUTE, 0, 0, 0, false},
  };
  for (const Case& c : cases) {
    // The EXPECT lines below do not stop the loop, so the row's name has to go into each failure
    // message.
    SCOPED_TRACE(c.name);
    rt::sdl::KeyInfo k = KeyFor(c.sym, c.place, c.mod);
    EXPECT_EQ(k.vk, c.vk);
    EXPECT_EQ(k.scan, c.scan);
    EXPECT_EQ(k.extended, c.extended);
  }
}

// AltGrTyped is true where right Alt or the mode switch is held without left Alt or Ctrl and the
// text is something other than the key's own letter. So "@" from q counts as typed text, but "q"
// or "Q" from the same key is a plain Alt combination.
TEST(SdlKeys, TextTypedWithAltGrIsTextAndAltStaysAlt) {
  struct Case {
    const char* what;
    SDL_Keycode sym;
    // Lock states must not disturb the result: '+' with KMOD_RALT and KMOD_NUM and the text "~"
    // still counts as AltGr.
    Uint16 mod;
    // The text is already in Windows-1252, one byte per character: "\x80" is the euro sign, "\x84"
    // the low double quote and "\x96" the en dash. An empty text, as a dead key gives, is never
    // AltGr text.
    std::string text;
    bool altGr;
  } cases[] = {
      {"AltGr Q on a German keyboard", 'q', KMOD_RALT, "@", true},
      {"AltGr E", 'e', KMOD_RALT, "\x80", true},
      {"AltGr 7", '7', KMOD_RALT, "{", true},
      {"AltGr sharp s", 0xDF, KMOD_RALT, "\\", true},
      {"AltGr less-than", '<', KMOD_RALT, "|", true},
      {"AltGr plus", '+', KMOD_RALT | KMOD_NUM, "~", true},
      {"AltGr V", 'v', KMOD_RALT, "\x84", true},
      {"AltGr minus", '-', KMOD_RALT, "\x96", true},
      {"mode switch", 'q', KMOD_MODE, "@", true},
      {"right Alt Q without AltGr", 'q', KMOD_RALT, "q", false},
      {"right Alt Shift Q", 'q', KMOD_RALT | KMOD_LSHIFT, "Q", false},
      {"left Alt Q", 'q', KMOD_LALT, "q", false},
      {"left Alt with AltGr", 'q', KMOD_LALT | KMOD_RALT, "@", false},
      {"Ctrl Alt", 'q', KMOD_LCTRL | KMOD_RALT, "@", false},
      {"AltGr without text (a dead key)", '+', KMOD_RALT, "", false},
      {"plain @ key", '@', 0, "@", false},
  };
  for (const Case& c : cases) EXPECT_EQ(rt::sdl::AltGrTyped(c.sym, c.mod, c.text), c.altGr) << c.what;
}

TEST(SdlKeys, TextBecomesWindows1252) {
  struct Case {
    // Some literals are split in two because a hex escape takes every hex digit after it: in
    // "\xA5" "b" the b would otherwise become part of the escape.
    const char* utf8;
    std::string ansi;
    // Control characters and broken UTF-8 also vanish from the result but do not set this:
    // "\t\x7F" "a" gives "a" with false. Text before a malformed sequence is kept, and nothing
    // after it.
    bool dropped;   // a printable character the code page lacks: the user hears a beep
  } cases[] = {
      {"abc", "abc", false},
      {"\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x84\xC3\x96\xC3\x9C\xC3\x9F", "\xE4\xF6\xFC\xC4\xD6\xDC\xDF", false},
      {"\xE2\x82\xAC\xE2\x80\x9E", "\x80\x84", false},         // euro sign, low double quote
      {"a\xE6\x97\xA5" "b", "ab", true},                        // a character the code page lacks
      {"\xD0\x96", "", true},                                    // Cyrillic
      {"\xF0\x9F\x8E\xB5x", "x", true},                         // four bytes
      {"\t\x7F" "a", "a", false},                                // control characters
      {"a\xC3", "a", false},                                     // cut short
      {"a\xC3(b", "a", false},                                   // malformed: the rest is not trusted
      {"", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.utf8);
    EXPECT_EQ(AnsiCharsOf(c.utf8), c.ansi);
    // Starts as the opposite of the expected value, so a call that leaves the flag untouched
    // fails. AnsiCharsOf has to write false as well as true.
    bool dropped = !c.dropped;
    EXPECT_EQ(AnsiCharsOf(c.utf8, &dropped), c.ansi);
    EXPECT_EQ(dropped, c.dropped);
  }
  // A null pointer is accepted and gives the same empty result as an empty string.
  EXPECT_EQ(AnsiCharsOf(nullptr), "");
}

}  // namespace
