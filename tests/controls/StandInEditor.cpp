/*
 * Plays the editor's side of the custom-control interface. ListClasses hands the library a loader
 * id and gets back a block of entries; CallInfo, CallStyle and CallFlags read a procedure id out
 * of an entry, resolve it and call it. In the other direction Loader, OtherLoader, IdToText and
 * TextToId record the library's calls and answer them. The records and the block to serve are
 * static, so they outlive one StandInEditor object: call Reset to start afresh, and Serve before
 * each request that should get a block.
 */
#include "StandInEditor.h"

#include <cstdio>
#include <cstring>

#include "ControlsTestSupport.h"
#include "runtime/testing.h"

namespace controls_test {

namespace {

// Kept at file scope because the callbacks are plain functions whose arguments carry no editor
// object.
std::vector<StandInEditor::Request> requests, otherRequests;
std::vector<BYTE> nextBlock;
bool haveBlock = false;
HGLOBAL lastServed = 0;

// A type or name is either a small number or a pointer to text. Text is recorded as -1 with its
// flag false; the string itself is not kept.
StandInEditor::Request Describe(LPCSTR type, LPCSTR name) {
  StandInEditor::Request r{};
  r.typeIsNumber = IS_INTRESOURCE(type);
  r.nameIsNumber = IS_INTRESOURCE(name);
  r.type = r.typeIsNumber ? static_cast<int>(reinterpret_cast<uintptr_t>(type)) : -1;
  r.name = r.nameIsNumber ? static_cast<int>(reinterpret_cast<uintptr_t>(name)) : -1;
  return r;
}

// Answers once per Serve(): the flag is cleared, so a second request gets 0 and also sets
// lastServed back to 0. The memory is not freed here, and LastServed() lets a test follow the
// handle.
HGLOBAL Answer() {
  lastServed = 0;
  if (!haveBlock) return 0;
  haveBlock = false;
  HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, static_cast<DWORD>(nextBlock.size()));
  if (void* p = GlobalLock(mem)) {
    std::memcpy(p, nextBlock.data(), nextBlock.size());
    GlobalUnlock(mem);
  }
  lastServed = mem;
  return mem;
}

HGLOBAL Loader(LPCSTR type, LPCSTR name) {
  requests.push_back(Describe(type, name));
  return Answer();
}

HGLOBAL OtherLoader(LPCSTR type, LPCSTR name) {
  otherRequests.push_back(Describe(type, name));
  return Answer();
}

void IdToText(WORD id, LPSTR buffer, WORD length) {
  StandInEditor::idToTextCalls.emplace_back(id, length);
  // Cuts the text to the given length including its terminator; id 901 needs 7 bytes for "ID_901".
  std::snprintf(buffer, length, "ID_%u", static_cast<unsigned>(id));
}

// "ID_77" and "77" both give 0xABCD004D, and text without a number gives 0xABCD0000. Only the low
// word is the id, so a caller that uses the full value will show it.
DWORD TextToId(LPCSTR text) {
  StandInEditor::textToIdCalls.emplace_back(text);
  unsigned v = 0;
  if (std::sscanf(text, "ID_%u", &v) != 1) std::sscanf(text, "%u", &v);
  return 0xABCD0000u | (v & 0xFFFF);
}

LRESULT EditorProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

template <typename F>
F Export(HINSTANCE library, const char* name) {
  return reinterpret_cast<F>(GetProcAddress(library, name));
}

const BYTE* Entry(HGLOBAL list, int entry, const BYTE** base) {
  *base = static_cast<const BYTE*>(GlobalLock(list));
  // Entries of 32 bytes follow a 2-byte head, so entry 1 starts at byte 34. The block stays locked
  // for the caller, who must unlock it after reading.
  return *base + 2 + 32 * entry;
}

DWORD Get32(const BYTE* p) {
  // Built byte by byte, lowest first, because an entry's offset need not be a multiple of 4. The
  // cast keeps a top byte of 128 or more from overflowing a signed int.
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<DWORD>(p[3]) << 24);
}

}  // namespace

std::vector<std::pair<WORD, WORD>> StandInEditor::idToTextCalls;
std::vector<std::string> StandInEditor::textToIdCalls;

StandInEditor::StandInEditor() {
  InitTestProgram();
  WNDCLASS wc{};
  if (!GetClassInfo(rt::ProgramInstance(), "rwswnd", &wc)) {
    wc.lpfnWndProc = EditorProc;
    wc.hInstance = rt::ProgramInstance();
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    wc.hbrBackground = COLOR_APPWORKSPACE + 1;
    wc.lpszClassName = "rwswnd";
    RegisterClass(&wc);
  }
  main_ = CreateWindow("rwswnd", "Resource Workshop", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                       640, 480, 0, 0, rt::ProgramInstance(), nullptr);
  library_ = LoadLibrary(KORACTLS_PATH);
  rt::testing::PumpUntilIdle();
}

StandInEditor::~StandInEditor() {
  if (IsWindow(main_)) DestroyWindow(main_);
  // Values below 32 are load errors, not modules. The window is destroyed first, so that no child
  // of it still needs the library's code.
  if (library_ >= 32) FreeLibrary(library_);
  rt::testing::PumpUntilIdle();
}

HGLOBAL StandInEditor::ListClasses(DWORD loaderId) {
  auto f = Export<HGLOBAL (*)(LPCSTR, WORD, DWORD, DWORD)>(library_, "LISTCLASSES");
  return f ? f("RWS", 0x0300, loaderId, 0x12345678) : 0;
}

WORD StandInEditor::Version() {
  auto f = Export<WORD (*)()>(library_, "GETBITCTRLVERSION");
  return f ? f() : 0;
}

HGLOBAL StandInEditor::CallInfo(HGLOBAL list, int entry) {
  const BYTE* base;
  // The info, style and flags ids lie at offsets 0, 4 and 8 of an entry; for entry 1 these are
  // bytes 34, 38 and 42. The id is copied out before the unlock, after which the pointer must not
  // be used.
  DWORD id = Get32(Entry(list, entry, &base) + 0);
  GlobalUnlock(list);
  auto f = rt::ResolveProcIdAs<HGLOBAL (*)()>(id);
  return f ? f() : 0;
}

WORD StandInEditor::CallStyle(HGLOBAL list, int entry, HWND parent, HGLOBAL controlStyle) {
  const BYTE* base;
  DWORD id = Get32(Entry(list, entry, &base) + 4);
  GlobalUnlock(list);
  auto f = rt::ResolveProcIdAs<WORD (*)(HWND, HGLOBAL, DWORD, DWORD)>(id);
  return f ? f(parent, controlStyle, rt::IssueProcId(&TextToId), rt::IssueProcId(&IdToText)) : 0;
}

WORD StandInEditor::CallFlags(HGLOBAL list, int entry, DWORD style, LPSTR buffer, WORD length) {
  const BYTE* base;
  DWORD id = Get32(Entry(list, entry, &base) + 8);
  GlobalUnlock(list);
  auto f = rt::ResolveProcIdAs<WORD (*)(DWORD, LPSTR, WORD)>(id);
  return f ? f(style, buffer, length) : 0;
}

DWORD StandInEditor::LoaderId() { return rt::IssueProcId(&Loader); }
DWORD StandInEditor::OtherLoaderId() { return rt::IssueProcId(&OtherLoader); }
void StandInEditor::Serve(std::vector<BYTE> block) {
  nextBlock = std::move(block);
  haveBlock = true;
}
const std::vector<StandInEditor::Request>& StandInEditor::Requests() { return requests; }
const std::vector<StandInEditor::Request>& StandInEditor::OtherRequests() { return otherRequests; }
HGLOBAL StandInEditor::LastServed() { return lastServed; }
void StandInEditor::Reset() {
  requests.clear();
  otherRequests.clear();
  haveBlock = false;
  lastServed = 0;
  idToTextCalls.clear();
  textToIdCalls.clear();
}

std::vector<BYTE> PackedDib4(int width, int height, int (*colour)(int x, int y)) {
  static const BYTE vga[16][3] = {{0, 0, 0},       {128, 0, 0},   {0, 128, 0},   {128, 128, 0},
                                  {0, 0, 128},     {128, 0, 128}, {0, 128, 128}, {192, 192, 192},
                                  {128, 128, 128}, {255, 0, 0},   {0, 255, 0},   {255, 255, 0},
                                  {0, 0, 255},     {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};
  // Rows are padded to whole 32-bit units: 17 pixels take 68 bits, which round up to 3 units or 12
  // bytes.
  const int rowBytes = ((width * 4 + 31) / 32) * 4;
  std::vector<BYTE> out;
  auto put16 = [&](unsigned v) { out.push_back(v & 0xFF); out.push_back((v >> 8) & 0xFF); };
  auto put32 = [&](unsigned v) { put16(v & 0xFFFF); put16(v >> 16); };
  put32(40); put32(width); put32(height); put16(1); put16(4); put32(0);
  // The last two zeros are the colour counts; at 4 bits per pixel, zero means the full table of
  // 16.
  put32(rowBytes * height); put32(0); put32(0); put32(0); put32(0);
  for (const auto& c : vga) {
    // Colour table entries are stored blue, green, red and a zero byte, the reverse of the order
    // in vga.
    out.push_back(c[2]); out.push_back(c[1]); out.push_back(c[0]); out.push_back(0);
  }
  for (int y = height - 1; y >= 0; --y) {
    // Starts at zero because pixels are ORed in and the padding must stay clear. The even pixel
    // takes the high half of the byte: colours 9 and 12 side by side give 0x9C.
    std::vector<BYTE> row(rowBytes, 0);
    for (int x = 0; x < width; ++x)
      row[x / 2] |= static_cast<BYTE>((colour(x, y) & 15) << ((x % 2) ? 0 : 4));
    out.insert(out.end(), row.begin(), row.end());
  }
  return out;
}

}  // namespace controls_test
