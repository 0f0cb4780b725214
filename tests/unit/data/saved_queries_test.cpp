#include "data/catalogue/saved_queries.h"

#include <gtest/gtest.h>

#include "data_test_support.h"

namespace sonarch {
namespace {

class SavedQueriesTest : public testing::Test {
 protected:
  std::vector<std::string> Names(const SavedQueries& queries) {
    std::vector<std::string> names;
    for (const SavedQuery& query : queries.List()) names.push_back(query.name);
    return names;
  }

  TempFolder folder_;
  RecordingSink sink_;
  ErrorCatalogue messages_{sink_};
  std::string file_ = folder_.File("Query.tps");
};

TEST_F(SavedQueriesTest, SavedQueriesAreListedByNameAndKeptOnDisk) {
  {
    SavedQueries queries(messages_);
    ASSERT_TRUE(queries.Open(file_).ok());
    EXPECT_TRUE(queries.List().empty());
    ASSERT_TRUE(queries.Save("Evening", "FREQUENCY > 9000").ok());
    ASSERT_TRUE(queries.Save("Asia", "CIRAFZONE equals 44").ok());
    EXPECT_EQ(Names(queries), (std::vector<std::string>{"Asia", "Evening"}));
  }
  SavedQueries reopened(messages_);
  ASSERT_TRUE(reopened.Open(file_).ok());
  ASSERT_EQ(reopened.List().size(), 2u);
  EXPECT_EQ(reopened.List()[1].text, "FREQUENCY > 9000");
  EXPECT_EQ(reopened.Find("evening"), 1u);
  EXPECT_FALSE(reopened.Find("Morning"));
}

TEST_F(SavedQueriesTest, ANameInUseInAnyCaseHasItsQueryReplaced) {
  SavedQueries queries(messages_);
  ASSERT_TRUE(queries.Open(file_).ok());
  ASSERT_TRUE(queries.Save("Evening", "FREQUENCY > 9000").ok());
  ASSERT_TRUE(queries.Save("EVENING", "FREQUENCY < 7000").ok());
  ASSERT_EQ(queries.List().size(), 1u);
  EXPECT_EQ(queries.List()[0].name, "Evening");
  EXPECT_EQ(queries.List()[0].text, "FREQUENCY < 7000");
}

TEST_F(SavedQueriesTest, RemovingTakesOnlyTheChosenQuery) {
  SavedQueries queries(messages_);
  ASSERT_TRUE(queries.Open(file_).ok());
  for (const char* name : {"A", "B", "C"}) ASSERT_TRUE(queries.Save(name, "FREQUENCY > 1").ok());
  ASSERT_TRUE(queries.Remove(1).ok());
  EXPECT_EQ(Names(queries), (std::vector<std::string>{"A", "C"}));
  EXPECT_FALSE(queries.Remove(2).ok());
  SavedQueries reopened(messages_);
  ASSERT_TRUE(reopened.Open(file_).ok());
  EXPECT_EQ(Names(reopened), (std::vector<std::string>{"A", "C"}));
}

// A long name is cut to the field's width without splitting a character, and
// the cut name still finds the query.
TEST_F(SavedQueriesTest, ALongNameIsCutAtAWholeCharacter) {
  SavedQueries queries(messages_);
  ASSERT_TRUE(queries.Open(file_).ok());
  std::string name(SavedQueries::kNameLimit - 1, 'x');
  name += "\xc3\xa9tude";  // the two bytes of é straddle the limit
  ASSERT_TRUE(queries.Save(name, "FREQUENCY > 1").ok());
  ASSERT_EQ(queries.List().size(), 1u);
  EXPECT_EQ(queries.List()[0].name, std::string(SavedQueries::kNameLimit - 1, 'x'));
  EXPECT_EQ(queries.Find(name), 0u);
}

}  // namespace
}  // namespace sonarch
