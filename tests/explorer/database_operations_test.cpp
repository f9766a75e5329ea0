// The database manager's storage work: exports that leave the user's unsaved changes alone,
// imports that never harm the user database, compactions whose failure is told.
#include <gtest/gtest.h>

#include "clipboard/data_cache.h"
#include "explorer/database_operations.h"
#include "explorer_test_support.h"
#include "framework/exception.h"
#include "memory_database.h"

namespace quillora {
namespace {

using testing::TMemoryDatabase;
using testing::TTestAction;

class DatabaseOperations : public ::testing::Test {
 protected:
  // Each test starts from a new user database saved from a tree of Mail holding addr, then sig and
  // other at the root.
  DatabaseOperations() {
    user_.CreateNew();
    mail_ = &tree_.Category(tree_.root, u"Mail");
    tree_.Text(mail_->Children(), "addr", u"1 Main Street");
    sig_ = &tree_.Text(tree_.root, "sig", u"Best regards");
    tree_.Text(tree_.root, "other", u"Other");
    user_.Save(tree_.root, {}, false);
  }
  // The actions of a database file, with their bodies.
  std::unique_ptr<TActionList> Read(const WideString& path) {
    // Opens a separate database over the same in-memory files, so it sees whatever the operation
    // under test wrote at that path.
    auto list = std::make_unique<TActionList>(nullptr, true);
    TMemoryDatabase database(path, files_);
    database.Open(false);
    database.LoadIndex(*list);
    database.LoadAllBodies(*list);
    database.Close();
    return list;
  }

  // files_ is declared before operations_ and user_, which hold references to it, so it is
  // constructed before either of them is built.
  testing::TMemoryFiles files_;
  TDatabaseFiles operations_ = testing::MemoryDatabaseFiles(files_);
  TMemoryDatabase user_{u"user.qdb", files_};
  testing::TExplorerTree tree_;
  TAction* mail_;
  TTestAction* sig_;
};

// sig is changed and marked modified but not saved: the export must write the changed text yet
// keep the mark, so the user's own save still stores it.
TEST_F(DatabaseOperations, ExportOfSelectedActionsLeavesTheUnsavedChangesToBeSaved) {
  sig_->text = u"Kind regards";
  sig_->MarkModified();
  std::vector<size_t> progress;
  // Progress is expected as 1, 2, 3 for two selected actions, one of them a category holding one
  // action.
  ExportActions(user_, {mail_, sig_}, u"out.qdb", operations_, [&](size_t done) { progress.push_back(done); });

  EXPECT_TRUE(sig_->IsModified());
  EXPECT_EQ(progress, (std::vector<size_t>{1, 2, 3}));
  const auto exported = Read(u"out.qdb");
  ASSERT_EQ(exported->Count(), 2u);
  ASSERT_EQ((*exported)[0].Children().Count(), 1u);
  EXPECT_EQ(static_cast<TTestAction&>((*exported)[0].Children()[0]).text, u"1 Main Street");
  EXPECT_EQ(static_cast<TTestAction&>((*exported)[1]).text, u"Kind regards");

  // The user's own save still writes the change.
  user_.Save(tree_.root);
  EXPECT_EQ(static_cast<TTestAction&>((*Read(u"user.qdb"))[1]).text, u"Kind regards");
}

// A second export to the same path leaves only its own action, none of the first.
TEST_F(DatabaseOperations, ExportReplacesAFileThatWasThere) {
  ExportActions(user_, {sig_}, u"out.qdb", operations_);
  ExportActions(user_, {mail_}, u"out.qdb", operations_);
  const auto exported = Read(u"out.qdb");
  ASSERT_EQ(exported->Count(), 1u);
  EXPECT_TRUE((*exported)[0].IsContainer());
}

TEST_F(DatabaseOperations, ImportOfAWholeDatabaseReplacesTheUserDatabaseOnlyWhenTheCopyOpens) {
  // The user database is closed and its elements copied, so each failed import is checked against
  // that snapshot.
  user_.Close();
  const testing::TMemoryElements before = files_.at(u"user.qdb");
  ExportActions(user_, {sig_}, u"good.qdb", operations_);
  files_[u"bad.qdb"] = {{u"garbage", {1, 2, 3}}};
  // Opens, but its index is damaged: copied over the user database it would lose everything.
  files_[u"noindex.qdb"] = {{u"index", {1, 2, 3}}};

  // A file that won't open, one that doesn't exist and one with a damaged index must each fail as
  // EFileError, leave user.qdb as it was and leave no temporary copy beside it.
  for (const WideString source : {u"bad.qdb", u"missing.qdb", u"noindex.qdb"}) {
    EXPECT_THROW(ImportWholeDatabase(source, u"user.qdb", operations_), EFileError) << WideToUtf8(source);
    EXPECT_EQ(files_.at(u"user.qdb"), before);
    EXPECT_FALSE(files_.contains(u"user.qdb.~import"));
  }

  ImportWholeDatabase(u"good.qdb", u"user.qdb", operations_);
  EXPECT_FALSE(files_.contains(u"user.qdb.~import"));
  const auto imported = Read(u"user.qdb");
  ASSERT_EQ(imported->Count(), 1u);
  EXPECT_EQ((*imported)[0].Command(), "sig");
}

// failCopies makes the in-memory copy throw a disk-full error; its text must reach the caller, the
// file must stay unchanged and the database must stay open.
TEST_F(DatabaseOperations, ACompactionThatFailsIsAFailureAndKeepsTheFile) {
  const testing::TMemoryElements before = files_.at(u"user.qdb");
  user_.failCopies = true;
  try {
    CompactDatabase(user_, operations_);
    ADD_FAILURE() << "the failed compaction was reported as done";
  } catch (const Exception& error) {
    EXPECT_NE(error.Message().find(u"the disk is full"), WideString::npos);
  }
  EXPECT_EQ(files_.at(u"user.qdb"), before);
  EXPECT_TRUE(user_.IsOpen());
}

// Actions loaded from an exported file must come with their bodies loaded and none of them
// registered with the shared body cache.
TEST_F(DatabaseOperations, ImportedActionsKeepTheirBodiesOutsideTheBodyCache) {
  ExportActions(user_, {mail_, sig_}, u"out.qdb", operations_);
  TActionList imported(nullptr, true);
  LoadActionsOf(u"out.qdb", imported, operations_);
  ASSERT_EQ(imported.Count(), 2u);
  imported.ForEach([](TAction& action) {
    EXPECT_TRUE(action.IsBodyLoaded()) << action.Command();
    EXPECT_FALSE(ActionBodyCache().IsRegistered(action)) << action.Command();
    return true;
  });
  EXPECT_EQ(static_cast<TTestAction&>(imported[1]).text, u"Best regards");
}

}  // namespace
}  // namespace quillora
