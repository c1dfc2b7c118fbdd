// Objects for controls of the standard classes "ListBox" and "ComboBox".
// Transfer passes a pointer to a ListData record: its strings fill the control
// (Set) and the selection comes back in it (Get).
#pragma once

#include <string>
#include <vector>

#include "framework/Control.h"

namespace fw {

struct ListData {
  std::vector<std::string> strings;
  int selection = -1;
  std::string text;   // combo boxes: the edit field's text
};

class ListBox : public Control {
 public:
  ListBox(Window* parent, int id, int x, int y, int w, int h);
  ListBox(Window* parent, int resourceId);
  const char* GetClassName() const override { return "ListBox"; }

  int AddString(const char* s);
  int InsertString(const char* s, int index);
  int DeleteString(int index);
  void ClearList();
  int GetCount() const;
  int GetSelIndex() const;
  int SetSelIndex(int index);
  std::string GetString(int index) const;
  void SetTabStops(const std::vector<int>& dialogUnits);
  size_t Transfer(void* buffer, TransferDirection direction) override;
};

class ComboBox : public Control {
 public:
  ComboBox(Window* parent, int id, int x, int y, int w, int h, DWORD comboStyle);
  ComboBox(Window* parent, int resourceId);
  const char* GetClassName() const override { return "ComboBox"; }

  int AddString(const char* s);
  void ClearList();
  int GetCount() const;
  int GetSelIndex() const;
  int SetSelIndex(int index);
  std::string GetString(int index) const;
  size_t Transfer(void* buffer, TransferDirection direction) override;
};

}  // namespace fw
