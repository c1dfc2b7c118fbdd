// SortDialog ("DLG_SORT"): the order in which database mode and the list step
// through the discs: 1 running number, 2 title, 3 performer.
#pragma once

#include <cstdint>

#include "framework/Dialog.h"

namespace diskorax {

class SortDialog : public fw::Dialog {
 public:
  static constexpr int kByNumber = 101, kByTitle = 102, kByPerformer = 103;

  SortDialog(fw::Window* parent, uint8_t& sortOrder);
  void SetupWindow() override;
  void Ok(fw::Message& m) override;

 private:
  uint8_t& sortOrder_;
};

}  // namespace diskorax
