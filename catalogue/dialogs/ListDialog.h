// ListDialog ("DLG_LIST"): one disc of the catalogue with all its tracks in
// three tab columns, and steps to the previous and next disc in the sort
// order. The disc table stays on the disc shown last.
#pragma once

#include <cstdint>
#include <string>

#include "dialogs3d/PlayerDialog.h"
#include "tables/DbTable.h"

namespace diskorax {

class ListDialog : public PlayerDialog {
 public:
  static constexpr int kTitle = 101, kPerformer = 102, kRemark = 103, kTracks = 104;
  static constexpr int kTrackCount = 105, kTotalTime = 106;
  static constexpr int kPreviousDisc = 215, kNextDisc = 214;

  // `trackFormat` ("Titel %i") names the tracks that have no record.
  ListDialog(fw::Window* parent, DbTable* discs, DbTable* tracks, int sortOrder, std::string trackFormat);
  void SetupWindow() override;

 private:
  void Fill();
  void Step(int n);
  void OnPreviousDisc(fw::Message& m);
  void OnNextDisc(fw::Message& m);

  DbTable* discs_;
  DbTable* tracks_;
  int sortOrder_;
  uint8_t rotation_ = 0;
  std::string trackFormat_;

  FW_MESSAGE_MAP()
};

}  // namespace diskorax
