// DiscDialog ("DLG_EDIT"): a disc's title, performer and remark and its track
// titles and performers, eight tracks a page, edited in place. Entering a new
// disc and editing one use the same dialog; the flows around it write the
// catalogue after OK. The disc's MusicBrainz id, when the drive holds it,
// stands read-only below the rows, to be copied for a lookup.
#pragma once

#include <string>
#include <vector>

#include "catalogue/DiscInfo.h"
#include "catalogue/TrackEntry.h"
#include "framework/Dialog.h"

namespace diskorax {

class DiscDialog : public fw::Dialog {
 public:
  static constexpr int kTitle = 101, kPerformer = 102, kRemark = 103, kMusicBrainzId = 104;
  static constexpr int kRowTitle = 110, kRowPerformer = 120, kRowLabel = 130;   // + row 1..8
  static constexpr int kPreviousPage = 215, kNextPage = 214;
  static constexpr int kRows = 8;

  DiscDialog(fw::Window* parent, DiscInfo& disc, std::vector<TrackEntry>& tracks);
  void SetupWindow() override;
  void Ok(fw::Message& m) override;

  // Texts the drive knows of the disc itself, put in before the dialog is
  // shown; an empty text keeps what is there.
  static void Prefill(DiscInfo& disc, std::vector<TrackEntry>& tracks, const std::string& title,
                      const std::string& performer, const std::vector<std::string>& trackTitles,
                      const std::vector<std::string>& trackPerformers = {});

  int16_t page = 0;
  // Shown as it is; empty when the disc is not the one in the drive.
  std::string musicBrainzId;

 private:
  void ShowPage();
  bool StorePage();
  std::string ItemText(int id, int most);
  void OnPreviousPage(fw::Message& m);
  void OnNextPage(fw::Message& m);

  std::vector<TrackEntry>& tracks_;
  DiscInfo& disc_;

  FW_MESSAGE_MAP()
};

}  // namespace diskorax
