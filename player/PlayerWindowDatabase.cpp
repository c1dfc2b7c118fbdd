// PlayerWindow in database mode: the panel browses the catalogue in the sort
// order, the transport keys enter, edit, list and sort discs, and the mode
// switch and track keys set the play mode and program stored with the disc
// shown. The disc shown and the disc table's current record are kept the
// same, so that stored settings only ever go to the disc they were set for.
#include <algorithm>
#include <cstring>

#include "catalogue/Catalogue.h"
#include "catalogue/DiscIds.h"
#include "catalogue/dialogs/DiscDialog.h"
#include "catalogue/dialogs/ListDialog.h"
#include "catalogue/dialogs/SortDialog.h"
#include "framework/Application.h"
#include "player/Catalogue.h"
#include "player/PlayerWindow.h"
#include "player/controls/LcdDisplay.h"
#include "player/controls/ModeSwitch.h"
#include "player/controls/PlayerButton.h"
#include "dialogs3d/PlayerDialog.h"
#include "dialogs3d/ShowMessage.h"
#include "runtime/module.h"
#include "runtime/windows.h"

namespace diskorax {

namespace {

constexpr UINT kDatabaseCaption = 11;   // "Diskora - Datenbank"
constexpr UINT kTrackTitle = 13;        // "Titel %i"
constexpr int kAlreadyStored = 15;      // "Die CD befindet sich bereits in der Datenbank ..."
constexpr int kWriteFailed = 40;        // "Die Änderungen konnten nicht ... gespeichert werden ..."
constexpr int kDiscTooLong = 43;        // "Die CD ist länger als 99:59 ..."
constexpr int kValueDoesNotFit = 44;    // "Der Wert für %s paßt nicht ..."
// Tracks past this number have no cell, so drawing and programming stop at 25 even for a longer
// disc.
constexpr int kGridCells = 25;

// The transport keys' pictures in database mode, by control id 200 to 207.
constexpr int kDatabasePictures[8] = {217, 213, 219, 220, 218, 214, 215, 216};

// The buffer starts zeroed, so an id that cannot be loaded yields an empty string. Texts are cut
// at 255 characters.
std::string Text(UINT id) {
  char text[256] = {};
  LoadString(rt::ProgramInstance(), id, text, sizeof text);
  return text;
}

Catalogue Tables(PlayerWindow& w) { return Catalogue(w.discTable.get(), w.trackTable.get(), &w.indexRotation); }

// A stored order outside 1 to 3 counts as 1, so 0 or 7 both sort by the first order.
int SortOrder(const PlayerWindow& w) { return w.sortOrder >= 1 && w.sortOrder <= 3 ? w.sortOrder : 1; }

// Callers pass a newly allocated dialog and must not touch it afterwards: without an application
// object it is deleted here as soon as it has run.
int RunDialog(fw::Dialog* d) {
  if (fw::Application* app = fw::GetApplication()) return app->ExecDialog(d);
  int result = d->Execute();
  delete d;
  return result;
}

// Ids 200 to 206 have their own case; 207, like any other id, gives the eject key.
PlayerButton* TransportKey(PlayerWindow& w, int id) {
  switch (id) {
    case PlayerWindow::kPlay: return w.playButton;
    case PlayerWindow::kStop: return w.stopButton;
    case PlayerWindow::kNext: return w.nextButton;
    case PlayerWindow::kPrevious: return w.previousButton;
    case PlayerWindow::kPause: return w.pauseButton;
    case PlayerWindow::kForward: return w.forwardButton;
    case PlayerWindow::kRewind: return w.rewindButton;
    default: return w.ejectButton;
  }
}

void ReportWriteFailure(PlayerWindow& w, const Catalogue* c = nullptr) {
  const std::string field = c ? c->RefusedField() : std::string();
  if (field.empty()) {
    ShowMessage(&w, "dlg_MessageL", MessageDialog::kKeepCaption, kWriteFailed, PlayerDialog::kCentreOnParent);
    return;
  }
  // Refused before anything was written: the message says which value.
  if (field == "TOT_ZEIT" || field == "ZEIT") {
    ShowMessage(&w, "dlg_MessageB", MessageDialog::kKeepCaption, kDiscTooLong, PlayerDialog::kCentreOnParent);
    return;
  }
  ShowMessageWithText(&w, "dlg_MessageB", MessageDialog::kKeepCaption, kValueDoesNotFit, PlayerDialog::kCentreOnParent,
                      field.c_str());
}

// Back on the record shown, wherever a search left the table. An engine
// error is left standing: the store that follows reports it.
void BackToShown(PlayerWindow& w) {
  if (w.catalogue.shownRecord == 0 || !w.discTable) return;
  if (w.discTable->RecNo() != w.catalogue.shownRecord) w.discTable->GoTo(w.catalogue.shownRecord);
}

// Slot 0 of dbProgram is unused, so the copy starts at 1 and the result is counted from 0.
std::vector<int> Program(const PlayerWindow& w) {
  std::vector<int> p;
  for (int i = 1; i <= w.dbProgramCount; ++i) p.push_back(w.dbProgram[static_cast<size_t>(i)]);
  return p;
}

// Must run while the mode switch and dbProgram still belong to the shown disc, so before another
// record is shown or shownRecord is cleared. With no disc shown it writes nothing.
void SaveDiscSettings(PlayerWindow& w) {
  if (w.catalogue.shownRecord == 0) return;
  BackToShown(w);
  if (!Tables(w).SaveDiscSettings(w.modeSwitch->Position(), Program(w))) ReportWriteFailure(w);
}

// In switch position 3 the whole grid is drawn dim first and the programmed tracks are lit over
// it; the reverse order would wipe them out. Other positions light every title.
void DrawShownGrid(PlayerWindow& w) {
  if (w.modeSwitch->Position() == 3) {
    w.DrawTitleGrid(w.trackCount, false);
    for (int i = 1; i <= w.dbProgramCount; ++i) w.DrawGridCell(w.dbProgram[static_cast<size_t>(i)], true);
  } else {
    w.DrawTitleGrid(w.trackCount, true);
  }
}

// The lookup of the disc in the drive after an action, then the panel on
// `show` (0: the disc shown before stays).
void LookUpAndShow(PlayerWindow& w, int32_t show) {
  // trackCount normally holds the shown record's count in this mode. It carries the drive's count,
  // or 0 without a readable disc, just for the lookup and is set back below.
  WORD count = 0;
  if (w.device && w.device->IsReady() && w.device->GetTrackCount(count) == 0) w.trackCount = static_cast<int16_t>(count);
  else w.trackCount = 0;
  LookUpDisc(w);
  if (show != 0 && w.discTable) {
    w.discTable->GoTo(show);
    // A failed jump must not leave its error standing for a later table operation.
    DbError = 0;
    ShowCatalogueDisc(w);
  } else {
    BackToShown(w);
    // A shown disc of 30 tracks gives 25 here, one per grid cell.
    w.trackCount = std::min<int16_t>(w.catalogue.shownTrackCount, kGridCells);
  }
}

void Browse(PlayerWindow& w, int id) {
  Catalogue c = Tables(w);
  if (w.catalogue.shownRecord == 0) {
    w.ShowError();
    return;
  }
  w.SetBusy(true);
  // The settings are stored before the table moves, while the switch and program are still those
  // of the disc being left.
  SaveDiscSettings(w);
  // First, Last and Skip follow the active index, so the chosen order is in force only until
  // RotateBack. The steps between must not return early.
  c.RotateTo(SortOrder(w));
  switch (id) {
    case PlayerWindow::kPrevious: w.discTable->First(); break;
    case PlayerWindow::kNext: w.discTable->Last(); break;
    case PlayerWindow::kRewind: w.discTable->Skip(-1); break;
    default: w.discTable->Skip(1); break;
  }
  // Stepping past either end may set an error; it is cleared so that browsing simply stops there.
  DbError = 0;
  ShowCatalogueDisc(w);
  c.RotateBack();
  w.SetBusy(false);
}

void OnDatabaseModeSwitch(PlayerWindow& w) {
  if (w.modeSwitch->Position() == 3) {
    // Choosing position 3 starts an empty program, which the track keys then fill. Nothing is
    // written to the table until SaveDiscSettings next runs.
    w.dbProgram.fill(0);
    w.dbProgramCount = 0;
  }
  DrawShownGrid(w);
}

// Appends a track to the program in the order pressed. With tracks 3 and 7 entered, 7 again is
// refused, while 5 becomes entry 3. Tracks beyond the disc or the grid, and entries beyond the 25
// usable slots, are refused too.
void OnDatabaseTrack(PlayerWindow& w, int t) {
  bool chosen = std::find(w.dbProgram.begin() + 1, w.dbProgram.begin() + 1 + w.dbProgramCount, t) !=
                w.dbProgram.begin() + 1 + w.dbProgramCount;
  if (t < 1 || t > w.catalogue.shownTrackCount || t > kGridCells || chosen ||
      w.dbProgramCount >= static_cast<int>(w.dbProgram.size()) - 1) {
    w.ShowError();
    return;
  }
  w.dbProgram[static_cast<size_t>(++w.dbProgramCount)] = static_cast<int16_t>(t);
  w.DrawGridCell(t, true);
}

void ListAction(PlayerWindow& w) {
  SaveDiscSettings(w);
  if (!w.catalogue.open) {
    w.ShowError();
    return;
  }
  RunDialog(new ListDialog(&w, w.discTable.get(), w.trackTable.get(), SortOrder(w), Text(kTrackTitle)));
  Catalogue c = Tables(w);
  // The record on which the dialog leaves the table becomes the disc shown; with an empty
  // catalogue 0 is passed.
  LookUpAndShow(w, c.HasDiscs() ? c.CurrentRecord() : 0);
}

void SortAction(PlayerWindow& w) {
  SaveDiscSettings(w);
  // The dialog works on a local copy, so anything but OK leaves the window's sort order as it was.
  // The shown disc stays, and the new order takes effect at the next browsing step.
  BYTE order = static_cast<BYTE>(SortOrder(w));
  if (RunDialog(new SortDialog(&w, order)) == IDOK) w.sortOrder = order;
  LookUpAndShow(w, 0);
}

}  // namespace

namespace {
void ToggleMode(PlayerWindow& w);
}

// With no record shown, the line falls back on discInfo and drops the separator when the performer
// is empty.
std::string DatabaseDiscLine(const PlayerWindow& w) {
  if (w.catalogue.shownRecord == 0) {
    std::string title = w.discInfo.title, performer = w.discInfo.performer;
    return performer.empty() ? title : performer + " - " + title;
  }
  return w.catalogue.shownPerformer + " - " + w.catalogue.shownTitle;
}

void ShowCatalogueDisc(PlayerWindow& w) {
  Catalogue c = Tables(w);
  // Without a current record the panel and shownRecord stay as they were, which is why ToggleMode
  // clears shownRecord beforehand.
  if (!c.HasDiscs() || !c.HasCurrentDisc()) return;
  DiscRecord d = c.ReadDisc();
  w.catalogue.shownRecord = c.CurrentRecord();
  w.catalogue.shownTitle = d.title;
  w.catalogue.shownPerformer = d.performer;
  w.catalogue.shownTrackCount = static_cast<int16_t>(std::clamp(d.trackCount, 0, 99));
  w.trackDisplay->SetValue(d.trackCount);
  // The two counts differ for long discs: with 30 tracks shownTrackCount is 30, but trackCount is
  // 25.
  w.trackCount = static_cast<int16_t>(std::min(d.trackCount, kGridCells));
  // "61:07" puts 61 on the minute display and 7 on the second display. Without a colon the whole
  // text is read as minutes and the seconds are 0.
  size_t colon = d.totalTime.find(':');
  w.minuteDisplay->SetValue(NumberOf(d.totalTime.substr(0, colon)));
  w.secondDisplay->SetValue(colon == std::string::npos ? 0 : NumberOf(d.totalTime.substr(colon + 1)));
  w.modeSwitch->SetPosition(d.mode);
  // The previous disc's program is cleared even when this disc has none, so its tracks cannot be
  // saved with the new record.
  w.dbProgram.fill(0);
  w.dbProgramCount = 0;
  if (w.modeSwitch->Position() == 3) {
    for (int t : ReadProgram(d.program, Catalogue::kMostProgram)) w.dbProgram[static_cast<size_t>(++w.dbProgramCount)] = static_cast<int16_t>(t);
  }
  DrawShownGrid(w);
  w.DrawDiscLine(0, false);
  w.DrawModeIndicators();
}

void PaintDatabasePanel(PlayerWindow& w) {
  if (w.catalogue.shownRecord != 0) DrawShownGrid(w);
}

void ToggleDatabaseMode(PlayerWindow& w) {
  // panelMode holds one value for both layout and mode, so the small layout is undone before
  // database mode overwrites it.
  if (w.panelMode == PlayerWindow::kSmallPanel) w.ToggleSmallLayout();
  w.SetBusy(true);
  // ToggleMode returns from several places; keeping it between the two SetBusy calls ends the busy
  // state on each path.
  ToggleMode(w);
  w.SetBusy(false);
}

namespace {

void ToggleMode(PlayerWindow& w) {
  if (w.panelMode != PlayerWindow::kDatabasePanel) {
    w.panelMode = PlayerWindow::kDatabasePanel;
    SetWindowText(w.Handle(), Text(kDatabaseCaption).c_str());
    for (int id = PlayerWindow::kPlay; id <= PlayerWindow::kEject; ++id)
      TransportKey(w, id)->SetPicture(kDatabasePictures[id - PlayerWindow::kPlay]);
    w.catalogue.shownRecord = 0;
    Catalogue c = Tables(w);
    // The disc in the drive when it is catalogued, else the first in order.
    if (!(w.discKnown && c.FindDisc(w.catalogue.identity))) {
      c.RotateTo(SortOrder(w));
      if (c.HasDiscs()) w.discTable->First();
      c.RotateBack();
    }
    DbError = 0;
    ShowCatalogueDisc(w);
    w.DrawTrackLine(0, true);
    return;
  }
  w.panelMode = PlayerWindow::kFullPanel;
  SetWindowText(w.Handle(), "Diskora");
  for (int id = PlayerWindow::kPlay; id <= PlayerWindow::kEject; ++id) TransportKey(w, id)->SetPicture(id);
  SaveDiscSettings(w);
  w.catalogue.shownRecord = 0;
  WORD count = 0;
  if (w.device && w.device->IsReady() && w.device->GetTrackCount(count) == 0) w.trackCount = static_cast<int16_t>(count);
  else w.trackCount = 0;
  // The switch showed the catalogue's disc: back to the player's mode first, so
  // that the lookup's stored mode of the disc in the drive is a change it sees.
  w.modeSwitch->SetPosition(w.playMode + 1);
  LookUpDisc(w);
  w.DrawDiscLine(0, false);
  bool running = w.deviceMode == MCI_MODE_PLAY || w.deviceMode == MCI_MODE_PAUSE;
  if (w.deviceMode == MCI_MODE_PLAY) w.DrawTrackLine(0, false);
  w.modeSwitch->SetPosition(w.playMode + 1);
  w.DrawModeIndicators();
  if (w.deviceMode == MCI_MODE_OPEN) return;
  if (w.playMode == PlayerWindow::kProgramPlay) w.DrawProgramGrid();
  else if (w.playMode == PlayerWindow::kShufflePlay && running) w.DrawShuffleGrid();
  else if (running) w.DrawTitleGrid(w.currentTrack, false);
  else w.DrawTitleGrid(w.trackCount, true);
}

}  // namespace

namespace {
// A disc with CD-Text proposes its own titles; they reach the catalogue only
// if the user confirms the dialog.
void PrefillFromDiscText(PlayerWindow& w, DiscInfo& info, std::vector<TrackEntry>& titles) {
  std::string title, performer, trackTitle, trackPerformer;
  w.device->GetDiscText(0, title, performer);
  std::vector<std::string> trackTitles, trackPerformers;
  for (size_t i = 1; i <= titles.size(); ++i) {
    trackTitle.clear();
    trackPerformer.clear();
    w.device->GetDiscText(static_cast<BYTE>(i), trackTitle, trackPerformer);
    trackTitles.push_back(trackTitle);
    trackPerformers.push_back(trackPerformer);
  }
  DiscDialog::Prefill(info, titles, title, performer, trackTitles, trackPerformers);
}

// The MusicBrainz id of the disc in the drive, or "" when the drive cannot
// give its table of contents.
std::string MusicBrainzIdInDrive(PlayerWindow& w) {
  FrameToc frames;
  if (!w.device || !w.device->GetFrameToc(frames.starts, frames.leadout)) return {};
  return MusicBrainzDiscId(frames).id;
}

DiscDialog* DiscDialogFor(PlayerWindow& w, DiscInfo& info, std::vector<TrackEntry>& titles, std::string id) {
  auto* dialog = new DiscDialog(&w, info, titles);
  dialog->musicBrainzId = std::move(id);
  return dialog;
}
}  // namespace

void EnterDisc(PlayerWindow& w) {
  DiscToc toc;
  // The identity, lengths and track count are taken once, here: a disc
  // swapped while the dialog is open cannot mix two discs in one record.
  if (!w.catalogue.open || !ReadDiscToc(w, toc)) {
    w.ShowError();
    return;
  }
  SaveDiscSettings(w);
  std::string identity = DiscIdentity(toc);
  Catalogue c = Tables(w);
  // As the lookup finds it: identities that differ only in their separators
  // are the same disc, already stored.
  if (c.FindDisc(identity)) {
    BackToShown(w);
    ShowMessage(&w, "dlg_MessageL", MessageDialog::kKeepCaption, kAlreadyStored, PlayerDialog::kCentreOnParent);
    return;
  }
  BackToShown(w);
  std::vector<TrackEntry> titles;
  const std::string format = Text(kTrackTitle);
  for (int i = 1; i <= toc.trackCount; ++i) {
    char title[64];
    wsprintf(title, format.c_str(), i);
    titles.push_back(TrackEntry{title, std::nullopt});
  }
  DiscInfo info{};
  info.isNew = 1;
  PrefillFromDiscText(w, info, titles);
  int32_t written = 0;
  if (RunDialog(DiscDialogFor(w, info, titles, MusicBrainzIdInDrive(w))) == IDOK) {
    int32_t number = 0;
    if (c.WriteNewDisc(info, toc, titles, &number) && c.FindDisc(identity)) written = c.CurrentRecord();
    else ReportWriteFailure(w, &c);
  }
  LookUpAndShow(w, written);
}

void EditDisc(PlayerWindow& w) {
  Catalogue c = Tables(w);
  if (w.catalogue.shownRecord == 0 || !c.HasCurrentDisc()) {
    w.ShowError();
    return;
  }
  SaveDiscSettings(w);
  DiscRecord d = c.ReadDisc();
  DiscInfo info{};
  std::strncpy(info.title, d.title.c_str(), sizeof info.title - 1);
  std::strncpy(info.performer, d.performer.c_str(), sizeof info.performer - 1);
  std::strncpy(info.remark, d.remark.c_str(), sizeof info.remark - 1);
  std::vector<TrackEntry> titles = c.LoadTrackTitles(d.trackCount, Text(kTrackTitle));
  info.isNew = 0;
  // The id belongs to the disc shown only when that is the disc in the drive.
  DiscToc toc;
  std::string id = ReadDiscToc(w, toc) && DiscIdentity(toc) == d.identity ? MusicBrainzIdInDrive(w) : std::string();
  if (RunDialog(DiscDialogFor(w, info, titles, id)) != IDOK) return;
  BackToShown(w);
  if (!c.WriteEditedDisc(info, titles)) ReportWriteFailure(w, &c);
  w.catalogue.shownTitle = info.title;
  w.catalogue.shownPerformer = info.performer;
  w.DrawDiscLine(0, false);
}

// Returns false for ids it does not handle, such as the options key (209), leaving them to the
// caller.
bool DatabaseCommand(PlayerWindow& w, int id) {
  switch (id) {
    case PlayerWindow::kPlay: ListAction(w); return true;
    case PlayerWindow::kStop: EditDisc(w); return true;
    case PlayerWindow::kPause: SortAction(w); return true;
    case PlayerWindow::kEject: EnterDisc(w); return true;
    case PlayerWindow::kNext:
    case PlayerWindow::kPrevious:
    case PlayerWindow::kForward:
    case PlayerWindow::kRewind: Browse(w, id); return true;
    case PlayerWindow::kModeSwitch: OnDatabaseModeSwitch(w); return true;
    default: break;
  }
  // Track keys and typed numbers (low byte 221 and up).
  if ((id & 0xFF) >= 221) {
    // Id 225 gives track 5. The low byte can yield at most 35, and OnDatabaseTrack refuses what
    // the disc or grid lacks.
    OnDatabaseTrack(w, (id & 0xFF) - 220);
    return true;
  }
  return false;
}

}  // namespace diskorax
