// The resource compiler knows the classic constants by a table of its own,
// because it runs on the build machine before the runtime exists. Each of
// them must keep the value the runtime's headers give it, or a dialog built
// from a script gets other styles than the same dialog built in code.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>

#include "KnownConstants.h"
#include "runtime/windows.h"

namespace {

// Compared as the 32 bits a resource stores.
uint32_t Bits(int64_t v) { return static_cast<uint32_t>(v); }

#define C(name) {#name, static_cast<int64_t>(name)}
const std::map<std::string, int64_t>& HeaderValues() {
  static const std::map<std::string, int64_t> values = [] {
    std::map<std::string, int64_t> m = {
      C(WS_OVERLAPPED), C(WS_TILED), C(WS_POPUP), C(WS_CHILD), C(WS_CHILDWINDOW), C(WS_MINIMIZE),
      C(WS_ICONIC), C(WS_VISIBLE), C(WS_DISABLED), C(WS_CLIPSIBLINGS), C(WS_CLIPCHILDREN), C(WS_MAXIMIZE),
      C(WS_CAPTION), C(WS_BORDER), C(WS_DLGFRAME), C(WS_VSCROLL), C(WS_HSCROLL), C(WS_SYSMENU),
      C(WS_THICKFRAME), C(WS_SIZEBOX), C(WS_GROUP), C(WS_TABSTOP), C(WS_MINIMIZEBOX), C(WS_MAXIMIZEBOX),
      C(WS_OVERLAPPEDWINDOW), C(WS_TILEDWINDOW), C(WS_POPUPWINDOW), C(WS_EX_DLGMODALFRAME),
      C(WS_EX_NOPARENTNOTIFY), C(WS_EX_TOPMOST), C(WS_EX_ACCEPTFILES), C(WS_EX_TRANSPARENT), C(DS_ABSALIGN),
      C(DS_SYSMODAL), C(DS_LOCALEDIT), C(DS_SETFONT), C(DS_MODALFRAME), C(DS_NOIDLEMSG), C(BS_PUSHBUTTON),
      C(BS_DEFPUSHBUTTON), C(BS_CHECKBOX), C(BS_AUTOCHECKBOX), C(BS_RADIOBUTTON), C(BS_3STATE),
      C(BS_AUTO3STATE), C(BS_GROUPBOX), C(BS_USERBUTTON), C(BS_AUTORADIOBUTTON), C(BS_OWNERDRAW),
      C(BS_LEFTTEXT), C(SS_LEFT), C(SS_CENTER), C(SS_RIGHT), C(SS_ICON), C(SS_BLACKRECT), C(SS_GRAYRECT),
      C(SS_WHITERECT), C(SS_BLACKFRAME), C(SS_GRAYFRAME), C(SS_WHITEFRAME), C(SS_USERITEM), C(SS_SIMPLE),
      C(SS_LEFTNOWORDWRAP), C(SS_NOPREFIX), C(ES_LEFT), C(ES_CENTER), C(ES_RIGHT), C(ES_MULTILINE),
      C(ES_UPPERCASE), C(ES_LOWERCASE), C(ES_PASSWORD), C(ES_AUTOVSCROLL), C(ES_AUTOHSCROLL), C(ES_NOHIDESEL),
      C(ES_OEMCONVERT), C(ES_READONLY), C(ES_WANTRETURN), C(LBS_NOTIFY), C(LBS_SORT), C(LBS_NOREDRAW),
      C(LBS_MULTIPLESEL), C(LBS_OWNERDRAWFIXED), C(LBS_OWNERDRAWVARIABLE), C(LBS_HASSTRINGS),
      C(LBS_USETABSTOPS), C(LBS_NOINTEGRALHEIGHT), C(LBS_MULTICOLUMN), C(LBS_WANTKEYBOARDINPUT),
      C(LBS_EXTENDEDSEL), C(LBS_DISABLENOSCROLL), C(LBS_STANDARD), C(CBS_SIMPLE), C(CBS_DROPDOWN),
      C(CBS_DROPDOWNLIST), C(CBS_OWNERDRAWFIXED), C(CBS_OWNERDRAWVARIABLE), C(CBS_AUTOHSCROLL),
      C(CBS_OEMCONVERT), C(CBS_SORT), C(CBS_HASSTRINGS), C(CBS_NOINTEGRALHEIGHT), C(CBS_DISABLENOSCROLL),
      C(IDOK), C(IDCANCEL), C(IDABORT), C(IDRETRY), C(IDIGNORE), C(IDYES), C(IDNO), C(VK_LBUTTON),
      C(VK_RBUTTON), C(VK_CANCEL), C(VK_MBUTTON), C(VK_BACK), C(VK_TAB), C(VK_CLEAR), C(VK_RETURN),
      C(VK_SHIFT), C(VK_CONTROL), C(VK_MENU), C(VK_PAUSE), C(VK_CAPITAL), C(VK_ESCAPE), C(VK_SPACE),
      C(VK_PRIOR), C(VK_NEXT), C(VK_END), C(VK_HOME), C(VK_LEFT), C(VK_UP), C(VK_RIGHT), C(VK_DOWN),
      C(VK_SELECT), C(VK_PRINT), C(VK_EXECUTE), C(VK_SNAPSHOT), C(VK_INSERT), C(VK_DELETE), C(VK_HELP),
      C(VK_MULTIPLY), C(VK_ADD), C(VK_SEPARATOR), C(VK_SUBTRACT), C(VK_DECIMAL), C(VK_DIVIDE), C(VK_NUMLOCK),
      C(VK_SCROLL),
    };
    const int64_t numpad[10] = {VK_NUMPAD0, VK_NUMPAD1, VK_NUMPAD2, VK_NUMPAD3, VK_NUMPAD4,
                                VK_NUMPAD5, VK_NUMPAD6, VK_NUMPAD7, VK_NUMPAD8, VK_NUMPAD9};
    for (int i = 0; i < 10; ++i) m["VK_NUMPAD" + std::to_string(i)] = numpad[i];
    const int64_t f[12] = {VK_F1, VK_F2, VK_F3, VK_F4, VK_F5, VK_F6, VK_F7, VK_F8, VK_F9, VK_F10, VK_F11, VK_F12};
    for (int i = 0; i < 12; ++i) m["VK_F" + std::to_string(i + 1)] = f[i];
    return m;
  }();
  return values;
}
#undef C

// Names a script may use that the runtime's headers do not define: later
// styles and keys the controls here ignore, and the script-only IDC_STATIC.
const std::set<std::string> kScriptOnly = {
    "BS_BITMAP", "BS_BOTTOM", "BS_CENTER", "BS_FLAT", "BS_ICON", "BS_LEFT", "BS_MULTILINE", "BS_NOTIFY",
    "BS_PUSHLIKE", "BS_RIGHT", "BS_TEXT", "BS_TOP", "BS_VCENTER", "DS_3DLOOK", "DS_CENTER",
    "DS_SETFOREGROUND", "ES_NUMBER", "IDC_STATIC", "SBS_BOTTOMALIGN", "SBS_HORZ", "SBS_LEFTALIGN",
    "SBS_RIGHTALIGN", "SBS_SIZEBOX", "SBS_TOPALIGN", "SBS_VERT", "SS_BITMAP", "SS_CENTERIMAGE",
    "SS_ETCHEDFRAME", "SS_ETCHEDHORZ", "SS_ETCHEDVERT", "SS_NOTIFY", "SS_OWNERDRAW", "SS_RIGHTJUST",
    "SS_SUNKEN", "VK_F13", "VK_F14", "VK_F15", "VK_F16", "VK_F17", "VK_F18", "VK_F19", "VK_F20", "VK_F21",
    "VK_F22", "VK_F23", "VK_F24",
};

TEST(KnownConstants, EveryOneHasTheValueOfTheRuntimeHeaders) {
  const auto& header = HeaderValues();
  std::map<std::string, int> seen;
  for (const rc::KnownConstant& k : rc::KnownConstants()) {
    ++seen[k.name];
    if (kScriptOnly.count(k.name)) continue;
    auto it = header.find(k.name);
    // A constant new to the compiler's table belongs in the list above too.
    ASSERT_NE(it, header.end()) << k.name << " is checked neither against the headers nor listed as script-only";
    EXPECT_EQ(Bits(k.value), Bits(it->second)) << k.name;
  }
  for (const auto& [name, count] : seen) EXPECT_EQ(count, 1) << name << " is in the table twice";
  // Nothing listed here that the compiler has dropped.
  EXPECT_EQ(seen.size(), header.size() + kScriptOnly.size());
}

}  // namespace
