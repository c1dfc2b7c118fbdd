// Tables exchanged with dBASE tools nobody here wrote: the engine's files read by dbfread,
// a dBASE III table with memos written by python-dbf read by the engine.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "TableFixture.h"
#include "tables/DbTable.h"

namespace {

const char* kPython = "/usr/bin/python3";

// Hex keeps tabs and line breaks inside field text from splitting the tab-separated lines. The
// unsigned char matters: 0xFC must index digits 15 and 12, giving "fc", where a signed char could
// index below the table.
std::string Hex(const std::string& s) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (unsigned char c : s) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

// Takes two digits per byte. An odd last digit is dropped, and std::stoi throws on a pair that
// does not start with a hex digit.
std::string Unhex(const std::string& h) {
  std::string out;
  for (size_t i = 0; i + 1 < h.size(); i += 2) out += static_cast<char>(std::stoi(h.substr(i, 2), nullptr, 16));
  return out;
}

// Runs a command; its output, and whether it exited with 0.
bool RunCommand(const std::string& command, std::string& output) {
  output.clear();
  // Standard error joins the output so that a Python traceback shows up in the failure message.
  FILE* p = popen((command + " 2>&1").c_str(), "r");
  if (!p) return false;
  char buf[512];
  while (size_t n = fread(buf, 1, sizeof buf, p)) output.append(buf, n);
  // pclose waits for the command and returns its wait status, which is 0 only after a normal exit
  // with code 0.
  return pclose(p) == 0;
}

// Quotes for the shell that popen starts; s itself must hold no single quote.
std::string Quote(const std::string& s) { return "'" + s + "'"; }

struct Row {
  bool deleted;
  const char* fields[6];  // nullptr: left blank
};

}  // namespace

TEST_F(TableTest, DbfreadReadsEveryFieldTheEngineWrote) {
  const std::string longNote = std::string(1300, 'z') + " \xE4\xF6\xFC\xDF";
  // Literals such as "\xDF" "e" are split because a hex escape takes in every hex digit that
  // follows, and e is one.
  const Row rows[] = {
      {false, {"M\xFCller & S\xF6hne", "5", "12.50", "20240229", "T", "Gr\xFC\xDF" "e aus K\xF6ln"}},
      {false, {"Stra\xDF" "e", "-42", "-3.25", "19991231", "F", longNote.c_str()}},
      {true, {"deleted one", "7", "0.00", "20000101", "T", "gone"}},
      {false, {"Jos\xE9 exactly twenty", "999999", "99999.99", nullptr, nullptr, nullptr}},
      {false, {nullptr, nullptr, nullptr, nullptr, "F", "line one\r\nline two"}},
  };
  auto t = DbTable::Make(DbfFile::Define(Path("export")));
  t->AddField("NAME", 'C', 20, 0);
  t->AddField("COUNT", 'N', 6, 0);
  t->AddField("PRICE", 'N', 8, 2);
  t->AddField("DAY", 'D', 8, 0);
  t->AddField("FLAG", 'L', 1, 0);
  t->AddField("NOTE", 'M', 10, 0);
  t->Create();
  t->Open();
  t->AddIndex(TbxIndex::Create(Path("name"), "NAME", t->DataFile()));
  std::ofstream expected(Path("expected.tsv"));
  for (const Row& row : rows) {
    t->AppendBlank();
    // Field n sits at fields[n - 1]. The memo, field 6, is left out here and written after Update.
    for (uint16_t n = 1; n <= 5; ++n)
      if (row.fields[n - 1]) t->PutField(n, row.fields[n - 1]);
    if (row.deleted) t->Delete();
    t->Update();
    if (row.fields[5]) {
      // The memo text travels through memo.txt, not through PutField's argument, so the file has
      // to be in place before the call.
      MemoText.Close();
      WriteFile(Path("memo.txt"), std::vector<uint8_t>(row.fields[5], row.fields[5] + strlen(row.fields[5])));
      t->PutField(6, "");
    }
    // One line per record: the deleted flag, then six columns in hex. A "-" marks a blank field
    // and cannot be mistaken for hex.
    expected << (row.deleted ? "1" : "0");
    for (const char* f : row.fields) expected << "\t" << (f ? Hex(f) : "-");
    expected << "\n";
  }
  // Both this file and the table are closed before the script, a separate process, reads them.
  expected.close();
  t->Close();
  ASSERT_EQ(DbError, 0);
  std::string out;
  bool ok = RunCommand(std::string(kPython) + " " + Quote(TABLES_TEST_DIR "/interop_read.py") + " " +
                    Quote(Path("EXPORT.DBF")) + " " + Quote(Path("expected.tsv")),
                out);
  EXPECT_TRUE(ok) << out;
  // Exit code 0 alone would also pass if the script had compared fewer records than the five rows.
  EXPECT_NE(out.find("compared 5 records, 0 problems"), std::string::npos) << out;
}

TEST_F(TableTest, EngineReadsATableWrittenByPythonDbf) {
  std::string out;
  ASSERT_TRUE(RunCommand(std::string(kPython) + " " + Quote(TABLES_TEST_DIR "/interop_write.py") + " " +
                      Quote(Path("foreign.dbf")) + " " + Quote(Path("foreign.tsv")),
                  out))
      << out;
  auto t = DbTable::Make(DbfFile::Load(Path("FOREIGN.DBF")));
  ASSERT_TRUE(t) << DbError;
  t->Open();
  ASSERT_EQ(DbError, 0);
  EXPECT_TRUE(t->DataFile()->HasMemo());
  std::ifstream in(Path("foreign.tsv"));
  std::string line;
  int32_t r = 0;
  while (std::getline(in, line)) {
    ++r;
    SCOPED_TRACE("record " + std::to_string(r));
    std::vector<std::string> parts;
    std::stringstream ss(line);
    for (std::string p; std::getline(ss, p, '\t');) parts.push_back(p);
    // The flag and six fields, so parts[n] is field n. std::getline yields no part for an empty
    // last column, which is why blanks need the "-".
    ASSERT_EQ(parts.size(), 7u);
    t->GoTo(r);
    ASSERT_EQ(DbError, 0);
    EXPECT_EQ(t->IsDeleted(), parts[0] == "1");
    auto want = [&](int i) { return parts[i] == "-" ? std::string() : Unhex(parts[i]); };
    EXPECT_EQ(TrimBlanks(t->GetField(1)), want(1));
    for (int n : {2, 3}) {
      std::string got = TrimBlanks(t->GetField(static_cast<uint16_t>(n)));
      // Numbers are compared by value, since "12.5" and "12.50" are the same number in different
      // text.
      if (want(n).empty()) EXPECT_EQ(got, "");
      else EXPECT_DOUBLE_EQ(std::strtod(got.c_str(), nullptr), std::strtod(want(n).c_str(), nullptr)) << got;
    }
    EXPECT_EQ(TrimBlanks(t->GetField(4)), want(4));
    std::string flag = TrimBlanks(t->GetField(5));
    // A logical field without a value may come back blank or as "?".
    EXPECT_TRUE(flag == want(5) || (want(5).empty() && flag == "?")) << flag;
    // Called for its effect: it puts the memo's text into memo.txt, which is read back below.
    t->GetField(6);
    MemoText.Close();
    auto memo = ReadFile(Path("memo.txt"));
    std::string text(memo.begin(), memo.end());
    // One trailing 0x1A, the old end-of-text mark, is not part of the memo.
    if (!text.empty() && text.back() == '\x1A') text.pop_back();
    EXPECT_EQ(text, want(6));
  }
  EXPECT_EQ(r, t->RecordCount());
  // Guards against an empty expectation file, with which the loop would check nothing.
  EXPECT_EQ(r, 5);
  ASSERT_EQ(DbError, 0);

  // The engine goes on writing the foreign table, and dbfread's view of it stays whole.
  t->AddIndex(TbxIndex::Create(Path("fname"), "NAME", t->DataFile()));
  t->AppendBlank();
  t->PutField(1, "engine");
  t->Update();
  t->Close();
  ASSERT_EQ(DbError, 0);
  // The Python code uses double quotes because Quote wraps it in single ones. load=True makes
  // records a list, which len and [-1] need.
  ASSERT_TRUE(RunCommand(std::string(kPython) + " -c " +
                      Quote("from dbfread import DBF; t = DBF(\"" + Path("FOREIGN.DBF") +
                            "\", encoding=\"cp1252\", load=True); print(len(t.records), t.records[-1][\"NAME\"])"),
                  out))
      << out;
  // The table now has 5 + 1 = 6 records; dbfread keeps deleted ones out of records, so one deleted
  // record leaves 5.
  EXPECT_EQ(out, "5 engine\n");
}

// python-dbf ends a memo at two 0x1A bytes, as dBASE III writes them: every memo the
// engine wrote, fresh, moved, rewritten in place over a longer one and packed, reads as
// itself and not as running on into the next.
TEST_F(TableTest, PythonDbfReadsTheEngineMemos) {
  auto t = DbTable::Make(DbfFile::Define(Path("memos")));
  t->AddField("NAME", 'C', 20, 0);
  t->AddField("NOTE", 'M', 10, 0);
  t->Create();
  t->Open();
  // Writes to the current record, so callers append or GoTo first.
  auto putMemo = [&](const std::string& text) {
    MemoText.Close();
    WriteFile(Path("memo.txt"), std::vector<uint8_t>(text.begin(), text.end()));
    t->PutField(2, "");
  };
  // Sizes are chosen around 512-byte blocks and two end bytes: 511 + 2 = 513 needs a second block,
  // while 510 + 2 = 512 just fills one.
  struct Memo {
    const char* name;
    std::string first, last;  // written in this order
    bool deleted;
  } memos[] = {
      {"short", "kurz", "kurz", false},
      {"moved", "eins", std::string(700, 'm') + " \xE4nde", false},                 // outgrows its block
      {"in place", std::string(1500, 'a') + " lang", "kurz \xFC" "ber lang", false},  // shorter, same blocks
      {"block end", std::string(511, 'e'), std::string(510, 'f'), false},         // end bytes at a block's end
      {"gone", "weg", "weg", true},
      {"empty", "", "", false},
  };
  for (const auto& m : memos) {
    t->AppendBlank();
    t->PutField(1, m.name);
    if (m.deleted) t->Delete();
    t->Update();
    if (!m.first.empty()) putMemo(m.first);
  }
  // A second pass, so that every first text is already stored and a rewrite that spills over would
  // damage a neighbour. Record r belongs to memos[r - 1].
  for (int32_t r = 1; r <= static_cast<int32_t>(std::size(memos)); ++r) {
    t->GoTo(r);
    if (!memos[r - 1].last.empty()) putMemo(memos[r - 1].last);
  }
  ASSERT_EQ(DbError, 0);
  auto compare = [&](const char* when) {
    std::ofstream expected(Path("expected.tsv"));
    for (const auto& m : memos)
      expected << (m.deleted ? "1" : "0") << "\t" << Hex(m.name) << "\t" << (m.last.empty() ? "-" : Hex(m.last)) << "\n";
    expected.close();
    std::string out;
    bool ok = RunCommand(std::string(kPython) + " " + Quote(TABLES_TEST_DIR "/interop_read_dbf.py") + " " +
                             Quote(Path("MEMOS.DBF")) + " " + Quote(Path("expected.tsv")),
                         out);
    EXPECT_TRUE(ok) << when << ": " << out;
    EXPECT_NE(out.find("compared 6 records, 0 problems"), std::string::npos) << when << ": " << out;
  };
  // The table stays open while the script reads the files, so changes have to be flushed before
  // each compare.
  t->Flush();
  compare("as written");
  t->PackMemo();
  t->Flush();
  ASSERT_EQ(DbError, 0);
  // Packing may move memos but must not change what any record reads, so the same expectations
  // apply.
  compare("after PackMemo");
  t->Close();
}
