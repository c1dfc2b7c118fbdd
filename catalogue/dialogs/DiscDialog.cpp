/*
 * Lets the user edit one disc's texts and page through its tracks, working directly on the
 * caller's DiscInfo and track list through references. ShowPage fills the rows from the list and
 * StorePage writes them back; both find their tracks from the current page. Each page change
 * therefore stores first, then moves page, then shows. Ok stores the disc's own texts and the last
 * page before it closes the dialog.
 */
#include "catalogue/dialogs/DiscDialog.h"

#include <cstring>

#include "dialogs3d/PlayerDialog.h"
#include "dialogs3d/ShowMessage.h"
#include "runtime/module.h"
#include "runtime/windows.h"

namespace diskorax {

namespace {
constexpr UINT kNewDiscCaption = 10;   // "Neue CD aufnehmen"
constexpr int kTitleMissing = 8;       // "Der Titel muß eingetragen sein."
constexpr int kTextWidth = 40, kRemarkWidth = 20;

// Zeroes the whole buffer first, so no bytes of a longer earlier text stay behind the new one;
// copying at most size - 1 characters keeps the terminator.
void CopyText(char* to, size_t size, const std::string& text) {
  std::memset(to, 0, size);
  std::strncpy(to, text.c_str(), size - 1);
}
}  // namespace

const fw::MessageMap DiscDialog::kMessageMap{&fw::Dialog::kMessageMap, {
    fw::OnChild<&DiscDialog::OnPreviousPage>(kPreviousPage),
    fw::OnChild<&DiscDialog::OnNextPage>(kNextPage),
}};

DiscDialog::DiscDialog(fw::Window* parent, DiscInfo& disc, std::vector<TrackEntry>& tracks)
    : fw::Dialog(parent, "DLG_EDIT"), tracks_(tracks), disc_(disc) {}

void DiscDialog::Prefill(DiscInfo& disc, std::vector<TrackEntry>& tracks, const std::string& title,
                         const std::string& performer, const std::vector<std::string>& trackTitles,
                         const std::vector<std::string>& trackPerformers) {
  if (!title.empty()) CopyText(disc.title, sizeof disc.title, title.substr(0, kTextWidth));
  if (!performer.empty()) CopyText(disc.performer, sizeof disc.performer, performer.substr(0, kTextWidth));
  // The list keeps its length: surplus titles are dropped, so the caller must have sized it to the
  // disc's tracks beforehand.
  for (size_t i = 0; i < trackTitles.size() && i < tracks.size(); ++i)
    if (!trackTitles[i].empty()) tracks[i].title = trackTitles[i].substr(0, kTextWidth);
  for (size_t i = 0; i < trackPerformers.size() && i < tracks.size(); ++i)
    if (!trackPerformers[i].empty()) tracks[i].performer = trackPerformers[i].substr(0, kTextWidth);
}

void DiscDialog::SetupWindow() {
  fw::Dialog::SetupWindow();
  HWND self = Handle();
  // Texts longer than the catalogue's fields would be cut without notice.
  SendDlgItemMessage(self, kTitle, EM_LIMITTEXT, kTextWidth, 0);
  SendDlgItemMessage(self, kPerformer, EM_LIMITTEXT, kTextWidth, 0);
  SendDlgItemMessage(self, kRemark, EM_LIMITTEXT, kRemarkWidth, 0);
  for (int r = 1; r <= kRows; ++r) {
    SendDlgItemMessage(self, kRowTitle + r, EM_LIMITTEXT, kTextWidth, 0);
    SendDlgItemMessage(self, kRowPerformer + r, EM_LIMITTEXT, kTextWidth, 0);
  }
  // ShowPage reads page, so it is set back before the rows are filled.
  page = 0;
  ShowPage();
  SetDlgItemText(self, kTitle, disc_.title);
  SetDlgItemText(self, kPerformer, disc_.performer);
  SetDlgItemText(self, kRemark, disc_.remark);
  SetDlgItemText(self, kMusicBrainzId, musicBrainzId.c_str());
  if (disc_.isNew == 1) {
    char caption[128];
    LoadString(rt::ProgramInstance(), kNewDiscCaption, caption, sizeof caption);
    SetWindowText(self, caption);
  }
}

void DiscDialog::ShowPage() {
  HWND self = Handle();
  for (int r = 1; r <= kRows; ++r) {
    // Tracks count from 1 across the pages: row 3 of page 1 is track 8 * 1 + 3 = 11, held in
    // tracks_[10].
    size_t a = static_cast<size_t>(kRows * page + r);
    HWND title = GetDlgItem(self, kRowTitle + r), performer = GetDlgItem(self, kRowPerformer + r);
    // Rows past the last track are emptied as well as disabled, since they may still show the
    // texts of the page before.
    if (a > tracks_.size()) {
      SetDlgItemText(self, kRowTitle + r, "");
      SetDlgItemText(self, kRowPerformer + r, "");
      SetDlgItemText(self, kRowLabel + r, "");
      EnableWindow(title, FALSE);
      EnableWindow(performer, FALSE);
      continue;
    }
    EnableWindow(title, TRUE);
    EnableWindow(performer, TRUE);
    char label[16];
    wsprintf(label, "%i.", static_cast<int>(a));
    SetDlgItemText(self, kRowLabel + r, label);
    const TrackEntry& e = tracks_[a - 1];
    SetDlgItemText(self, kRowTitle + r, e.title.c_str());
    SetDlgItemText(self, kRowPerformer + r, e.performer.value_or("").c_str());
  }
}

// The count given to GetDlgItemText includes the terminator, hence most + 1; with the 256-byte
// buffer, most may be 255 at the highest.
std::string DiscDialog::ItemText(int id, int most) {
  char text[256] = {};
  GetDlgItemText(Handle(), id, text, most + 1);
  return text;
}

// Writes the rows of the current page into the track list, top to bottom. At the first row without
// a title it shows the message, puts the focus there and returns false, and the caller must then
// stay on the page. Rows above that one are already stored by then.
bool DiscDialog::StorePage() {
  for (int r = 1; r <= kRows; ++r) {
    size_t a = static_cast<size_t>(kRows * page + r);
    if (a > tracks_.size()) break;
    std::string title = ItemText(kRowTitle + r, kTextWidth);
    if (title.empty()) {
      ShowMessage(this, "dlg_MessageL", MessageDialog::kKeepCaption, kTitleMissing, PlayerDialog::kCentreOnParent);
      SetFocus(GetDlgItem(Handle(), kRowTitle + r));
      return false;
    }
    TrackEntry& e = tracks_[a - 1];
    e.title = title;
    std::string performer = ItemText(kRowPerformer + r, kTextWidth);
    // An empty field removes the performer instead of storing an empty text, so the track counts
    // as having none of its own.
    if (performer.empty()) e.performer.reset();
    else e.performer = performer;
  }
  return true;
}

void DiscDialog::OnPreviousPage(fw::Message& m) {
  m.result = 0;
  if (page == 0) {
    MessageBeep(MB_ICONEXCLAMATION);
    return;
  }
  if (!StorePage()) return;
  --page;
  ShowPage();
}

void DiscDialog::OnNextPage(fw::Message& m) {
  m.result = 0;
  // Index of the last page: 16 tracks give 15 / 8 = 1, 17 give 2. The empty list is handled apart
  // because size() - 1 is unsigned and would wrap around.
  int last = tracks_.empty() ? 0 : static_cast<int>((tracks_.size() - 1) / kRows);
  if (page >= last) {
    MessageBeep(MB_ICONEXCLAMATION);
    return;
  }
  // Must come before page changes, or the rows on screen would be written to the tracks of the
  // next page.
  if (!StorePage()) return;
  ++page;
  ShowPage();
}

void DiscDialog::Ok(fw::Message& m) {
  m.result = 0;
  // Without a title or a performer the dialog stays open, as it is.
  std::string title = ItemText(kTitle, kTextWidth);
  if (title.empty()) return;
  CopyText(disc_.title, sizeof disc_.title, title);
  std::string performer = ItemText(kPerformer, kTextWidth);
  if (performer.empty()) return;
  CopyText(disc_.performer, sizeof disc_.performer, performer);
  // An emptied remark is a deleted one.
  CopyText(disc_.remark, sizeof disc_.remark, ItemText(kRemark, kRemarkWidth));
  // A track without a title on the current page keeps the dialog open, though the disc's texts are
  // already stored by now.
  if (StorePage()) EndWith(IDOK);
}

}  // namespace diskorax
