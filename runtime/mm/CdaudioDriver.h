// One open "cdaudio" device: MCI commands on a drive. See CdaudioDriver.cpp for
// how plays, pauses and notifications behave.
#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "mm/Drive.h"
#include "mm/DriveLock.h"
#include "runtime/mmsystem.h"

namespace rt::mm {

class CdaudioDriver {
 public:
  // `source` as rt::ConfiguredCdDrive() describes it. On failure sets *error to
  // MCIERR_MUST_USE_SHAREABLE or MCIERR_CANNOT_LOAD_DRIVER.
  static std::unique_ptr<CdaudioDriver> Open(const std::string& source, bool shareable, MCIDEVICEID id,
                                             MCIERROR* error);
  ~CdaudioDriver();

  MCIERROR Command(UINT message, DWORD flags, DWORD_PTR params);
  void Close(DWORD flags, DWORD_PTR params);   // aborts a pending notification

  Drive* drive() { return drive_.get(); }

 private:
  CdaudioDriver(MCIDEVICEID id) : id_(id) {}

  MCIERROR Play(DWORD flags, MCI_PLAY_PARMS* p);
  MCIERROR Pause(DWORD flags, MCI_GENERIC_PARMS* p);
  MCIERROR Stop(DWORD flags, MCI_GENERIC_PARMS* p);
  MCIERROR Seek(DWORD flags, MCI_SEEK_PARMS* p);
  MCIERROR Set(DWORD flags, MCI_SET_PARMS* p);
  MCIERROR Status(DWORD flags, MCI_STATUS_PARMS* p);
  MCIERROR Info(DWORD flags, MCI_INFO_PARMS* p);

  DWORD Mode();
  bool Ready();                                  // refreshes; true with a readable disc
  MCIERROR ToLsn(DWORD value, int32_t* lsn) const;
  DWORD FromLsn(int32_t lsn) const;
  DWORD Length(int32_t frames) const;

  // Notifications. One may be pending: that of the running (or paused) play.
  void Post(DWORD callback, WPARAM code);
  void NotifyNow(DWORD flags, DWORD callback);   // a command done at once
  void EndPending(WPARAM code);                  // abort or supersede the pending one
  void OnPlayEnd(uint32_t session, bool ok);     // any thread

  const MCIDEVICEID id_;
  DWORD timeFormat_ = MCI_FORMAT_MSF;
  uint32_t session_ = 0;        // of the last play started

  std::mutex notifyMutex_;      // guards pending_; never held while calling the drive
  struct Pending {
    bool active = false;
    DWORD callback = 0;
    uint32_t session = 0;
  } pending_;

  std::unique_ptr<DriveLock> lock_;
  std::unique_ptr<Drive> drive_;   // last: goes first, with its thread
};

}  // namespace rt::mm
