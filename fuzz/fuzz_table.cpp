// Table, memo and index files, opened by the engine as a program opens them:
// any bytes read without harm, and an index rebuilt over a table that opens
// lists every record once. The input is a table file, a memo file and an
// index file, the first two lengths in the first four bytes.
#include <unistd.h>

#include <set>
#include <string>

#include "FuzzSupport.h"
#include "tables/DbTable.h"

namespace {

constexpr int32_t kMaxSteps = 5000;

void ResetEngine() {
  DbError = 0;
  DbErrorFile.clear();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  MemoText.Bind(fuzz::ScratchDir() + "/memo.txt");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4 || size > 1u << 20) return 0;
  size_t dbfSize = std::min<size_t>(data[0] | (data[1] << 8), size - 4);
  size_t dbtSize = std::min<size_t>(data[2] | (data[3] << 8), size - 4 - dbfSize);
  const uint8_t* dbf = data + 4;
  const uint8_t* dbt = dbf + dbfSize;
  const uint8_t* tbx = dbt + dbtSize;
  size_t tbxSize = size - 4 - dbfSize - dbtSize;
  const std::string& dir = fuzz::ScratchDir();
  fuzz::WriteFile(dir + "/T.DBF", dbf, dbfSize);
  fuzz::WriteFile(dir + "/T.DBT", dbt, dbtSize);
  fuzz::WriteFile(dir + "/T.TBX", tbx, tbxSize);

  // Read everything through the index the files came with.
  ResetEngine();
  {
    auto t = DbTable::Make(DbfFile::Load(dir + "/T"));
    if (!t) return 0;
    auto index = TbxIndex::OpenExisting(dir + "/T", t->DataFile());
    if (index) t->AddIndex(std::move(index));
    ResetEngine();
    t->Open();
    if (DbError == 0) {
      t->First();
      for (int32_t step = 0; step < kMaxSteps && DbError == 0 && !t->Eof(); ++step) {
        for (uint16_t n = 1; n <= t->FieldCount(); ++n) t->GetField(n);
        t->Skip(1);
      }
    }
    ResetEngine();
    t->Close();
  }

  // A fresh index over the first field, from the table as it was given.
  fuzz::WriteFile(dir + "/T.DBF", dbf, dbfSize);
  unlink((dir + "/R.TBX").c_str());
  ResetEngine();
  auto t = DbTable::Make(DbfFile::Load(dir + "/T"));
  if (!t) return 0;
  ResetEngine();
  t->Open();
  if (DbError != 0 || t->FieldCount() == 0 || t->RecordCount() > kMaxSteps) {
    ResetEngine();
    t->Close();
    return 0;
  }
  std::string key = t->GetFieldDescriptor(1).Name();
  auto index = TbxIndex::Create(dir + "/R", key, t->DataFile());
  if (!index || DbError != 0) {
    ResetEngine();
    t->Close();
    return 0;
  }
  t->AddIndex(std::move(index));
  t->Reindex();
  if (DbError == 0) {
    std::set<int32_t> seen;
    int32_t records = t->RecordCount();
    t->First();
    for (int32_t step = 0; DbError == 0 && !t->Eof(); ++step) {
      FUZZ_CHECK(step <= records, "the rebuilt index ends");
      FUZZ_CHECK(seen.insert(t->RecNo()).second, "the rebuilt index lists a record once");
      t->Skip(1);
    }
    if (DbError == 0) FUZZ_CHECK(static_cast<int32_t>(seen.size()) == records, "the rebuilt index lists every record");
  }
  ResetEngine();
  t->Close();
  return 0;
}
