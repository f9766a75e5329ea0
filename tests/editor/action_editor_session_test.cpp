// One run of the action editor without its window: what a new action, a new category and an
// edit start from, what each page checks when it is left, and what OK writes.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "actions/action_types.h"
#include "editor/action_editor_rules.h"
#include "editor/action_editor_session.h"
#include "framework/exception.h"

namespace quillora {
namespace {

// Drives one TActionEditorSession through its pages without a window, checking what a new action,
// a new category and an edit are filled with, what each page refuses on leaving, and what
// ConfirmNew or ConfirmEdit write into actions. TEditorFixture supplies the session's callbacks: a
// real TActionList as the tree, an Expand that rewrites only a leading %DATA%, and a CreateFolders
// that records its paths. Tests call pages in wizard order: Begin*, SetTypeIndex, LeaveTypePage or
// LeaveItemPage, EnterOptionPage, LeaveOptionPage, then ConfirmNew. Edits use BeginEdit,
// ValidateFinish, then ConfirmEdit. IndexOf maps an editor type to its position in
// ActionEditorItems, or -1, as SetTypeIndex expects.
int IndexOf(TEditorType type) {
  const auto& items = ActionEditorItems();
  for (size_t i = 0; i < items.size(); ++i)
    if (items[i].Type == type) return static_cast<int>(i);
  return -1;
}

// Returns the message of a thrown Exception, or an empty string when the step passes. Any other
// exception type propagates out of the test.
WideString ErrorOf(const std::function<void()>& step) {
  try {
    step();
  } catch (const Exception& error) {
    return error.Message();
  }
  return {};
}

struct TEditorFixture {
  TActionList tree{nullptr, true};
  std::set<WideString> created;
  // The session reads the tree only through this callback, so actions added to f.tree later are
  // seen by its duplicate checks.
  TActionEditorSession session{{.Tree = [this] { return &tree; },
                                .Expand = [](const WideString& text) {
                                  WideString expanded = text;
                                  // Only a leading %DATA% is replaced, 6 being its length; any
                                  // other text passes through unchanged.
                                  if (expanded.rfind(u"%DATA%", 0) == 0) expanded.replace(0, 6, u"C:\\Data");
                                  return expanded;
                                },
                                .CreateFolders = [this](const WideString& path) {
                                  // Records each requested folder and always reports success, so a
                                  // test can check which folders a page asked to create.
                                  created.insert(path);
                                  return true;
                                }}};

  // A new action of the type with the page's fields filled by the caller; the option page
  // entered as after Next.
  TActionEditorValues& NewOf(TEditorType type) {
    // BeginNewAction resets the values before the type is chosen; the returned reference is the
    // session's own values, which the caller then fills.
    session.BeginNewAction();
    session.SetTypeIndex(IndexOf(type));
    return session.Values();
  }
};

TEST(ActionEditorSessionTest, TheItemsAreListedInTheirOrderWithTheirNames) {
  std::vector<WideString> names;
  for (const TActionEditorItem& item : ActionEditorItems()) names.push_back(item.Name);
  // The order matters because a type is chosen by its index in this list.
  EXPECT_EQ(names, (std::vector<WideString>{u"Auto input text", u"Launch application", u"Open document",
                                            u"Open folder", u"Browse website", u"Send e-mail", u"Clipboard content",
                                            u"Multiple content", u"Auto Correct/Text"}));
  TActionBrowseWebsite website;
  TActionCategory category;
  EXPECT_EQ(EditorItemOf(website)->Type, TEditorType::Website);
  // A category maps to a separate item that is not in the list above.
  EXPECT_EQ(EditorItemOf(category), &CategoryEditorItem());
}

TEST(ActionEditorSessionTest, ANewTextActionProposesCommandAndDescriptionAndKeepsATypedCommand) {
  TEditorFixture f;
  f.NewOf(TEditorType::Text).Text = u"Hello wonderful world";
  f.session.LeaveItemPage();
  f.session.EnterOptionPage();
  EXPECT_EQ(f.session.Values().Command, u"hello");
  EXPECT_EQ(f.session.Values().Description, u"Text: Hello wonderful world");
  // The user types a command, goes Back, changes the text and comes Next again.
  f.session.Values().Command = u"hww";
  // CommandTyped marks the command as the user's, so re-entering the option page keeps "hww". The
  // untouched description is recomputed from the new text.
  f.session.CommandTyped();
  f.session.Values().Text = u"Goodbye";
  f.session.EnterOptionPage();
  EXPECT_EQ(f.session.Values().Command, u"hww");
  EXPECT_EQ(f.session.Values().Description, u"Text: Goodbye") << "a description nobody wrote follows";
  f.session.LeaveOptionPage();
  // A Text item becomes a TActionSubstituteText; with parameters off its mode is None, and a new
  // action comes out modified.
  const std::unique_ptr<TAction> action = f.session.ConfirmNew();
  ASSERT_EQ(&action->Class(), &TActionSubstituteText::StaticClass());
  EXPECT_EQ(static_cast<TActionSubstituteText&>(*action).Text(), u"Goodbye");
  EXPECT_EQ(action->Command(), "hww");
  EXPECT_EQ(action->Description(), u"Text: Goodbye");
  EXPECT_EQ(action->ParameterMode(), TParameterMode::None);
  EXPECT_TRUE(action->IsModified());
}

TEST(ActionEditorSessionTest, ANewLaunchActionProposesTheStemAndTwoLines) {
  TEditorFixture f;
  // The surrounding spaces are trimmed before the stem is proposed and the path stored.
  f.NewOf(TEditorType::Launch).Program = u"  C:\\Tools\\my-app.beta.exe ";
  f.session.EnterOptionPage();
  EXPECT_EQ(f.session.Values().Command, u"my");
  EXPECT_EQ(f.session.Values().Description, u"Run: my-app.beta.exe\r\nFile path in C:\\Tools");
  f.session.Values().UseParameters = true;
  f.session.Values().ForceParameters = true;
  const auto action = f.session.ConfirmNew();
  auto& launch = static_cast<TActionLaunchApplication&>(*action);
  EXPECT_EQ(launch.FileNamePath(), u"C:\\Tools\\my-app.beta.exe");
  EXPECT_EQ(launch.WindowShowFlag(), 1);
  // Using and forcing parameters together gives Required; 1 is the show flag a new launch action
  // gets.
  EXPECT_EQ(launch.ParameterMode(), TParameterMode::Required);
}

TEST(ActionEditorSessionTest, ANewActionNeverInheritsTheShortcutOfTheLastEdit) {
  TEditorFixture f;
  auto& edited = static_cast<TActionSubstituteText&>(f.tree.Add(std::make_unique<TActionSubstituteText>()));
  edited.SetText(u"body");
  edited.SetCommand("sig");
  edited.SetShortcut(0x0341);
  // An edit loads the stored shortcut and turns UseShortcut on.
  f.session.BeginEdit(edited);
  EXPECT_TRUE(f.session.Values().UseShortcut);
  EXPECT_EQ(f.session.Values().Shortcut, 0x0341u);
  // Each start follows a fresh BeginEdit of the shortcut-carrying action, so both a new action and
  // a new category are shown to clear what an edit loaded.
  for (const bool category : {false, true}) {
    if (category)
      f.session.BeginNewCategory();
    else
      f.session.BeginNewAction();
    EXPECT_FALSE(f.session.Values().UseShortcut) << category;
    EXPECT_EQ(f.session.Values().Shortcut, 0u) << category;
    EXPECT_FALSE(f.session.Values().UseParameters) << category;
    f.session.BeginEdit(edited);
  }
  f.session.BeginNewAction();
  f.session.Values().Text = u"x";
  EXPECT_EQ(f.session.ConfirmNew()->Shortcut(), 0u);
}

TEST(ActionEditorSessionTest, FinishingAnEditChecksThePageTheCommandAndTheAction) {
  TEditorFixture f;
  auto& launch = static_cast<TActionLaunchApplication&>(f.tree.Add(std::make_unique<TActionLaunchApplication>()));
  launch.SetFileNamePath(u"C:\\x.exe");
  launch.SetCommand("x");
  struct TCase {
    const char16_t* program;
    const char16_t* command;
    const char16_t* error;  // empty: saved
  };
  // A blank program is refused before the command is looked at. Spaces and characters outside the
  // code page are refused as in StoredCommandOf. Only the last row passes.
  for (const TCase& c : {TCase{u"   ", u"x", u"Please choose the program file."},
                         TCase{u"C:\\y.exe", u"my x", u"Command can not include following text,\r\nSpace"},
                         TCase{u"C:\\y.exe", u"x\u0416", u"Command can not include following text,\r\n\u0416"},
                         TCase{u"C:\\y.exe", u"y", u""}}) {
    f.session.BeginEdit(launch);
    f.session.Values().Program = c.program;
    f.session.Values().Command = c.command;
    const WideString error = ErrorOf([&] { f.session.ValidateFinish(true); });
    EXPECT_EQ(error, c.error) << WideToUtf8(c.command);
    // Only a passing row is confirmed, so the action ends with the last row's values.
    if (error.empty()) f.session.ConfirmEdit();
  }
  EXPECT_EQ(launch.FileNamePath(), u"C:\\y.exe");
  EXPECT_EQ(launch.Command(), "y");
}

TEST(ActionEditorSessionTest, AnEditedWebsiteDescriptionFollowsTheAddressUnlessTheUserWroteIt) {
  TEditorFixture f;
  auto& website = static_cast<TActionBrowseWebsite&>(f.tree.Add(std::make_unique<TActionBrowseWebsite>()));
  website.SetURL(u"http://www.old.com/");
  website.SetDescription(u"Browse: old.com");
  f.session.BeginEdit(website);
  f.session.Values().Url = u"http://www.New.org/";
  f.session.UrlChanged();
  EXPECT_EQ(f.session.Values().Description, u"Browse: New.org");
  f.session.ValidateFinish(true);
  f.session.ConfirmEdit();
  EXPECT_EQ(website.Description(), u"Browse: New.org");
  // A description the user wrote stays.
  f.session.BeginEdit(website);
  f.session.Values().Description = u"My news";
  // Marking the description as typed stops UrlChanged from overwriting it.
  f.session.DescriptionTyped();
  f.session.Values().Url = u"http://other.net";
  f.session.UrlChanged();
  EXPECT_EQ(f.session.Values().Description, u"My news");
  // An emptied description nobody typed is proposed again on Finish.
  f.session.BeginEdit(website);
  f.session.Values().Description.clear();
  // An emptied, untyped description is proposed again from the stored address when Finish is
  // validated.
  f.session.ValidateFinish(true);
  EXPECT_EQ(f.session.Values().Description, u"Browse: New.org");
}

TEST(ActionEditorSessionTest, ASecondAutoCorrectActionIsRefusedWithTheItsName) {
  TEditorFixture f;
  f.NewOf(TEditorType::AutoCorrect);
  // The check runs on leaving the type page and reads the tree through the callback, so it passes
  // until an AutoCorrect action is in the tree.
  EXPECT_EQ(ErrorOf([&] { f.session.LeaveTypePage(); }), u"");
  f.tree.Add(std::make_unique<TActionAutoCorrect>());
  EXPECT_EQ(ErrorOf([&] { f.session.LeaveTypePage(); }),
            u"An Auto Correct/Text action already exists.\r\nThis action only needs one instance.");
}

TEST(ActionEditorSessionTest, TwoMultipleClipboardActionsNeverShareAStoreFolder) {
  TEditorFixture f;
  auto& existing =
      static_cast<TActionMultipleClipboard&>(f.tree.Add(std::make_unique<TActionMultipleClipboard>()));
  // Expand turns this into C:\Data\Clips, the form the rows below are compared with.
  existing.Store().SetStorePath(u"%DATA%\\Clips");
  struct TCase {
    const char16_t* path;
    bool refused;
  };
  // The first three rows differ from the existing store only in case, slash kind or a ".." step,
  // so they are refused; "Clips2" is a different folder and passes.
  for (const TCase& c : {TCase{u"c:\\data\\clips", true}, TCase{u"C:/Data/Clips/", true},
                         TCase{u"C:\\Data\\Work\\..\\CLIPS", true}, TCase{u"%DATA%\\Clips2", false}}) {
    f.NewOf(TEditorType::MultipleClipboard).StorePath = c.path;
    const WideString error = ErrorOf([&] { f.session.LeaveItemPage(); });
    // Only the phrase is checked, since the message also carries the folder.
    EXPECT_EQ(error.find(u"has been used by another action.") != WideString::npos, c.refused) << WideToUtf8(c.path);
  }
  f.NewOf(TEditorType::MultipleClipboard).StorePath = u"  ";
  // A path of only spaces counts as empty.
  EXPECT_EQ(ErrorOf([&] { f.session.LeaveItemPage(); }), u"Store path can not be empty.");
  f.session.Values().StorePath = u"%DATA%\\Other";
  f.session.EnterOptionPage();
  EXPECT_EQ(f.session.Values().Command, u"mc");
  f.session.LeaveOptionPage();
  // The folder is created only on leaving the option page, from the expanded path. Earlier rows
  // never got that far, so only this one is recorded.
  EXPECT_EQ(f.created, (std::set<WideString>{u"C:\\Data\\Other"}));
  // The store keeps the unexpanded %DATA% form and gains a trailing backslash.
  EXPECT_EQ(static_cast<TActionMultipleClipboard&>(*f.session.ConfirmNew()).Store().StorePath(), u"%DATA%\\Other\\");
}

TEST(ActionEditorSessionTest, TheStoresRulesGoIntoANewStoreAndAnEditedOne) {
  // Removed first so files left by an earlier run do not shape this one; Expand leaves this path
  // unchanged.
  const std::filesystem::path folder = std::filesystem::path(testing::TempDir()) / "qv_editor_store_rules";
  std::filesystem::remove_all(folder);
  TEditorFixture f;
  // A new store: the defaults of a new list are offered; what the user set is in the store.
  TActionEditorValues& values = f.NewOf(TEditorType::MultipleClipboard);
  // A new store is offered the purge type a fresh TMultiClipboardList has.
  EXPECT_EQ(values.StoreRules.PurgeType, TMultiClipboardList().PurgeType());
  values.StorePath = Utf8ToWide(folder.string()) + u"/";
  values.StoreRules.PurgeType = TClipPurgeType::ByCount;
  // The count is entered as text and becomes MaxCount 7.
  values.StoreRules.CountText = u"7";
  values.StoreRules.AllowDuplicates = true;
  values.StoreRules.ExcludedPrograms = {u"C:\\Tools\\secret.exe"};
  f.session.LeaveItemPage();
  f.session.EnterOptionPage();
  f.session.LeaveOptionPage();
  std::unique_ptr<TAction> made = f.session.ConfirmNew();
  auto& action = static_cast<TActionMultipleClipboard&>(*made);
  const TMultiClipboardList& list = action.Store().RootCategory().List();
  EXPECT_EQ(list.PurgeType(), TClipPurgeType::ByCount);
  EXPECT_EQ(list.MaxCount(), 7);
  EXPECT_EQ(list.Options() & kListAllowDuplicates, kListAllowDuplicates);
  // The excluded program is found in another case.
  EXPECT_TRUE(list.ExcludedPrograms().Contains(u"c:\\tools\\SECRET.exe"));

  // An edit shows the store's rules and writes the changed ones back.
  f.session.BeginEdit(action);
  EXPECT_EQ(f.session.Values().StoreRules.CountText, u"7");
  f.session.Values().StoreRules.PurgeType = TClipPurgeType::ByAge;
  f.session.Values().StoreRules.AgeText = u"2";
  f.session.Values().StoreRules.AgeUnitIndex = 1;  // hours
  f.session.ValidateFinish(true);
  f.session.ConfirmEdit();
  EXPECT_EQ(list.PurgeType(), TClipPurgeType::ByAge);
  // 2 in unit index 1 (hours) gives 2 × 60 = 120 minutes.
  EXPECT_EQ(list.MaxAgeMinutes(), 120);
  EXPECT_EQ(list.MaxCount(), 7) << "the other limits stay";

  // A limit that is no limit keeps the page and the store as they are.
  f.session.BeginEdit(action);
  f.session.Values().StoreRules.AgeText = u"0";
  // An age of 0 is refused both on leaving the item page and on Finish, so the store keeps the
  // previous 120.
  EXPECT_THROW(f.session.LeaveItemPage(), EPurgeSettingError);
  EXPECT_THROW(f.session.ValidateFinish(true), EPurgeSettingError);
  EXPECT_EQ(list.MaxAgeMinutes(), 120);
  // The action owning the store is destroyed before its folder is deleted.
  made.reset();
  std::filesystem::remove_all(folder);
}

TEST(ActionEditorSessionTest, ANewCategoryProposesCategoryAndNoCommand) {
  TEditorFixture f;
  f.session.BeginNewCategory();
  f.session.EnterOptionPage();
  EXPECT_EQ(f.session.Values().Description, u"Category");
  EXPECT_EQ(f.session.Values().Command, u"");
  EXPECT_FALSE(f.session.OffersParameters());
  const auto category = f.session.ConfirmNew();
  // A category is a container whose description defaults to "Category" and which gets no command
  // and no parameters.
  EXPECT_TRUE(category->IsContainer());
  EXPECT_EQ(category->Description(), u"Category");
}

TEST(ActionEditorSessionTest, ClipboardTypesOfferACommandButNoParameters) {
  TEditorFixture f;
  // NewOf restarts the new action each time, so each type is checked from a fresh start.
  for (const TEditorType type : {TEditorType::ClipboardContent, TEditorType::MultipleClipboard}) {
    f.NewOf(type);
    EXPECT_TRUE(f.session.OffersCommand());
    EXPECT_FALSE(f.session.OffersParameters());
    EXPECT_FALSE(f.session.OffersForcedParameters());
  }
  f.NewOf(TEditorType::AutoCorrect);
  // AutoCorrect takes no command at all.
  EXPECT_FALSE(f.session.OffersCommand());
  f.NewOf(TEditorType::ClipboardContent);
  // Leaving the item page with nothing captured from the clipboard is refused.
  EXPECT_EQ(ErrorOf([&] { f.session.LeaveItemPage(); }), u"The clipboard content is empty: paste it first.");
}

}  // namespace
}  // namespace quillora
