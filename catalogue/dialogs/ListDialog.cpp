/*
 * Shows one disc's record and its tracks, and moves through the disc table in the chosen sort
 * order. The position of the disc table decides what is shown: SetupWindow makes sure there is
 * one, Step moves it, and Fill reads the disc at it. With no discs in the catalogue, Fill is not
 * called and the arrows only beep.
 */
#include "catalogue/dialogs/ListDialog.h"

#include <cstdio>

#include "catalogue/Catalogue.h"
#include "runtime/windows.h"

namespace diskorax {

const fw::MessageMap ListDialog::kMessageMap{&PlayerDialog::kMessageMap, {
    fw::OnChild<&ListDialog::OnPreviousDisc>(kPreviousDisc),
    fw::OnChild<&ListDialog::OnNextDisc>(kNextDisc),
}};

ListDialog::ListDialog(fw::Window* parent, DbTable* discs, DbTable* tracks, int sortOrder, std::string trackFormat)
    : PlayerDialog(parent, "DLG_LIST", 0),
      discs_(discs),
      tracks_(tracks),
      sortOrder_(sortOrder),
      trackFormat_(std::move(trackFormat)) {}

void ListDialog::SetupWindow() {
  PlayerDialog::SetupWindow();
  // The time column starts a little left of 270, so that the scroll bar
  // beside the rows leaves a time of 74:59 whole.
  int stops[3] = {15, 160, 262};
  SendDlgItemMessage(Handle(), kTracks, LB_SETTABSTOPS, 3, reinterpret_cast<LPARAM>(stops));
  if (Catalogue(discs_, tracks_).HasDiscs()) {
    // Record number 0 is taken as no current disc, so the first one is chosen; otherwise the
    // dialog opens on the disc the table already stands on.
    if (discs_->RecNo() == 0) discs_->First();
    Fill();
  }
}

void ListDialog::Fill() {
  HWND self = Handle();
  Catalogue c(discs_, tracks_);
  DiscRecord d = c.ReadDisc();
  // Redrawing is off while the rows are replaced, to avoid flicker; it must be turned on again
  // below, and the list invalidated so that the new rows are painted.
  SendDlgItemMessage(self, kTracks, WM_SETREDRAW, FALSE, 0);
  SetDlgItemText(self, kTitle, d.title.c_str());
  SetDlgItemText(self, kPerformer, d.performer.c_str());
  SetDlgItemText(self, kRemark, d.remark.c_str());
  SetDlgItemText(self, kTotalTime, d.totalTime.c_str());
  SetDlgItemText(self, kTrackCount, std::to_string(d.trackCount).c_str());
  // A disc whose track records are missing shows its rows named, never the
  // rows of the disc before.
  SendDlgItemMessage(self, kTracks, LB_RESETCONTENT, 0, 0);
  std::vector<TrackRow> rows = c.LoadTrackRows();
  for (size_t i = 0; i < rows.size(); ++i) {
    int t = static_cast<int>(i) + 1;
    std::string title = rows[i].title;
    if (title.empty()) {
      char fallback[64];
      // The format must take exactly one int: "Titel %i" names row 3 "Titel 3". Names longer than
      // 63 characters are cut.
      std::snprintf(fallback, sizeof fallback, trackFormat_.c_str(), t);
      title = fallback;
    }
    std::string row = std::to_string(t) + ".\t" + title + "\t" + rows[i].performer + "\t" + rows[i].time;
    SendDlgItemMessage(self, kTracks, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row.c_str()));
  }
  SendDlgItemMessage(self, kTracks, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(GetDlgItem(self, kTracks), nullptr, TRUE);
}

void ListDialog::Step(int n) {
  Catalogue c(discs_, tracks_, &rotation_);
  if (!c.HasDiscs()) {
    MessageBeep(MB_ICONEXCLAMATION);
    return;
  }
  // The sort order must be in place before Skip, which follows the master index. RotateBack below
  // undoes it whether or not a disc was found.
  c.RotateTo(sortOrder_);
  discs_->Skip(n);
  bool atEnd = n < 0 ? discs_->Bof() : discs_->Eof();
  // At either end the dialog only beeps and leaves the texts of the last disc on display.
  if (atEnd) MessageBeep(MB_ICONEXCLAMATION);
  else Fill();
  c.RotateBack();
}

void ListDialog::OnPreviousDisc(fw::Message& m) {
  m.result = 0;
  Step(-1);
}

void ListDialog::OnNextDisc(fw::Message& m) {
  m.result = 0;
  Step(1);
}

}  // namespace diskorax
