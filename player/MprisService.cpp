/*
 * Publishes the player on the session bus as an MPRIS media player, so that desktop keys and
 * applets can control it. The constructor registers two tables of callbacks with the service as
 * their user data; a method call becomes a click on the player's own key, a seek or a new disc,
 * and a property is read from the window as it stands. After a method call or a property write has
 * acted, the service takes a new snapshot, compares it with the last one and announces only the
 * properties that differ. Position is not among them: clients ask for it, and a seek made here is
 * announced by a signal of its own.
 */
#include "player/MprisService.h"

#include <systemd/sd-bus.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "player/CommandLine.h"
#include "player/PlayerModule.h"
#include "player/PlayerWindow.h"
#include "player/controls/ModeSwitch.h"
#include "player/controls/PlayerButton.h"
#include "runtime/text.h"
#include "runtime/windows.h"

namespace diskorax {

namespace {

constexpr const char* kPath = "/org/mpris/MediaPlayer2";
constexpr const char* kRoot = "org.mpris.MediaPlayer2";
constexpr const char* kPlayer = "org.mpris.MediaPlayer2.Player";
// The track number is appended to form the object path clients see, so track 3 ends in "track/3";
// SetPosition compares against the same form.
constexpr const char* kTrackPath = "/org/mpris/MediaPlayer2/diskora/track/";
constexpr const char* kNoTrack = "/org/mpris/MediaPlayer2/TrackList/NoTrack";

// The tables use offset 0 throughout, so the pointer sd-bus passes is exactly the one the
// constructor registered.
MprisService* Self(void* userdata) { return static_cast<MprisService*>(userdata); }

// sd-bus takes a "b" value as an int, not as a C++ bool.
int Bool(sd_bus_message* reply, bool v) { return sd_bus_message_append(reply, "b", v ? 1 : 0); }

std::string TrackPath(int track) { return kTrackPath + std::to_string(track); }

// ---- Root interface ----

int Raise(sd_bus_message* m, void* userdata, sd_bus_error*) {
  HWND h = Self(userdata)->Window().Handle();
  // A minimized window has to be restored; showing it alone would not bring back its normal size.
  if (IsIconic(h)) ShowWindow(h, SW_RESTORE);
  else ShowWindow(h, SW_SHOW);
  SetActiveWindow(h);
  return sd_bus_reply_method_return(m, "");
}

int Quit(sd_bus_message* m, void* userdata, sd_bus_error*) {
  // As the system menu's Close: the close query saves the settings.
  PostMessage(Self(userdata)->Window().Handle(), WM_CLOSE, 0, 0);
  // The close was posted, not sent, so the caller gets this answer before the window handles it.
  return sd_bus_reply_method_return(m, "");
}

int GetTrue(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*, sd_bus_error*) {
  return Bool(reply, true);
}
int GetFalse(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*, sd_bus_error*) {
  return Bool(reply, false);
}
int GetIdentity(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*, sd_bus_error*) {
  return sd_bus_message_append(reply, "s", "Diskora");
}
int GetDesktopEntry(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*, sd_bus_error*) {
  return sd_bus_message_append(reply, "s", "diskorax");
}
int GetSchemes(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*, sd_bus_error*) {
  // The array's length precedes its strings and must match their number. These are the two schemes
  // OpenUri accepts.
  return sd_bus_message_append(reply, "as", 2, "file", "cdda");
}
int GetMimeTypes(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*, sd_bus_error*) {
  return sd_bus_message_append(reply, "as", 1, "application/x-cue");
}

// sd-bus keeps a pointer to the table, so it has static storage. UNPRIVILEGED lets any client on
// the bus call the methods, and CONST tells clients they may cache the value.
const sd_bus_vtable kRootTable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("Raise", "", "", Raise, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("Quit", "", "", Quit, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_PROPERTY("CanQuit", "b", GetTrue, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("CanRaise", "b", GetTrue, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("HasTrackList", "b", GetFalse, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("Identity", "s", GetIdentity, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("DesktopEntry", "s", GetDesktopEntry, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("SupportedUriSchemes", "as", GetSchemes, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("SupportedMimeTypes", "as", GetMimeTypes, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_VTABLE_END};

// ---- Player interface ----

int Done(sd_bus_message* m, MprisService* s) {
  s->TellChanges();
  return sd_bus_reply_method_return(m, "");
}

int Play(sd_bus_message* m, void* userdata, sd_bus_error*) {
  MprisService* s = Self(userdata);
  if (s->Controllable()) {
    DWORD mode = s->Window().deviceMode;
    // The pause key toggles, so pressing it on a paused disc resumes it. A disc already playing is
    // left alone.
    if (mode == MCI_MODE_PAUSE) s->Press(PlayerWindow::kPause);
    else if (mode != MCI_MODE_PLAY) s->Press(PlayerWindow::kPlay);
  }
  return Done(m, s);
}

int Pause(sd_bus_message* m, void* userdata, sd_bus_error*) {
  MprisService* s = Self(userdata);
  // The check for playing matters because the same key would resume a disc that is already paused.
  if (s->Controllable() && s->Window().deviceMode == MCI_MODE_PLAY) s->Press(PlayerWindow::kPause);
  return Done(m, s);
}

int PlayPause(sd_bus_message* m, void* userdata, sd_bus_error*) {
  MprisService* s = Self(userdata);
  if (s->Controllable()) {
    DWORD mode = s->Window().deviceMode;
    // While a disc plays or is paused the pause key does both directions; from any other mode only
    // the play key starts it.
    s->Press(mode == MCI_MODE_PLAY || mode == MCI_MODE_PAUSE ? PlayerWindow::kPause : PlayerWindow::kPlay);
  }
  return Done(m, s);
}

// Shared by the keys that need no look at the device's mode. It is an overload beside the
// service's own Press, which sends the click.
int Press(sd_bus_message* m, void* userdata, int id) {
  MprisService* s = Self(userdata);
  if (s->Controllable()) s->Press(id);
  return Done(m, s);
}
int Stop(sd_bus_message* m, void* userdata, sd_bus_error*) { return Press(m, userdata, PlayerWindow::kStop); }
int Next(sd_bus_message* m, void* userdata, sd_bus_error*) { return Press(m, userdata, PlayerWindow::kNext); }
int Previous(sd_bus_message* m, void* userdata, sd_bus_error*) {
  return Press(m, userdata, PlayerWindow::kPrevious);
}

int Seek(sd_bus_message* m, void* userdata, sd_bus_error*) {
  MprisService* s = Self(userdata);
  int64_t offset = 0;
  int r = sd_bus_message_read(m, "x", &offset);
  // A negative result handed back to sd-bus becomes an error reply, so nothing is pressed for a
  // malformed message.
  if (r < 0) return r;
  if (s->Controllable()) {
    // The offset is relative and may be negative: 10 s into a track, -15 s gives -5 s, which is
    // held at the track's start.
    long long to = s->PositionUsec() + offset;
    // Past the end the desktop means the next track, as the Next key.
    if (to >= s->LengthUsec()) s->Press(PlayerWindow::kNext);
    else s->SeekTo(to < 0 ? 0 : to);
  }
  return Done(m, s);
}

int SetPosition(sd_bus_message* m, void* userdata, sd_bus_error*) {
  MprisService* s = Self(userdata);
  const char* track = nullptr;
  int64_t at = 0;
  int r = sd_bus_message_read(m, "ox", &track, &at);
  // The track path points into the message and is valid only as long as the message is, which
  // covers this call.
  if (r < 0) return r;
  // Only for the track still current, and within it.
  if (s->Controllable() && track && TrackPath(s->Window().currentTrack) == track && at >= 0 && at < s->LengthUsec())
    s->SeekTo(at);
  return Done(m, s);
}

// A disc image to play: it goes into the drive as a new disc.
int OpenUri(sd_bus_message* m, void* userdata, sd_bus_error* error) {
  MprisService* s = Self(userdata);
  const char* uri = nullptr;
  int r = sd_bus_message_read(m, "s", &uri);
  if (r < 0) return r;
  std::string u = uri ? uri : "";
  // The same names as on the command line: file:// and cdda:// URIs.
  bool uriForm = u.rfind("file://", 0) == 0 || u.rfind("cdda://", 0) == 0;
  // This test is case-sensitive and comes before DriveFromArgument, which would let a plain path
  // through unchanged.
  if (!uriForm) return sd_bus_error_set(error, SD_BUS_ERROR_INVALID_ARGS, "only file:// and cdda:// URIs play");
  std::string path = DriveFromArgument(u);
  if (path.empty() || !s->Window().LoadDrive(path))
    return sd_bus_error_setf(error, SD_BUS_ERROR_FAILED, "%s cannot be opened", u.c_str());
  return Done(m, s);
}

int GetStatus(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void* userdata,
              sd_bus_error*) {
  // Read fresh from the window, not from the last announced snapshot, so a client asking between
  // two announcements gets the current state.
  return sd_bus_message_append(reply, "s", Self(userdata)->Look().status.c_str());
}

int GetLoop(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void* userdata, sd_bus_error*) {
  return sd_bus_message_append(reply, "s", Self(userdata)->Look().loop.c_str());
}

// Repeat is option bit 8, as the options dialog sets it; the settings file
// hears of it as it does after the dialog.
int SetLoop(sd_bus*, const char*, const char*, const char*, sd_bus_message* value, void* userdata,
            sd_bus_error* error) {
  const char* loop = nullptr;
  int r = sd_bus_message_read(value, "s", &loop);
  if (r < 0) return r;
  std::string l = loop ? loop : "";
  // Checked before the player's state, so a wrong word is reported as such even when the player
  // cannot be controlled.
  if (l != "None" && l != "Track" && l != "Playlist")
    return sd_bus_error_set(error, SD_BUS_ERROR_INVALID_ARGS, "LoopStatus is None, Track or Playlist");
  MprisService* s = Self(userdata);
  if (!s->Controllable()) return sd_bus_error_set(error, SD_BUS_ERROR_ACCESS_DENIED, "the player cannot be controlled now");
  // There is one repeat option, so Track and Playlist both switch it on, and either reads back as
  // Playlist.
  s->Window().SetRepeat(l != "None");
  s->TellChanges();
  return 0;
}

int GetShuffle(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void* userdata,
               sd_bus_error*) {
  return Bool(reply, Self(userdata)->Look().shuffle);
}

// Shuffle is the mode switch's middle position; off is its first (normal).
int SetShuffle(sd_bus*, const char*, const char*, const char*, sd_bus_message* value, void* userdata,
               sd_bus_error* error) {
  // Must be an int: sd-bus writes a whole int for "b", which would overrun a bool.
  int on = 0;
  int r = sd_bus_message_read(value, "b", &on);
  if (r < 0) return r;
  MprisService* s = Self(userdata);
  if (!s->Controllable()) return sd_bus_error_set(error, SD_BUS_ERROR_ACCESS_DENIED, "the player cannot be controlled now");
  ModeSwitch* sw = s->Window().modeSwitch;
  int want = on ? 2 : 1;
  // Switching off moves the switch only from position 2. At position 3, the programmed order,
  // "off" is already true and the program is kept. Skipping an unchanged position also avoids a
  // needless SetPosition.
  if (sw && sw->Position() != want && (on || sw->Position() == 2)) sw->SetPosition(want);
  s->TellChanges();
  return 0;
}

int GetMetadata(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void* userdata,
                sd_bus_error*) {
  MprisService* s = Self(userdata);
  PlayerWindow& w = s->Window();
  // The reply is one dictionary of string keys to variants. Each append adds one entry, and the
  // container must be closed on every path that succeeds.
  int r = sd_bus_message_open_container(reply, 'a', "{sv}");
  if (r < 0) return r;
  int t = w.currentTrack;
  // An open drive, an empty disc or a track number outside 1 to trackCount is answered with the
  // NoTrack path alone.
  bool track = w.deviceMode != MCI_MODE_OPEN && w.trackCount > 0 && t >= 1 && t <= w.trackCount;
  if (!track) {
    r = sd_bus_message_append(reply, "{sv}", "mpris:trackid", "o", kNoTrack);
    if (r < 0) return r;
    return sd_bus_message_close_container(reply);
  }
  std::string title, artist;
  // Titles are counted from 0 and tracks from 1. The list may be shorter than the track count, so
  // it has its own check.
  if (static_cast<size_t>(t) <= w.trackTitles.size()) {
    title = w.trackTitles[static_cast<size_t>(t) - 1].title;
    if (w.trackTitles[static_cast<size_t>(t) - 1].performer) artist = *w.trackTitles[static_cast<size_t>(t) - 1].performer;
  }
  if (title.empty()) {
    char text[32];
    wsprintf(text, "Titel %i", t);
    title = text;
  }
  // A track without a performer of its own takes the disc's, but only from a catalogue entry.
  if (artist.empty() && w.discKnown) artist = w.discInfo.performer;
  std::string path = TrackPath(t);
  // D-Bus strings must be UTF-8, while the window's texts are in the ANSI code page. The
  // conversion follows the fallbacks, so it covers whichever text was chosen.
  title = rt::AnsiToUtf8(title);
  artist = rt::AnsiToUtf8(artist);
  // A disc the catalogue does not know has its CD-Text title, if any.
  std::string album = w.discKnown ? w.discInfo.title : std::string();
  std::string discPerformer;
  // Number 0 asks for the text of the disc itself. The call returns a performer too, which is not
  // used here.
  if (!w.discKnown && w.device) w.device->GetDiscText(0, album, discPerformer);
  album = rt::AnsiToUtf8(album);
  if ((r = sd_bus_message_append(reply, "{sv}", "mpris:trackid", "o", path.c_str())) < 0) return r;
  if ((r = sd_bus_message_append(reply, "{sv}", "mpris:length", "x", static_cast<int64_t>(s->LengthUsec()))) < 0)
    return r;
  if ((r = sd_bus_message_append(reply, "{sv}", "xesam:title", "s", title.c_str())) < 0) return r;
  // Artist is an array in MPRIS, hence the count of 1. Empty artists and albums are left out
  // instead of being sent as empty strings.
  if (!artist.empty() && (r = sd_bus_message_append(reply, "{sv}", "xesam:artist", "as", 1, artist.c_str())) < 0)
    return r;
  if (!album.empty() && (r = sd_bus_message_append(reply, "{sv}", "xesam:album", "s", album.c_str())) < 0) return r;
  if ((r = sd_bus_message_append(reply, "{sv}", "xesam:trackNumber", "i", t)) < 0) return r;
  return sd_bus_message_close_container(reply);
}

int GetPosition(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void* userdata,
                sd_bus_error*) {
  return sd_bus_message_append(reply, "x", static_cast<int64_t>(Self(userdata)->PositionUsec()));
}
int GetRate(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*, sd_bus_error*) {
  // Rate, MinimumRate and MaximumRate share this value, which tells clients that the speed cannot
  // be changed.
  return sd_bus_message_append(reply, "d", 1.0);
}
int GetVolume(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*, sd_bus_error*) {
  return sd_bus_message_append(reply, "d", 1.0);
}
int GetCanControl(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void* userdata,
                  sd_bus_error*) {
  // Answers the five Can... properties that come and go together; CanControl itself is constant
  // and uses GetTrue.
  return Bool(reply, Self(userdata)->Look().canControl);
}

// Marks properties whose changes are signalled. TellChanges may name only properties that carry
// this flag.
constexpr uint64_t kChanges = SD_BUS_VTABLE_PROPERTY_EMITS_CHANGE;

// Position has no flag because it moves all the time while a disc plays. Only LoopStatus and
// Shuffle are writable.
const sd_bus_vtable kPlayerTable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("Play", "", "", Play, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("Pause", "", "", Pause, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("PlayPause", "", "", PlayPause, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("Stop", "", "", Stop, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("Next", "", "", Next, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("Previous", "", "", Previous, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("Seek", "x", "", Seek, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("SetPosition", "ox", "", SetPosition, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("OpenUri", "s", "", OpenUri, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_SIGNAL("Seeked", "x", 0),
    SD_BUS_PROPERTY("PlaybackStatus", "s", GetStatus, 0, kChanges),
    SD_BUS_WRITABLE_PROPERTY("LoopStatus", "s", GetLoop, SetLoop, 0, kChanges),
    SD_BUS_WRITABLE_PROPERTY("Shuffle", "b", GetShuffle, SetShuffle, 0, kChanges),
    SD_BUS_PROPERTY("Metadata", "a{sv}", GetMetadata, 0, kChanges),
    SD_BUS_PROPERTY("Position", "x", GetPosition, 0, 0),
    SD_BUS_PROPERTY("Rate", "d", GetRate, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("MinimumRate", "d", GetRate, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("MaximumRate", "d", GetRate, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("Volume", "d", GetVolume, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("CanGoNext", "b", GetCanControl, 0, kChanges),
    SD_BUS_PROPERTY("CanGoPrevious", "b", GetCanControl, 0, kChanges),
    SD_BUS_PROPERTY("CanPlay", "b", GetCanControl, 0, kChanges),
    SD_BUS_PROPERTY("CanPause", "b", GetCanControl, 0, kChanges),
    SD_BUS_PROPERTY("CanSeek", "b", GetCanControl, 0, kChanges),
    SD_BUS_PROPERTY("CanControl", "b", GetTrue, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_VTABLE_END};

}  // namespace

MprisService::MprisService(SessionBus& bus, PlayerWindow& window) : bus_(bus), window_(window) {
  sd_bus* b = bus_.Bus();
  // Without a session bus nothing is registered, and TellChanges and SeekTo then skip their
  // signals.
  if (!b) return;
  sd_bus_add_object_vtable(b, &rootSlot_, kPath, kRoot, kRootTable, this);
  sd_bus_add_object_vtable(b, &playerSlot_, kPath, kPlayer, kPlayerTable, this);
  // The starting state is the baseline, so the first announcement holds only what has changed
  // since.
  seen_ = Look();
}

// Releasing a slot removes its table from the bus, so no later call can reach this object through
// its pointer.
MprisService::~MprisService() {
  if (playerSlot_) sd_bus_slot_unref(playerSlot_);
  if (rootSlot_) sd_bus_slot_unref(rootSlot_);
}

bool MprisService::Controllable() const {
  // The window may already be destroyed while the service lives, so its handle is checked first.
  // In database mode the panel serves the catalogue, and remote keys are held off.
  return IsWindow(window_.Handle()) && window_.panelMode != PlayerWindow::kDatabasePanel &&
         window_.deviceMode != MCI_MODE_OPEN && window_.trackCount > 0;
}

void MprisService::Press(int id) const {
  // The key is found by its control id, because the click message carries both the id and the
  // button's handle. If no key matches, the command is still sent with a handle of 0.
  const PlayerButton* keys[] = {window_.playButton, window_.stopButton, window_.nextButton,
                                window_.previousButton, window_.pauseButton};
  HWND key = 0;
  for (const PlayerButton* k : keys)
    if (k && k->Handle() && GetDlgCtrlID(k->Handle()) == id) key = k->Handle();
  // The key's own click, as the bitmap button sends it.
  SendMessage(window_.Handle(), WM_COMMAND, static_cast<WPARAM>(id), MAKELPARAM(key, BN_CLICKED));
}

MprisService::Seen MprisService::Look() const {
  Seen s;
  DWORD mode = window_.deviceMode;
  s.status = mode == MCI_MODE_PLAY ? "Playing" : mode == MCI_MODE_PAUSE ? "Paused" : "Stopped";
  s.loop = (window_.options & PlayerWindow::kRepeat) ? "Playlist" : "None";
  s.shuffle = window_.modeSwitch && window_.modeSwitch->Position() == 2;
  s.canControl = Controllable();
  int t = window_.currentTrack;
  // Joins what the metadata depends on, for example "12/3/Disc/Song" for track 3 of 12, so one
  // comparison notices a new disc, track or title.
  s.trackKey = std::to_string(window_.trackCount) + "/" + std::to_string(t) + "/" + window_.discInfo.title;
  if (t >= 1 && static_cast<size_t>(t) <= window_.trackTitles.size())
    s.trackKey += "/" + window_.trackTitles[static_cast<size_t>(t) - 1].title;
  // With the drive open the metadata is the NoTrack entry whatever old titles remain, so the key
  // is fixed as well.
  if (mode == MCI_MODE_OPEN) s.trackKey = "open";
  return s;
}

void MprisService::TellChanges() {
  sd_bus* b = bus_.Bus();
  // This also runs after commands that may have closed the window, so the handle is checked before
  // anything is read.
  if (!b || !IsWindow(window_.Handle())) return;
  Seen now = Look();
  if (now == seen_) return;
  std::vector<const char*> names;
  if (now.status != seen_.status) names.push_back("PlaybackStatus");
  if (now.loop != seen_.loop) names.push_back("LoopStatus");
  if (now.shuffle != seen_.shuffle) names.push_back("Shuffle");
  if (now.trackKey != seen_.trackKey) names.push_back("Metadata");
  // All five follow Controllable, so they are announced together.
  if (now.canControl != seen_.canControl)
    for (const char* n : {"CanGoNext", "CanGoPrevious", "CanPlay", "CanPause", "CanSeek"}) names.push_back(n);
  // Stored before the signal goes out, so the same difference is not announced twice.
  seen_ = now;
  // sd-bus reads the names up to a null pointer. It then calls the getters above for the values to
  // send.
  names.push_back(nullptr);
  sd_bus_emit_properties_changed_strv(b, kPath, kPlayer, const_cast<char**>(names.data()));
}

long long MprisService::PositionUsec() const {
  if (!window_.device || window_.deviceMode == MCI_MODE_OPEN || window_.trackCount <= 0) return 0;
  PlayerModule& module = Module();
  // During a search the position being sought counts, in whole seconds, not where the device still
  // is.
  if (module.seeking) return static_cast<long long>(module.seekPosition) * 1000000;
  if (window_.deviceMode == MCI_MODE_STOP) return 0;
  BYTE t = 0, m = 0, s = 0, f = 0;
  if (window_.device->GetPosition(t, m, s, f) != 0) return 0;
  // A second has 75 frames. 1:02 and 15 frames is 4665 frames, or 62200000 microseconds;
  // multiplying before dividing keeps the part of a second.
  return ((static_cast<long long>(m) * 60 + s) * 75 + f) * 1000000 / 75;
}

long long MprisService::LengthUsec() const {
  BYTE m = 0, s = 0;
  int t = window_.currentTrack;
  // The lower bound is checked before the cast to BYTE. A length of 0 stands for unknown, and Seek
  // then treats any position from 0 on as past the end.
  if (!window_.device || t < 1 || window_.device->GetTrackLength(static_cast<BYTE>(t), m, s) != 0) return 0;
  // The device gives whole seconds only: 3:20 becomes 200000000.
  return (static_cast<long long>(m) * 60 + s) * 1000000;
}

// As a fast search let go at that second: the disc plays on from there.
void MprisService::SeekTo(long long usec) {
  // On a stopped disc a seek does nothing and sends no signal.
  if (window_.deviceMode != MCI_MODE_PLAY && window_.deviceMode != MCI_MODE_PAUSE) return;
  // The part of a second is cut off, so 61900000 goes to second 61. The signal below therefore
  // reports the position read back, not the one asked for.
  window_.SeekWithinTrack(static_cast<LONG>(usec / 1000000));
  // The position jumped: clients that count it on by themselves hear of it.
  if (sd_bus* b = bus_.Bus())
    sd_bus_emit_signal(b, kPath, kPlayer, "Seeked", "x", static_cast<int64_t>(PositionUsec()));
}

}  // namespace diskorax
