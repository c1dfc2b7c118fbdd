// Randomized test of the indexes against a sorted in-memory model: thousands of appends,
// updates, removals and re-insertions of keys; after every step each index is walked and
// read back from its file, and its pages, free list and page count are checked.
#include <map>
#include <random>
#include <set>

#include "TableFixture.h"
#include "tables/DbTable.h"

namespace {

// Random changes are made to a table with two indexes and repeated in a pair of multimaps, and the
// two sides must agree after every step. A step appends, changes, removes or reattaches one
// record, and the models take the keys stored in the data file. After a flush the index is walked
// and its file inspected, and both must give the model's record order. Records pass between the
// lists live and detached as their keys leave and re-enter the indexes.
constexpr uint16_t kName = 1, kValue = 2, kTag = 3;

class ModelTest : public TableTest {
 protected:
  // One model per index: full key -> record, equal keys in the order they were inserted
  // (multimap::insert places a key behind its equals, as the index does).
  using Model = std::multimap<std::string, uint32_t>;

  // The key is built from the field as stored in the file, so the record must be written first,
  // and Change has to take the old keys before its update.
  std::string Key(int which, int32_t r) {
    std::string raw = table->DataFile()->ReadField(r, which == 0 ? kName : kValue);
    return which == 0 ? CharacterKey(raw) : NumericKey(raw);
  }
  void ModelInsert(int32_t r) {
    for (int i = 0; i < 2; ++i) model[i].insert({Key(i, r), static_cast<uint32_t>(r)});
  }
  // Several records may share a key, so the entry is picked by its record number within the equal
  // range.
  void ModelErase(int which, int32_t r, const std::string& key) {
    auto range = model[which].equal_range(key);
    for (auto it = range.first; it != range.second; ++it)
      if (it->second == static_cast<uint32_t>(r)) {
        model[which].erase(it);
        return;
      }
    FAIL() << "record " << r << " not in model " << which;
  }

  std::string RandomName() {
    static const char* words[] = {"Lied", "Sonate", "\xC4rger", "M\xFCller", "caf\xE9", "Stra\xDF" "e",
                                  "x-y", "Fr\xFChling", "Nacht", "ZZ"};
    static const std::string longStem = "Die Sammlung der sch\xF6nsten Lieder ";  // key > 23
    int kind = static_cast<int>(rng() % 10);
    // Two letters behind the 34-character stem make 36, within the 40 of NAME, and give 3 x 26 =
    // 78 names that differ in their last two characters.
    if (kind < 3) return longStem + static_cast<char>('a' + rng() % 3) + static_cast<char>('A' + rng() % 26);
    if (kind == 3) return "Die Sammlung der sch\xF6nste";  // exactly the 23 key characters above
    if (kind < 6) return rng() % 2 ? "Alpha" : "beta";
    std::string s;
    for (int w = 0, n = 1 + static_cast<int>(rng() % 3); w < n; ++w) {
      if (w) s += ' ';
      s += words[rng() % std::size(words)];
    }
    return s.substr(0, 40);
  }
  std::string RandomValue() {
    int kind = static_cast<int>(rng() % 20);
    if (kind == 0) return "";
    // The cast comes before the subtraction to keep it signed: 0 to 100 becomes -50 to 50, few
    // enough values to repeat often.
    if (kind < 8) return std::to_string(static_cast<int>(rng() % 101) - 50);
    // The widest text, once rounded to two decimals, is -100000.00, which fills the ten places of
    // VALUE exactly.
    double v = (static_cast<double>(rng() % 20000001) - 10000000.0) / 100.0;
    return std::to_string(v);
  }

  void Append() {
    table->AppendBlank();
    table->PutField(kName, RandomName());
    table->PutField(kValue, RandomValue());
    table->PutField(kTag, "new");
    table->Update();
    int32_t r = table->RecNo();
    live.push_back(r);
    ModelInsert(r);
  }
  void Change(size_t pick) {
    int32_t r = live[pick];
    std::string before[2] = {Key(0, r), Key(1, r)};
    table->GoTo(r);
    int what = static_cast<int>(rng() % 4);
    if (what != 1) table->PutField(kName, RandomName());
    if (what != 0) table->PutField(kValue, RandomValue());
    if (what == 3) table->PutField(kTag, "upd");
    table->Update();
    for (int i = 0; i < 2; ++i) {
      std::string now = Key(i, r);
      // An unchanged key keeps its place among its equals; re-inserting it in the model would put
      // it last.
      if (now != before[i]) {
        ModelErase(i, r, before[i]);
        model[i].insert({now, static_cast<uint32_t>(r)});
      }
    }
  }
  // Takes the record's keys out of both indexes (the table never does this by itself).
  void Remove(size_t pick) {
    int32_t r = live[pick];
    for (int i = 0; i < 2; ++i) {
      TbxIndex* x = index[i];
      std::string key = x->KeyOf(r);
      // Seek lands on the first of equal keys, so Next steps on to this record's entry.
      // DeleteCurrent takes whatever entry is current, hence the check before it.
      x->Seek(key);
      while (DbError == 0 && x->RecNo() != r && !x->Eof()) x->Next();
      ASSERT_EQ(x->RecNo(), r) << "no entry for record " << r;
      x->DeleteCurrent();
      ModelErase(i, r, key);
    }
    live.erase(live.begin() + static_cast<std::ptrdiff_t>(pick));
    detached.push_back(r);
  }
  void Reattach(size_t pick) {
    int32_t r = detached[pick];
    // The record has no index entries now, and going to it through the table would give error 355,
    // so the data file is written directly and the keys are inserted by hand.
    DbfFile* data = table->DataFile();
    data->GoTo(r);
    data->PutField(kName, RandomName());
    data->PutField(kValue, RandomValue());
    data->WriteRecord();
    for (int i = 0; i < 2; ++i) index[i]->Insert(index[i]->KeyOf(r), r);
    detached.erase(detached.begin() + static_cast<std::ptrdiff_t>(pick));
    live.push_back(r);
    ModelInsert(r);
  }

  std::vector<uint32_t> Expected(int which) {
    std::vector<uint32_t> out;
    for (const auto& [key, r] : model[which]) out.push_back(r);
    return out;
  }
  std::vector<uint32_t> Walk(TbxIndex* x) {
    std::vector<uint32_t> out;
    if (x->IsEmpty()) return out;
    x->First();
    while (DbError == 0) {
      out.push_back(static_cast<uint32_t>(x->RecNo()));
      x->Next();
      if (x->Eof()) break;
    }
    return out;
  }

  // The fixed seed repeats the same run; one draw more or less anywhere shifts the steps that
  // follow.
  std::mt19937 rng{20240611};
  std::unique_ptr<DbTable> table;
  TbxIndex* index[2] = {};
  Model model[2];
  std::vector<int32_t> live, detached;
};

}  // namespace

TEST_F(ModelTest, IndexesFollowTheModelThroughThousandsOfChanges) {
  AutoFlush = false;
  table = DbTable::Make(DbfFile::Define(Path("model")));
  table->AddField("NAME", 'C', 40, 0);
  table->AddField("VALUE", 'N', 10, 2);
  table->AddField("TAG", 'C', 4, 0);
  table->Create();
  table->Open();
  table->AddIndex(TbxIndex::Create(Path("name"), "NAME", table->DataFile()));
  table->AddIndex(TbxIndex::Create(Path("value"), "VALUE", table->DataFile()));
  ASSERT_EQ(DbError, 0);
  // The index added last stands first in the list, so NAME, which was added first, is number 2.
  index[0] = table->Index(2);
  index[1] = table->Index(1);
  const std::string files[2] = {Path("NAME.TBX"), Path("VALUE.TBX")};

  const int kSteps = 6000;
  int maxHeight[2] = {0, 0};
  int mergedAtThree[2] = {0, 0};  // page frees seen while the tree was three levels high
  uint32_t lastFree[2] = {0, 0}, lastPages[2] = {0, 0};
  int heightBefore[2] = {0, 0};
  bool reusedFree = false;
  for (int step = 0; step < kSteps; ++step) {
    SCOPED_TRACE("step " + std::to_string(step));
    int roll = static_cast<int>(rng() % 100);
    // Grow to well over a thousand keys, shrink to a few hundred, then mix.
    int appendShare = step < 2600 ? 70 : (step < 5000 ? 8 : 30);
    int removeShare = step < 2600 ? 10 : (step < 5000 ? 62 : 30);
    // In the first phase a roll of 0 to 69 appends, 70 to 79 removes, 80 to 87 reattaches and the
    // rest change a record. With no live record the step must append, as there is nothing to pick
    // from.
    if (live.empty() || roll < appendShare) Append();
    else if (roll < appendShare + removeShare) Remove(rng() % live.size());
    else if (!detached.empty() && roll < appendShare + removeShare + 8) Reattach(rng() % detached.size());
    else Change(rng() % live.size());
    ASSERT_EQ(DbError, 0) << DbErrorFile;

    table->Flush();
    for (int i = 0; i < 2; ++i) {
      auto expected = Expected(i);
      ASSERT_EQ(Walk(index[i]), expected) << "walk of index " << i;
      IndexShape shape = InspectIndexFile(files[i]);
      ASSERT_EQ(shape.problem, "") << "index " << i;
      ASSERT_EQ(shape.records, expected) << "file of index " << i;
      // The height before the step counts, since a merge can itself lower the tree.
      if (shape.freePages > lastFree[i] && heightBefore[i] >= 3) ++mergedAtThree[i];
      // Fewer free pages with an unchanged page count mean that a page was taken from the free
      // list.
      if (shape.freePages < lastFree[i] && shape.pageCount == lastPages[i]) reusedFree = true;
      lastFree[i] = shape.freePages;
      lastPages[i] = shape.pageCount;
      heightBefore[i] = shape.height;
      maxHeight[i] = std::max(maxHeight[i], shape.height);
    }
  }
  std::printf("heights %d/%d, frees at height 3: %d/%d, records %d, live %zu\n", maxHeight[0],
              maxHeight[1], mergedAtThree[0], mergedAtThree[1], table->RecordCount(), live.size());
  for (int i = 0; i < 2; ++i) {
    // A run that stayed below three levels or merged nothing there would prove too little, so it
    // fails.
    EXPECT_GE(maxHeight[i], 3) << "index " << i;
    EXPECT_GT(mergedAtThree[i], 0) << "index " << i;
  }
  EXPECT_TRUE(reusedFree);
  EXPECT_GE(table->RecordCount(), 1500);
}
