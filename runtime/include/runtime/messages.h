// Window messages, styles and the other constants of the window manager, with
// their classic values (programs and resource scripts store them as numbers).
#pragma once

#include "runtime/export.h"
#include "runtime/types.h"

// Supplies the fixed numbers that pass between a program and the window manager: message codes,
// the values packed into their parameters and answers, style bits, command codes and indexes.
// There is no state here and nothing to call except a few macros that dress 16-bit ids as string
// pointers. Some groups are bit flags to be combined with OR, others are plain enumerations to be
// compared with ==, and the notes below say which where it is easy to confuse them. Several names
// share one value, so two such names cannot both be case labels in one switch. Since programs and
// resources hold the numbers themselves, an existing value must not be renumbered.
RT_API_BEGIN

// ---- Window messages ----
constexpr UINT WM_NULL = 0x0000;
constexpr UINT WM_CREATE = 0x0001;
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_MOVE = 0x0003;
constexpr UINT WM_SIZE = 0x0005;
constexpr UINT WM_ACTIVATE = 0x0006;
constexpr UINT WM_SETFOCUS = 0x0007;
constexpr UINT WM_KILLFOCUS = 0x0008;
constexpr UINT WM_ENABLE = 0x000A;
constexpr UINT WM_SETREDRAW = 0x000B;
constexpr UINT WM_SETTEXT = 0x000C;
constexpr UINT WM_GETTEXT = 0x000D;
constexpr UINT WM_GETTEXTLENGTH = 0x000E;
// By the Windows protocol a paint message is made on demand while part of a window is invalid. A
// handler must therefore validate the area, normally with BeginPaint and EndPaint, or the message
// keeps coming back.
constexpr UINT WM_PAINT = 0x000F;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_QUERYENDSESSION = 0x0011;
// Ends a message loop: GetMessage returns 0 when it takes this one out of the queue. It belongs to
// the thread and not to a window, so a window procedure should not wait for it.
constexpr UINT WM_QUIT = 0x0012;
constexpr UINT WM_QUERYOPEN = 0x0013;
constexpr UINT WM_ERASEBKGND = 0x0014;
constexpr UINT WM_SYSCOLORCHANGE = 0x0015;
constexpr UINT WM_ENDSESSION = 0x0016;
constexpr UINT WM_SHOWWINDOW = 0x0018;
constexpr UINT WM_CTLCOLOR = 0x0019;
constexpr UINT WM_WININICHANGE = 0x001A;
constexpr UINT WM_DEVMODECHANGE = 0x001B;
constexpr UINT WM_ACTIVATEAPP = 0x001C;
constexpr UINT WM_FONTCHANGE = 0x001D;
constexpr UINT WM_TIMECHANGE = 0x001E;
constexpr UINT WM_CANCELMODE = 0x001F;
constexpr UINT WM_SETCURSOR = 0x0020;
constexpr UINT WM_MOUSEACTIVATE = 0x0021;
constexpr UINT WM_CHILDACTIVATE = 0x0022;
constexpr UINT WM_QUEUESYNC = 0x0023;
constexpr UINT WM_GETMINMAXINFO = 0x0024;
constexpr UINT WM_PAINTICON = 0x0026;
constexpr UINT WM_ICONERASEBKGND = 0x0027;
constexpr UINT WM_NEXTDLGCTL = 0x0028;
constexpr UINT WM_SPOOLERSTATUS = 0x002A;
constexpr UINT WM_DRAWITEM = 0x002B;
constexpr UINT WM_MEASUREITEM = 0x002C;
constexpr UINT WM_DELETEITEM = 0x002D;
constexpr UINT WM_VKEYTOITEM = 0x002E;
constexpr UINT WM_CHARTOITEM = 0x002F;
constexpr UINT WM_SETFONT = 0x0030;
constexpr UINT WM_GETFONT = 0x0031;
constexpr UINT WM_QUERYDRAGICON = 0x0037;
constexpr UINT WM_COMPAREITEM = 0x0039;
constexpr UINT WM_COMPACTING = 0x0041;
constexpr UINT WM_WINDOWPOSCHANGING = 0x0046;
constexpr UINT WM_WINDOWPOSCHANGED = 0x0047;
constexpr UINT WM_POWER = 0x0048;
// Numeric order is not delivery order. In the Windows protocol WM_NCCREATE comes before WM_CREATE,
// and WM_NCDESTROY comes after WM_DESTROY as the last message of a window, which makes it the
// place to release per-window data.
constexpr UINT WM_NCCREATE = 0x0081;
constexpr UINT WM_NCDESTROY = 0x0082;
constexpr UINT WM_NCCALCSIZE = 0x0083;
constexpr UINT WM_NCHITTEST = 0x0084;
constexpr UINT WM_NCPAINT = 0x0085;
constexpr UINT WM_NCACTIVATE = 0x0086;
constexpr UINT WM_GETDLGCODE = 0x0087;
// The ten non-client mouse messages run parallel to the client ones from WM_MOUSEMOVE to
// WM_MBUTTONDBLCLK, each exactly 0x0160 lower: WM_LBUTTONDOWN 0x0201 - 0x0160 = 0x00A1,
// WM_NCLBUTTONDOWN. Code that converts by this offset relies on both runs keeping the same order.
constexpr UINT WM_NCMOUSEMOVE = 0x00A0;
constexpr UINT WM_NCLBUTTONDOWN = 0x00A1;
constexpr UINT WM_NCLBUTTONUP = 0x00A2;
constexpr UINT WM_NCLBUTTONDBLCLK = 0x00A3;
constexpr UINT WM_NCRBUTTONDOWN = 0x00A4;
constexpr UINT WM_NCRBUTTONUP = 0x00A5;
constexpr UINT WM_NCRBUTTONDBLCLK = 0x00A6;
constexpr UINT WM_NCMBUTTONDOWN = 0x00A7;
constexpr UINT WM_NCMBUTTONUP = 0x00A8;
constexpr UINT WM_NCMBUTTONDBLCLK = 0x00A9;
// Lower bound for filtering keyboard messages. It equals WM_KEYDOWN, so it serves in range tests
// and not as a message of its own.
constexpr UINT WM_KEYFIRST = 0x0100;
constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_KEYUP = 0x0101;
constexpr UINT WM_CHAR = 0x0102;
constexpr UINT WM_DEADCHAR = 0x0103;
// The four system key messages repeat the order of the plain ones at an offset of 4: WM_KEYUP
// 0x0101 + 4 = 0x0105, WM_SYSKEYUP. In Windows they report keys pressed with Alt, and also F10, so
// a handler of WM_KEYDOWN alone does not see those.
constexpr UINT WM_SYSKEYDOWN = 0x0104;
constexpr UINT WM_SYSKEYUP = 0x0105;
constexpr UINT WM_SYSCHAR = 0x0106;
constexpr UINT WM_SYSDEADCHAR = 0x0107;
// Upper bound of the keyboard range, one above the last key message named here, WM_SYSDEADCHAR at
// 0x0107. A test with <= WM_KEYLAST takes in all eight.
constexpr UINT WM_KEYLAST = 0x0108;
constexpr UINT WM_INITDIALOG = 0x0110;
constexpr UINT WM_COMMAND = 0x0111;
constexpr UINT WM_SYSCOMMAND = 0x0112;
constexpr UINT WM_TIMER = 0x0113;
constexpr UINT WM_HSCROLL = 0x0114;
constexpr UINT WM_VSCROLL = 0x0115;
constexpr UINT WM_INITMENU = 0x0116;
constexpr UINT WM_INITMENUPOPUP = 0x0117;
constexpr UINT WM_SYSTIMER = 0x0118;
constexpr UINT WM_MENUSELECT = 0x011F;
constexpr UINT WM_MENUCHAR = 0x0120;
constexpr UINT WM_ENTERIDLE = 0x0121;
// Lower bound of the mouse range and the same number as WM_MOUSEMOVE; see WM_MOUSELAST for where
// the range stops.
constexpr UINT WM_MOUSEFIRST = 0x0200;
constexpr UINT WM_MOUSEMOVE = 0x0200;
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;
constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
constexpr UINT WM_RBUTTONDOWN = 0x0204;
constexpr UINT WM_RBUTTONUP = 0x0205;
constexpr UINT WM_RBUTTONDBLCLK = 0x0206;
constexpr UINT WM_MBUTTONDOWN = 0x0207;
constexpr UINT WM_MBUTTONUP = 0x0208;
constexpr UINT WM_MBUTTONDBLCLK = 0x0209;
// The wheel, as later systems added it: wParam's high word the signed turn in
// WHEEL_DELTA steps (away from the user positive), lParam the screen point.
constexpr UINT WM_MOUSEWHEEL = 0x020A;
// One notch of the wheel. The high word must be read as a signed 16-bit number before dividing:
// 0xFF10 is -240, and -240 / 120 = -2, two notches towards the user, whereas read unsigned it
// would be 65296. Turns smaller than 120 divide to 0, so a program that wants fine scrolling has
// to carry the remainder over.
constexpr int WHEEL_DELTA = 120;
// The range ends at WM_MBUTTONDBLCLK, so a filter from WM_MOUSEFIRST to WM_MOUSELAST does not
// cover WM_MOUSEWHEEL, which is one higher at 0x020A. Code that wants the wheel too must name it
// separately.
constexpr UINT WM_MOUSELAST = 0x0209;
constexpr UINT WM_PARENTNOTIFY = 0x0210;
constexpr UINT WM_ENTERMENULOOP = 0x0211;
constexpr UINT WM_EXITMENULOOP = 0x0212;
constexpr UINT WM_MDICREATE = 0x0220;
constexpr UINT WM_MDIDESTROY = 0x0221;
constexpr UINT WM_MDIACTIVATE = 0x0222;
constexpr UINT WM_DROPFILES = 0x0233;
constexpr UINT WM_CUT = 0x0300;
constexpr UINT WM_COPY = 0x0301;
constexpr UINT WM_PASTE = 0x0302;
constexpr UINT WM_CLEAR = 0x0303;
constexpr UINT WM_UNDO = 0x0304;
constexpr UINT WM_QUERYNEWPALETTE = 0x030F;
constexpr UINT WM_PALETTEISCHANGING = 0x0310;
constexpr UINT WM_PALETTECHANGED = 0x0311;
// Bounds of the DDE range, inclusive at both ends: WM_DDE_FIRST equals WM_DDE_INITIATE and
// WM_DDE_LAST equals WM_DDE_EXECUTE, which makes nine messages.
constexpr UINT WM_DDE_FIRST = 0x03E0;
constexpr UINT WM_DDE_INITIATE = 0x03E0;
constexpr UINT WM_DDE_TERMINATE = 0x03E1;
constexpr UINT WM_DDE_ADVISE = 0x03E2;
constexpr UINT WM_DDE_UNADVISE = 0x03E3;
constexpr UINT WM_DDE_ACK = 0x03E4;
constexpr UINT WM_DDE_DATA = 0x03E5;
constexpr UINT WM_DDE_REQUEST = 0x03E6;
constexpr UINT WM_DDE_POKE = 0x03E7;
constexpr UINT WM_DDE_EXECUTE = 0x03E8;
constexpr UINT WM_DDE_LAST = 0x03E8;
// Start of the numbers that programs and window classes may use for private messages, counted as
// WM_USER + n. System messages stay below it, including MM_MCINOTIFY of the multimedia layer at
// 0x03B9, so the two kinds cannot collide.
constexpr UINT WM_USER = 0x0400;

// WM_ACTIVATE states
constexpr WPARAM WA_INACTIVE = 0;
// Both active states are nonzero. To learn only whether the window gains activation, compare with
// WA_INACTIVE; testing for WA_ACTIVE alone misses activation by a mouse click.
constexpr WPARAM WA_ACTIVE = 1;
constexpr WPARAM WA_CLICKACTIVE = 2;

// WM_SIZE types
constexpr WPARAM SIZE_RESTORED = 0;
constexpr WPARAM SIZE_MINIMIZED = 1;
constexpr WPARAM SIZE_MAXIMIZED = 2;
// Older names for the three values above, in the same order.
constexpr WPARAM SIZENORMAL = 0;
constexpr WPARAM SIZEICONIC = 1;
constexpr WPARAM SIZEFULLSCREEN = 2;

// WM_MOUSEACTIVATE answers
constexpr LRESULT MA_ACTIVATE = 1;
// The two EAT answers also discard the mouse click that caused the activation, so the window does
// not receive it as a button message.
constexpr LRESULT MA_ACTIVATEANDEAT = 2;
constexpr LRESULT MA_NOACTIVATE = 3;
constexpr LRESULT MA_NOACTIVATEANDEAT = 4;

// WM_CTLCOLOR types (HIWORD of lParam)
constexpr UINT CTLCOLOR_MSGBOX = 0;
constexpr UINT CTLCOLOR_EDIT = 1;
constexpr UINT CTLCOLOR_LISTBOX = 2;
constexpr UINT CTLCOLOR_BTN = 3;
constexpr UINT CTLCOLOR_DLG = 4;
constexpr UINT CTLCOLOR_SCROLLBAR = 5;
constexpr UINT CTLCOLOR_STATIC = 6;

// WM_SHOWWINDOW lParam
constexpr LPARAM SW_PARENTCLOSING = 1;
// These share a prefix and the numbers 1 to 4 with the ShowWindow commands but mean something
// else: they are reasons found in lParam. In Windows an lParam of 0 says that the message came
// from a direct ShowWindow call.
constexpr LPARAM SW_OTHERZOOM = 2;
constexpr LPARAM SW_PARENTOPENING = 3;
constexpr LPARAM SW_OTHERUNZOOM = 4;

// ---- Window styles ----
constexpr DWORD WS_OVERLAPPED = 0x00000000;
// The upper half of the style word holds the general window styles, which leaves the low 16 bits
// to each window class. WS_OVERLAPPED is 0, so it cannot be tested with &; a window is overlapped
// when neither WS_POPUP nor WS_CHILD is set.
constexpr DWORD WS_POPUP = 0x80000000;
constexpr DWORD WS_CHILD = 0x40000000;
constexpr DWORD WS_MINIMIZE = 0x20000000;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_DISABLED = 0x08000000;
constexpr DWORD WS_CLIPSIBLINGS = 0x04000000;
constexpr DWORD WS_CLIPCHILDREN = 0x02000000;
constexpr DWORD WS_MAXIMIZE = 0x01000000;
// Two bits, WS_BORDER | WS_DLGFRAME (0x00800000 | 0x00400000). Test it as (style & WS_CAPTION) ==
// WS_CAPTION, since a nonzero & is also true of a window with only a border or only a dialog
// frame.
constexpr DWORD WS_CAPTION = 0x00C00000;
constexpr DWORD WS_BORDER = 0x00800000;
constexpr DWORD WS_DLGFRAME = 0x00400000;
constexpr DWORD WS_VSCROLL = 0x00200000;
constexpr DWORD WS_HSCROLL = 0x00100000;
constexpr DWORD WS_SYSMENU = 0x00080000;
constexpr DWORD WS_THICKFRAME = 0x00040000;
constexpr DWORD WS_GROUP = 0x00020000;
constexpr DWORD WS_TABSTOP = 0x00010000;
// The same bit as WS_GROUP, just as WS_MAXIMIZEBOX is the same bit as WS_TABSTOP. By convention a
// child control reads them as group and tab stop and a top-level window as caption boxes, so look
// at WS_CHILD before interpreting them.
constexpr DWORD WS_MINIMIZEBOX = 0x00020000;
constexpr DWORD WS_MAXIMIZEBOX = 0x00010000;
constexpr DWORD WS_ICONIC = WS_MINIMIZE;
constexpr DWORD WS_SIZEBOX = WS_THICKFRAME;
constexpr DWORD WS_OVERLAPPEDWINDOW =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
// Has WS_BORDER without WS_DLGFRAME, so the pair that makes up WS_CAPTION is incomplete. A popup
// that should show its system menu needs WS_CAPTION added.
constexpr DWORD WS_POPUPWINDOW = WS_POPUP | WS_BORDER | WS_SYSMENU;
constexpr DWORD WS_CHILDWINDOW = WS_CHILD;
constexpr DWORD WS_TILED = WS_OVERLAPPED;
constexpr DWORD WS_TILEDWINDOW = WS_OVERLAPPEDWINDOW;

constexpr DWORD WS_EX_DLGMODALFRAME = 0x00000001;
constexpr DWORD WS_EX_NOPARENTNOTIFY = 0x00000004;
constexpr DWORD WS_EX_TOPMOST = 0x00000008;
constexpr DWORD WS_EX_ACCEPTFILES = 0x00000010;
constexpr DWORD WS_EX_TRANSPARENT = 0x00000020;

// The cast sign-extends the 16-bit pattern, so the int is -32768 and not 32768. A coordinate taken
// from a 16-bit field must be sign-extended in the same way before it is compared with this.
constexpr int CW_USEDEFAULT = static_cast<int16_t>(0x8000);

// ---- Class styles ----
constexpr UINT CS_VREDRAW = 0x0001;
constexpr UINT CS_HREDRAW = 0x0002;
constexpr UINT CS_KEYCVTWINDOW = 0x0004;
// Windows sends the double-click messages only to classes with this style. Without it, the second
// press arrives as another ordinary button-down message.
constexpr UINT CS_DBLCLKS = 0x0008;
constexpr UINT CS_OWNDC = 0x0020;
constexpr UINT CS_CLASSDC = 0x0040;
constexpr UINT CS_PARENTDC = 0x0080;
constexpr UINT CS_NOKEYCVT = 0x0100;
constexpr UINT CS_NOCLOSE = 0x0200;
constexpr UINT CS_SAVEBITS = 0x0800;
constexpr UINT CS_BYTEALIGNCLIENT = 0x1000;
constexpr UINT CS_BYTEALIGNWINDOW = 0x2000;
constexpr UINT CS_GLOBALCLASS = 0x4000;

// ---- ShowWindow commands ----
constexpr int SW_HIDE = 0;
// The commands are an enumeration and not flags: 3 is maximized, not a union of 1 and 2. SW_NORMAL
// and SW_MAXIMIZE are second names for 1 and 3.
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_NORMAL = 1;
constexpr int SW_SHOWMINIMIZED = 2;
constexpr int SW_SHOWMAXIMIZED = 3;
constexpr int SW_MAXIMIZE = 3;
constexpr int SW_SHOWNOACTIVATE = 4;
constexpr int SW_SHOW = 5;
constexpr int SW_MINIMIZE = 6;
constexpr int SW_SHOWMINNOACTIVE = 7;
constexpr int SW_SHOWNA = 8;
constexpr int SW_RESTORE = 9;

// ---- SetWindowPos flags and insert-after values ----
constexpr UINT SWP_NOSIZE = 0x0001;
// Most of the low flags switch something off, so passing 0 asks for everything at once: new size,
// new position, new stacking order, redraw and activation. A caller that changes one aspect has to
// exclude the others, for example SWP_NOMOVE | SWP_NOZORDER to resize only.
constexpr UINT SWP_NOMOVE = 0x0002;
constexpr UINT SWP_NOZORDER = 0x0004;
constexpr UINT SWP_NOREDRAW = 0x0008;
constexpr UINT SWP_NOACTIVATE = 0x0010;
constexpr UINT SWP_FRAMECHANGED = 0x0020;
constexpr UINT SWP_DRAWFRAME = 0x0020;
constexpr UINT SWP_SHOWWINDOW = 0x0040;
constexpr UINT SWP_HIDEWINDOW = 0x0080;
constexpr UINT SWP_NOCOPYBITS = 0x0100;
constexpr UINT SWP_NOOWNERZORDER = 0x0200;
constexpr UINT SWP_NOREPOSITION = 0x0200;
constexpr HWND HWND_TOP = 0;
constexpr HWND HWND_BOTTOM = 1;
// The special insert-after values are ordinary handle numbers, with -1 and -2 written in their
// 16-bit form. They have meaning only as the insert-after argument, where HWND_TOP is also the
// null handle.
constexpr HWND HWND_TOPMOST = 0xFFFF;     // (HWND)-1
constexpr HWND HWND_NOTOPMOST = 0xFFFE;   // (HWND)-2

// ---- WM_NCHITTEST answers ----
constexpr LRESULT HTERROR = -2;
// Negative, as is HTERROR, so the answer must be kept in a signed type. In Windows it makes the
// hit test go on to a window of the same thread that lies beneath.
constexpr LRESULT HTTRANSPARENT = -1;
constexpr LRESULT HTNOWHERE = 0;
constexpr LRESULT HTCLIENT = 1;
constexpr LRESULT HTCAPTION = 2;
constexpr LRESULT HTSYSMENU = 3;
constexpr LRESULT HTGROWBOX = 4;
constexpr LRESULT HTSIZE = 4;
constexpr LRESULT HTMENU = 5;
constexpr LRESULT HTHSCROLL = 6;
constexpr LRESULT HTVSCROLL = 7;
constexpr LRESULT HTMINBUTTON = 8;
constexpr LRESULT HTREDUCE = 8;
constexpr LRESULT HTMAXBUTTON = 9;
constexpr LRESULT HTZOOM = 9;
// The eight sizing edges and corners form an unbroken run from HTLEFT (10) to HTBOTTOMRIGHT (17),
// so one range test recognizes any of them.
constexpr LRESULT HTLEFT = 10;
constexpr LRESULT HTRIGHT = 11;
constexpr LRESULT HTTOP = 12;
constexpr LRESULT HTTOPLEFT = 13;
constexpr LRESULT HTTOPRIGHT = 14;
constexpr LRESULT HTBOTTOM = 15;
constexpr LRESULT HTBOTTOMLEFT = 16;
constexpr LRESULT HTBOTTOMRIGHT = 17;
constexpr LRESULT HTBORDER = 18;

// ---- System commands ----
constexpr WPARAM SC_SIZE = 0xF000;
// Every command leaves its low four bits zero, because Windows uses those bits of wParam for
// details such as the edge being dragged. Mask before comparing: 0xF012 & 0xFFF0 = 0xF010, which
// is SC_MOVE, while a direct == would miss it.
constexpr WPARAM SC_MOVE = 0xF010;
constexpr WPARAM SC_MINIMIZE = 0xF020;
constexpr WPARAM SC_ICON = SC_MINIMIZE;
constexpr WPARAM SC_MAXIMIZE = 0xF030;
constexpr WPARAM SC_ZOOM = SC_MAXIMIZE;
constexpr WPARAM SC_NEXTWINDOW = 0xF040;
constexpr WPARAM SC_PREVWINDOW = 0xF050;
constexpr WPARAM SC_CLOSE = 0xF060;
constexpr WPARAM SC_VSCROLL = 0xF070;
constexpr WPARAM SC_HSCROLL = 0xF080;
constexpr WPARAM SC_MOUSEMENU = 0xF090;
constexpr WPARAM SC_KEYMENU = 0xF100;
constexpr WPARAM SC_ARRANGE = 0xF110;
constexpr WPARAM SC_RESTORE = 0xF120;
constexpr WPARAM SC_TASKLIST = 0xF130;
constexpr WPARAM SC_SCREENSAVE = 0xF140;
constexpr WPARAM SC_HOTKEY = 0xF150;

// ---- Virtual keys ----
constexpr UINT VK_LBUTTON = 0x01;
constexpr UINT VK_RBUTTON = 0x02;
constexpr UINT VK_CANCEL = 0x03;
constexpr UINT VK_MBUTTON = 0x04;
constexpr UINT VK_BACK = 0x08;
constexpr UINT VK_TAB = 0x09;
constexpr UINT VK_CLEAR = 0x0C;
constexpr UINT VK_RETURN = 0x0D;
constexpr UINT VK_SHIFT = 0x10;
constexpr UINT VK_CONTROL = 0x11;
// The Alt key. Some other names here are equally indirect: VK_CAPITAL is Caps Lock, VK_PRIOR and
// VK_NEXT are Page Up and Page Down, and VK_SNAPSHOT is Print Screen.
constexpr UINT VK_MENU = 0x12;
constexpr UINT VK_PAUSE = 0x13;
constexpr UINT VK_CAPITAL = 0x14;
constexpr UINT VK_ESCAPE = 0x1B;
constexpr UINT VK_SPACE = 0x20;
constexpr UINT VK_PRIOR = 0x21;
constexpr UINT VK_NEXT = 0x22;
constexpr UINT VK_END = 0x23;
constexpr UINT VK_HOME = 0x24;
// Key codes are not characters, although the numbers overlap: 0x25 is the left arrow in WM_KEYDOWN
// but '%' in WM_CHAR, and 0x2E is Delete in one and '.' in the other. Compare VK_ values only with
// the wParam of key messages.
constexpr UINT VK_LEFT = 0x25;
constexpr UINT VK_UP = 0x26;
constexpr UINT VK_RIGHT = 0x27;
constexpr UINT VK_DOWN = 0x28;
constexpr UINT VK_SELECT = 0x29;
constexpr UINT VK_PRINT = 0x2A;
constexpr UINT VK_EXECUTE = 0x2B;
constexpr UINT VK_SNAPSHOT = 0x2C;
constexpr UINT VK_INSERT = 0x2D;
constexpr UINT VK_DELETE = 0x2E;
constexpr UINT VK_HELP = 0x2F;
// '0'..'9' and 'A'..'Z' are their ASCII codes.
constexpr UINT VK_NUMPAD0 = 0x60;
// The keypad digits are consecutive, so the digit is the code minus VK_NUMPAD0: 0x67 - 0x60 = 7.
// They differ from the digits of the main row, which start at 0x30.
constexpr UINT VK_NUMPAD1 = 0x61;
constexpr UINT VK_NUMPAD2 = 0x62;
constexpr UINT VK_NUMPAD3 = 0x63;
constexpr UINT VK_NUMPAD4 = 0x64;
constexpr UINT VK_NUMPAD5 = 0x65;
constexpr UINT VK_NUMPAD6 = 0x66;
constexpr UINT VK_NUMPAD7 = 0x67;
constexpr UINT VK_NUMPAD8 = 0x68;
constexpr UINT VK_NUMPAD9 = 0x69;
constexpr UINT VK_MULTIPLY = 0x6A;
constexpr UINT VK_ADD = 0x6B;
constexpr UINT VK_SEPARATOR = 0x6C;
constexpr UINT VK_SUBTRACT = 0x6D;
constexpr UINT VK_DECIMAL = 0x6E;
constexpr UINT VK_DIVIDE = 0x6F;
constexpr UINT VK_F1 = 0x70;
constexpr UINT VK_F2 = 0x71;
constexpr UINT VK_F3 = 0x72;
constexpr UINT VK_F4 = 0x73;
constexpr UINT VK_F5 = 0x74;
constexpr UINT VK_F6 = 0x75;
constexpr UINT VK_F7 = 0x76;
constexpr UINT VK_F8 = 0x77;
constexpr UINT VK_F9 = 0x78;
constexpr UINT VK_F10 = 0x79;
constexpr UINT VK_F11 = 0x7A;
constexpr UINT VK_F12 = 0x7B;
constexpr UINT VK_NUMLOCK = 0x90;
constexpr UINT VK_SCROLL = 0x91;
// The media keys of later keyboards, under their classic values.
constexpr UINT VK_MEDIA_NEXT_TRACK = 0xB0;
constexpr UINT VK_MEDIA_PREV_TRACK = 0xB1;
constexpr UINT VK_MEDIA_STOP = 0xB2;
constexpr UINT VK_MEDIA_PLAY_PAUSE = 0xB3;
constexpr UINT VK_OEM_1 = 0xBA;        // US ';'  (German 'ü')
// Plus, comma, minus and period are named after their character and keep it across layouts. The
// numbered OEM codes carry characters that depend on the layout, so text should be taken from
// WM_CHAR and not from them.
constexpr UINT VK_OEM_PLUS = 0xBB;
constexpr UINT VK_OEM_COMMA = 0xBC;
constexpr UINT VK_OEM_MINUS = 0xBD;
constexpr UINT VK_OEM_PERIOD = 0xBE;
constexpr UINT VK_OEM_2 = 0xBF;
constexpr UINT VK_OEM_3 = 0xC0;        // US '`'  (German 'ö')
constexpr UINT VK_OEM_4 = 0xDB;        // US '['  (German 'ß')
constexpr UINT VK_OEM_5 = 0xDC;
constexpr UINT VK_OEM_6 = 0xDD;
constexpr UINT VK_OEM_7 = 0xDE;        // US '\'' (German 'ä')
constexpr UINT VK_OEM_102 = 0xE2;

// ---- Mouse key flags (wParam of mouse messages) ----
constexpr WPARAM MK_LBUTTON = 0x0001;
// These bits are a numbering of their own and do not match the VK_ codes: 0x0004 is Shift here but
// VK_MBUTTON there. Test them with &, since several can be set together and the wheel message also
// uses the high word of wParam.
constexpr WPARAM MK_RBUTTON = 0x0002;
constexpr WPARAM MK_SHIFT = 0x0004;
constexpr WPARAM MK_CONTROL = 0x0008;
constexpr WPARAM MK_MBUTTON = 0x0010;

// ---- System metrics ----
constexpr int SM_CXSCREEN = 0;
constexpr int SM_CYSCREEN = 1;
constexpr int SM_CXVSCROLL = 2;
constexpr int SM_CYHSCROLL = 3;
constexpr int SM_CYCAPTION = 4;
constexpr int SM_CXBORDER = 5;
constexpr int SM_CYBORDER = 6;
constexpr int SM_CXDLGFRAME = 7;
constexpr int SM_CYDLGFRAME = 8;
constexpr int SM_CYVTHUMB = 9;
constexpr int SM_CXHTHUMB = 10;
constexpr int SM_CXICON = 11;
constexpr int SM_CYICON = 12;
constexpr int SM_CXCURSOR = 13;
constexpr int SM_CYCURSOR = 14;
constexpr int SM_CYMENU = 15;
constexpr int SM_CXFULLSCREEN = 16;
constexpr int SM_CYFULLSCREEN = 17;
constexpr int SM_CYKANJIWINDOW = 18;
constexpr int SM_MOUSEPRESENT = 19;
constexpr int SM_CYVSCROLL = 20;
constexpr int SM_CXHSCROLL = 21;
constexpr int SM_DEBUG = 22;
constexpr int SM_SWAPBUTTON = 23;
// The reserved entries hold places 24 to 27, so that the metrics after them keep their indexes.
constexpr int SM_RESERVED1 = 24;
constexpr int SM_RESERVED2 = 25;
constexpr int SM_RESERVED3 = 26;
constexpr int SM_RESERVED4 = 27;
constexpr int SM_CXMIN = 28;
constexpr int SM_CYMIN = 29;
constexpr int SM_CXSIZE = 30;
constexpr int SM_CYSIZE = 31;
constexpr int SM_CXFRAME = 32;
constexpr int SM_CYFRAME = 33;
constexpr int SM_CXMINTRACK = 34;
constexpr int SM_CYMINTRACK = 35;
constexpr int SM_CXDOUBLECLK = 36;
constexpr int SM_CYDOUBLECLK = 37;
constexpr int SM_CXICONSPACING = 38;
constexpr int SM_CYICONSPACING = 39;
constexpr int SM_MENUDROPALIGNMENT = 40;
constexpr int SM_PENWINDOWS = 41;
constexpr int SM_DBCSENABLED = 42;
constexpr int SM_CMOUSEBUTTONS = 43;
// The number of metrics and not a metric itself: valid indexes run from 0 to 43. It has to grow
// with any index added at the end.
constexpr int SM_CMETRICS = 44;

// ---- System colours ----
constexpr int COLOR_SCROLLBAR = 0;
constexpr int COLOR_BACKGROUND = 1;
constexpr int COLOR_ACTIVECAPTION = 2;
constexpr int COLOR_INACTIVECAPTION = 3;
constexpr int COLOR_MENU = 4;
// By Windows convention a class may give its background as a colour index plus one in place of a
// brush, here 5 + 1 = 6. The one is added because index 0, COLOR_SCROLLBAR, would otherwise look
// like no brush.
constexpr int COLOR_WINDOW = 5;
constexpr int COLOR_WINDOWFRAME = 6;
constexpr int COLOR_MENUTEXT = 7;
constexpr int COLOR_WINDOWTEXT = 8;
constexpr int COLOR_CAPTIONTEXT = 9;
constexpr int COLOR_ACTIVEBORDER = 10;
constexpr int COLOR_INACTIVEBORDER = 11;
constexpr int COLOR_APPWORKSPACE = 12;
constexpr int COLOR_HIGHLIGHT = 13;
constexpr int COLOR_HIGHLIGHTTEXT = 14;
constexpr int COLOR_BTNFACE = 15;
constexpr int COLOR_BTNSHADOW = 16;
constexpr int COLOR_GRAYTEXT = 17;
constexpr int COLOR_BTNTEXT = 18;
constexpr int COLOR_INACTIVECAPTIONTEXT = 19;
constexpr int COLOR_BTNHIGHLIGHT = 20;
// The last valid index, 20, whereas COLOR_COUNT is one more and suits array sizes. Loop with <=
// COLOR_ENDCOLORS or < COLOR_COUNT; a new colour at the end means changing both.
constexpr int COLOR_ENDCOLORS = COLOR_BTNHIGHLIGHT;
constexpr int COLOR_COUNT = 21;

// ---- Standard cursor and icon ids (use with MAKEINTRESOURCE, or the IDC_ pointers) ----
constexpr WORD OCR_NORMAL = 32512;
constexpr WORD OCR_IBEAM = 32513;
constexpr WORD OCR_WAIT = 32514;
constexpr WORD OCR_CROSS = 32515;
constexpr WORD OCR_UP = 32516;
constexpr WORD OCR_SIZE = 32640;
constexpr WORD OCR_ICON = 32641;
constexpr WORD OCR_SIZENWSE = 32642;
constexpr WORD OCR_SIZENESW = 32643;
constexpr WORD OCR_SIZEWE = 32644;
constexpr WORD OCR_SIZENS = 32645;
// Icon ids reuse the numbers of the cursor ids, 32512 being both OCR_NORMAL and OIC_SAMPLE. The
// resource type tells them apart, so a number alone does not identify the picture.
constexpr WORD OIC_SAMPLE = 32512;
constexpr WORD OIC_HAND = 32513;
constexpr WORD OIC_QUES = 32514;
constexpr WORD OIC_BANG = 32515;
constexpr WORD OIC_NOTE = 32516;

#ifndef MAKEINTRESOURCE
// Carries an id where a string pointer is expected. The cast to WORD comes first and keeps the
// upper bits of the pointer zero, which IS_INTRESOURCE relies on; an id over 65535 is cut, so
// 70000 becomes 4464. The result must not be read as a string.
#define MAKEINTRESOURCE(i) (reinterpret_cast<LPSTR>(static_cast<uintptr_t>(static_cast<WORD>(i))))
#endif
#ifndef IS_INTRESOURCE
// True when nothing is set above the low 16 bits, as for 32512 >> 16 = 0. A null pointer passes as
// id 0, so code that treats null differently must check for it first. Call this before touching
// the characters of a name.
#define IS_INTRESOURCE(p) ((reinterpret_cast<uintptr_t>(p) >> 16) == 0)
#endif
#ifndef MAKEINTATOM
#define MAKEINTATOM(i) MAKEINTRESOURCE(i)
#endif

// The same numbers as the OCR_ and OIC_ ids, in pointer form. They are macros because a
// reinterpret_cast to a pointer is not allowed in a constexpr initializer.
#define IDC_ARROW MAKEINTRESOURCE(32512)
#define IDC_IBEAM MAKEINTRESOURCE(32513)
#define IDC_WAIT MAKEINTRESOURCE(32514)
#define IDC_CROSS MAKEINTRESOURCE(32515)
#define IDC_UPARROW MAKEINTRESOURCE(32516)
#define IDC_SIZE MAKEINTRESOURCE(32640)
#define IDC_ICON MAKEINTRESOURCE(32641)
#define IDC_SIZENWSE MAKEINTRESOURCE(32642)
#define IDC_SIZENESW MAKEINTRESOURCE(32643)
#define IDC_SIZEWE MAKEINTRESOURCE(32644)
#define IDC_SIZENS MAKEINTRESOURCE(32645)
#define IDI_APPLICATION MAKEINTRESOURCE(32512)
#define IDI_HAND MAKEINTRESOURCE(32513)
#define IDI_QUESTION MAKEINTRESOURCE(32514)
#define IDI_EXCLAMATION MAKEINTRESOURCE(32515)
#define IDI_ASTERISK MAKEINTRESOURCE(32516)

// ---- MessageBeep types (also the icon bits of message boxes) ----
constexpr UINT MB_OK = 0x0000;
constexpr UINT MB_ICONHAND = 0x0010;
constexpr UINT MB_ICONSTOP = MB_ICONHAND;
constexpr UINT MB_ICONQUESTION = 0x0020;
// The icon is a number inside the bits of MB_ICONMASK and not a set of flags: 0x30 contains both
// 0x10 and 0x20. Compare (type & MB_ICONMASK) == MB_ICONQUESTION, because a bare & with 0x20 is
// also nonzero for an exclamation icon.
constexpr UINT MB_ICONEXCLAMATION = 0x0030;
constexpr UINT MB_ICONASTERISK = 0x0040;
constexpr UINT MB_ICONINFORMATION = MB_ICONASTERISK;
constexpr UINT MB_ICONMASK = 0x00F0;

// ---- RedrawWindow flags ----
constexpr UINT RDW_INVALIDATE = 0x0001;
constexpr UINT RDW_INTERNALPAINT = 0x0002;
constexpr UINT RDW_ERASE = 0x0004;
// Requests come in opposing pairs, such as RDW_INVALIDATE with RDW_VALIDATE and RDW_ERASE with
// RDW_NOERASE. With neither of a pair given, that aspect is left as it is.
constexpr UINT RDW_VALIDATE = 0x0008;
constexpr UINT RDW_NOINTERNALPAINT = 0x0010;
constexpr UINT RDW_NOERASE = 0x0020;
constexpr UINT RDW_NOCHILDREN = 0x0040;
constexpr UINT RDW_ALLCHILDREN = 0x0080;
constexpr UINT RDW_UPDATENOW = 0x0100;
constexpr UINT RDW_ERASENOW = 0x0200;
constexpr UINT RDW_FRAME = 0x0400;
constexpr UINT RDW_NOFRAME = 0x0800;

// ---- Window and class data indexes ----
constexpr int GWL_WNDPROC = -4;
// Negative indexes name the built-in fields, while indexes from 0 up address the extra bytes
// reserved for the window or class. The third letter gives the width of the classic accessor: W
// for a word, L for a long.
constexpr int GWW_HINSTANCE = -6;
constexpr int GWW_HWNDPARENT = -8;
constexpr int GWW_ID = -12;
constexpr int GWL_STYLE = -16;
constexpr int GWL_EXSTYLE = -20;
constexpr int GWL_USERDATA = -21;   // a later addition; handy for framework objects
// Class indexes are a separate set from the window ones and reuse their numbers: -8 is the menu
// name here and GWW_HWNDPARENT for a window. The function called decides which is meant, so a
// mixed-up prefix still compiles.
constexpr int GCL_MENUNAME = -8;
constexpr int GCW_HBRBACKGROUND = -10;
constexpr int GCW_HCURSOR = -12;
constexpr int GCW_HICON = -14;
constexpr int GCW_HMODULE = -16;
constexpr int GCW_CBWNDEXTRA = -18;
constexpr int GCW_CBCLSEXTRA = -20;
constexpr int GCL_WNDPROC = -24;
constexpr int GCW_STYLE = -26;
constexpr int GCW_ATOM = -32;

// ---- GetWindow relations ----
constexpr UINT GW_HWNDFIRST = 0;
constexpr UINT GW_HWNDLAST = 1;
// Next means further down the stacking order and previous means nearer the top, among windows with
// the same parent.
constexpr UINT GW_HWNDNEXT = 2;
constexpr UINT GW_HWNDPREV = 3;
constexpr UINT GW_OWNER = 4;
constexpr UINT GW_CHILD = 5;

// ---- PeekMessage options ----
constexpr UINT PM_NOREMOVE = 0x0000;
constexpr UINT PM_REMOVE = 0x0001;
constexpr UINT PM_NOYIELD = 0x0002;

// ---- Key message lParam bits ----
constexpr LPARAM KF_EXTENDED_BIT = 1 << 24;
constexpr LPARAM KF_ALTDOWN_BIT = 1 << 29;
// Set when the key was already down before the message, so on WM_KEYDOWN it marks auto-repeat. A
// handler that should act once per press skips messages that have it.
constexpr LPARAM KF_REPEAT_BIT = 1 << 30;
// Shifted as unsigned because 1 << 31 does not fit a signed int. Whether the result is negative
// depends on the width of LPARAM, so test (lParam & KF_UP_BIT) != 0 and not > 0.
constexpr LPARAM KF_UP_BIT = static_cast<LPARAM>(1u << 31);

// ---- Dialog codes (WM_GETDLGCODE) ----
constexpr LRESULT DLGC_WANTARROWS = 0x0001;
constexpr LRESULT DLGC_WANTTAB = 0x0002;
constexpr LRESULT DLGC_WANTALLKEYS = 0x0004;
// The same bit as DLGC_WANTALLKEYS, so an answer cannot distinguish the two. The codes are flags,
// and a control may return several joined with OR.
constexpr LRESULT DLGC_WANTMESSAGE = 0x0004;
constexpr LRESULT DLGC_HASSETSEL = 0x0008;
constexpr LRESULT DLGC_DEFPUSHBUTTON = 0x0010;
constexpr LRESULT DLGC_UNDEFPUSHBUTTON = 0x0020;
constexpr LRESULT DLGC_RADIOBUTTON = 0x0040;
constexpr LRESULT DLGC_WANTCHARS = 0x0080;
constexpr LRESULT DLGC_STATIC = 0x0100;
constexpr LRESULT DLGC_BUTTON = 0x2000;

// ---- WM_PARENTNOTIFY events ----
// (WM_CREATE, WM_DESTROY and the button-down messages themselves are the event codes.)

// ---- Standard dialog results ----
constexpr int IDOK = 1;
// In Windows dialogs the Escape key also arrives as this id, even when no such button exists. None
// of the results is 0, which MessageBox returns on failure.
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

RT_API_END
