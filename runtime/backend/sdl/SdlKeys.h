// Keys and text from SDL in the runtime's terms: virtual keys and Windows-1252
// characters.
#pragma once

#include <SDL.h>

#include <string>

#include "runtime/types.h"

namespace rt::sdl {

struct KeyInfo {
  UINT vk = 0;          // 0: a key the runtime has no virtual key for
  BYTE scan = 0;        // the PC keyboard's scan code (set 1), 0 when unknown
  bool extended = false;
};

// Letters and digits follow the layout (the key labelled Z gives 'Z' on a
// German keyboard); punctuation and umlauts the classic US and German
// assignments; anything else the key's place. `mod` decides what the keypad
// gives: digits with Num Lock, the cursor keys without.
KeyInfo KeyFor(SDL_Keycode sym, SDL_Scancode scancode, Uint16 mod);

// Keys that type a character of the layout: letters, digits, punctuation, the
// space bar and the keypad's digits and operators.
bool TypesCharacters(UINT vk);

// Whether the Windows-1252 text a key press typed is an AltGr character: the
// right Alt key held (AltGr on the layouts that have one) and a text other
// than the key's own character, as @ from Q or € from E on a German keyboard.
// Such text is typed, not a menu mnemonic or accelerator; right Alt with the
// key's own letter stays Alt (layouts without AltGr).
bool AltGrTyped(SDL_Keycode sym, Uint16 mod, const std::string& ansiText);

// The Windows-1252 bytes of UTF-8 text; characters the code page lacks and
// control characters are left out, malformed sequences end the text.
// *dropped (when given) tells whether a printable character was left out
// because the code page lacks it.
std::string AnsiCharsOf(const char* utf8, bool* dropped = nullptr);

}  // namespace rt::sdl
