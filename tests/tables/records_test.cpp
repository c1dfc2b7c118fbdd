// Table file layout, structure rules, field formatting and record I/O.
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <unistd.h>

#include "TableFixture.h"
#include "tables/DbTable.h"

namespace {

// Checks single table files, without indexes, byte by byte and call by call. A test defines a
// table, adds fields, creates and opens it, changes records, and compares what is read back with
// the bytes on disk. Errors come back in the global DbError, which stays set and blocks later
// calls, so a test clears it before going on. Today and Now supply the date that the header must
// carry, and OpenTable runs the set-up calls in their required order.
struct Today {
  int year, month, day;
};

// tm_year counts from 1900 and the header keeps two digits, so 2024 gives 124 % 100 = 24; tm_mon
// counts from 0.
Today Now() {
  time_t t = time(nullptr);
  struct tm tm;
  localtime_r(&t, &tm);
  return {tm.tm_year % 100, tm.tm_mon + 1, tm.tm_mday};
}

std::unique_ptr<DbfFile> OpenTable(const std::string& path, const std::vector<FieldDescriptor>& fields) {
  auto t = DbfFile::Define(path);
  for (const auto& f : fields) t->AddField(f);
  t->Create();
  t->Open();
  return t;
}

}  // namespace

// The 67 bytes are a 32-byte header, one 32-byte field descriptor, two bytes that end the field
// list and the end mark 0x1A.
TEST_F(TableTest, NewTableWithOneCharacterFieldIs67Bytes) {
  auto t = DbfFile::Define(Path("one"));
  ASSERT_TRUE(t);
  t->AddField(FieldDescriptor::Make("name", 'c', 10, 3));
  t->Create();
  ASSERT_EQ(DbError, 0);
  auto b = ReadFile(Path("ONE.DBF"));
  ASSERT_EQ(b.size(), 67u);
  Today today = Now();
  EXPECT_EQ(b[0], 0x03);
  EXPECT_EQ(b[1], today.year);
  EXPECT_EQ(b[2], today.month);
  EXPECT_EQ(b[3], today.day);
  EXPECT_EQ(Le32(b, 4), 0u);
  EXPECT_EQ(Le16(b, 8), 66);
  EXPECT_EQ(Le16(b, 10), 11);
  EXPECT_EQ(std::string(b.begin() + 32, b.begin() + 36), "NAME");
  for (int i = 36; i < 43; ++i) EXPECT_EQ(b[i], 0) << i;
  EXPECT_EQ(b[43], 'C');
  // The field begins at byte 1 of the record, behind the deletion flag.
  EXPECT_EQ(Le32(b, 44), 1u);
  EXPECT_EQ(b[48], 10);
  EXPECT_EQ(b[49], 0);  // decimals forced to 0
  for (int i = 50; i < 64; ++i) EXPECT_EQ(b[i], 0) << i;
  EXPECT_EQ(b[64], 0x0D);
  EXPECT_EQ(b[65], 0x00);
  EXPECT_EQ(b[66], 0x1A);
  EXPECT_EQ(t->HeaderLength(), 66);
  EXPECT_EQ(t->RecordLength(), 11);
}

TEST_F(TableTest, MemoFieldMarksVersionAndCreatesMemoFile) {
  auto t = DbfFile::Define(Path("notes.dbf"));
  t->AddField(FieldDescriptor::Make("TITLE", 'C', 20, 0));
  t->AddField(FieldDescriptor::Make("TEXT", 'M', 4, 2));
  t->Create();
  ASSERT_EQ(DbError, 0);
  auto b = ReadFile(Path("NOTES.DBF"));
  EXPECT_EQ(b[0], 0x83);
  EXPECT_EQ(b[64 + 16], 10);  // memo length forced to 10
  EXPECT_EQ(b[64 + 17], 0);
  auto memo = ReadFile(Path("NOTES.DBT"));
  ASSERT_EQ(memo.size(), 512u);
  // In a dBASE memo file the first four bytes name the next free block; block 0 is this header, so
  // that is 1.
  EXPECT_EQ(Le32(memo, 0), 1u);
  for (size_t i = 4; i < 512; ++i) ASSERT_EQ(memo[i], 0x20) << i;

  auto loaded = DbfFile::Load(Path("notes"));
  ASSERT_TRUE(loaded);
  EXPECT_TRUE(loaded->HasMemo());
  EXPECT_EQ(loaded->FieldCount(), 2);
  EXPECT_EQ(loaded->GetFieldDescriptor(2).Name(), "TEXT");
}

TEST_F(TableTest, AddFieldRulesGiveTheirCodes) {
  // The rows share one table, so their order counts: the second row is refused as a duplicate of
  // the first, while PRICE is still free after its first refusal. PRICE with 4 decimals needs
  // length 6, for a digit and the point as well. Code 0 means that the field was added.
  struct Case {
    const char* name;
    char type;
    uint8_t length, decimals;
    uint16_t code;
  } cases[] = {
      {"Titel", 'C', 10, 0, 0},       {"tItEl", 'c', 10, 0, 305}, {"1ST", 'C', 5, 0, 306},
      {"A-B", 'C', 5, 0, 306},        {"", 'C', 5, 0, 306},       {"LONG", 'C', 255, 0, 308},
      {"PRICE", 'N', 5, 4, 309},      {"PRICE", 'N', 6, 4, 0},    {"BIG", 'N', 20, 0, 308},
      {"WHAT", 'X', 5, 0, 307},       {"WHEN", 'D', 3, 0, 0},     {"OK", 'L', 9, 9, 0},
      {"ABCDEFGHIJK", 'C', 5, 0, 0},  // cut to ABCDEFGHIJ
  };
  auto t = DbfFile::Define(Path("rules"));
  for (const auto& c : cases) {
    DbError = 0;
    t->AddField(FieldDescriptor::Make(c.name, c.type, c.length, c.decimals));
    EXPECT_EQ(DbError, c.code) << c.name << " " << c.type;
  }
  DbError = 0;
  ASSERT_EQ(t->FieldCount(), 5);
  EXPECT_EQ(t->GetFieldDescriptor(1).Name(), "TITEL");
  EXPECT_EQ(t->GetFieldDescriptor(3).Length(), 8);  // date length forced
  EXPECT_EQ(t->GetFieldDescriptor(4).Length(), 1);
  EXPECT_EQ(t->GetFieldDescriptor(4).Decimals(), 0);
  EXPECT_EQ(t->GetFieldDescriptor(5).Name(), "ABCDEFGHIJ");
  // Field 2 follows the deletion flag and the ten characters of TITEL: 1 + 10 = 11.
  EXPECT_EQ(t->GetFieldDescriptor(2).Offset(), 11u);

  // The order is fixed: Open needs a created table, and Create closes the list of fields, for
  // AddField and a second Create alike.
  t->Open();
  EXPECT_EQ(DbError, 311);
  DbError = 0;
  t->Create();
  ASSERT_EQ(DbError, 0);
  t->AddField(FieldDescriptor::Make("MORE", 'C', 1, 0));
  EXPECT_EQ(DbError, 304);
  DbError = 0;
  t->Create();
  EXPECT_EQ(DbError, 304);

  DbError = 0;
  // A table without fields is refused and leaves no file; FileSize gives -1 for a missing one.
  auto empty = DbfFile::Define(Path("empty"));
  empty->Create();
  EXPECT_EQ(DbError, 310);
  EXPECT_EQ(FileSize(Path("EMPTY.DBF")), -1);
}

TEST_F(TableTest, PutFieldFormatsAndRefusesByType) {
  auto t = OpenTable(Path("values"), {FieldDescriptor::Make("N52", 'N', 5, 2), FieldDescriptor::Make("N50", 'N', 5, 0),
                                      FieldDescriptor::Make("D", 'D', 8, 0), FieldDescriptor::Make("L", 'L', 1, 0),
                                      FieldDescriptor::Make("C", 'C', 6, 0)});
  t->AppendBlank();
  // A number must fit with its decimals: in field 1, 99.99 fills the five places, while 100 would
  // become 100.00 and is refused. Leading blanks are taken, a trailing one is not. Dates are
  // checked by range: 30 February passes, month 13 and day 00 do not, and the blanks in "2024 1 5"
  // become zeros.
  struct Case {
    uint16_t field;
    const char* value;
    const char* stored;  // nullptr: refused with 315
  } cases[] = {
      {1, "3.14159", " 3.14"}, {1, "12345", nullptr}, {1, "abc", nullptr}, {1, "", "     "},
      {1, "-1.5", "-1.50"},    {1, "  2", " 2.00"},   {1, "2 ", nullptr},  {1, "1e1", "10.00"},
      {2, "123456", nullptr},  {2, "42", "   42"},    {2, "-7", "   -7"},  {2, "4.6", "    5"},
      // Rounded to zero a negative value is zero, not "-0", which would sort below 0.
      {2, "-0.4", "    0"},  {1, "-0.001", " 0.00"}, {2, "1e999", nullptr},
      {1, "-0.00", " 0.00"},   {2, "-0", "    0"},    {1, "007", " 7.00"}, {1, ".5", " 0.50"},
      {1, "+5.", " 5.00"},     {1, "99.99", "99.99"}, {1, "100", nullptr}, {2, "-1234", "-1234"},
      {2, "00012", "   12"},   {1, ".", nullptr},     {1, "-", nullptr},   {1, "1.2.3", nullptr},
      {3, "20240229", "20240229"}, {3, "2024 1 5", "20240105"}, {3, "20241301", nullptr},
      {3, "20240230", "20240230"}, {3, "2024AB01", nullptr},    {3, "20240100", nullptr},
      {4, "t", "T"},           {4, "F", "F"},         {4, "x", nullptr},   {4, " ", " "},
      {5, "ab", "ab    "},     {5, "abcdefg", nullptr},
  };
  for (const auto& c : cases) {
    DbError = 0;
    // A refused value must leave the field as it was, so its text is kept from before the call.
    std::string before = t->GetField(c.field);
    t->PutField(c.field, c.value);
    if (c.stored) {
      EXPECT_EQ(DbError, 0) << c.value;
      EXPECT_EQ(t->GetField(c.field), c.stored) << c.value;
    } else {
      EXPECT_EQ(DbError, 315) << c.value;
      DbError = 0;
      EXPECT_EQ(t->GetField(c.field), before) << "buffer changed by refused " << c.value;
    }
  }
  DbError = 0;
  EXPECT_TRUE(t->IsModified());
}

// Numbers are stored as printf writes their value with the field's places, whichever way
// the engine gets there.
TEST_F(TableTest, NumericTextsAreStoredAsTheirFormattedValue) {
  auto t = OpenTable(Path("numbers"), {FieldDescriptor::Make("N", 'N', 12, 3), FieldDescriptor::Make("I", 'N', 12, 0)});
  t->AppendBlank();
  const char* wholes[] = {"", "0", "7", "-7", "+12", "00042", "123456789", "-999999", "12345678901"};
  const char* fractions[] = {"", ".", ".0", ".5", ".25", ".125", ".1234", ".0005", ".9999"};
  for (const char* w : wholes)
    for (const char* f : fractions) {
      std::string text = std::string(w) + f;
      if (text.empty()) continue;  // a blank field, not a number
      char* end = nullptr;
      double v = std::strtod(text.c_str(), &end);
      bool number = *end == '\0' && text.find_first_of("0123456789") != std::string::npos;
      for (uint16_t field : {1, 2}) {
        DbError = 0;
        t->PutField(field, text);
        char want[64];
        // printf rounds an exact half to the even neighbour, so in field 2 the text 0.5 becomes 0
        // and 7.5 becomes 8. The test for zero drops the sign of a negative zero.
        int n = std::snprintf(want, sizeof want, "%12.*f", field == 1 ? 3 : 0, v == 0 ? 0.0 : v);
        // 123456789 needs 13 places with three decimals and is refused in field 1, but it fits
        // field 2.
        if (!number || n > 12) {
          EXPECT_EQ(DbError, 315) << text;
          continue;
        }
        EXPECT_EQ(DbError, 0) << text;
        EXPECT_EQ(t->GetField(field), std::string(want, n)) << text << " in field " << field;
      }
    }
  DbError = 0;
}

TEST_F(TableTest, RecordIoAndRanges) {
  auto t = OpenTable(Path("recs"), {FieldDescriptor::Make("NAME", 'C', 4, 0)});
  for (const char* name : {"eins", "zwei", "drei"}) {
    t->AppendBlank();
    t->PutField(1, name);
    t->WriteRecord();
  }
  ASSERT_EQ(DbError, 0);
  EXPECT_EQ(t->RecordCount(), 3);

  // Records run from 1 to the count, so with three records both 0 and 4 are out of range.
  t->GoTo(0);
  EXPECT_EQ(DbError, 313);
  DbError = 0;
  t->GoTo(4);
  EXPECT_EQ(DbError, 313);
  DbError = 0;
  t->GoTo(2);
  // Field 0 is an error for GetField, but ReadField takes it as the deletion flag.
  EXPECT_EQ(t->GetField(0), "");
  EXPECT_EQ(DbError, 314);
  DbError = 0;

  // A change is in the buffer only until WriteRecord; ReadField sees the file.
  t->PutField(1, "ZWEI");
  EXPECT_EQ(t->GetField(1), "ZWEI");
  EXPECT_EQ(t->ReadField(2, 1), "zwei");
  EXPECT_EQ(t->ReadField(2, 0), " ");
  t->WriteRecord();
  EXPECT_EQ(t->ReadField(2, 1), "ZWEI");

  // Moving away drops an unsaved change; GoTo of the same, modified record reads anew.
  t->PutField(1, "xxxx");
  t->GoTo(2);
  EXPECT_EQ(t->GetField(1), "ZWEI");
  t->Delete();
  EXPECT_TRUE(t->IsDeleted());
  EXPECT_EQ(t->ReadField(2, 0), " ");
  t->WriteRecord();
  EXPECT_EQ(t->ReadField(2, 0), "*");
  t->Recall();
  EXPECT_FALSE(t->IsDeleted());

  // The blank entry buffer is numbered count + 1 and is no record of the file.
  t->BlankRecord();
  EXPECT_EQ(t->RecNo(), 4);
  // ReadField gives the buffer's text here, as the file has no record 4, and WriteRecord refuses
  // to store it.
  t->PutField(1, "such");
  EXPECT_EQ(t->ReadField(4, 1), "such");
  t->WriteRecord();
  EXPECT_EQ(DbError, 313);
  DbError = 0;
  EXPECT_EQ(t->RecordCount(), 3);

  // AppendBlank writes record 4 behind record 3, then the end mark, then the header.
  t->AppendBlank();
  ASSERT_EQ(DbError, 0);
  auto b = ReadFile(Path("RECS.DBF"));
  // 66 header bytes and three records of 5, a flag and four characters, put record 4 at byte 81;
  // with it and the end mark the file has 87 bytes.
  size_t at = 66 + 3 * 5;
  ASSERT_EQ(b.size(), at + 5 + 1);
  EXPECT_EQ(std::string(b.begin() + at, b.begin() + at + 5), "     ");
  EXPECT_EQ(b.back(), 0x1A);
  EXPECT_EQ(Le32(b, 4), 4u);
  Today today = Now();
  EXPECT_EQ(b[1], today.year);
  EXPECT_EQ(b[2], today.month);
  EXPECT_EQ(b[3], today.day);
  EXPECT_EQ(t->RecNo(), 4);

  t->Zap();
  ASSERT_EQ(DbError, 0);
  b = ReadFile(Path("RECS.DBF"));
  ASSERT_EQ(b.size(), 67u);
  EXPECT_EQ(b.back(), 0x1A);
  EXPECT_EQ(Le32(b, 4), 0u);
  // 0 stands for no current record, and a field read then gives 312.
  EXPECT_EQ(t->RecNo(), 0);
  t->GetField(1);
  EXPECT_EQ(DbError, 312);
  DbError = 0;
  t->Close();
  t->GoTo(1);
  EXPECT_EQ(DbError, 103);
}

TEST_F(TableTest, ErrorIsStickyUntilTheHostClearsIt) {
  auto t = OpenTable(Path("sticky"), {FieldDescriptor::Make("NAME", 'C', 4, 0)});
  t->AppendBlank();
  t->PutField(1, "toolong");
  ASSERT_EQ(DbError, 315);
  // Both calls do nothing while 315 stands: after the reset there is still one record, and its
  // field is blank.
  t->PutField(1, "ok");
  t->AppendBlank();
  EXPECT_EQ(t->RecordCount(), 0);  // results are zero while the error is set
  DbError = 0;
  EXPECT_EQ(t->RecordCount(), 1);
  EXPECT_EQ(t->GetField(1), "    ");
}

TEST_F(TableTest, DamagedTablesAreRefusedAndLeftAlone) {
  {
    auto t = OpenTable(Path("good"), {FieldDescriptor::Make("NAME", 'C', 4, 0), FieldDescriptor::Make("NUM", 'N', 3, 0)});
    for (int i = 0; i < 3; ++i) t->AppendBlank();
    t->Close();
  }
  auto good = ReadFile(Path("GOOD.DBF"));
  auto variant = [&](auto change) {
    auto b = good;
    change(b);
    return b;
  };
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"shorter than a header", std::vector<uint8_t>(good.begin(), good.begin() + 31)},
      {"version 4", variant([](auto& b) { b[0] = 0x04; })},
      {"header longer than the file", variant([](auto& b) { b[8] = 0xFF; b[9] = 0x7F; })},
      {"lower-case field name", variant([](auto& b) { b[32] = 'n'; })},
      {"unknown field type", variant([](auto& b) { b[43] = 'F'; })},
      {"record too short for its fields", variant([](auto& b) { b[10] = 5; })},
      {"header without a field", variant([](auto& b) { b[8] = 34; b[9] = 0; })},
  };
  for (const auto& c : cases) {
    WriteFile(Path("BAD.DBF"), c.bytes);
    DbError = 0;
    EXPECT_EQ(DbfFile::Load(Path("bad")), nullptr) << c.what;
    EXPECT_EQ(DbError, 303) << c.what;
    EXPECT_EQ(DbErrorFile, Path("BAD.DBF")) << c.what;
    EXPECT_EQ(ReadFile(Path("BAD.DBF")), c.bytes) << c.what;
  }
  DbError = 0;
  EXPECT_EQ(DbfFile::Load(Path("missing")), nullptr);
  EXPECT_EQ(DbError, 2);
  EXPECT_EQ(DbErrorFile, Path("MISSING.DBF"));
  DbError = 0;
  EXPECT_EQ(DbfFile::Load(Path("nodir/x")), nullptr);
  EXPECT_EQ(DbError, 3);
  DbError = 0;
  // An end mark of dBASE III (one terminator byte, 32n + 33) loads as well.
  auto dbase = good;
  dbase[8] = 97;  // 32 + 2 x 32 + 1
  dbase.erase(dbase.begin() + 97);
  WriteFile(Path("DBASE.DBF"), dbase);
  auto t = DbfFile::Load(Path("dbase"));
  ASSERT_TRUE(t);
  EXPECT_EQ(t->FieldCount(), 2);
}

TEST_F(TableTest, NamesAreExpandedAndFoundWithoutRegardToCase) {
  // Names are cut to eight and three characters and put in upper case, and the path is resolved.
  auto t = DbfFile::Define(Path("sub/../Catalogue.data"));
  ASSERT_TRUE(t);
  EXPECT_EQ(t->FileName(), Path("CATALOGU.DAT"));
  auto u = DbfFile::Define(Path("cd_main"));
  EXPECT_EQ(u->FileName(), Path("CD_MAIN.DBF"));
  EXPECT_EQ(tables::DerivedFileName(u->FileName(), ".DBT"), Path("CD_MAIN.DBT"));

  // A table written under a lower-case name elsewhere is found and kept under that name.
  u->AddField(FieldDescriptor::Make("A", 'C', 1, 0));
  u->Create();
  ASSERT_EQ(DbError, 0);
  ASSERT_EQ(rename(Path("CD_MAIN.DBF").c_str(), Path("cd_main.dbf").c_str()), 0);
  // FileExists gives 0 for a file found under another case of its name, and 2 for none.
  EXPECT_EQ(FileExists(Path("Cd_Main.dbf")), 0);
  EXPECT_EQ(FileExists(Path("other.dbf")), 2);
  auto v = DbfFile::Load(Path("CD_MAIN"));
  ASSERT_TRUE(v);
  v->Open();
  v->AppendBlank();
  v->Close();
  EXPECT_EQ(DbError, 0);
  // A header of 66, one record of 2 and the end mark. The missing upper-case file shows that no
  // second table was begun.
  EXPECT_EQ(FileSize(Path("cd_main.dbf")), 66 + 2 + 1);
  EXPECT_EQ(FileSize(Path("CD_MAIN.DBF")), -1);
}

// Another program may cut a table while this one has it open (a pack in another
// dBASE tool). Reads then see the file as it now is, with an error where a
// record is gone; they never end the program.
TEST_F(TableTest, ATableCutShortByAnotherProgramReadsAsItNowIs) {
  auto t = OpenTable(Path("cut"), {FieldDescriptor::Make("NAME", 'C', 200, 0)});
  for (int i = 0; i < 200; ++i) {
    t->AppendBlank();
    t->PutField(1, "record " + std::to_string(i));
    t->WriteRecord();
  }
  t->Flush();
  ASSERT_EQ(DbError, 0);
  EXPECT_EQ(t->ReadField(150, 1).substr(0, 10), "record 149");
  // Cut behind the engine's back, to one page.
  ASSERT_EQ(truncate(Path("CUT.DBF").c_str(), 4096), 0);
  // A record is 201 bytes, so 4096 bytes hold the 66-byte header and 20 whole records; the three
  // read here lie beyond them.
  for (int32_t r : {150, 200, 120}) {
    DbError = 0;
    std::string field = t->ReadField(r, 1);
    // Gone from the disk: an error, blanks, or what this handle still holds of it.
    EXPECT_TRUE(DbError != 0 || field.find_first_not_of(std::string(1, '\0') + " ") == std::string::npos ||
                field.substr(0, 7) == "record ")
        << r;
  }
  DbError = 0;
  EXPECT_EQ(t->ReadField(2, 1).substr(0, 8), "record 1") << "what is still there reads as before";
}

// The header's count is the commit point: a file whose records run short of it (its header
// reached the disk before its records, or another program cut it) opens with the whole
// records it holds, and the next append goes right behind them.
TEST_F(TableTest, ATableShorterThanItsCountOpensWithTheRecordsItHolds) {
  {
    auto t = OpenTable(Path("good"), {FieldDescriptor::Make("NAME", 'C', 4, 0), FieldDescriptor::Make("NUM", 'N', 3, 0)});
    for (int i = 0; i < 3; ++i) {
      t->AppendBlank();
      t->PutField(1, "r" + std::to_string(i + 1));
      t->WriteRecord();
    }
    t->Close();
  }
  auto good = ReadFile(Path("GOOD.DBF"));
  ASSERT_EQ(good.size(), 98u + 3 * 8 + 1);
  auto variant = [&](size_t keep, uint8_t countHigh) {
    std::vector<uint8_t> b(good.begin(), good.begin() + static_cast<long>(keep));
    if (countHigh) b[7] = countHigh;
    return b;
  };
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    int32_t records, inHeader;
  } cases[] = {
      {"end mark missing", variant(good.size() - 1, 0), 3, 3},
      {"last record cut in half", variant(good.size() - 5, 0), 2, 3},
      {"two records missing", variant(98 + 8, 0), 1, 3},
      {"no record at all", variant(98, 0), 0, 3},
      {"count beyond the file", variant(good.size(), 0x40), 3, 0x40000003},
  };
  for (const auto& c : cases) {
    WriteFile(Path("SHORT.DBF"), c.bytes);
    DbError = 0;
    auto t = DbfFile::Load(Path("short"));
    ASSERT_TRUE(t) << c.what << ": " << DbError;
    EXPECT_EQ(t->RecordCount(), c.records) << c.what;
    EXPECT_EQ(t->CountInHeader(), c.inHeader) << c.what;
    t->Open();
    for (int32_t r = 1; r <= c.records; ++r) EXPECT_EQ(t->ReadField(r, 1), "r" + std::to_string(r) + "  ") << c.what;
    t->AppendBlank();
    t->PutField(1, "new");
    t->WriteRecord();
    t->Close();
    ASSERT_EQ(DbError, 0) << c.what;
    auto u = DbfFile::Load(Path("short"));
    ASSERT_TRUE(u) << c.what;
    EXPECT_EQ(u->RecordCount(), c.records + 1) << c.what;
    EXPECT_EQ(u->CountInHeader(), c.records + 1) << c.what;
    u->Open();
    EXPECT_EQ(u->ReadField(c.records + 1, 1), "new ") << c.what;
    EXPECT_EQ(FileSize(Path("SHORT.DBF")), 98 + 8 * (c.records + 1) + 1) << c.what;
  }
}

// Cut behind the engine's back in the middle of a record: what lies beyond the real end
// reads short (100) rather than as records of zero bytes, and nothing is written past the
// cut, which would leave a hole of such records before it.
TEST_F(TableTest, ReadsBeyondACutAreShortAndNoWriteLeavesAHole) {
  for (bool autoFlush : {true, false}) {
    SCOPED_TRACE(autoFlush ? "AutoFlush on" : "AutoFlush off");
    AutoFlush = true;
    DbError = 0;
    unlink(Path("HOLE.DBF").c_str());
    auto t = OpenTable(Path("hole"), {FieldDescriptor::Make("NAME", 'C', 200, 0)});
    for (int i = 1; i <= 100; ++i) {
      t->AppendBlank();
      t->PutField(1, "record " + std::to_string(i));
      t->WriteRecord();
    }
    t->Flush();
    ASSERT_EQ(DbError, 0);
    AutoFlush = autoFlush;
    EXPECT_EQ(t->ReadField(60, 1).substr(0, 9), "record 60");  // mapped or cached now
    const long cut = 66 + 20 * 201 + 100;                      // inside record 21
    ASSERT_EQ(truncate(Path("HOLE.DBF").c_str(), cut), 0);
    struct Read {
      int32_t r;
      uint16_t error;
    } reads[] = {{60, 100}, {99, 100}, {21, 100}, {22, 100}, {20, 0}, {1, 0}};
    // (Record 100, the current one, reads from its buffer without I/O.)
    for (const auto& read : reads) {
      DbError = 0;
      std::string field = t->ReadField(read.r, 1);
      EXPECT_EQ(DbError, read.error) << "record " << read.r;
      if (read.error == 0) {
        EXPECT_EQ(TrimBlanks(field), "record " + std::to_string(read.r));
      }
      DbError = 0;
      t->GoTo(read.r);
      EXPECT_EQ(DbError, read.error) << "GoTo " << read.r;
    }
    DbError = 0;
    t->AppendBlank();
    t->Flush();
    EXPECT_NE(DbError, 0) << "an append behind the hole";
    EXPECT_LE(FileSize(Path("HOLE.DBF")), cut);
    DbError = 0;
    t.reset();
    DbError = 0;
    AutoFlush = true;
  }
}
