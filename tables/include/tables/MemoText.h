// MemoText: the channel through which memo texts pass between the engine and the host.
//
// The channel is a file on disk that the host binds by name before it opens a table with
// memo fields. Reading a memo leaves the memo's bytes in that file; writing a memo takes
// the file's whole content as the new text. Data moves through MemoBuffer, 512 bytes at a
// time, so that no memo is ever held in memory as a whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

extern uint8_t MemoBuffer[512];

class MemoTextChannel {
 public:
  ~MemoTextChannel();
  void Bind(const std::string& name);
  const std::string& Name() const { return name_; }
  bool IsBound() const { return !name_.empty(); }

  // Each returns 0 or the failure's code (102 unbound, else a system error number).
  int Rewrite();  // open for output, empty
  int Write(size_t n);  // append n bytes of MemoBuffer
  int Reset();  // open for input at the start
  int Read(size_t& n);  // fill MemoBuffer with the next bytes; n = 0 at the end
  bool AtEnd();
  int64_t Size();  // -1 on failure
  void Close();

 private:
  std::string name_;
  int fd_ = -1;
};

extern MemoTextChannel MemoText;
