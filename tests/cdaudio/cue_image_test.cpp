// Disc images as people rip them: one disc made by the test in many forms (one
// bin, one file per track, WAV, FLAC or AIFF with its cue sheet, big-endian
// raw), each giving the same table of contents, identity and sound; the
// sheets' variations, gaps, CD-Text and refusals; an image that goes away
// while it plays.
#include <gtest/gtest.h>
#include <sndfile.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <regex>
#include <thread>
#include <tuple>
#include <vector>

#include "cdaudio/CdAudioDevice.h"
#include "runtime/audio.h"
#include "runtime/mmsystem.h"
#include "runtime/testing.h"
#include "runtime/window.h"

namespace fs = std::filesystem;

namespace {

constexpr int kSector = 588;   // stereo frames
constexpr size_t kSecond = rt::kAudioRate;
// Odd lengths in sectors, so that dropped or rounded frames show.
constexpr int kTracks[] = {2 * 75 + 7, 3 * 75 + 11, 2 * 75 + 40};
// Has to match the number of entries in kTracks, since Start and the loops below run up to it.
constexpr int kCount = 3;
// The sum of the tracks before t: Start(1) is 157 and Start(2) is 393. t may equal kCount, which
// gives the end of the disc.
int Start(int t) {   // 0-based track, sector of the disc
  int s = 0;
  for (int i = 0; i < t; ++i) s += kTracks[i];
  return s;
}
// 157 + 236 + 190 = 583 sectors, or 00:07:58. That time is written out by hand in some expected
// messages below.
const int kDiscSectors = Start(kCount);

// Every sample different from its neighbours: a shifted or swapped read shows.
int16_t Sample(size_t index) {
  // Unsigned arithmetic, so the overflow wraps in a defined way and the same index gives the same
  // sample on each run.
  uint32_t x = static_cast<uint32_t>(index) * 2654435761u + 12345u;
  x ^= x >> 13;
  return static_cast<int16_t>(x * 40503u >> 16);
}
// Sample numbers count from the start of the disc, so Samples(157, n) equals the matching stretch
// of Samples(0, 583). Any part of the disc can be made on its own, for a file or as the expected
// sound. The result is interleaved, two values a frame.
std::vector<int16_t> Samples(int firstSector, int sectors) {
  std::vector<int16_t> s(static_cast<size_t>(sectors) * kSector * 2);
  for (size_t i = 0; i < s.size(); ++i) s[i] = Sample(static_cast<size_t>(firstSector) * kSector * 2 + i);
  return s;
}

// Keeps a copy of all that is queued. With manual pace the queue is not played off by a clock:
// sound is taken when a test calls Consume, so playing does not depend on real time.
class RecordingSink : public rt::NullAudioSink {
 public:
  RecordingSink() : NullAudioSink(Pace::kManual) {}
  void Queue(const int16_t* samples, size_t frames) override {
    {
      std::lock_guard<std::mutex> lock(mutex);
      // `frames` counts stereo pairs, hence twice as many samples.
      data.insert(data.end(), samples, samples + frames * 2);
    }
    // Called after the copy is made, so frames the base class reports as queued are already in
    // `data`, and outside the block, so the recorder's lock is not held during the call.
    NullAudioSink::Queue(samples, frames);
  }
  // Returns a copy under the lock, because Queue may be appending from another thread and could
  // move the buffer.
  std::vector<int16_t> Data() {
    std::lock_guard<std::mutex> lock(mutex);
    return data;
  }
  std::mutex mutex;
  std::vector<int16_t> data;
};

// Creates the folders and replaces an existing file. Several forms rely on that to put their own
// sheet over the one BinForm wrote. Binary mode keeps CRLF and zero bytes as given.
void Write(const std::string& path, const std::string& bytes) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// Puts the bytes in place one by one, so the result does not depend on the byte order of the
// machine: 0x1234 is stored as 34 12, or as 12 34 with bigEndian.
void WriteRaw(const std::string& path, const std::vector<int16_t>& s, bool bigEndian) {
  std::string bytes(s.size() * 2, '\0');
  for (size_t i = 0; i < s.size(); ++i) {
    auto v = static_cast<uint16_t>(s[i]);
    bytes[2 * i + (bigEndian ? 1 : 0)] = static_cast<char>(v & 0xFF);
    bytes[2 * i + (bigEndian ? 0 : 1)] = static_cast<char>(v >> 8);
  }
  Write(path, bytes);
}

// The frame count is the number of samples divided by channels, so the same stereo data written as
// mono becomes twice as many frames. A format or rate the tests expect to be refused is written
// just the same.
void WriteSound(const std::string& path, const std::vector<int16_t>& s, int format, int channels = 2,
                int rate = 44100) {
  fs::create_directories(fs::path(path).parent_path());
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = channels;
  info.format = format;
  // ASSERT leaves this helper, not the test that called it. The caller goes on without the file
  // and fails later.
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  ASSERT_NE(f, nullptr) << sf_strerror(nullptr);
  sf_writef_short(f, s.data(), static_cast<sf_count_t>(s.size()) / channels);
  sf_close(f);
}

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// 75 sectors make a second: 393 becomes 00:05:18. The remainder is kept as frames, so no sector is
// lost in a sheet.
std::string Msf(int sectors) {
  char b[16];
  std::snprintf(b, sizeof b, "%02d:%02d:%02d", sectors / 75 / 60, sectors / 75 % 60, sectors % 75);
  return b;
}

// Returns standard output alone, so callers that want error text add 2>&1. The exit status is
// dropped, and a command that cannot be started gives an empty string.
std::string Capture(const std::string& command) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  pclose(p);
  return out;
}

// Asks the shell whether the name can be run. The checks that need an outside tool are skipped
// without it, so the test still passes on a machine that lacks them.
bool HaveTool(const char* name) { return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0; }

struct Report {
  std::vector<int> starts;   // sectors, from MSF positions
  std::vector<int> lengths;  // MSF lengths in sectors
  int disc = 0;
  std::string identity;
  // Compares all four members, so one EXPECT_EQ covers starts, lengths, total and identity.
  bool operator==(const Report&) const = default;
};

class CueImageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rt::testing::Init();
    // The process id keeps test programs running at the same time out of each other's folders.
    // What a crashed run with the same id left behind is removed first.
    dir = (fs::temp_directory_path() / ("diskora-cue-" + std::to_string(getpid()))).string();
    fs::remove_all(dir);
    fs::create_directories(dir);
    // The function holds `this`, so TearDown must take it out before the fixture is gone.
    rt::SetAudioSinkFactory([this] {
      auto s = std::make_unique<RecordingSink>();
      // The pointer is taken before ownership moves to the caller of the factory. The fixture only
      // borrows the sink.
      sink = s.get();
      return std::unique_ptr<rt::AudioSink>(std::move(s));
    });
    // SetUp runs for each test, but a window class stays registered for the life of the process,
    // and registering the same name again would fail.
    static bool registered = false;
    if (!registered) {
      WNDCLASS wc{};
      wc.lpfnWndProc = DefWindowProc;
      wc.lpszClassName = "CueImageSink";
      ASSERT_NE(RegisterClass(&wc), 0);
      registered = true;
    }
    window = CreateWindow("CueImageSink", "", WS_OVERLAPPED, 0, 0, 10, 10, 0, 0, 0, nullptr);
  }
  void TearDown() override {
    // The device goes first, while its window still exists and before the folder with its image is
    // removed.
    device.reset();
    rt::SetAudioSinkFactory(nullptr);
    DestroyWindow(window);
    unsetenv("DISKORA_CDAUDIO");
    fs::remove_all(dir);
  }

  // The disc as one little-endian bin with a plain sheet naming it.
  std::string BinForm(const std::string& sub, const std::string& cueName, const std::string& binName) {
    WriteRaw(dir + "/" + sub + "/" + binName, Samples(0, kDiscSectors), false);
    // The sheet names the bin without a folder, so the reader has to look for it beside the sheet,
    // not in the working directory.
    std::string cue = "FILE \"" + binName + "\" BINARY\n";
    for (int t = 0; t < kCount; ++t)
      cue += "  TRACK 0" + std::to_string(t + 1) + " AUDIO\n    INDEX 01 " + Msf(Start(t)) + "\n";
    Write(dir + "/" + sub + "/" + cueName, cue);
    return dir + "/" + sub + "/" + cueName;
  }

  // CdAudioDevice takes just a window, so the image reaches it through the environment variable.
  // The old device is destroyed before the variable changes.
  bool OpenDevice(const std::string& cue) {
    device.reset();
    sink = nullptr;   // each device opens its own output when it first plays
    setenv("DISKORA_CDAUDIO", cue.c_str(), 1);
    device = std::make_unique<CdAudioDevice>(window);
    if (device->Open() != 0) return false;
    // Removes notifications already waiting, so that the first one PlayOut sees belongs to the
    // play it follows.
    Drain();
    return true;
  }
  void Drain() {
    MSG msg;
    while (PeekMessage(&msg, window, MM_MCINOTIFY, MM_MCINOTIFY, PM_REMOVE)) {
    }
  }
  // Opens the image directly through mciSendCommand, so the tests see the MCI error itself instead
  // of what CdAudioDevice makes of it. An image that does open is closed at once.
  MCIERROR OpenElement(const std::string& path) {
    MCI_OPEN_PARMS open{};
    open.lpstrDeviceType = "cdaudio";
    open.lpstrElementName = path.c_str();
    MCIERROR e = mciSendCommand(0, MCI_OPEN, MCI_OPEN_TYPE | MCI_OPEN_ELEMENT, reinterpret_cast<DWORD_PTR>(&open));
    if (e == 0) mciSendCommand(open.wDeviceID, MCI_CLOSE, 0, 0);
    return e;
  }

  // The table of contents as the device reports it: exact starts and lengths
  // in sectors through the MSF time format, and the catalogue's identity text
  // from the minutes and seconds the player reads.
  Report Toc(const std::string& image) {
    Report r;
    MCI_OPEN_PARMS open{};
    open.lpstrDeviceType = "cdaudio";
    open.lpstrElementName = image.c_str();
    // EXPECT, because ASSERT cannot be used in a function that returns a value. After a refused
    // open the code goes on, and the comparison with Reference() fails as well.
    EXPECT_EQ(mciSendCommand(0, MCI_OPEN, MCI_OPEN_TYPE | MCI_OPEN_ELEMENT, reinterpret_cast<DWORD_PTR>(&open)), 0u)
        << image;
    const MCIDEVICEID id = open.wDeviceID;
    // Track 0 stands for the whole disc and leaves out MCI_TRACK. The command's result is not
    // looked at; the zeroed block makes a query that writes nothing read as 0.
    auto status = [id](DWORD item, DWORD track) {
      MCI_STATUS_PARMS p{};
      p.dwItem = item;
      p.dwTrack = track;
      mciSendCommand(id, MCI_STATUS, MCI_STATUS_ITEM | (track ? MCI_TRACK : 0), reinterpret_cast<DWORD_PTR>(&p));
      return p.dwReturn;
    };
    // Minutes and seconds to sectors, plus the frames: 00:07:58 is 7 * 75 + 58 = 583.
    auto sectors = [](DWORD msf) { return (MCI_MSF_MINUTE(msf) * 60 + MCI_MSF_SECOND(msf)) * 75 + MCI_MSF_FRAME(msf); };
    const int count = static_cast<int>(status(MCI_STATUS_NUMBER_OF_TRACKS, 0));
    for (int t = 1; t <= count; ++t) {
      // An MSF position on a disc counts from two seconds before the first track, so sector 0 is
      // reported as 00:02:00. Taking off those 150 sectors gives starts that compare with Start().
      r.starts.push_back(sectors(status(MCI_STATUS_POSITION, static_cast<DWORD>(t))) - 150);
      r.lengths.push_back(sectors(status(MCI_STATUS_LENGTH, static_cast<DWORD>(t))));
    }
    const DWORD disc = status(MCI_STATUS_LENGTH, 0);
    r.disc = sectors(disc);
    char identity[32];
    // Cut to whole seconds, not rounded: a disc of 583 sectors gives 0:7 and a first track of 157
    // gives 0:2, hence "0:7-3-0:2". With no tracks, lengths[0] must not be read.
    std::snprintf(identity, sizeof identity, "%i:%i-%i-%i:%i", MCI_MSF_MINUTE(disc), MCI_MSF_SECOND(disc), count,
                  count ? r.lengths[0] / 75 / 60 : 0, count ? r.lengths[0] / 75 % 60 : 0);
    r.identity = identity;
    mciSendCommand(id, MCI_CLOSE, 0, 0);
    return r;
  }

  // Plays [from, to) and gives what the output received.
  std::vector<int16_t> Play(BYTE t1, BYTE m1, BYTE s1, BYTE f1, BYTE t2, BYTE m2, BYTE s2, BYTE f2) {
    // The sink gathers the sound of all plays on this device, so the size beforehand marks where
    // the new part begins. Before the first play there is no sink yet.
    const size_t before = sink ? sink->Data().size() : 0;
    EXPECT_EQ(device->PlayRange(t1, m1, s1, f1, t2, m2, s2, f2), 0);
    EXPECT_EQ(PlayOut(), MCI_NOTIFY_SUCCESSFUL);
    std::vector<int16_t> all = sink->Data();
    return std::vector<int16_t>(all.begin() + static_cast<long>(before), all.end());
  }
  // Plays the part of the sound card: takes up to `step` frames at a time until the play's
  // notification arrives, and returns its code. After 20 seconds it gives up and returns 0, which
  // is neither the success nor the failure code. `consumed` is added to, not reset.
  WPARAM PlayOut(size_t step = kSecond, size_t* consumed = nullptr) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    MSG msg;
    while (std::chrono::steady_clock::now() < until) {
      if (PeekMessage(&msg, window, MM_MCINOTIFY, MM_MCINOTIFY, PM_REMOVE)) return msg.wParam;
      sink->WaitQueued(1, 5);
      // Never more than is queued. This can be 0 when the short wait ran out, and then the loop
      // just looks for the message again.
      size_t take = std::min(step, sink->Queued());
      sink->Consume(take);
      if (consumed) *consumed += take;
    }
    return 0;
  }

  std::string dir;
  HWND window = 0;
  // Not owned, and dangling once the device's output is gone. OpenDevice therefore sets it to null
  // before a new device is made.
  RecordingSink* sink = nullptr;
  std::unique_ptr<CdAudioDevice> device;
};

// Worked out from kTracks without reading an image, so a mistake shared by all forms would still
// show. The identity is written by hand and must be changed along with kTracks.
const Report& Reference() {
  static const Report r = [] {
    Report x;
    for (int t = 0; t < kCount; ++t) {
      x.starts.push_back(Start(t));
      x.lengths.push_back(kTracks[t]);
    }
    x.disc = kDiscSectors;
    x.identity = "0:7-3-0:2";   // 7.58 s, three tracks, the first 2.07 s
    return x;
  }();
  return r;
}

// One FILE line a track. A gap other than 0 means that each file after the first begins with that
// many sectors of gap: 75 gives INDEX 00 at 0 and INDEX 01 at 00:01:00.
std::string TrackSheet(const std::vector<std::string>& files, const std::string& type, int gap) {
  std::string cue;
  for (int t = 0; t < kCount; ++t) {
    cue += "FILE \"" + files[static_cast<size_t>(t)] + "\" " + type + "\n  TRACK 0" + std::to_string(t + 1) + " AUDIO\n";
    if (t > 0 && gap) cue += "    INDEX 00 00:00:00\n    INDEX 01 " + Msf(gap) + "\n";
    else cue += "    INDEX 01 00:00:00\n";
  }
  return cue;
}

// Each block below writes one form into a folder of its own and adds its sheet to `forms`. The
// loop at the end holds them all to the same Report and the same stretch of sound.
TEST_F(CueImageTest, EveryFormOfTheDiscHasTheSameTableOfContentsIdentityAndSound) {
  const std::vector<int16_t> disc = Samples(0, kDiscSectors);
  auto part = [&](int from, int sectors) { return Samples(from, sectors); };
  std::vector<std::pair<std::string, std::string>> forms;   // name, cue

  forms.push_back({"bin named otherwise", BinForm("a", "my album.cue", "Some Other Name (Disc 1).bin")});
  // A bin with the sheet's own name is not the one its FILE line names.
  WriteRaw(dir + "/a/my album.bin", Samples(5000, kDiscSectors), false);
  {
    std::string cue = BinForm("b", "disc.cue", "disc.bin");
    // Replaces the sheet BinForm wrote. The bin on disk is still disc.bin, so the name has to be
    // found without regard to case.
    Write(cue, "FILE \"DISC.BIN\" BINARY\n TRACK 01 AUDIO\n  INDEX 01 00:00:00\n TRACK 02 AUDIO\n  INDEX 01 " +
                   Msf(Start(1)) + "\n TRACK 03 AUDIO\n  INDEX 01 " + Msf(Start(2)) + "\n");
    forms.push_back({"bin named in another case", cue});
  }
  {
    // One bin a track, each gap before a track at the head of its file.
    const int gap = 75;
    std::vector<std::string> names;
    for (int t = 0; t < kCount; ++t) {
      // With the gap of 75, the second file runs from sector 82 to 318. Its INDEX 01 lies 75
      // sectors in, at 157 on the disc, which is Start(2 - 1). The last file has no gap to give
      // away and runs to the end.
      const int from = t ? Start(t) - gap : 0;
      const int to = t + 1 < kCount ? Start(t + 1) - gap : kDiscSectors;
      names.push_back("Track 0" + std::to_string(t + 1) + ".bin");
      WriteRaw(dir + "/c/" + names.back(), part(from, to - from), false);
    }
    Write(dir + "/c/c.cue", TrackSheet(names, "BINARY", gap));
    forms.push_back({"one bin a track with gaps", dir + "/c/c.cue"});
  }
  {
    std::vector<std::string> names = {"01 - Intro.wav", "02 - Lied.wav", "03 - Ende.wav"};
    for (int t = 0; t < kCount; ++t) WriteSound(dir + "/d/" + names[t], part(Start(t), kTracks[t]), SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    Write(dir + "/d/d.cue", TrackSheet(names, "WAVE", 0));
    forms.push_back({"one WAV a track", dir + "/d/d.cue"});
  }
  // Uses the flac program's own encoder as a second source beside libsndfile. Without the tool
  // this form is left out of the comparison.
  if (HaveTool("flac")) {
    std::vector<std::string> names;
    for (int t = 0; t < kCount; ++t) {
      names.push_back("0" + std::to_string(t + 1) + ".flac");
      // The same scratch file is written over for each track. It has no header, so the command
      // line has to state byte order, sign, channels, width and rate.
      WriteRaw(dir + "/e/raw", part(Start(t), kTracks[t]), false);
      ASSERT_EQ(std::system(("flac --silent --force-raw-format --endian=little --sign=signed --channels=2 --bps=16 "
                             "--sample-rate=44100 -o '" + dir + "/e/" + names.back() + "' '" + dir + "/e/raw'").c_str()), 0);
    }
    Write(dir + "/e/e.cue", TrackSheet(names, "FLAC", 0));
    forms.push_back({"one FLAC a track (flac tool)", dir + "/e/e.cue"});
  }
  {
    // Byte-order mark, CRLF, lower-case keywords, an unquoted name with spaces.
    WriteSound(dir + "/f/My Rip.wav", disc, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    Write(dir + "/f/f.cue", "\xEF\xBB\xBFrem COMMENT \"x\"\r\nfile My Rip.wav wave\r\n  track 01 audio\r\n    index 01 00:00:00\r\n"
                            "  Track 02 Audio\r\n    Index 01 " + Msf(Start(1)) + "\r\n  track 03 audio\r\n    index 01 " +
                            Msf(Start(2)) + "\r\n");
    forms.push_back({"WAV and a sloppy sheet", dir + "/f/f.cue"});
  }
  {
    // The sheet names the WAV of the rip, since turned into FLAC: the stem
    // finds the file, its content decides how it is read.
    WriteSound(dir + "/g/rip.flac", disc, SF_FORMAT_FLAC | SF_FORMAT_PCM_16);
    // Called for the path and the folder. The sheet is replaced just below, and unused.bin stays
    // in the folder without being named by it.
    std::string cue = BinForm("g", "g.cue", "unused.bin");
    std::string text = "FILE \"rip.wav\" WAVE\n TRACK 01 AUDIO\n  INDEX 01 00:00:00\n TRACK 02 AUDIO\n  INDEX 01 " +
                       Msf(Start(1)) + "\n TRACK 03 AUDIO\n  INDEX 01 " + Msf(Start(2)) + "\n";
    Write(cue, text);
    forms.push_back({"FLAC named as WAV", cue});
  }
  {
    WriteSound(dir + "/h/Audio/disc.aiff", disc, SF_FORMAT_AIFF | SF_FORMAT_PCM_16);
    // The folder and the file both differ in case from those on disk, and the separator is a
    // backslash, so each part of the path has to be matched by itself.
    Write(dir + "/h/h.cue", "FILE \"audio\\DISC.AIFF\" AIFF\n TRACK 01 AUDIO\n  INDEX 01 00:00:00\n TRACK 02 AUDIO\n  INDEX 01 " +
                                Msf(Start(1)) + "\n TRACK 03 AUDIO\n  INDEX 01 " + Msf(Start(2)) + "\n");
    forms.push_back({"AIFF in a subfolder", dir + "/h/h.cue"});
  }
  {
    // A sheet in UTF-16 with its byte-order mark.
    std::string utf8 = "FILE \"Lied.bin\" BINARY\r\n TRACK 01 AUDIO\r\n  INDEX 01 00:00:00\r\n TRACK 02 AUDIO\r\n  INDEX 01 " +
                       Msf(Start(1)) + "\r\n TRACK 03 AUDIO\r\n  INDEX 01 " + Msf(Start(2)) + "\r\n";
    std::string utf16 = "\xFF\xFE";
    // Adding a zero byte to each character gives little-endian UTF-16, which holds because this
    // sheet is plain ASCII.
    for (char c : utf8) utf16 += std::string{c, '\0'};
    WriteRaw(dir + "/u/Lied.bin", disc, false);
    Write(dir + "/u/u.cue", utf16);
    forms.push_back({"UTF-16 sheet", dir + "/u/u.cue"});
  }
  {
    WriteRaw(dir + "/i/be.bin", disc, true);
    Write(dir + "/i/i.cue", "FILE \"be.bin\" MOTOROLA\n TRACK 01 AUDIO\n  INDEX 01 00:00:00\n TRACK 02 AUDIO\n  INDEX 01 " +
                                Msf(Start(1)) + "\n TRACK 03 AUDIO\n  INDEX 01 " + Msf(Start(2)) + "\n");
    forms.push_back({"MOTOROLA bin", dir + "/i/i.cue"});
  }

  {
    // Gaps appended to the previous track (the usual per-track rip): each
    // file ends with the next track's INDEX 00 and the next file starts at
    // its INDEX 01; in WAV and in FLAC.
    const int gap = 40;
    for (const auto& [sub, format, ext] : {std::tuple{"ga", SF_FORMAT_WAV | SF_FORMAT_PCM_16, ".wav"},
                                           std::tuple{"gf", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, ".flac"}}) {
      std::string cue;
      // A TRACK line stands in the file before its own, with the INDEX 00 of its gap, and its
      // INDEX 01 comes under the next FILE. That is why only the first round writes a TRACK line
      // for itself. For track 2, INDEX 00 is at 157 - 40 = 117 sectors, 00:01:42 in the first
      // file.
      for (int t = 0; t < kCount; ++t) {
        const std::string file = "Track " + std::to_string(t + 1) + ext;
        WriteSound(dir + "/" + sub + "/" + file, part(Start(t), kTracks[t]), format);
        cue += "FILE \"" + file + "\" WAVE\n";
        if (t == 0) cue += "  TRACK 01 AUDIO\n";
        cue += "    INDEX 01 00:00:00\n";
        if (t + 1 < kCount) cue += "  TRACK 0" + std::to_string(t + 2) + " AUDIO\n    INDEX 00 " + Msf(kTracks[t] - gap) + "\n";
      }
      Write(dir + "/" + sub + "/" + sub + ".cue", cue);
      forms.push_back({std::string("gaps appended, ") + ext, dir + "/" + sub + "/" + sub + ".cue"});
    }
  }
  {
    // One file for the first two tracks, one for the third.
    WriteSound(dir + "/mx/one and two.wav", part(0, Start(2)), SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    WriteSound(dir + "/mx/three.flac", part(Start(2), kTracks[2]), SF_FORMAT_FLAC | SF_FORMAT_PCM_16);
    // Track 3 starts at 0 in its own file, so its place on the disc must come from the length of
    // the first file, 393 sectors.
    Write(dir + "/mx/mx.cue", "FILE \"one and two.wav\" WAVE\n TRACK 01 AUDIO\n  INDEX 01 00:00:00\n TRACK 02 AUDIO\n  INDEX 01 " +
                                 Msf(Start(1)) + "\nFILE \"three.flac\" WAVE\n TRACK 03 AUDIO\n  INDEX 01 00:00:00\n");
    forms.push_back({"whole-disc and per-track files mixed", dir + "/mx/mx.cue"});
  }
  {
    // A TRACK line before the FILE that holds its indexes, the gap at the
    // head of that file.
    const int gap = 50;
    std::string cue = "FILE \"t1.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n";
    WriteRaw(dir + "/tf/t1.bin", part(0, Start(1) - gap), false);
    for (int t = 1; t < kCount; ++t) {
      const std::string file = "t" + std::to_string(t + 1) + ".bin";
      // Each file ends where the next gap begins. With 50 sectors of gap, t1.bin holds 107 sectors
      // and t2.bin runs from 107 to 343, with INDEX 01 at 00:00:50.
      const int to = t + 1 < kCount ? Start(t + 1) - gap : kDiscSectors;
      WriteRaw(dir + "/tf/" + file, part(Start(t) - gap, to - (Start(t) - gap)), false);
      cue += "  TRACK 0" + std::to_string(t + 1) + " AUDIO\nFILE \"" + file + "\" BINARY\n    INDEX 00 00:00:00\n    INDEX 01 " +
             Msf(gap) + "\n";
    }
    Write(dir + "/tf/tf.cue", cue);
    forms.push_back({"TRACK before FILE", dir + "/tf/tf.cue"});
  }
  {
    // A cdrdao toc in a folder of its own, opened from elsewhere, with a
    // CD_TEXT block over several lines as cdrdao writes it.
    WriteRaw(dir + "/toc/Disc Eins.bin", disc, false);
    // The nested braces and the TITLE inside them belong to the text block. The tracks that follow
    // must still be read with their start and length in the shared bin.
    std::string toc = "CD_DA\nCD_TEXT {\n  LANGUAGE_MAP {\n    0 : EN\n  }\n  LANGUAGE 0 {\n    TITLE \"Album\"\n"
                      "    PERFORMER \"Band\"\n  }\n}\n";
    for (int t = 0; t < kCount; ++t)
      toc += "TRACK AUDIO\nFILE \"Disc Eins.bin\" " + (t ? Msf(Start(t)) : std::string("0")) + " " + Msf(kTracks[t]) + "\n";
    Write(dir + "/toc/disc.toc", toc);
    forms.push_back({"cdrdao toc from another folder", dir + "/toc/disc.toc"});
  }
  {
    // A FLAC encoded to a pipe: its header gives no length (0 samples).
    WriteSound(dir + "/ul/ul.flac", disc, SF_FORMAT_FLAC | SF_FORMAT_PCM_16);
    std::string bytes = Read(dir + "/ul/ul.flac");
    ASSERT_EQ(bytes.substr(0, 4), "fLaC");
    // The count begins in the low four bits of byte 21 and goes on through bytes 22 to 25. The
    // upper four bits belong to the field before it and have to stay, or the file would no longer
    // be 16-bit.
    bytes[21] = static_cast<char>(bytes[21] & 0xF0);   // STREAMINFO's 36-bit sample count
    for (int i = 22; i < 26; ++i) bytes[i] = 0;
    Write(dir + "/ul/ul.flac", bytes);
    Write(dir + "/ul/ul.cue", "FILE \"ul.flac\" WAVE\n TRACK 01 AUDIO\n  INDEX 01 00:00:00\n TRACK 02 AUDIO\n  INDEX 01 " +
                                 Msf(Start(1)) + "\n TRACK 03 AUDIO\n  INDEX 01 " + Msf(Start(2)) + "\n");
    forms.push_back({"FLAC of unknown length", dir + "/ul/ul.cue"});
  }
  {
    // A name that differs in the case of letters beyond ASCII.
    WriteSound(dir + "/uc/die ärzte – live.wav", disc, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    Write(dir + "/uc/uc.cue", "FILE \"DIE ÄRZTE – LIVE.WAV\" WAVE\n TRACK 01 AUDIO\n  INDEX 01 00:00:00\n TRACK 02 AUDIO\n  INDEX 01 " +
                                 Msf(Start(1)) + "\n TRACK 03 AUDIO\n  INDEX 01 " + Msf(Start(2)) + "\n");
    forms.push_back({"Unicode case", dir + "/uc/uc.cue"});
  }

  // libcdio's own reader on the plain form agrees with what the disc is.
  if (HaveTool("cd-info")) {
    const std::string ref = BinForm("ref", "ref.cue", "ref.bin");
    std::string out = Capture("cd-info --no-device-info --no-cddb --no-header --cue-file '" + ref + "' 2>&1");
    // Group 2 is the sector number, counted from 0 at the first track, so it compares with Start()
    // without the 150 sectors.
    std::regex line(R"(^\s*(\d+): \d\d:\d\d:\d\d\s+(\d+) (\w+))", std::regex::multiline);
    std::vector<int> lsns;
    for (auto it = std::sregex_iterator(out.begin(), out.end(), line); it != std::sregex_iterator(); ++it)
      lsns.push_back(std::stoi((*it)[2]));
    // One row more than there are tracks: the last one is the lead-out, whose sector is the length
    // of the disc.
    ASSERT_EQ(lsns.size(), static_cast<size_t>(kCount + 1)) << out;
    for (int t = 0; t < kCount; ++t) EXPECT_EQ(lsns[t], Start(t));
    EXPECT_EQ(lsns[kCount], kDiscSectors);
  }

  // From the middle of track 2 into track 3, across a file boundary where
  // the form has one.
  const std::vector<int16_t> expected = Samples(Start(1) + 105, kTracks[1] - 105 + 75);
  // The play starts 1 second and 30 frames into track 2, at its sector 105, and stops before 1
  // second into track 3. That is 131 + 75 = 206 sectors, the end point itself not included.
  for (const auto& [name, cue] : forms) {
    SCOPED_TRACE(name);
    EXPECT_EQ(Toc(cue), Reference());
    ASSERT_TRUE(OpenDevice(cue));
    std::vector<int16_t> heard = Play(2, 0, 1, 30, 3, 0, 1, 0);
    // The sizes are compared first, and fatally, so a missing or extra frame is reported as a
    // number. The samples are then compared as a bool, which keeps gtest from printing them all.
    ASSERT_EQ(heard.size(), expected.size());
    EXPECT_TRUE(heard == expected) << "not bit for bit";
  }
}

TEST_F(CueImageTest, GapsArePlacedWhereADriveHasThem) {
  WriteRaw(dir + "/g.bin", Samples(0, kDiscSectors), false);
  // Track 2 with two seconds of PREGAP and one of POSTGAP; track 3 with an
  // INDEX 00 gap of 30 sectors in the file.
  Write(dir + "/g.cue", "FILE \"g.bin\" BINARY\n TRACK 01 AUDIO\n  INDEX 01 00:00:00\n TRACK 02 AUDIO\n  PREGAP 00:02:00\n"
                        "  INDEX 01 " + Msf(Start(1)) + "\n  POSTGAP 00:01:00\n TRACK 03 AUDIO\n  INDEX 00 " +
                        Msf(Start(2) - 30) + "\n  INDEX 01 " + Msf(Start(2)) + "\n");
  Report r = Toc(dir + "/g.cue");
  // Gaps that are not in the file push later tracks back: track 2 by 150 to 307, track 3 by 150 +
  // 75 to 618. The INDEX 00 gap is part of the bin already and moves nothing.
  EXPECT_EQ(r.starts, (std::vector<int>{0, Start(1) + 150, Start(2) + 225}));
  // Each gap counts toward the track before it: 157 + 150 = 307 and 236 + 75 = 311. With the 190
  // of track 3 this makes the 808 sectors of the whole disc.
  EXPECT_EQ(r.lengths, (std::vector<int>{kTracks[0] + 150, kTracks[1] + 75, kTracks[2]}));
  EXPECT_EQ(r.disc, kDiscSectors + 225);

  // The end of track 1, the pregap's silence, the start of track 2.
  ASSERT_TRUE(OpenDevice(dir + "/g.cue"));
  std::vector<int16_t> heard = Play(1, 0, 2, 0, 2, 0, 0, 10);
  // The play begins at sector 150 of a track with 157 sectors of sound, so 7 sectors are heard
  // before the 150 of silence and the first 10 of track 2.
  std::vector<int16_t> expected = Samples(150, kTracks[0] - 150);
  expected.resize(expected.size() + 150 * kSector * 2, 0);
  std::vector<int16_t> track2 = Samples(Start(1), 10);
  expected.insert(expected.end(), track2.begin(), track2.end());
  ASSERT_EQ(heard.size(), expected.size());
  EXPECT_TRUE(heard == expected);
}

// Every case must be refused with the same MCI error, and what is wrong must be told in one line
// on standard error with the sheet's path. First the faulty sound files are made, then the sheets
// that name them.
TEST_F(CueImageTest, BrokenSheetsAreRefusedNamingTheFileAndLine) {
  WriteRaw(dir + "/x.bin", Samples(0, kDiscSectors), false);
  WriteSound(dir + "/mono.wav", Samples(0, 200), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1);
  WriteSound(dir + "/hi.wav", Samples(0, 200), SF_FORMAT_WAV | SF_FORMAT_PCM_24);
  WriteSound(dir + "/dat.wav", Samples(0, 200), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 48000);
  {
    // Lossy audio, where this libsndfile can write it.
    SF_INFO info{};
    info.samplerate = 44100;
    info.channels = 2;
    info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    // A libsndfile built without Vorbis returns null here, and the case then expects the message
    // for a file that is not found.
    if (SNDFILE* f = sf_open((dir + "/lossy.ogg").c_str(), SFM_WRITE, &info)) {
      std::vector<int16_t> s = Samples(0, 200);
      sf_writef_short(f, s.data(), static_cast<sf_count_t>(s.size() / 2));
      sf_close(f);
    }
  }
  const bool haveLossy = fs::exists(dir + "/lossy.ogg");
  // Files whose headers promise more sound than they hold: cut short by a
  // failed copy, or a header with nothing behind it.
  WriteSound(dir + "/cut.wav", Samples(0, kDiscSectors), SF_FORMAT_WAV | SF_FORMAT_PCM_16);
  // Three fifths of 583 sectors is a little under 350, so the message must speak of 00:04 and some
  // frames.
  fs::resize_file(dir + "/cut.wav", fs::file_size(dir + "/cut.wav") * 3 / 5);
  WriteSound(dir + "/cut.flac", Samples(0, kDiscSectors), SF_FORMAT_FLAC | SF_FORMAT_PCM_16);
  fs::resize_file(dir + "/cut.flac", fs::file_size(dir + "/cut.flac") / 2);
  {
    // The FLAC's metadata blocks alone.
    WriteSound(dir + "/head.flac", Samples(0, kDiscSectors), SF_FORMAT_FLAC | SF_FORMAT_PCM_16);
    std::string bytes = Read(dir + "/head.flac");
    size_t at = 4;
    // Walks the metadata blocks behind the four bytes "fLaC". The top bit of a block's first byte
    // marks the last one, and the next three bytes give its length, high byte first. At the end
    // `at` is the offset of the first audio frame.
    for (bool last = false; !last && at + 4 <= bytes.size();) {
      last = bytes[at] & 0x80;
      at += 4 + ((static_cast<unsigned char>(bytes[at + 1]) << 16) | (static_cast<unsigned char>(bytes[at + 2]) << 8) |
                 static_cast<unsigned char>(bytes[at + 3]));
    }
    fs::resize_file(dir + "/head.flac", at);
    // A WAV header claiming an hour.
    WriteSound(dir + "/hour.wav", Samples(0, 1), SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    std::string wav = Read(dir + "/hour.wav").substr(0, 44);
    // The patch below relies on the plain 44-byte header, with "data" at 36 and its size at 40.
    // Another layout stops the test here instead of damaging some other field.
    ASSERT_EQ(wav.substr(36, 4), "data");
    // 635,040,000 bytes, which still fits in 32 bits. At four bytes a frame it is exactly the
    // 60:00:00 in the expected message.
    const uint32_t hour = 3600u * 44100u * 4u;
    for (int i = 0; i < 4; ++i) wav[40 + i] = static_cast<char>(hour >> (8 * i));
    Write(dir + "/hour.wav", wav);
  }
  // 200 sectors, or 00:02:50, so an INDEX 00 at 00:05:00 for the next track cannot lie in this
  // file.
  WriteSound(dir + "/short.wav", Samples(0, 200), SF_FORMAT_WAV | SF_FORMAT_PCM_16);
  WriteSound(dir + "/next.wav", Samples(200, 200), SF_FORMAT_WAV | SF_FORMAT_PCM_16);
  std::string hundred = "FILE \"x.bin\" BINARY\n";
  for (int t = 1; t <= 100; ++t) hundred += "TRACK " + std::to_string(t) + " AUDIO\nINDEX 01 00:00:" + (t < 10 ? "0" : "") + std::to_string(t % 75) + "\n";
  const struct {
    const char* what;
    // A std::string and not a char pointer, because one of the cases has zero bytes in it and
    // gives its length explicitly.
    std::string cue;
    // A piece that the output must contain, not the whole line. Where a line number is part of it,
    // it counts the lines of `cue` from 1, so adding a line to a sheet means changing it here.
    std::string message;
  } cases[] = {
      {"missing file", "FILE \"x.bin\" BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\nFILE \"gone.wav\" WAVE\nTRACK 02 AUDIO\nINDEX 01 00:00:00\n",
       "line 4: FILE \"gone.wav\" not found"},
      {"start beyond the file", "FILE \"x.bin\" BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\nTRACK 02 AUDIO\nINDEX 01 00:09:00\n",
       "line 5: track 2 starts beyond the end of \"x.bin\""},
      {"overlapping tracks", "FILE \"x.bin\" BINARY\nTRACK 01 AUDIO\nINDEX 01 00:03:00\nTRACK 02 AUDIO\nINDEX 01 00:01:00\n",
       "line 5: track 2 overlaps track 1"},
      {"100 tracks", hundred, "line 200: more than 99 tracks"},
      {"no INDEX 01", "FILE \"x.bin\" BINARY\nTRACK 01 AUDIO\nINDEX 00 00:00:00\n", "line 2: track 1 has no INDEX 01"},
      {"tracks out of order", "FILE \"x.bin\" BINARY\nTRACK 02 AUDIO\nINDEX 01 00:00:00\n", "line 2: track 2 where track 1"},
      {"grammar", "FILE \"x.bin\" BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\nBOGUS words\n", "line 4: unknown keyword \"BOGUS\""},
      {"track before file", "TRACK 01 AUDIO\nFILE \"x.bin\" BINARY\nINDEX 01 00:00:00\n", "line 1: TRACK before any FILE"},
      {"bad time", "FILE \"x.bin\" BINARY\nTRACK 01 AUDIO\nINDEX 01 00:61:00\n", "line 3: INDEX wants"},
      {"mono", "FILE \"mono.wav\" WAVE\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n", "line 1: \"mono.wav\" is 16-bit with 1 channel(s)"},
      {"24-bit", "FILE \"hi.wav\" WAVE\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n", "\"hi.wav\" is 24-bit"},
      {"48 kHz", "FILE \"dat.wav\" WAVE\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n", "at 48000 Hz"},
      {"bin called WAVE", "FILE \"x.bin\" WAVE\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n", "\"x.bin\" is not an audio file"},
      {"lossy", "FILE \"lossy.ogg\" OGG\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n",
       haveLossy ? "\"lossy.ogg\" is lossy" : "FILE \"lossy.ogg\" not found"},
      {"not a sheet", std::string("\x7f" "ELF\x02\x01\x01\0\0\0", 10), "not a cue sheet"},
      {"cut WAV", "FILE \"cut.wav\" WAVE\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n", "line 1: \"cut.wav\" is cut short: it holds 00:04"},
      {"cut FLAC", "REM\nFILE \"cut.flac\" WAVE\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n", "line 2: \"cut.flac\" is cut short: it holds"},
      {"header-only FLAC", "FILE \"head.flac\" FLAC\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n",
       "line 1: \"head.flac\" is cut short: it holds 00:00:00 of the 00:07:58"},
      {"header-only WAV", "FILE \"hour.wav\" WAVE\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n",
       "line 1: \"hour.wav\" is cut short: it holds 00:00:00 of the 60:00:00"},
      {"gap appended beyond the file's end",
       "FILE \"short.wav\" WAVE\nTRACK 01 AUDIO\nINDEX 01 00:00:00\nTRACK 02 AUDIO\nINDEX 00 00:05:00\nFILE \"next.wav\" WAVE\nINDEX 01 00:00:00\n",
       "line 1: \"short.wav\" holds 00:02:50, less than the index at line 5 wants"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string cue = dir + "/bad.cue";
    Write(cue, c.cue);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(OpenElement(cue), MCIERR_CANNOT_LOAD_DRIVER);
    // Ends the capture before anything is checked, so that a failure in this round cannot leave it
    // running into the next one.
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("\"" + cue + "\""), std::string::npos) << err;
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
    // One line for each refusal: several reports of the same fault would fail here.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  }
  // A toc libcdio cannot read is named with its line.
  Write(dir + "/bad.toc", "CD_DA\nTRACK AUDIO\nFILE \"x.bin\" 0 00:01:00\nNONSENSE here\n");
  {
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(OpenElement(dir + "/bad.toc"), MCIERR_CANNOT_LOAD_DRIVER);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("\"" + dir + "/bad.toc\", line 4"), std::string::npos) << err;
    EXPECT_NE(err.find("NONSENSE"), std::string::npos) << err;
  }
  // Every other refused open names what it tried, too.
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(OpenElement(dir + "/nothing.cue"), MCIERR_CANNOT_LOAD_DRIVER);
  std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find(dir + "/nothing.cue"), std::string::npos) << err;
}

TEST_F(CueImageTest, CdTextComesThroughTheDevice) {
  WriteRaw(dir + "/t.bin", Samples(0, kDiscSectors), false);
  // The performer is given in UTF-8 and the title has escaped quotes inside it. Track 2 has no
  // text at all, and the title of track 3 has neither quotes nor a capital keyword.
  Write(dir + "/t.cue", "PERFORMER \"Die Sch\xC3\xB6nen\"\nTITLE \"Lieder \\\"live\\\"\"\nFILE \"t.bin\" BINARY\n"
                        " TRACK 01 AUDIO\n  TITLE \"Anfang\"\n  PERFORMER \"Gast\"\n  INDEX 01 00:00:00\n"
                        " TRACK 02 AUDIO\n  INDEX 01 " + Msf(Start(1)) + "\n"
                        " TRACK 03 AUDIO\n  title Ende gut\n  INDEX 01 " + Msf(Start(2)) + "\n");
  ASSERT_TRUE(OpenDevice(dir + "/t.cue"));
  std::string title, performer;
  // Track 0 asks for the texts of the disc itself.
  EXPECT_TRUE(device->GetDiscText(0, title, performer));
  EXPECT_EQ(title, "Lieder \"live\"");
  EXPECT_EQ(performer, "Die Sch\xF6nen") << "Windows-1252, as every program text";
  EXPECT_TRUE(device->GetDiscText(1, title, performer));
  EXPECT_EQ(title, "Anfang");
  EXPECT_EQ(performer, "Gast");
  EXPECT_FALSE(device->GetDiscText(2, title, performer));
  // The string still held "Anfang" from track 1, so a track without text must clear it and not
  // just return false.
  EXPECT_EQ(title, "");
  // Track 3 has a title but no performer, so one of the two is enough for true.
  EXPECT_TRUE(device->GetDiscText(3, title, performer));
  EXPECT_EQ(title, "Ende gut");
  EXPECT_FALSE(device->GetDiscText(4, title, performer)) << "no such track";

  // cuetools reads the same texts from the sheet.
  if (HaveTool("cueprint")) {
    std::string out = Capture("cueprint -d '%N|%T|%P\\n' -t '%n|%t|%p\\n' '" + dir + "/t.cue' 2>&1");
    // Only the start of the title is looked for, which leaves out how cueprint treats the escaped
    // quotes.
    EXPECT_NE(out.find("3|Lieder"), std::string::npos) << out;
    EXPECT_NE(out.find("1|Anfang|Gast"), std::string::npos) << out;
  }

  // A disc without CD-Text, and a buffer too small.
  device.reset();
  const std::string plain = BinForm("p", "p.cue", "p.bin");
  ASSERT_TRUE(OpenDevice(plain));
  EXPECT_FALSE(device->GetDiscText(0, title, performer));
  device.reset();
  // Opened by hand, because the size of the buffer and the exact errors can be set and seen only
  // in the MCI_INFO call itself.
  MCI_OPEN_PARMS open{};
  open.lpstrDeviceType = "cdaudio";
  // A named string, since the open block keeps a bare pointer into it and a temporary would be
  // gone before the call.
  const std::string t = dir + "/t.cue";
  open.lpstrElementName = t.c_str();
  ASSERT_EQ(mciSendCommand(0, MCI_OPEN, MCI_OPEN_TYPE | MCI_OPEN_ELEMENT, reinterpret_cast<DWORD_PTR>(&open)), 0u);
  char small[4];
  MCI_INFO_CDA_PARMS info{};
  info.lpstrReturn = small;
  info.dwRetSize = sizeof small;
  info.dwTrack = 1;
  EXPECT_EQ(mciSendCommand(open.wDeviceID, MCI_INFO, MCI_INFO_CDA_TITLE | MCI_TRACK, reinterpret_cast<DWORD_PTR>(&info)),
            MCIERR_PARAM_OVERFLOW);
  // The four bytes hold three letters of "Anfang" and the closing zero. The cut text is delivered
  // together with the overflow error.
  EXPECT_STREQ(small, "Anf");
  // The sheet has three tracks, so 9 is out of range, an error of its own and not an empty text.
  info.dwTrack = 9;
  EXPECT_EQ(mciSendCommand(open.wDeviceID, MCI_INFO, MCI_INFO_CDA_TITLE | MCI_TRACK, reinterpret_cast<DWORD_PTR>(&info)),
            MCIERR_OUTOFRANGE);
  mciSendCommand(open.wDeviceID, MCI_CLOSE, 0, 0);
}

TEST_F(CueImageTest, AnImageThatGoesAwayWhilePlayingFailsThePlaySoon) {
  const std::vector<int16_t> disc = Samples(0, kDiscSectors);
  const struct {
    const char* what;
    int format;   // 0: raw bin
    bool remove;
  } cases[] = {
      {"bin cut to nothing", 0, false},
      {"WAV cut to nothing", SF_FORMAT_WAV | SF_FORMAT_PCM_16, false},
      {"FLAC cut to nothing", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, false},
      {"WAV deleted", SF_FORMAT_WAV | SF_FORMAT_PCM_16, true},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string sub = dir + "/gone" + std::to_string(n++);
    // The extension fits none of the formats, so the same name serves all cases and the content
    // has to tell WAV from FLAC.
    const std::string file = sub + "/disc.dat";
    if (c.format) WriteSound(file, disc, c.format);
    else WriteRaw(file, disc, false);
    Write(sub + "/d.cue", std::string("FILE \"disc.dat\" ") + (c.format ? "WAVE" : "BINARY") +
                              "\n TRACK 01 AUDIO\n  INDEX 01 00:00:00\n TRACK 02 AUDIO\n  INDEX 01 " + Msf(Start(1)) +
                              "\n TRACK 03 AUDIO\n  INDEX 01 " + Msf(Start(2)) + "\n");
    ASSERT_TRUE(OpenDevice(sub + "/d.cue"));
    // An end of 0 sends no end point, so the play would run through the disc's 7.77 seconds if
    // nothing happened to the file.
    ASSERT_EQ(device->Play(static_cast<LONG>(MCI_MAKE_TMSF(1, 0, 0, 0)), 0), 0);
    // A quarter of a second must be queued first, so that the play is really under way and the
    // loss does not turn into a failed start.
    ASSERT_TRUE(sink->WaitQueued(kSecond / 4, 5000));
    // On POSIX systems a file that is already open stays readable after it is removed, so this
    // case may not show itself as a failing read the way the emptied files do.
    if (c.remove) fs::remove(file);
    else fs::resize_file(file, 0);
    size_t consumed = 0;
    // Steps of a twentieth of a second keep the count fine enough to measure how much sound passed
    // before the failure was reported.
    EXPECT_EQ(PlayOut(kSecond / 20, &consumed), MCI_NOTIFY_FAILURE);
    // Counted in frames consumed, not in clock time, so a slow machine does not change the result.
    // Sound queued before the loss may still be played within this limit.
    EXPECT_LT(consumed, 2 * kSecond) << "reported within two seconds of sound";
    EXPECT_EQ(device->GetMode(), MCI_MODE_STOP);
    // Closes the device inside the round, so that it lets go of this image before the next one is
    // written and opened.
    device.reset();
  }
}

}  // namespace
