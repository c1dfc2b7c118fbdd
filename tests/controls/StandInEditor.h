// A stand-in for the dialog resource editor that drives the library's
// custom-control interface: its main window has the class "rwswnd", it loads
// KORACTLS.DLL by file name and calls the exports and callbacks through the
// procedure ids the blocks carry, and it answers the library's calls back
// (the resource loader, IdToText, TextToId) while recording them.
#pragma once

#include <string>
#include <vector>

#include "runtime/windows.h"

namespace controls_test {

class StandInEditor {
 public:
  StandInEditor();
  ~StandInEditor();

  HWND mainWindow() const { return main_; }
  HINSTANCE library() const { return library_; }

  // The exports, looked up by name.
  HGLOBAL ListClasses(DWORD loaderId);
  WORD Version();

  // The callbacks of a ControlClassList entry (0 meter, 1 button).
  HGLOBAL CallInfo(HGLOBAL classList, int entry);
  WORD CallStyle(HGLOBAL classList, int entry, HWND parent, HGLOBAL controlStyle);
  WORD CallFlags(HGLOBAL classList, int entry, DWORD style, LPSTR buffer, WORD length);

  // The resource loader the editor hands over: answers the next block given
  // to Serve() (or 0), recording each request.
  struct Request {
    bool typeIsNumber, nameIsNumber;
    int type, name;
  };
  static DWORD LoaderId();
  static DWORD OtherLoaderId();   // a second loader that records apart
  static void Serve(std::vector<BYTE> block);
  static const std::vector<Request>& Requests();
  static const std::vector<Request>& OtherRequests();
  static HGLOBAL LastServed();
  static void Reset();

  // IdToText writes "ID_<number>"; TextToId reads that form or a plain number
  // and answers it with 0xABCD in the high word. Calls are recorded.
  static std::vector<std::pair<WORD, WORD>> idToTextCalls;   // id, length
  static std::vector<std::string> textToIdCalls;

 private:
  HWND main_ = 0;
  HINSTANCE library_ = 0;
};

// A packed device-independent bitmap: 40-byte header, 16 VGA colours, rows
// bottom-up; pixel (x, y) has the colour index colour(x, y).
std::vector<BYTE> PackedDib4(int width, int height, int (*colour)(int x, int y));

}  // namespace controls_test
