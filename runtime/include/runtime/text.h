// Text in the Windows ANSI code page (Windows-1252): formatting, case, string
// helpers, and conversion to and from UTF-8 for the backends and FreeType.
//
// Program texts are char strings in Windows-1252, so "Ä" is the single byte 0xC4
// and "ß" is 0xDF.
#pragma once

#include <cstdarg>
#include <string>
#include <string_view>

#include "runtime/export.h"
#include "runtime/types.h"

RT_API_BEGIN

// Classic formatting. Conversions: %c %s %d %i %u %x %X, each with an optional
// l (ignored: int and long are both 32 bits here) or h prefix, the flags '-' (left
// align), '0' (zero fill) and '#' (0x before hexadecimal), a width and a
// precision (minimum digits, or at most that many characters of a string);
// "%%" is a percent sign. A null string pointer prints "(null)". Output stops at
// 1024 bytes including the terminating zero, as on the classic system; the
// result is the number of characters written, without the zero.
int wsprintf(LPSTR out, LPCSTR format, ...);
int wvsprintf(LPSTR out, LPCSTR format, va_list args);
// The classic argument-list form: `args` points to the arguments laid out one
// after the other in pointer-sized slots (an array of uintptr_t, or a struct of
// pointers and ints each in its own slot). Integers are read from the low 32 bits
// of their slot, so the address of a single int or LPCSTR works as a list of one.
int wvsprintf(LPSTR out, LPCSTR format, const void* args);
// Bounded forms: at most `size` bytes including the zero; -1 when cut short.
int wnsprintf(LPSTR out, int size, LPCSTR format, ...);
int wvnsprintf(LPSTR out, int size, LPCSTR format, va_list args);
int wvnsprintf(LPSTR out, int size, LPCSTR format, const void* args);

// Case mapping over Windows-1252 (umlauts included; ß has no capital and stays).
LPSTR AnsiLower(LPSTR text);                 // in place, returns text
LPSTR AnsiUpper(LPSTR text);
UINT AnsiLowerBuff(LPSTR text, UINT length);  // length 0: up to the zero
UINT AnsiUpperBuff(LPSTR text, UINT length);
LPSTR AnsiNext(LPCSTR current);
LPSTR AnsiPrev(LPCSTR start, LPCSTR current);
BOOL IsCharAlpha(char c);
BOOL IsCharAlphaNumeric(char c);
BOOL IsCharUpper(char c);
BOOL IsCharLower(char c);

// String helpers. lstrcmpi compares after case mapping; both compare byte values.
int lstrlen(LPCSTR text);                     // 0 for a null pointer
LPSTR lstrcpy(LPSTR dest, LPCSTR src);
LPSTR lstrcpyn(LPSTR dest, LPCSTR src, int size);   // at most size - 1 characters, always ends
LPSTR lstrcat(LPSTR dest, LPCSTR src);
int lstrcmp(LPCSTR a, LPCSTR b);
int lstrcmpi(LPCSTR a, LPCSTR b);

namespace rt {

char AnsiToLowerChar(char c);
char AnsiToUpperChar(char c);
// The Unicode code point of a Windows-1252 byte (the five unassigned bytes map
// to the C1 controls of the same value).
char32_t AnsiToUnicode(unsigned char c);
// The Windows-1252 byte of a code point, or -1 when the code page lacks it.
int UnicodeToAnsi(char32_t cp);
std::string AnsiToUtf8(std::string_view ansi);
// Characters the code page lacks, and malformed UTF-8, become '?'.
std::string Utf8ToAnsi(std::string_view utf8);
// True when `bytes` is well-formed UTF-8 (a text typed on Linux rather than
// in the code page).
bool IsUtf8(std::string_view bytes);

}  // namespace rt

RT_API_END
