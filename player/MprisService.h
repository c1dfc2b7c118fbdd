// MprisService: the player on the session bus as the desktop's media keys,
// sound menus, panels and `playerctl` expect it (MPRIS 2: the root interface
// and the player interface at /org/mpris/MediaPlayer2).
//
// Every method acts as the panel's key would: it is the key's notification
// that the main window receives, so the same code runs with the same
// refusals. What the desktop reads is read from the player's state; a look at
// it after every round of bus work and twice a second tells every change
// (PropertiesChanged). In database mode the transport keys act on the
// catalogue, so the player offers no control over the bus meanwhile.
#pragma once

#include <string>

#include "player/SessionBus.h"

namespace diskorax {

class PlayerWindow;

class MprisService {
 public:
  MprisService(SessionBus& bus, PlayerWindow& window);
  ~MprisService();
  MprisService(const MprisService&) = delete;
  MprisService& operator=(const MprisService&) = delete;

  // What the desktop sees of the player, compared to tell changes.
  struct Seen {
    std::string status;   // "Playing", "Paused", "Stopped"
    std::string loop;     // "None", "Playlist"
    bool shuffle = false;
    bool canControl = false;
    std::string trackKey;   // the track and its texts
    bool operator==(const Seen&) const = default;
  };
  Seen Look() const;
  // Sends PropertiesChanged for what changed since the last look.
  void TellChanges();

  PlayerWindow& Window() const { return window_; }
  bool Controllable() const;
  // Presses one of the panel's keys.
  void Press(int id) const;
  // Microseconds into the current track; the track's length.
  long long PositionUsec() const;
  long long LengthUsec() const;
  // Plays on from this many microseconds into the current track.
  void SeekTo(long long usec);

 private:
  SessionBus& bus_;
  PlayerWindow& window_;
  sd_bus_slot* rootSlot_ = nullptr;
  sd_bus_slot* playerSlot_ = nullptr;
  Seen seen_;
};

}  // namespace diskorax
