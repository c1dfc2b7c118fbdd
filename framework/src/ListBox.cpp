/*
 * Wraps the standard list box and combo box as thin message senders, and moves their contents
 * through a transfer buffer. The buffer holds a pointer to a ListData record, not the record
 * itself, so Transfer takes up one pointer however long the list is. On Set both classes go
 * through Fill; on Get the selection comes back, and for a combo box its text too, while the
 * record's strings stay as they were.
 */
#include "framework/ListBox.h"

#include <cstring>
#include <vector>

#include "runtime/controls.h"

namespace fw {

namespace {

// The length is asked for first because the text message carries no buffer size. A negative reply,
// as for an index out of range, gives an empty string.
std::string ItemText(HWND h, UINT lenMsg, UINT textMsg, int index) {
  LRESULT n = SendMessage(h, lenMsg, static_cast<WPARAM>(index), 0);
  if (n < 0) return {};
  std::vector<char> buf(static_cast<size_t>(n) + 1, '\0');
  SendMessage(h, textMsg, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(buf.data()));
  return std::string(buf.data());
}

ListData* DataAt(void* buffer) {
  ListData* p;
  // Copied as bytes, since the pointer's place in the buffer need not be aligned.
  std::memcpy(&p, buffer, sizeof p);
  return p;
}

// A list box or combo box object takes the record's strings and selection.
template <class List>
void Fill(List& list, const ListData& d) {
  list.ClearList();
  for (const std::string& s : d.strings) list.AddString(s.c_str());
  // Comes last: clearing the list drops the selection, and an index only means something once the
  // strings are in. An index of -1 selects nothing.
  list.SetSelIndex(d.selection);
}

}  // namespace

ListBox::ListBox(Window* parent, int id, int x, int y, int w, int h)
    : Control(parent, id, nullptr, x, y, w, h) {
  // LBS_STANDARD includes LBS_SORT, so AddString places by order and returns the resulting index,
  // while InsertString uses the index given.
  Attr.style |= LBS_STANDARD;
}

ListBox::ListBox(Window* parent, int resourceId) : Control(parent, resourceId) {}

int ListBox::AddString(const char* s) {
  return static_cast<int>(SendMessage(Handle(), LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s)));
}
int ListBox::InsertString(const char* s, int index) {
  return static_cast<int>(SendMessage(Handle(), LB_INSERTSTRING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(s)));
}
int ListBox::DeleteString(int index) {
  return static_cast<int>(SendMessage(Handle(), LB_DELETESTRING, static_cast<WPARAM>(index), 0));
}
void ListBox::ClearList() { SendMessage(Handle(), LB_RESETCONTENT, 0, 0); }
int ListBox::GetCount() const { return static_cast<int>(SendMessage(Handle(), LB_GETCOUNT, 0, 0)); }
int ListBox::GetSelIndex() const { return static_cast<int>(SendMessage(Handle(), LB_GETCURSEL, 0, 0)); }
int ListBox::SetSelIndex(int index) {
  return static_cast<int>(SendMessage(Handle(), LB_SETCURSEL, static_cast<WPARAM>(index), 0));
}
std::string ListBox::GetString(int index) const { return ItemText(Handle(), LB_GETTEXTLEN, LB_GETTEXT, index); }

void ListBox::SetTabStops(const std::vector<int>& dialogUnits) {
  std::vector<int> stops(dialogUnits);
  SendMessage(Handle(), LB_SETTABSTOPS, static_cast<WPARAM>(stops.size()), reinterpret_cast<LPARAM>(stops.data()));
}

size_t ListBox::Transfer(void* buffer, TransferDirection direction) {
  if (ListData* d = DataAt(buffer)) {
    if (direction == TransferDirection::Set) {
      Fill(*this, *d);
    } else if (direction == TransferDirection::Get) {
      d->selection = GetSelIndex();
    }
  }
  // The size is the same for a null record or another direction, so a caller can step on
  // regardless.
  return sizeof(ListData*);
}

ComboBox::ComboBox(Window* parent, int id, int x, int y, int w, int h, DWORD comboStyle)
    : Control(parent, id, nullptr, x, y, w, h) {
  Attr.style |= comboStyle | WS_VSCROLL;
}

ComboBox::ComboBox(Window* parent, int resourceId) : Control(parent, resourceId) {}

int ComboBox::AddString(const char* s) {
  return static_cast<int>(SendMessage(Handle(), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s)));
}
void ComboBox::ClearList() { SendMessage(Handle(), CB_RESETCONTENT, 0, 0); }
int ComboBox::GetCount() const { return static_cast<int>(SendMessage(Handle(), CB_GETCOUNT, 0, 0)); }
int ComboBox::GetSelIndex() const { return static_cast<int>(SendMessage(Handle(), CB_GETCURSEL, 0, 0)); }
int ComboBox::SetSelIndex(int index) {
  return static_cast<int>(SendMessage(Handle(), CB_SETCURSEL, static_cast<WPARAM>(index), 0));
}
std::string ComboBox::GetString(int index) const {
  return ItemText(Handle(), CB_GETLBTEXTLEN, CB_GETLBTEXT, index);
}

size_t ComboBox::Transfer(void* buffer, TransferDirection direction) {
  if (ListData* d = DataAt(buffer)) {
    if (direction == TransferDirection::Set) {
      Fill(*this, *d);
      // Done after Fill, as setting the selection also changes the text shown; an empty text keeps
      // the selected item's.
      if (!d->text.empty()) SetWindowText(Handle(), d->text.c_str());
    } else if (direction == TransferDirection::Get) {
      d->selection = GetSelIndex();
      int n = GetWindowTextLength(Handle());
      std::vector<char> buf(static_cast<size_t>(n) + 1, '\0');
      GetWindowText(Handle(), buf.data(), n + 1);
      d->text = buf.data();
    }
  }
  return sizeof(ListData*);
}

}  // namespace fw
