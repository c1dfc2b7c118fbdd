// LZ expansion through the classic calls: round trips with our packer, plain
// files, random access, names, damaged input and handle misuse.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include "SzddEncoder.h"
#include "lz_test_support.h"
#include "runtime/lzexpand.h"

using namespace lztest;

namespace {

// Packs generated data with szdd::Pack, writes it to a scratch directory and checks what the LZ
// calls make of it: bytes, lengths, names and error codes. Most round trips go through
// CopyThrough, while tests of positions, handles and cut files call LZOpenFile, LZSeek, LZRead and
// LZCopy themselves. The handle's value carries meaning throughout: LZ_MIN_HANDLE and above is a
// packed file, a smaller non-negative value a plain descriptor, a negative one an error. The
// generated data comes from fixed seeds, so a failure repeats.
struct Copied {
  LONG result;
  Bytes data;
};

// The setup's way: open both, CopyLZFile, close both.
Copied CopyThrough(const std::string& from, const std::string& to) {
  OFSTRUCT ofs{}, ofd{};
  HFILE src = LZOpenFile(from.c_str(), &ofs, OF_READ);
  HFILE dst = LZOpenFile(to.c_str(), &ofd, OF_CREATE);
  // The opens are not checked, so the result of this call is all a caller learns about a failure.
  LONG r = CopyLZFile(src, dst);
  LZClose(src);
  LZClose(dst);
  // Both handles are closed by now, so the bytes compared are those that reached the file.
  return {r, ReadFile(to)};
}

// `missing` is the letter kept in the header for the '_' in the packed name; 0 stores none. It
// does not affect the data.
Bytes Packed(const Bytes& data, uint8_t missing = 0) { return szdd::Pack(data.data(), data.size(), missing); }

Bytes Runs(size_t n) {
  Bytes b;
  // Run i has 1 + i % 40 equal letters: a, bb, ccc and so on up to 40, then from 1 again. The last
  // run may overshoot n, hence the resize.
  for (size_t i = 0; b.size() < n; ++i) b.insert(b.end(), 1 + i % 40, static_cast<uint8_t>('a' + i % 3));
  b.resize(n);
  return b;
}

// Repeats at distances around the ring size, where off-by-one faults live.
Bytes FarRepeats() {
  Bytes block = RandomBytes(300, 7);
  Bytes b;
  for (size_t gap : {4060, 4077, 4078, 4079, 4095, 4096, 4097}) {
    b.insert(b.end(), block.begin(), block.end());
    // A gap counts from the start of one block to the start of the next, so the filler is shorter
    // by the block: 4096 - 300 = 3796 bytes. Its own seed keeps it from repeating the other
    // fillers.
    Bytes filler = RandomBytes(gap - block.size(), static_cast<unsigned>(gap));
    b.insert(b.end(), filler.begin(), filler.end());
  }
  // Closes the last gap; without it 4097 would have no second block to match.
  b.insert(b.end(), block.begin(), block.end());
  return b;
}

struct Sample {
  const char* name;
  Bytes data;
  // Set where the packed size is checked too; data such as random bytes need not shrink.
  bool compressible = false;
};

// The spaces are a case of their own because an SZDD ring starts out filled with them, so matches
// may reach back before the first byte.
std::vector<Sample> Samples() {
  Bytes all(256);
  for (int i = 0; i < 256; ++i) all[i] = static_cast<uint8_t>(i);
  return {
      {"empty", {}},
      {"one byte", {'x'}},
      {"spaces", Bytes(5000, ' '), true},
      {"all byte values", all},
      {"runs", Runs(20000), true},
      {"text", Text(70000, 1), true},
      {"random", RandomBytes(50000, 2)},
      {"far repeats", FarRepeats()},
  };
}

}  // namespace

TEST(LzExpand, PackedFilesExpandToTheOriginal) {
  ScratchDir dir;
  for (const Sample& s : Samples()) {
    SCOPED_TRACE(s.name);
    Bytes packed = Packed(s.data);
    WriteFile(dir / "in.dat_", packed);
    // All samples share out.dat, so OF_CREATE must truncate: 256 byte values follow 5000 spaces,
    // and a leftover tail would fail the comparison.
    Copied c = CopyThrough(dir / "in.dat_", dir / "out.dat");
    EXPECT_EQ(c.result, static_cast<LONG>(s.data.size()));
    EXPECT_TRUE(c.data == s.data);
    if (s.compressible) {
      EXPECT_LT(packed.size(), s.data.size() * 3 / 4) << "the packer should find the repeats";
    }
  }
}

TEST(LzExpand, PlainFilesAreCopiedUnchanged) {
  ScratchDir dir;
  // A file shorter than the magic, or starting like it but not quite, is plain.
  Bytes nearly = {0x53, 0x5A, 0x44, 0x44, 0x88, 0xF0, 0x27, 0x34, 'A', 0, 1, 0, 0, 0, 'x'};
  // `nearly` has a complete 14-byte header and differs from a packed file just in the eighth magic
  // byte, 0x34 for 0x33, so all eight must be compared.
  for (const Bytes& data : {Text(10000, 3), Bytes{}, Bytes{'S', 'Z'}, nearly}) {
    WriteFile(dir / "readme.txt", data);
    OFSTRUCT of{};
    HFILE h = LZOpenFile((dir / "readme.txt").c_str(), &of, OF_READ);
    EXPECT_GE(h, 0);
    EXPECT_LT(h, LZ_MIN_HANDLE) << "plain files answer a plain descriptor";
    LZClose(h);
    Copied c = CopyThrough(dir / "readme.txt", dir / "copy.txt");
    EXPECT_EQ(c.result, static_cast<LONG>(data.size()));
    EXPECT_TRUE(c.data == data);
  }
}

TEST(LzExpand, ReadAndSeekGiveRandomAccess) {
  ScratchDir dir;
  Bytes data = Text(30000, 4);
  WriteFile(dir / "t.tx_", Packed(data));
  HFILE h = LZOpenFile((dir / "t.tx_").c_str(), nullptr, OF_READ);
  ASSERT_GE(h, LZ_MIN_HANDLE);

  EXPECT_EQ(LZSeek(h, 0, 2), 30000);
  char buf[600];
  EXPECT_EQ(LZRead(h, buf, sizeof buf), 0) << "nothing after the end";
  // Forward, backward (the decoder starts over) and relative moves.
  struct Step {
    LONG offset;
    int origin;
    LONG expect;
  } steps[] = {{100, 0, 100}, {20000, 0, 20000}, {5, 0, 5}, {-700, 2, 29300}, {-1000, 1, 28900}, {4096, 0, 4096}};
  // The order matters, since origin 1 counts from where the previous read stopped: 29300 + 600 -
  // 1000 = 28900. Each target leaves at least 600 bytes, so every read fills the buffer.
  for (const Step& s : steps) {
    SCOPED_TRACE(s.expect);
    ASSERT_EQ(LZSeek(h, s.offset, s.origin), s.expect);
    ASSERT_EQ(LZRead(h, buf, sizeof buf), static_cast<int>(sizeof buf));
    EXPECT_EQ(0, memcmp(buf, data.data() + s.expect, sizeof buf));
    EXPECT_EQ(LZSeek(h, 0, 1), s.expect + static_cast<LONG>(sizeof buf));
  }
  // A short read at the end, then the refusals.
  LZSeek(h, -10, 2);
  EXPECT_EQ(LZRead(h, buf, sizeof buf), 10);
  // The end itself is a valid position, as the first seek showed; one byte beyond it is not.
  EXPECT_EQ(LZSeek(h, 1, 2), LZERROR_BADVALUE);
  EXPECT_EQ(LZSeek(h, -1, 0), LZERROR_BADVALUE);
  EXPECT_EQ(LZSeek(h, 0, 3), LZERROR_BADVALUE);
  EXPECT_EQ(LZRead(h, buf, -1), LZERROR_BADVALUE);
  // Copying runs from the present position to the end.
  LZSeek(h, 29000, 0);
  int out = open((dir / "tail").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  EXPECT_EQ(LZCopy(h, out), 1000);
  close(out);
  EXPECT_TRUE(ReadFile(dir / "tail") == Bytes(data.end() - 1000, data.end()));
  LZClose(h);
}

TEST(LzExpand, ReadOpenFindsThePackedNameInAnyCase) {
  ScratchDir dir;
  Bytes data = Text(3000, 5);
  WriteFile(dir / "DISKORAX.EX_", Packed(data, 'E'));
  WriteFile(dir / "Bestell.Txt", data);

  // Asked for by the name it will have once expanded, in another case.
  Copied c = CopyThrough(dir / "diskorax.exe", dir / "out1");
  EXPECT_EQ(c.result, 3000);
  EXPECT_TRUE(c.data == data);
  c = CopyThrough(dir / "BESTELL.TXT", dir / "out2");
  EXPECT_EQ(c.result, 3000);

  OFSTRUCT of{};
  EXPECT_EQ(LZOpenFile((dir / "missing.txt").c_str(), &of, OF_READ), LZERROR_BADINHANDLE);
  // 2 is the DOS code for "file not found".
  EXPECT_EQ(of.nErrCode, 2);
  // With OF_EXIST the 1 is an answer, not a handle, so nothing is closed.
  EXPECT_EQ(LZOpenFile((dir / "DISKORAX.EX_").c_str(), &of, OF_EXIST), 1);
  EXPECT_EQ(std::string(of.szPathName), dir / "DISKORAX.EX_");
  EXPECT_EQ(LZOpenFile((dir / "no/such/dir").c_str(), &of, OF_CREATE), LZERROR_BADINHANDLE);
}

TEST(LzExpand, ExpandedNamesComeFromTheHeader) {
  ScratchDir dir;
  struct Case {
    const char* file;
    uint8_t missing;
    const char* expect;
  } cases[] = {
      {"diskorax.ex_", 'E', "diskorax.exe"},   // the stored letter follows the name's case
      {"DISKORAX.EX_", 'e', "DISKORAX.EXE"},
      {"Mixed.Tx_", 't', "Mixed.Txt"},
      {"readme._", 0, "readme"},               // nothing stored: the '_' goes
      {"a.tx_", 0, "a.tx"},
      {"evil.ab_", '/', "evil.ab"},            // a stored '/' must not make a path
      {"data_", '1', "data1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    WriteFile(dir / c.file, Packed({'x'}, c.missing));
    std::string path = dir / c.file;
    // The path's length plus the terminator is enough, as the '_' is replaced by one letter or
    // dropped. The '#' filling exposes a missing terminator, which zeros would hide.
    std::vector<char> buf(path.size() + 1, '#');
    ASSERT_EQ(GetExpandedName(path.c_str(), buf.data()), 1);
    EXPECT_EQ(std::string(buf.data()), dir / c.expect);
  }
  WriteFile(dir / "plain.tx_", {'p'});
  std::string plain = dir / "plain.tx_";
  std::vector<char> buf(plain.size() + 1);
  // The content decides, not the '_' at the end of the name.
  EXPECT_EQ(GetExpandedName(plain.c_str(), buf.data()), 1);
  EXPECT_EQ(std::string(buf.data()), plain) << "a plain file keeps its name";
  EXPECT_EQ(GetExpandedName((dir / "none_").c_str(), buf.data()), LZERROR_BADINHANDLE);
}

TEST(LzExpand, TruncatedFilesAreRefusedAfterWhatTheyHold) {
  ScratchDir dir;
  Bytes data = Text(700, 6);
  Bytes packed = Packed(data);
  // Stops short of the whole file, so losing even the last byte must be an error.
  for (size_t cut = 0; cut < packed.size(); ++cut) {
    SCOPED_TRACE(cut);
    WriteFile(dir / "cut.tx_", Bytes(packed.begin(), packed.begin() + cut));
    OFSTRUCT of{};
    HFILE src = LZOpenFile((dir / "cut.tx_").c_str(), &of, OF_READ);
    if (cut < 8) {
      EXPECT_GE(src, 0) << "too short to be recognised: a plain file";
      EXPECT_LT(src, LZ_MIN_HANDLE);
      LZClose(src);
      continue;
    }
    if (cut < 14) {
      EXPECT_EQ(src, LZERROR_READ) << "the header itself is cut";
      continue;
    }
    // The open reads no further than the header needs, so a damaged stream shows up in the copy.
    // At cut 14 there is no stream at all.
    ASSERT_GE(src, LZ_MIN_HANDLE);
    HFILE dst = LZOpenFile((dir / "cut.out").c_str(), &of, OF_CREATE);
    EXPECT_EQ(CopyLZFile(src, dst), LZERROR_READ);
    LZClose(src);
    LZClose(dst);
    Bytes out = ReadFile(dir / "cut.out");
    // Must stop the test here: std::equal below would run past `data` if the output were longer.
    ASSERT_LT(out.size(), data.size());
    EXPECT_TRUE(std::equal(out.begin(), out.end(), data.begin())) << "only bytes that were really there";
  }
}

TEST(LzExpand, DamagedHeadersAndStreamsNeverOverrun) {
  ScratchDir dir;
  Bytes good = Packed(Text(2000, 8));

  // Header offsets used below: 8 is the mode, 9 the stored letter, 10 to 13 the expanded length,
  // lowest byte first.
  Bytes mode = good;
  mode[8] = 'B';
  WriteFile(dir / "mode.tx_", mode);
  EXPECT_EQ(LZOpenFile((dir / "mode.tx_").c_str(), nullptr, OF_READ), LZERROR_UNKNOWNALG);

  Bytes huge = good;
  huge[13] = 0x80;   // 2 GiB and more
  WriteFile(dir / "huge.tx_", huge);
  EXPECT_EQ(LZOpenFile((dir / "huge.tx_").c_str(), nullptr, OF_READ), LZERROR_READ);

  Bytes longer = good;
  // 2000 is 0x07D0, so byte 11 goes from 7 to 8 and the claim becomes 2256.
  longer[11] += 1;   // claims 256 bytes more than the stream holds
  WriteFile(dir / "long.tx_", longer);
  Copied c = CopyThrough(dir / "long.tx_", dir / "long.out");
  EXPECT_EQ(c.result, LZERROR_READ);
  EXPECT_EQ(c.data.size(), 2000u);

  // Garbage streams under a header that claims the largest length allowed:
  // every one must end, with no more output than the input can describe.
  for (unsigned seed = 0; seed < 40; ++seed) {
    Bytes junk(good.begin(), good.begin() + 14);
    // Together with byte 13 this makes 0x7FFFFFFF, the largest positive LONG.
    junk[10] = junk[11] = junk[12] = 0xFF;
    junk[13] = 0x7F;
    Bytes tail = RandomBytes(1 + seed * 37, seed);
    junk.insert(junk.end(), tail.begin(), tail.end());
    WriteFile(dir / "junk.tx_", junk);
    c = CopyThrough(dir / "junk.tx_", dir / "junk.out");
    EXPECT_EQ(c.result, LZERROR_READ);
    // A match takes two bytes and yields at most 18, so 18 for each input byte is a generous
    // ceiling.
    EXPECT_LE(c.data.size(), tail.size() * 18);
  }

  // A declared length shorter than the stream is the authority.
  Bytes shorter = good;
  // The two upper length bytes are already 0 for 2000, so the length is now exactly 100.
  shorter[10] = 100;
  shorter[11] = 0;
  WriteFile(dir / "short.tx_", shorter);
  c = CopyThrough(dir / "short.tx_", dir / "short.out");
  EXPECT_EQ(c.result, 100);
  EXPECT_EQ(c.data.size(), 100u);
}

TEST(LzExpand, HandleMisuseIsRefused) {
  ScratchDir dir;
  WriteFile(dir / "a.tx_", Packed(Text(100, 9)));
  HFILE h = LZOpenFile((dir / "a.tx_").c_str(), nullptr, OF_READ);
  ASSERT_GE(h, LZ_MIN_HANDLE);
  char buf[16];
  EXPECT_EQ(LZRead(-1, buf, 16), LZERROR_BADINHANDLE);
  // Within the handle range, but with no file open on it.
  EXPECT_EQ(LZRead(LZ_MIN_HANDLE + LZ_MAX_HANDLES - 1, buf, 16), LZERROR_BADINHANDLE);
  EXPECT_EQ(LZCopy(-1, 1), LZERROR_BADINHANDLE);
  EXPECT_EQ(LZCopy(h, h), LZERROR_BADOUTHANDLE) << "an LZ handle cannot be written";
  EXPECT_EQ(LZCopy(h, -1), LZERROR_BADOUTHANDLE);
  // Writes to this Linux device fail as if the disk were full.
  int full = open("/dev/full", O_WRONLY);
  ASSERT_GE(full, 0);
  EXPECT_EQ(LZCopy(h, full), LZERROR_WRITE);
  close(full);
  LZClose(h);
  EXPECT_EQ(LZRead(h, buf, 16), LZERROR_BADINHANDLE) << "closed";
  LZClose(h);   // twice, and a failed open's result: harmless
  LZClose(LZERROR_BADINHANDLE);

  // The table is finite; when full the open says so and nothing leaks.
  std::vector<HFILE> open;
  HFILE last = 0;
  // One try more than the table holds, so the last must fail. The exact count below also needs
  // every earlier handle to have been closed, including those of tests run before in the same
  // process.
  for (int i = 0; i <= LZ_MAX_HANDLES; ++i) {
    last = LZOpenFile((dir / "a.tx_").c_str(), nullptr, OF_READ);
    if (last < 0) break;
    open.push_back(last);
  }
  EXPECT_EQ(last, LZERROR_GLOBALLOC);
  EXPECT_EQ(open.size(), static_cast<size_t>(LZ_MAX_HANDLES));
  for (HFILE f : open) LZClose(f);
  h = LZOpenFile((dir / "a.tx_").c_str(), nullptr, OF_READ);
  EXPECT_GE(h, LZ_MIN_HANDLE) << "closed handles are free again";
  LZClose(h);
  // The tests above work without this call; just its answer is checked.
  EXPECT_EQ(LZStart(), 1);
  LZDone();
}
