// The common file dialogs: GetOpenFileName and GetSaveFileName.
//
// The dialog browses the directories of this machine. Its "drives" are the
// root "/" and the user's home directory. A program may give a template of
// its own (OFN_ENABLETEMPLATE with hInstance and lpTemplateName) holding the
// controls with the standard ids below; without one the built-in template is
// used. Paths are Windows-1252 text, as all program texts are; the dialog
// leaves the process's current directory alone.
#pragma once

#include "runtime/export.h"
#include "runtime/types.h"

RT_API_BEGIN

// Flags.
constexpr DWORD OFN_READONLY = 0x00000001;
constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
constexpr DWORD OFN_NOCHANGEDIR = 0x00000008;
constexpr DWORD OFN_SHOWHELP = 0x00000010;
constexpr DWORD OFN_ENABLEHOOK = 0x00000020;
constexpr DWORD OFN_ENABLETEMPLATE = 0x00000040;
constexpr DWORD OFN_ENABLETEMPLATEHANDLE = 0x00000080;
constexpr DWORD OFN_NOVALIDATE = 0x00000100;
constexpr DWORD OFN_ALLOWMULTISELECT = 0x00000200;
constexpr DWORD OFN_EXTENSIONDIFFERENT = 0x00000400;
constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;
constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;
constexpr DWORD OFN_CREATEPROMPT = 0x00002000;
constexpr DWORD OFN_SHAREAWARE = 0x00004000;
constexpr DWORD OFN_NOREADONLYRETURN = 0x00008000;
constexpr DWORD OFN_NOTESTFILECREATE = 0x00010000;

// Control ids of the file dialog's template.
constexpr int chx1 = 0x0410;   // 1040 read-only check box
constexpr int pshHelp = 0x040E;   // 1038 help button
constexpr int stc1 = 0x0440;   // 1088 current directory text
constexpr int stc2 = 0x0441;   // 1089 file type label
constexpr int stc3 = 0x0442;   // 1090 file name label
constexpr int stc4 = 0x0443;   // 1091 drives label
constexpr int lst1 = 0x0460;   // 1120 file list
constexpr int lst2 = 0x0461;   // 1121 directory list
constexpr int cmb1 = 0x0470;   // 1136 file type combo box
constexpr int cmb2 = 0x0471;   // 1137 drives combo box
constexpr int edt1 = 0x0480;   // 1152 file name edit

// CommDlgExtendedError codes.
constexpr DWORD CDERR_DIALOGFAILURE = 0xFFFF;
constexpr DWORD CDERR_STRUCTSIZE = 0x0001;
constexpr DWORD CDERR_INITIALIZATION = 0x0002;
constexpr DWORD CDERR_NOTEMPLATE = 0x0003;
constexpr DWORD CDERR_NOHINSTANCE = 0x0004;
constexpr DWORD CDERR_FINDRESFAILURE = 0x0006;
constexpr DWORD CDERR_LOADRESFAILURE = 0x0007;
constexpr DWORD FNERR_SUBCLASSFAILURE = 0x3001;
constexpr DWORD FNERR_INVALIDFILENAME = 0x3002;
constexpr DWORD FNERR_BUFFERTOOSMALL = 0x3003;

using LPOFNHOOKPROC = UINT (*)(HWND, UINT, WPARAM, LPARAM);

struct OPENFILENAME {
  DWORD lStructSize;          // sizeof(OPENFILENAME); 0 is taken as that
  HWND hwndOwner;
  HINSTANCE hInstance;        // the module of lpTemplateName
  LPCSTR lpstrFilter;         // "Description\0pattern[;pattern]\0...\0\0"
  LPSTR lpstrCustomFilter;
  DWORD nMaxCustFilter;
  DWORD nFilterIndex;         // 1 for the first pair; set to the one in use at OK
  LPSTR lpstrFile;            // in: initial name (may be empty); out: the full path
  DWORD nMaxFile;
  LPSTR lpstrFileTitle;       // out: the file name without its directory
  DWORD nMaxFileTitle;
  LPCSTR lpstrInitialDir;     // 0: the current directory
  LPCSTR lpstrTitle;          // 0: the template's caption
  DWORD Flags;
  WORD nFileOffset;           // out: where the file name starts in lpstrFile
  WORD nFileExtension;        // out: where its extension starts (past the dot)
  LPCSTR lpstrDefExt;         // appended (without a dot) when the name has no extension
  LPARAM lCustData;
  LPOFNHOOKPROC lpfnHook;     // OFN_ENABLEHOOK: sees each message first; TRUE keeps it
  LPCSTR lpTemplateName;      // OFN_ENABLETEMPLATE
};
using LPOPENFILENAME = OPENFILENAME*;

// TRUE when the user chose a file with OK; FALSE for Cancel or an error
// (CommDlgExtendedError tells which; 0 for Cancel). When lpstrFile is too
// small for the path, its first two bytes get the size needed.
BOOL GetOpenFileName(OPENFILENAME* ofn);
BOOL GetSaveFileName(OPENFILENAME* ofn);
DWORD CommDlgExtendedError();

RT_API_END
