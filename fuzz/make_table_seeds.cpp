// Writes seed inputs for fuzz_table into the directory given: small tables
// made by the engine itself, with a memo file and an index over their first
// field, in the target's input layout (two 16-bit lengths, then the files).
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "tables/DbTable.h"

namespace {

// A file that cannot be opened gives an empty string, so a missing memo file becomes a memo length
// of zero.
std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool MakeSeed(const std::string& work, const std::string& out, int records) {
  DbError = 0;
  std::string base = work + "/T";
  // The seeds share one base name, so the files of the seed before are removed first.
  for (const char* ext : {".DBF", ".DBT", ".TBX"}) std::remove((base + ext).c_str());
  {
    // The inner block ends the table's life before its files are read back below.
    auto t = DbTable::Make(DbfFile::Define(base));
    t->AddField("TITEL", 'C', 12, 0);
    t->AddField("NR", 'N', 5, 0);
    t->AddField("DATUM", 'D', 8, 0);
    t->AddField("NOTIZ", 'M', 10, 0);
    t->Create();
    t->AddIndex(TbxIndex::Create(base, "TITEL", t->DataFile()));
    t->Open();
    for (int i = 0; i < records; ++i) {
      t->AppendBlank();
      // 37 and 101 have no common factor, so the titles come unsorted (0, 37, 74, 10) and repeat
      // only from record 101 on, which gives the 400-record seed duplicate keys.
      t->PutFieldByName("TITEL", "Titel " + std::to_string((i * 37) % 101));
      t->PutFieldByName("NR", std::to_string(i));
      // The last digit runs from 1 to 9, which keeps the date at eight characters: record 8 gets
      // 19940709, record 9 gets 19940701.
      t->PutFieldByName("DATUM", "1994070" + std::to_string(i % 9 + 1));
      t->Update();
      // Records 4, 9, 14 and so on are marked deleted; the seed of three records has none.
      if (i % 5 == 4) {
        t->Delete();
        t->Update();
      }
    }
    t->Close();
  }
  if (DbError != 0) return false;
  std::string dbf = Slurp(base + ".DBF"), dbt = Slurp(base + ".DBT"), tbx = Slurp(base + ".TBX");
  // Each length must fit its 16-bit field. The index needs none, being whatever follows the other
  // two.
  if (dbf.size() > 0xFFFF || dbt.size() > 0xFFFF) return false;
  std::string seed;
  // Low byte first, as the target reads it: a length of 0x0123 is written as 23 01.
  seed += static_cast<char>(dbf.size() & 0xFF);
  seed += static_cast<char>(dbf.size() >> 8);
  seed += static_cast<char>(dbt.size() & 0xFF);
  seed += static_cast<char>(dbt.size() >> 8);
  std::ofstream(out, std::ios::binary) << seed << dbf << dbt << tbx;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_table_seeds <work dir> <seed dir>\n");
    return 2;
  }
  MemoText.Bind(std::string(argv[1]) + "/memo.txt");
  for (int n : {0, 3, 60, 400})
    if (!MakeSeed(argv[1], std::string(argv[2]) + "/table-" + std::to_string(n), n)) {
      std::fprintf(stderr, "make_table_seeds: engine error %d for %d records\n", DbError, n);
      return 1;
    }
  return 0;
}
