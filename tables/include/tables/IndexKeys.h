// How index keys are built from field texts and compared.
#pragma once

#include <string>
#include <string_view>

// Key of a right-aligned numeric field text: byte order follows numeric order.
std::string NumericKey(std::string_view text);
std::string NumericKeyInPlace(std::string&& text);  // the same, built in the text's own storage
// Key of a character field text: case and the accented letters of the ANSI code page
// folded, everything but letters and digits dropped (with the classic pass-over).
std::string CharacterKey(std::string_view text);
std::string CharacterKeyInPlace(std::string&& text);  // the same, built in the text's own storage
// Byte order over unsigned values; a prefix sorts first. <0, 0, >0.
int CompareKeys(std::string_view a, std::string_view b);
