#pragma once
// The action editor without its window: the values its pages show, the editor items (one per
// action type, in the order the type page lists them) that copy those values to and from an
// action and propose its command and description, and the session of one run of the wizard
// (new action, new category or edit) with the checks each page makes when it is left.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "actions/action_item.h"
#include "actions/action_item_list.h"
#include "clipboard/clipboard_formats.h"
#include "framework/wide_string.h"
#include "ui/clips/category_editor_rules.h"

namespace quillora {

enum class TEditorType : int {
  Text,
  Launch,
  Document,
  Folder,
  Website,
  Mail,
  ClipboardContent,
  MultipleClipboard,
  AutoCorrect,
  Category,
};

// What the pages' controls hold.
struct TActionEditorValues {
  WideString Text;
  WideString Program, Parameters, WorkFolder;
  int32_t WindowStyle = 1;  // 1 normal, 2 minimised, 3 maximised
  WideString Document;
  WideString Folder;
  WideString Url;
  int32_t Browser = 0;  // 0 default, 1 Internet Explorer, 2 Firefox
  bool SendUtf8 = false;
  WideString MailTo, MailCc, MailBcc, MailSubject, MailText;
  // Shared: a run starts with the content the last one pasted.
  std::shared_ptr<TSystemClipboard> Clipboard = std::make_shared<TSystemClipboard>();
  bool LeaveContent = false;
  WideString StorePath;
  // The capture and purge rules of the store's category list: a new store gets them, an
  // existing store's list is rewritten with them.
  TCategoryEditorValues StoreRules;
  // The option page.
  WideString Command;
  bool CommandEdited = false;  // by the user: proposals leave it alone
  WideString Description;
  bool DescriptionEdited = false;
  bool UseShortcut = false;
  uint32_t Shortcut = 0;
  bool UseParameters = false;
  bool ForceParameters = false;
};

class TActionEditorItem {
 public:
  TActionEditorItem(TEditorType type, WideString name, WideString hint, const TActionClass& itemClass,
                    uint32_t capabilities, WideString title, WideString subTitle)
      : Type(type),
        Name(std::move(name)),
        Hint(std::move(hint)),
        ItemClass(&itemClass),
        Capabilities(capabilities),
        PageTitle(std::move(title)),
        PageSubTitle(std::move(subTitle)) {}

  TEditorType Type;
  WideString Name;  // on the type page
  WideString Hint;
  const TActionClass* ItemClass;
  uint32_t Capabilities;  // of the class: which options the option page offers
  WideString PageTitle;   // of its page; empty when it has none
  WideString PageSubTitle;

  bool HasPage() const { return !PageTitle.empty(); }
  WideString DefaultDescription(const TActionEditorValues& values) const;
  std::string DefaultCommand(const TActionEditorValues& values) const;
  // Why its page can't be left by Next now; empty when it can.
  WideString PageRefusal(const TActionEditorValues& values) const;
  // The shared options and the type's own values into the action (the command as validated).
  void SaveToAction(const TActionEditorValues& values, TAction& action, bool creating) const;
  void LoadFromAction(TAction& action, TActionEditorValues& values) const;
};

// The editor items in the type page's order; the category's item is not among them.
const std::vector<TActionEditorItem>& ActionEditorItems();
const TActionEditorItem& CategoryEditorItem();
// The item that edits the action: the category's for a container, else the first whose class
// is the action's; none for a type the editor does not know.
const TActionEditorItem* EditorItemOf(const TAction& action);

// What the session needs from the program.
struct TActionEditorEnvironment {
  // The whole action tree (for the one auto-correct action and the clip stores in use).
  std::function<const TActionList*()> Tree;
  // Environment variables expanded.
  std::function<WideString(const WideString&)> Expand;
  // Creates the folder and its parents; whether it exists afterwards.
  std::function<bool(const WideString&)> CreateFolders;
};

class TActionEditorSession {
 public:
  enum class TMode { NewAction, NewCategory, Edit };

  explicit TActionEditorSession(TActionEditorEnvironment environment) : environment_(std::move(environment)) {}

  TActionEditorValues& Values() { return values_; }
  TMode Mode() const { return mode_; }
  bool Creating() const { return mode_ != TMode::Edit; }
  TAction* EditedAction() const { return edited_; }

  // Each run starts from emptied fields, no shortcut and no parameters; an edit then loads
  // the action. The type chosen last stays chosen for the next new action.
  void BeginNewAction();
  void BeginNewCategory();
  void BeginEdit(TAction& action);

  // The type page's choice (an index into ActionEditorItems()).
  int TypeIndex() const { return typeIndex_; }
  void SetTypeIndex(int index);
  // The item of the run: the category's, the edited action's, or the type page's choice.
  const TActionEditorItem& CurrentItem() const;
  bool IsCategory() const { return &CurrentItem() == &CategoryEditorItem(); }

  // The type page is left by Next: the chosen type must be allowed.
  void LeaveTypePage() const;
  // The option page is entered: a new action gets proposals where the user typed nothing.
  void EnterOptionPage();
  // The command, the item's own checks and (create folders) the clip store's folder.
  void LeaveOptionPage();
  // The type page of the current item is left by Next or Finish.
  void LeaveItemPage();
  // Finish from a page: everything a Next through the remaining pages would check.
  void ValidateFinish(bool fromItemPage);

  void RegenerateDescription(bool force);
  void RegenerateCommand(bool force);
  // The user typed in these fields.
  void CommandTyped() { values_.CommandEdited = true; }
  void DescriptionTyped() { values_.DescriptionEdited = true; }
  // The user changed the web address: a description they did not write follows it.
  void UrlChanged();
  // A favorite was chosen for the website: its address goes into the field and its title
  // becomes the description, kept as if the user had written it.
  void FavoriteChosen(const WideString& url, const WideString& title);

  // Which options the option page offers for the current item.
  bool OffersCommand() const;
  bool OffersParameters() const;
  bool OffersForcedParameters() const;

  // On OK: the new action (with an identity, told the database is loaded, marked modified),
  // or the edit written into the edited action.
  std::unique_ptr<TAction> ConfirmNew();
  void ConfirmEdit();

 private:
  void Reset();
  void ValidateStorePath(bool createFolders) const;

  TActionEditorEnvironment environment_;
  TActionEditorValues values_;
  TMode mode_ = TMode::NewAction;
  TAction* edited_ = nullptr;
  const TActionEditorItem* chosen_ = nullptr;
  int typeIndex_ = 0;
};

}  // namespace quillora
