// The multimedia layer: the media control interface (MCI) with its "cdaudio"
// device.
//
// Commands, flags, parameter blocks, error numbers and notification codes keep
// their classic values. Parameter blocks are passed by address in the last
// argument of mciSendCommand (DWORD_PTR, since our pointers are 64-bit); the
// callback window of a notification is the low word of dwCallback.
//
// Completion notifications arrive as MM_MCINOTIFY posted to the callback window:
// wParam the notification code, lParam the device id.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/export.h"
#include "runtime/types.h"

RT_API_BEGIN

using MCIDEVICEID = WORD;
using MCIERROR = DWORD;
using DWORD_PTR = uintptr_t;

// Messages and notification codes.
constexpr UINT MM_MCINOTIFY = 0x03B9;
constexpr WPARAM MCI_NOTIFY_SUCCESSFUL = 0x0001;
constexpr WPARAM MCI_NOTIFY_SUPERSEDED = 0x0002;
constexpr WPARAM MCI_NOTIFY_ABORTED = 0x0004;
constexpr WPARAM MCI_NOTIFY_FAILURE = 0x0008;

// Commands.
constexpr UINT MCI_OPEN = 0x0803;
constexpr UINT MCI_CLOSE = 0x0804;
constexpr UINT MCI_ESCAPE = 0x0805;
constexpr UINT MCI_PLAY = 0x0806;
constexpr UINT MCI_SEEK = 0x0807;
constexpr UINT MCI_STOP = 0x0808;
constexpr UINT MCI_PAUSE = 0x0809;
constexpr UINT MCI_INFO = 0x080A;
constexpr UINT MCI_GETDEVCAPS = 0x080B;
constexpr UINT MCI_SPIN = 0x080C;
constexpr UINT MCI_SET = 0x080D;
constexpr UINT MCI_STEP = 0x080E;
constexpr UINT MCI_RECORD = 0x080F;
constexpr UINT MCI_SYSINFO = 0x0810;
constexpr UINT MCI_BREAK = 0x0811;
constexpr UINT MCI_SOUND = 0x0812;
constexpr UINT MCI_SAVE = 0x0813;
constexpr UINT MCI_STATUS = 0x0814;
constexpr UINT MCI_CUE = 0x0830;
constexpr UINT MCI_LOAD = 0x0850;
constexpr UINT MCI_RESUME = 0x0855;

constexpr MCIDEVICEID MCI_ALL_DEVICE_ID = 0xFFFF;

// Flags common to all commands.
constexpr DWORD MCI_NOTIFY = 0x00000001;
constexpr DWORD MCI_WAIT = 0x00000002;
constexpr DWORD MCI_FROM = 0x00000004;
constexpr DWORD MCI_TO = 0x00000008;
constexpr DWORD MCI_TRACK = 0x00000010;

// MCI_OPEN flags.
constexpr DWORD MCI_OPEN_SHAREABLE = 0x00000100;
constexpr DWORD MCI_OPEN_ELEMENT = 0x00000200;
constexpr DWORD MCI_OPEN_ALIAS = 0x00000400;
constexpr DWORD MCI_OPEN_ELEMENT_ID = 0x00000800;
constexpr DWORD MCI_OPEN_TYPE_ID = 0x00001000;
constexpr DWORD MCI_OPEN_TYPE = 0x00002000;

constexpr UINT MCI_DEVTYPE_CD_AUDIO = 516;

// MCI_SEEK flags.
constexpr DWORD MCI_SEEK_TO_START = 0x00000100;
constexpr DWORD MCI_SEEK_TO_END = 0x00000200;

// MCI_STATUS flags and items.
constexpr DWORD MCI_STATUS_ITEM = 0x00000100;
constexpr DWORD MCI_STATUS_START = 0x00000200;
constexpr DWORD MCI_STATUS_LENGTH = 0x00000001;
constexpr DWORD MCI_STATUS_POSITION = 0x00000002;
constexpr DWORD MCI_STATUS_NUMBER_OF_TRACKS = 0x00000003;
constexpr DWORD MCI_STATUS_MODE = 0x00000004;
constexpr DWORD MCI_STATUS_MEDIA_PRESENT = 0x00000005;
constexpr DWORD MCI_STATUS_TIME_FORMAT = 0x00000006;
constexpr DWORD MCI_STATUS_READY = 0x00000007;
constexpr DWORD MCI_STATUS_CURRENT_TRACK = 0x00000008;
constexpr DWORD MCI_CDA_STATUS_TYPE_TRACK = 0x00004001;
// An item of this runtime: TRUE while the drive's door (tray) is open. The
// mode says "open" for an empty drive with its door closed as well, so a
// program that must know which way to move the door asks this.
constexpr DWORD MCI_CDA_STATUS_DOOR_OPEN = 0x00004101;
constexpr DWORD MCI_CDA_TRACK_AUDIO = 1088;
constexpr DWORD MCI_CDA_TRACK_OTHER = 1089;

// MCI_INFO flags. The "cdaudio" device answers the product and, as items of
// this runtime, the disc's CD-Text: MCI_INFO_CDA_TITLE or MCI_INFO_CDA_PERFORMER
// of the disc, or with MCI_TRACK of track dwTrack of an MCI_INFO_CDA_PARMS
// block (1..number of tracks). The text is Windows-1252, as every program
// text, and empty when the disc has none (a cue sheet's TITLE and PERFORMER, a
// pressed disc's CD-Text). Without a disc: MCIERR_DEVICE_NOT_READY; a track
// the disc lacks: MCIERR_OUTOFRANGE; a text longer than dwRetSize - 1:
// MCIERR_PARAM_OVERFLOW, with as much as fits, terminated.
constexpr DWORD MCI_INFO_PRODUCT = 0x00000100;
constexpr DWORD MCI_INFO_CDA_TITLE = 0x00010000;
constexpr DWORD MCI_INFO_CDA_PERFORMER = 0x00020000;

// MCI_SET flags.
constexpr DWORD MCI_SET_DOOR_OPEN = 0x00000100;
constexpr DWORD MCI_SET_DOOR_CLOSED = 0x00000200;
constexpr DWORD MCI_SET_TIME_FORMAT = 0x00000400;
constexpr DWORD MCI_SET_AUDIO = 0x00000800;
constexpr DWORD MCI_SET_VIDEO = 0x00001000;
constexpr DWORD MCI_SET_ON = 0x00002000;
constexpr DWORD MCI_SET_OFF = 0x00004000;

// Time formats.
constexpr DWORD MCI_FORMAT_MILLISECONDS = 0;
constexpr DWORD MCI_FORMAT_HMS = 1;
constexpr DWORD MCI_FORMAT_MSF = 2;
constexpr DWORD MCI_FORMAT_FRAMES = 3;
constexpr DWORD MCI_FORMAT_TMSF = 10;

// Modes answered by MCI_STATUS_MODE.
constexpr DWORD MCI_MODE_NOT_READY = 524;
constexpr DWORD MCI_MODE_STOP = 525;
constexpr DWORD MCI_MODE_PLAY = 526;
constexpr DWORD MCI_MODE_RECORD = 527;
constexpr DWORD MCI_MODE_SEEK = 528;
constexpr DWORD MCI_MODE_PAUSE = 529;
constexpr DWORD MCI_MODE_OPEN = 530;

// Errors.
constexpr MCIERROR MCIERR_BASE = 256;
constexpr MCIERROR MCIERR_INVALID_DEVICE_ID = MCIERR_BASE + 1;
constexpr MCIERROR MCIERR_UNRECOGNIZED_KEYWORD = MCIERR_BASE + 3;
constexpr MCIERROR MCIERR_UNRECOGNIZED_COMMAND = MCIERR_BASE + 5;
constexpr MCIERROR MCIERR_HARDWARE = MCIERR_BASE + 6;
constexpr MCIERROR MCIERR_INVALID_DEVICE_NAME = MCIERR_BASE + 7;
constexpr MCIERROR MCIERR_OUT_OF_MEMORY = MCIERR_BASE + 8;
constexpr MCIERROR MCIERR_DEVICE_OPEN = MCIERR_BASE + 9;
constexpr MCIERROR MCIERR_CANNOT_LOAD_DRIVER = MCIERR_BASE + 10;
constexpr MCIERROR MCIERR_MISSING_COMMAND_STRING = MCIERR_BASE + 11;
constexpr MCIERROR MCIERR_PARAM_OVERFLOW = MCIERR_BASE + 12;
constexpr MCIERROR MCIERR_MISSING_STRING_ARGUMENT = MCIERR_BASE + 13;
constexpr MCIERROR MCIERR_BAD_INTEGER = MCIERR_BASE + 14;
constexpr MCIERROR MCIERR_PARSER_INTERNAL = MCIERR_BASE + 15;
constexpr MCIERROR MCIERR_DRIVER_INTERNAL = MCIERR_BASE + 16;
constexpr MCIERROR MCIERR_MISSING_PARAMETER = MCIERR_BASE + 17;
constexpr MCIERROR MCIERR_UNSUPPORTED_FUNCTION = MCIERR_BASE + 18;
constexpr MCIERROR MCIERR_FILE_NOT_FOUND = MCIERR_BASE + 19;
constexpr MCIERROR MCIERR_DEVICE_NOT_READY = MCIERR_BASE + 20;
constexpr MCIERROR MCIERR_INTERNAL = MCIERR_BASE + 21;
constexpr MCIERROR MCIERR_DRIVER = MCIERR_BASE + 22;
constexpr MCIERROR MCIERR_CANNOT_USE_ALL = MCIERR_BASE + 23;
constexpr MCIERROR MCIERR_MULTIPLE = MCIERR_BASE + 24;
constexpr MCIERROR MCIERR_EXTENSION_NOT_FOUND = MCIERR_BASE + 25;
constexpr MCIERROR MCIERR_OUTOFRANGE = MCIERR_BASE + 26;
constexpr MCIERROR MCIERR_FLAGS_NOT_COMPATIBLE = MCIERR_BASE + 28;
constexpr MCIERROR MCIERR_FILE_NOT_SAVED = MCIERR_BASE + 30;
constexpr MCIERROR MCIERR_DEVICE_TYPE_REQUIRED = MCIERR_BASE + 31;
constexpr MCIERROR MCIERR_DEVICE_LOCKED = MCIERR_BASE + 32;
constexpr MCIERROR MCIERR_DUPLICATE_ALIAS = MCIERR_BASE + 33;
constexpr MCIERROR MCIERR_BAD_CONSTANT = MCIERR_BASE + 34;
constexpr MCIERROR MCIERR_MUST_USE_SHAREABLE = MCIERR_BASE + 35;
constexpr MCIERROR MCIERR_MISSING_DEVICE_NAME = MCIERR_BASE + 36;
constexpr MCIERROR MCIERR_BAD_TIME_FORMAT = MCIERR_BASE + 37;
constexpr MCIERROR MCIERR_NULL_PARAMETER_BLOCK = MCIERR_BASE + 41;
constexpr MCIERROR MCIERR_NONAPPLICABLE_FUNCTION = MCIERR_BASE + 46;
constexpr MCIERROR MCIERR_DEVICE_NOT_INSTALLED = MCIERR_BASE + 50;

// Parameter blocks. Device ids are 16-bit, as on the classic system.
struct MCI_GENERIC_PARMS {
  DWORD dwCallback;
};

struct MCI_OPEN_PARMS {
  DWORD dwCallback;
  MCIDEVICEID wDeviceID;
  WORD wReserved0;
  LPCSTR lpstrDeviceType;
  LPCSTR lpstrElementName;   // cdaudio: a drive or disc image path, overriding the configured one
  LPCSTR lpstrAlias;
};

struct MCI_PLAY_PARMS {
  DWORD dwCallback;
  DWORD dwFrom;
  DWORD dwTo;
};

struct MCI_SEEK_PARMS {
  DWORD dwCallback;
  DWORD dwTo;
};

struct MCI_STATUS_PARMS {
  DWORD dwCallback;
  DWORD dwReturn;
  DWORD dwItem;
  DWORD dwTrack;
};

struct MCI_INFO_PARMS {
  DWORD dwCallback;
  LPSTR lpstrReturn;
  DWORD dwRetSize;
};

// MCI_INFO_PARMS with the track a CD-Text item is asked for (with MCI_TRACK).
struct MCI_INFO_CDA_PARMS {
  DWORD dwCallback;
  LPSTR lpstrReturn;
  DWORD dwRetSize;
  DWORD dwTrack;
};

struct MCI_SET_PARMS {
  DWORD dwCallback;
  DWORD dwTimeFormat;
  DWORD dwAudio;
};

// Tracks-minutes-seconds-frames: track in the lowest byte.
constexpr DWORD MCI_MAKE_TMSF(BYTE t, BYTE m, BYTE s, BYTE f) {
  return static_cast<DWORD>(t) | (static_cast<DWORD>(m) << 8) | (static_cast<DWORD>(s) << 16) |
         (static_cast<DWORD>(f) << 24);
}
constexpr BYTE MCI_TMSF_TRACK(DWORD v) { return static_cast<BYTE>(v & 0xFF); }
constexpr BYTE MCI_TMSF_MINUTE(DWORD v) { return static_cast<BYTE>((v >> 8) & 0xFF); }
constexpr BYTE MCI_TMSF_SECOND(DWORD v) { return static_cast<BYTE>((v >> 16) & 0xFF); }
constexpr BYTE MCI_TMSF_FRAME(DWORD v) { return static_cast<BYTE>((v >> 24) & 0xFF); }

// Minutes-seconds-frames: minutes in the lowest byte.
constexpr DWORD MCI_MAKE_MSF(BYTE m, BYTE s, BYTE f) {
  return static_cast<DWORD>(m) | (static_cast<DWORD>(s) << 8) | (static_cast<DWORD>(f) << 16);
}
constexpr BYTE MCI_MSF_MINUTE(DWORD v) { return static_cast<BYTE>(v & 0xFF); }
constexpr BYTE MCI_MSF_SECOND(DWORD v) { return static_cast<BYTE>((v >> 8) & 0xFF); }
constexpr BYTE MCI_MSF_FRAME(DWORD v) { return static_cast<BYTE>((v >> 16) & 0xFF); }

MCIERROR mciSendCommand(MCIDEVICEID wDeviceID, UINT uMessage, DWORD dwFlags, DWORD_PTR dwParam);

namespace rt {

// Tests put a fake in place of mciSendCommand; nullptr restores the real one.
// Returns the hook that was in place.
using MciSendCommandFn = MCIERROR (*)(MCIDEVICEID, UINT, DWORD, DWORD_PTR);
MciSendCommandFn SetMciSendCommandHook(MciSendCommandFn hook);

// Which drive the "cdaudio" device opens: DISKORA_CDAUDIO, else the key
// "drive" in section [cdaudio] of SYSTEM.INI, else the system's CD drive. The
// value is a device path, a disc image path (a cue sheet over BINARY,
// MOTOROLA, WAVE, AIFF or FLAC files, or the other images libcdio reads:
// cdrdao .toc, Nero .nrg) or "sim:" followed by a simulated disc (see SimDisc).
std::string ConfiguredCdDrive();

// The simulated drive: one per process, kept across opens and closes of the
// device, so a test can script the disc, door and readiness around the program
// under test. Positions move with rt::Now(), so the virtual clock drives them.
//
// Disc description after "sim:": comma-separated track lengths "M:SS" or
// "M:SS.FF" (FF in 1/75 s); a leading "d" marks a data track ("d12:00").
// "sim:" alone is a ten-track audio disc; "sim:open" a drive with its door open
// and no disc; "sim:empty" a closed drive with no disc.
// Titles and performers are the disc's CD-Text (Windows-1252; empty: none),
// set by tests, not by the description.
struct SimTrack {
  DWORD frames;   // length in 1/75 s
  bool audio;
  std::string title = {}, performer = {};
};
struct SimDisc {
  std::vector<SimTrack> tracks;
  std::string title = {}, performer = {};
};
bool ParseSimDisc(const std::string& text, SimDisc* disc);   // text without "sim:"

struct SimDriveControl {
  static bool Reset(const std::string& description);   // as after a "sim:..." start; false if malformed
  static void InsertDisc(const SimDisc& disc);         // in the tray; loaded when the door is closed
  static void RemoveDisc();                            // out of the tray, even during play
  static void OpenDoor();                              // the drive's own eject button
  static void CloseDoor();
  static void SetReady(bool ready);                    // false: spinning up / unreadable
  static bool DoorOpen();
  static bool HasDisc();
};

}  // namespace rt

RT_API_END
