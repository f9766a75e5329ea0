// The sample actions of the first database, and when they are made.
#include "actions/sample_actions.h"

#include <gtest/gtest.h>

#include <set>

#include "actions/action_types.h"

namespace quillora {
namespace {

// Samples are made only when neither the database nor its backup exists; a backup alone means a
// database to recover, not a first start.
TEST(SampleActions, OnlyTheVeryFirstStartMakesThem) {
  struct TCase {
    bool databaseExists;
    bool backupExists;
    bool make;
  };
  const TCase cases[] = {
      {false, false, true},   // nothing yet: the first start
      {true, false, false},   // the user's database, even an empty one
      {true, true, false},    // the user's database with its backup
      {false, true, false},   // lost database, a backup to recover it from
  };
  for (const TCase& c : cases)
    EXPECT_EQ(ShouldMakeSampleActions(c.databaseExists, c.backupExists), c.make)
        << "database " << c.databaseExists << ", backup " << c.backupExists;
}

// An existing action is added first to show that AddSampleActions appends after it rather than
// replacing the list.
TEST(SampleActions, AreNewTextActionsAppendedToTheList) {
  TActionList list(nullptr, true);
  auto existing = std::make_unique<TActionSubstituteText>();
  existing->SetCommand("mine");
  list.Add(std::move(existing));

  AddSampleActions(list);

  // One existing action plus four samples.
  ASSERT_EQ(list.Count(), 5u);
  EXPECT_EQ(list[0].Command(), "mine");
  const struct {
    const char* command;
    const char16_t* text;
    const char16_t* description;
    TParameterMode parameters;
  } expected[] = {
      {"sig", u"Best regards,\r\nAnn Example", u"Signature", TParameterMode::None},
      {"addr", u"Ann Example\r\n1 Main Street\r\nSpringfield", u"Postal address", TParameterMode::None},
      {"hi", u"Hello %1, nice to hear from you!", u"Greeting: type hi and a name", TParameterMode::Optional},
      {"thx", u"Thank you for your message.", u"Thanks", TParameterMode::None},
  };
  // Identities are collected as strings in a set, so a size of four means each sample got its own
  // identity.
  std::set<std::string> identities;
  for (size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(expected[i].command);
    // The samples start at index 1, after "mine". A null dynamic_cast means a sample is not a text
    // substitution, and ASSERT_NE then stops the test.
    auto* action = dynamic_cast<TActionSubstituteText*>(&list[i + 1]);
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->Command(), expected[i].command);
    EXPECT_EQ(action->Text(), expected[i].text);
    EXPECT_EQ(action->Description(), expected[i].description);
    EXPECT_EQ(action->ParameterMode(), expected[i].parameters);
    EXPECT_TRUE(action->IsModified()) << "so that the first save stores it";
    EXPECT_FALSE(action->Identity().IsNull());
    identities.insert(action->Identity().ToString());
  }
  EXPECT_EQ(identities.size(), std::size(expected));
}

}  // namespace
}  // namespace quillora
