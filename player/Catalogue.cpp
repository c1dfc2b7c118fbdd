#include "player/Catalogue.h"

#include <cstdio>
#include <cstring>

#include "catalogue/Catalogue.h"
#include "catalogue/CatalogueCheck.h"
#include "catalogue/CatalogueLock.h"
#include "catalogue/CatalogueSchema.h"
#include "player/PlayerWindow.h"
#include "player/controls/ModeSwitch.h"
#include "player/controls/PlayerDialog.h"
#include "player/controls/ProgramDirectory.h"
#include "player/controls/ShowMessage.h"
#include "runtime/filename.h"
#include "runtime/module.h"
#include "runtime/windows.h"

namespace diskorax {

namespace {
constexpr UINT kNotCatalogued = 14;    // "CD ist nicht in der Datenbank"
constexpr UINT kTrackTitle = 13;       // "Titel %i"
constexpr int kCannotOpen = 41;        // "Die Datenbank %s kann nicht geöffnet werden ..."
constexpr int kInUse = 42;             // "... wird von einem anderen CD-Player benutzt ..."

std::string Text(UINT id) {
  char text[256] = {};
  LoadString(rt::ProgramInstance(), id, text, sizeof text);
  return text;
}

void CopyText(char* to, size_t size, const std::string& text) {
  std::memset(to, 0, size);
  std::strncpy(to, text.c_str(), size - 1);
}
}  // namespace

void OpenCatalogue(PlayerWindow& w) {
  w.indexRotation = 0;
  w.catalogue.open = false;
  // The engine works in the file system's spelling of the names.
  const std::string dir = rt::DiskName(ProgramDirectory());
  const std::string mainTable = ProgramDirectory() + "CD_MAIN.DBF";
  // One player writes a catalogue: a second one on the same folder would
  // file its new disc into the record the first one has just taken.
  CatalogueLock::Result locked = w.catalogueLock.Acquire(dir);
  if (locked != CatalogueLock::Result::kAcquired) {
    ShowMessageWithText(&w, "dlg_MessageB", MessageDialog::kKeepCaption,
                        locked == CatalogueLock::Result::kHeldElsewhere ? kInUse : kCannotOpen,
                        PlayerDialog::kCentreOnScreen, mainTable.c_str());
    return;
  }
  CatalogueTables tables = diskorax::OpenCatalogue(dir);
  w.catalogue.open = tables.Open();
  w.discTable = std::move(tables.discs);
  w.trackTable = std::move(tables.tracks);
  if (!w.catalogue.open) {
    w.catalogueLock.Release();
    ShowMessageWithText(&w, "dlg_MessageB", MessageDialog::kKeepCaption, kCannotOpen,
                        PlayerDialog::kCentreOnScreen,
                        rt::InsideName(tables.failedFile).value_or(tables.failedFile).c_str());
    return;
  }
  // What an interrupted entry or another program left is cleaned before the
  // first lookup; the changes are named for whoever looks.
  for (const CatalogueFinding& f : RepairCatalogue(w.discTable.get(), w.trackTable.get()))
    std::fprintf(stderr, "DISKORAX: catalogue: %s\n", f.text.c_str());
}

void ReindexCatalogue(PlayerWindow& w) { diskorax::ReindexCatalogue(w.discTable.get(), w.trackTable.get()); }

bool ReadDiscToc(PlayerWindow& w, DiscToc& toc) {
  toc = DiscToc{};
  if (!w.device || !w.device->IsReady()) return false;
  WORD count = 0;
  if (w.device->GetTrackCount(count) != 0 || count == 0) return false;
  BYTE m = 0, s = 0;
  if (w.device->GetDiscLength(m, s) != 0) return false;
  toc.minutes = m;
  toc.seconds = s;
  toc.trackCount = count;
  for (int t = 1; t <= count; ++t) {
    BYTE tm = 0, ts = 0;
    if (w.device->GetTrackLength(static_cast<BYTE>(t), tm, ts) != 0) return false;
    toc.tracks.push_back(DiscToc::Length{tm, ts});
  }
  return true;
}

void LookUpDisc(PlayerWindow& w) {
  w.trackTitles.clear();
  const std::string titleFormat = Text(kTrackTitle);
  Catalogue c(w.discTable.get(), w.trackTable.get(), &w.indexRotation);
  DiscToc toc;
  bool readable = ReadDiscToc(w, toc);
  std::string identity = readable ? DiscIdentity(toc) : std::string();
  // The stored mode is for a disc that has just come: leaving database mode
  // with the same disc keeps what the user set meanwhile.
  bool newDisc = !w.catalogue.leavingDatabase || identity != w.catalogue.identity;
  w.catalogue.identity = identity;
  if (readable && c.FindDisc(identity)) {
    w.discKnown = true;
    DiscRecord d = c.ReadDisc();
    CopyText(w.discInfo.title, sizeof w.discInfo.title, d.title);
    CopyText(w.discInfo.performer, sizeof w.discInfo.performer, d.performer);
    w.trackTitles = c.LoadTrackTitles(w.trackCount, titleFormat);
    bool running = w.deviceMode == MCI_MODE_PLAY || w.deviceMode == MCI_MODE_PAUSE;
    if (running || !newDisc || w.panelMode == PlayerWindow::kDatabasePanel) return;
    w.modeSwitch->SetPosition(d.mode);
    w.DrawModeIndicators();
    if (d.mode == 3) {
      w.order.fill(0);
      std::vector<int> program = ReadProgram(d.program, w.order.size() - 1);
      int16_t n = 0;
      for (int t : program) w.order[static_cast<size_t>(++n)] = static_cast<int16_t>(t);
      w.orderCount = n;
      w.orderPosition = 1;
      w.DrawProgramGrid();
    }
    // Position 2 builds its shuffle order through the switch's notification.
    return;
  }
  w.discKnown = false;
  w.discInfo = DiscInfo{};
  CopyText(w.discInfo.title, sizeof w.discInfo.title, Text(kNotCatalogued));
  for (int i = 1; i <= w.trackCount; ++i) {
    char title[64];
    wsprintf(title, titleFormat.c_str(), i);
    w.trackTitles.push_back(TrackEntry{title, std::nullopt});
  }
}

}  // namespace diskorax
