// Table file layout, structure rules, field formatting and record I/O.
#include "TableFixture.h"
#include "tables/DbTable.h"

// Creates an empty table with one field and checks its raw bytes: 32 for the header, 32 for the
// descriptor, then 0x0D, 0x00 and 0x1A make 67.
TEST_F(TableTest, NewTableWithOneCharacterFieldIs67Bytes) {
  auto t = DbfFile::Define(Path("one"));
  ASSERT_TRUE(t);
  t->AddField(FieldDescriptor::Make("name", 'c', 10, 3));
  t->Create();
  ASSERT_EQ(DbError, 0);
  auto b = ReadFile(Path("ONE.DBF"));
  ASSERT_EQ(b.size(), 67u);
  EXPECT_EQ(b[0], 0x03);
  EXPECT_EQ(Le32(b, 4), 0u);
  EXPECT_EQ(Le16(b, 8), 66);
  // One byte more than the field's width of 10.
  EXPECT_EQ(Le16(b, 10), 11);
  EXPECT_EQ(std::string(b.begin() + 32, b.begin() + 36), "NAME");
  EXPECT_EQ(b[36], 0);
  EXPECT_EQ(b[43], 'C');
  EXPECT_EQ(Le32(b, 44), 1u);
  EXPECT_EQ(b[48], 10);
  EXPECT_EQ(b[49], 0);  // decimals forced to 0
  EXPECT_EQ(b[64], 0x0D);
  EXPECT_EQ(b[65], 0x00);
  EXPECT_EQ(b[66], 0x1A);
}
