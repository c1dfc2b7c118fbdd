#include "player/Catalogue.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "catalogue/Catalogue.h"
#include "catalogue/CatalogueCheck.h"
#include "catalogue/CatalogueLock.h"
#include "catalogue/CatalogueSchema.h"
#include "player/PlayerWindow.h"
#include "player/controls/ModeSwitch.h"
#include "dialogs3d/PlayerDialog.h"
#include "player/controls/ProgramDirectory.h"
#include "dialogs3d/ShowMessage.h"
#include "runtime/filename.h"
#include "runtime/module.h"
#include "runtime/windows.h"

namespace diskorax {

namespace {
constexpr UINT kNotCatalogued = 14;    // "CD ist nicht in der Datenbank"
constexpr UINT kTrackTitle = 13;       // "Titel %i"
constexpr int kCannotOpen = 41;        // "Die Datenbank %s kann nicht geöffnet werden ..."
constexpr int kInUse = 42;             // "... wird von einem anderen CD-Player benutzt ..."
constexpr int kReadOnly = 45, kDiskFull = 46, kDamaged = 47, kOtherFields = 48;  // why
constexpr int kMadeText = 49;          // "%s": a text put together here
constexpr int kCannotOpenBecause = 50; // "Die Datenbank %s kann nicht geöffnet werden. %s ..."
constexpr int kErrorNumber = 51;       // "Fehler %u."

// A string that is not there comes back empty because the buffer starts zeroed; one longer than
// 255 characters is cut.
std::string Text(UINT id) {
  char text[256] = {};
  LoadString(rt::ProgramInstance(), id, text, sizeof text);
  return text;
}

// Message 41 or 50 with the file and the reason, as the open found them.
void ReportCannotOpen(PlayerWindow& w, const std::string& file, CatalogueTables::Reason why, unsigned error) {
  std::string reason;
  switch (why) {
    case CatalogueTables::Reason::kAccess: reason = Text(kReadOnly); break;
    case CatalogueTables::Reason::kFull: reason = Text(kDiskFull); break;
    case CatalogueTables::Reason::kDamaged: reason = Text(kDamaged); break;
    case CatalogueTables::Reason::kStructure: reason = Text(kOtherFields); break;
    case CatalogueTables::Reason::kOther:
      if (error != 0) {
        char text[64];
        std::snprintf(text, sizeof text, Text(kErrorNumber).c_str(), error);
        reason = text;
      }
      break;
    case CatalogueTables::Reason::kNone: break;
  }
  if (reason.empty()) {
    ShowMessageWithText(&w, "dlg_MessageB", MessageDialog::kKeepCaption, kCannotOpen, PlayerDialog::kCentreOnScreen,
                        file.c_str());
    return;
  }
  char text[512];
  std::snprintf(text, sizeof text, Text(kCannotOpenBecause).c_str(), file.c_str(), reason.c_str());
  ShowMessageWithText(&w, "dlg_MessageB", MessageDialog::kKeepCaption, kMadeText, PlayerDialog::kCentreOnScreen, text);
}

CatalogueTables::Reason ReasonOf(int err) {
  switch (err) {
    case EACCES:
    case EPERM:
    case EROFS: return CatalogueTables::Reason::kAccess;
    case ENOSPC:
    case EDQUOT: return CatalogueTables::Reason::kFull;
    default: return CatalogueTables::Reason::kOther;
  }
}

// The buffer is cleared and one byte held back, so the copy ends in a null even when the text is
// cut. The size must be at least 1.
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
  if (locked == CatalogueLock::Result::kHeldElsewhere) {
    ShowMessageWithText(&w, "dlg_MessageB", MessageDialog::kKeepCaption, kInUse, PlayerDialog::kCentreOnScreen,
                        mainTable.c_str());
    return;
  }
  if (locked != CatalogueLock::Result::kAcquired) {
    ReportCannotOpen(w, mainTable, ReasonOf(w.catalogueLock.Error()), static_cast<unsigned>(w.catalogueLock.Error()));
    return;
  }
  CatalogueTables tables = diskorax::OpenCatalogue(dir);
  w.catalogue.open = tables.Open();
  w.discTable = std::move(tables.discs);
  w.trackTable = std::move(tables.tracks);
  if (!w.catalogue.open) {
    w.catalogueLock.Release();
    ReportCannotOpen(w, rt::InsideName(tables.failedFile).value_or(tables.failedFile), tables.failure,
                     tables.failedError);
    return;
  }
  // What an interrupted entry or another program left is cleaned before the
  // first lookup; the changes are named for whoever looks.
  for (const CatalogueFinding& f : RepairCatalogue(w.discTable.get(), w.trackTable.get()))
    std::fprintf(stderr, "DISKORAX: catalogue: %s\n", f.text.c_str());
}

void ReindexCatalogue(PlayerWindow& w) { diskorax::ReindexCatalogue(w.discTable.get(), w.trackTable.get()); }

// A failure halfway leaves the tracks read so far in toc, so the contents count only when the
// result is true. A drive that reports no tracks also fails.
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
  w.catalogue.identity = identity;
  if (readable && c.FindDisc(identity)) {
    w.discKnown = true;
    DiscRecord d = c.ReadDisc();
    CopyText(w.discInfo.title, sizeof w.discInfo.title, d.title);
    CopyText(w.discInfo.performer, sizeof w.discInfo.performer, d.performer);
    w.trackTitles = c.LoadTrackTitles(w.trackCount, titleFormat);
    bool running = w.deviceMode == MCI_MODE_PLAY || w.deviceMode == MCI_MODE_PAUSE;
    if (running || w.panelMode == PlayerWindow::kDatabasePanel) return;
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
  // A disc that carries its titles (CD-Text) shows them on the track line;
  // the disc line still says that the catalogue does not know it.
  for (int i = 1; i <= w.trackCount; ++i) {
    std::string text, performer;
    if (readable && w.device->GetDiscText(static_cast<BYTE>(i), text, performer) && !text.empty()) {
      w.trackTitles.push_back(
          TrackEntry{text, performer.empty() ? std::nullopt : std::optional<std::string>(performer)});
      continue;
    }
    char title[64];
    wsprintf(title, titleFormat.c_str(), i);
    w.trackTitles.push_back(TrackEntry{title, std::nullopt});
  }
}

}  // namespace diskorax
