/*
 * Drives the action editor's data with no window involved. A fixed table of editor items, one per
 * action type, proposes descriptions and commands, refuses incomplete pages, and copies values to
 * and from an action. TActionEditorSession holds the mode, the action being edited, the chosen
 * item, the type index and the values. Callers start a run with BeginNewAction, BeginNewCategory
 * or BeginEdit, then check each page as the user leaves it (LeaveTypePage, LeaveItemPage,
 * LeaveOptionPage or ValidateFinish). The run ends with ConfirmNew, which returns a new action the
 * caller owns, or with ConfirmEdit, which writes into the edited action.
 */
#include "editor/action_editor_session.h"

#include "actions/action_types.h"
#include "editor/action_editor_rules.h"
#include "framework/exception.h"

namespace quillora {
namespace {

// The flags every item gets except clipboard content and multiple clipboard (kTriggered only) and
// Auto Correct (no flags).
constexpr uint32_t kAllOptions = kTakesParameters | kRequiresParameters | kTriggered;

// The three shell-execute types keep their file in one field.
WideString& FileFieldOf(TEditorType type, TActionEditorValues& values) {
  // Launch maps to Program and Document to Document; any other type, not only Folder, maps to
  // Folder.
  return type == TEditorType::Launch ? values.Program : type == TEditorType::Document ? values.Document : values.Folder;
}
const WideString& FileFieldOf(TEditorType type, const TActionEditorValues& values) {
  // Reuses the mutable overload; the caller gets a const reference, so nothing is written through
  // it.
  return FileFieldOf(type, const_cast<TActionEditorValues&>(values));
}

}  // namespace

// The order of this table is the type page's order: SetTypeIndex and CurrentItem index into it. It
// is built once, on the first call.
const std::vector<TActionEditorItem>& ActionEditorItems() {
  static const std::vector<TActionEditorItem> items = {
      {TEditorType::Text, u"Auto input text", u"Insert text automatically just as you input it by hand.",
       TActionSubstituteText::StaticClass(), kAllOptions, u"Please enter the text",
       u"The text will be substituted or inserted to the content"},
      {TEditorType::Launch, u"Launch application", u"Execute a program", TActionLaunchApplication::StaticClass(),
       kAllOptions, u"Please choose the application", u"Choose which program to launch"},
      {TEditorType::Document, u"Open document",
       u"Open a file such like Word doc, Excel spreadsheet, pdf, html, txt, video (AVI, MPEG, WMV, RM, etc), audio "
       u"(MP3, WAV, etc)\r\nAny files that can be opened in Windows Explorer can be opened by Quillora too",
       TActionOpenDocument::StaticClass(), kAllOptions, u"Please choose the document",
       u"Choose which document file to open"},
      {TEditorType::Folder, u"Open folder", u"Open a folder in Windows Explorer", TActionOpenFolder::StaticClass(),
       kAllOptions, u"Open folder", u"Choose which folder to open"},
      {TEditorType::Website, u"Browse website", u"Open browser and visite a website",
       TActionBrowseWebsite::StaticClass(), kAllOptions, u"Website URL", u"Please specify the url for the website"},
      {TEditorType::Mail, u"Send e-mail", u"Send an e-mail message to others", TActionSendMail::StaticClass(),
       kAllOptions, u"Please input the e-mail content", u""},
      {TEditorType::ClipboardContent, u"Clipboard content",
       u"Store the content from the clipboard, then paste it when executing", TActionClipboardContent::StaticClass(),
       kTriggered, u"Clipboard preview and config", u"Preview and config the clipboard content."},
      {TEditorType::MultipleClipboard, u"Multiple content", u"Extend standard Windows clipboard to Multiple Clipboard.",
       TActionMultipleClipboard::StaticClass(), kTriggered, u"Multiple clipboard config",
       u"Extend Windows cilpboard to multiple copy/paste."},
      {TEditorType::AutoCorrect, u"Auto Correct/Text",
       u"Automatically correct text or expand abbreviation as you type in any application",
       TActionAutoCorrect::StaticClass(), 0, u"", u""},
  };
  return items;
}

// The category item is kept out of ActionEditorItems, so a type index never selects it. It is
// reached only through BeginNewCategory or through EditorItemOf for a container.
const TActionEditorItem& CategoryEditorItem() {
  // A category offers a command and a shortcut (it opens its list) but no parameters.
  static const TActionEditorItem item{TEditorType::Category, u"Category", u"Create a logical group for other actions",
                                      TActionCategory::StaticClass(), kTriggered, u"", u""};
  return item;
}

const TActionEditorItem* EditorItemOf(const TAction& action) {
  // Containers are checked before any class match, so every container edits as a category,
  // whatever its class.
  if (action.IsContainer()) return &CategoryEditorItem();
  for (const TActionEditorItem& item : ActionEditorItems())
    if (item.ItemClass == &action.Class()) return &item;
  return nullptr;
}

WideString TActionEditorItem::DefaultDescription(const TActionEditorValues& v) const {
  switch (Type) {
    // Text is used untrimmed, while every path, address and recipient below is trimmed first.
    case TEditorType::Text: return TextDescription(v.Text);
    case TEditorType::Launch: return LaunchDescription(TrimEditorText(v.Program));
    case TEditorType::Document: return DocumentDescription(TrimEditorText(v.Document));
    case TEditorType::Folder: return FolderDescription(TrimEditorText(v.Folder));
    case TEditorType::Website: return WebsiteDescription(TrimEditorText(v.Url));
    case TEditorType::Mail: return MailDescription(TrimEditorText(v.MailTo), TrimEditorText(v.MailSubject));
    case TEditorType::ClipboardContent: return u"Clipboard content";
    case TEditorType::MultipleClipboard: return u"Multiple Clipboard Content";
    case TEditorType::AutoCorrect: return u"Auto Correct and Text";
    case TEditorType::Category: return u"Category";
  }
  // Reached only for a value outside the enumeration.
  return {};
}

// RegenerateCommand passes the raw proposal through ProposedCommand, which strips separators and
// lowers case.
std::string TActionEditorItem::DefaultCommand(const TActionEditorValues& v) const {
  switch (Type) {
    case TEditorType::Text: return LeadingWordsCommand(v.Text);
    case TEditorType::Launch: return FileNameStem(TrimEditorText(v.Program));
    case TEditorType::Document: return FileNameStem(TrimEditorText(v.Document));
    case TEditorType::Folder: {
      WideString folder = TrimEditorText(v.Folder);
      // The trailing backslash is dropped first so the last component is the folder's own name.
      // For example, "C:\Work\Reports\" becomes "C:\Work\Reports", whose stem "Reports" becomes
      // "reports" after ProposedCommand.
      if (!folder.empty() && folder.back() == u'\\') folder.pop_back();
      return FileNameStem(folder);
    }
    case TEditorType::Website: return WebsiteCommand(TrimEditorText(v.Url));
    case TEditorType::Mail: return MailCommand(TrimEditorText(v.MailTo));
    case TEditorType::ClipboardContent: return "clip";
    case TEditorType::MultipleClipboard: return "mc";
    case TEditorType::AutoCorrect:
    case TEditorType::Category: return {};
  }
  return {};
}

// An empty result means the page is accepted. Mail, multiple clipboard, Auto Correct and category
// are never refused here. Text is checked untrimmed, so text made only of spaces passes.
WideString TActionEditorItem::PageRefusal(const TActionEditorValues& v) const {
  switch (Type) {
    case TEditorType::Text:
      if (v.Text.empty()) return u"Please enter the text.";
      break;
    case TEditorType::Launch:
      if (TrimEditorText(v.Program).empty()) return u"Please choose the program file.";
      break;
    case TEditorType::Document:
      if (TrimEditorText(v.Document).empty()) return u"Please choose the document file.";
      break;
    case TEditorType::Folder:
      if (TrimEditorText(v.Folder).empty()) return u"Please choose the folder.";
      break;
    case TEditorType::Website:
      if (TrimEditorText(v.Url).empty()) return u"Please specify the website url.";
      break;
    case TEditorType::ClipboardContent:
      // Needs v.Clipboard to point to an object; Reset carries the pointer over from one run to
      // the next.
      if (v.Clipboard->Formats().Count() == 0) return u"The clipboard content is empty: paste it first.";
      break;
    default:
      break;
  }
  return {};
}

void TActionEditorItem::SaveToAction(const TActionEditorValues& v, TAction& action, bool creating) const {
  // StoredCommandOf can throw on refused characters. It runs before any setter, so a refusal
  // leaves the action untouched.
  action.SetCommand(StoredCommandOf(v.Command));
  // Zero stands for "no shortcut"; LoadFromAction reads UseShortcut back as Shortcut != 0.
  action.SetShortcut(v.UseShortcut ? v.Shortcut : 0);
  action.SetDescription(v.Description);
  // Parameters need both kTakesParameters and kTriggered plus the user's choice, and forcing also
  // needs kRequiresParameters. For example, clipboard content (kTriggered only) always saves None.
  // Text with UseParameters set and ForceParameters clear saves Optional.
  const bool parameters = (Capabilities & kTakesParameters) && (Capabilities & kTriggered) && v.UseParameters;
  const bool forced = parameters && (Capabilities & kRequiresParameters) && v.ForceParameters;
  action.SetParameterMode(!parameters ? TParameterMode::None
                                      : forced ? TParameterMode::Required : TParameterMode::Optional);
  switch (Type) {
    // Each static_cast depends on the action being of this item's class. ConfirmNew creates it
    // from ItemClass, and BeginEdit picks the item by class.
    case TEditorType::Text: static_cast<TActionSubstituteText&>(action).SetText(v.Text); break;
    case TEditorType::Launch: {
      auto& launch = static_cast<TActionLaunchApplication&>(action);
      launch.SetFileNamePath(TrimEditorText(v.Program));
      launch.SetWorkDirectory(TrimEditorText(v.WorkFolder));
      launch.SetCommandLine(TrimEditorText(v.Parameters));
      launch.SetWindowShowFlag(v.WindowStyle);
      break;
    }
    case TEditorType::Document:
    case TEditorType::Folder:
      // Document and Folder share the execute-program setter and differ only in which field holds
      // the path.
      static_cast<TActionExecuteProgram&>(action).SetFileNamePath(TrimEditorText(FileFieldOf(Type, v)));
      break;
    case TEditorType::Website: {
      auto& website = static_cast<TActionBrowseWebsite&>(action);
      website.SetURL(TrimEditorText(v.Url));
      website.SetBrowserClientType(static_cast<TBrowserClientType>(v.Browser));
      website.SetSendAsUTF8(v.SendUtf8);
      break;
    }
    case TEditorType::Mail: {
      auto& mail = static_cast<TActionSendMail&>(action);
      mail.SetRecipients(TrimEditorText(v.MailTo));
      mail.SetCC(TrimEditorText(v.MailCc));
      mail.SetBCC(TrimEditorText(v.MailBcc));
      mail.SetSubject(TrimEditorText(v.MailSubject));
      // The mail body is stored untrimmed, like the text of a Text item.
      mail.SetContent(v.MailText);
      break;
    }
    case TEditorType::ClipboardContent: {
      auto& clip = static_cast<TActionClipboardContent&>(action);
      v.Clipboard->AssignTo(clip.Snapshot());
      clip.SetLeaveContentOnClipboard(v.LeaveContent);
      break;
    }
    case TEditorType::MultipleClipboard: {
      TMultiClipboardFilter& store = static_cast<TActionMultipleClipboard&>(action).Store();
      // A new store gets only its folder here, because its rules are applied after the store
      // loads. An existing store keeps its folder and has its rules rewritten and marked changed.
      if (creating) {
        // The rules go into the new store once it is loaded (ApplyStoreRules).
        store.SetStorePath(TrimEditorText(v.StorePath));
      } else {
        SaveCategoryEditor(v.StoreRules, store.RootCategory().List());
        store.SetChanged(true);
      }
      break;
    }
    case TEditorType::AutoCorrect:
    case TEditorType::Category: break;
  }
}

// Type fields are loaded first, then the fields every action has. The command is marked edited so
// no regeneration replaces it. The description is marked unedited so an empty one gets a proposal
// on the option page.
void TActionEditorItem::LoadFromAction(TAction& action, TActionEditorValues& v) const {
  switch (Type) {
    case TEditorType::Text: v.Text = static_cast<TActionSubstituteText&>(action).Text(); break;
    case TEditorType::Launch: {
      auto& launch = static_cast<TActionLaunchApplication&>(action);
      v.Program = launch.FileNamePath();
      v.WorkFolder = launch.WorkDirectory();
      v.Parameters = launch.CommandLine();
      v.WindowStyle = launch.WindowShowFlag();
      break;
    }
    case TEditorType::Document:
    case TEditorType::Folder:
      FileFieldOf(Type, v) = static_cast<TActionExecuteProgram&>(action).FileNamePath();
      break;
    case TEditorType::Website: {
      auto& website = static_cast<TActionBrowseWebsite&>(action);
      v.Url = website.URL();
      v.Browser = static_cast<int32_t>(website.BrowserClientType());
      v.SendUtf8 = website.SendAsUTF8();
      break;
    }
    case TEditorType::Mail: {
      auto& mail = static_cast<TActionSendMail&>(action);
      v.MailTo = mail.Recipients();
      v.MailCc = mail.CC();
      v.MailBcc = mail.BCC();
      v.MailSubject = mail.Subject();
      v.MailText = mail.Content();
      break;
    }
    case TEditorType::ClipboardContent: {
      auto& clip = static_cast<TActionClipboardContent&>(action);
      clip.Snapshot().AssignTo(*v.Clipboard);
      v.LeaveContent = clip.LeaveContentOnClipboard();
      break;
    }
    case TEditorType::MultipleClipboard: {
      TMultiClipboardFilter& store = static_cast<TActionMultipleClipboard&>(action).Store();
      v.StorePath = store.StorePath();
      v.StoreRules = LoadCategoryEditor(store.RootCategory().List(), kAllContentTypes);
      break;
    }
    case TEditorType::AutoCorrect:
    case TEditorType::Category: break;
  }
  // The command is held in the system code page and widened here; SaveToAction narrows it again
  // with StoredCommandOf.
  v.Command = AnsiToWide(action.Command());
  v.CommandEdited = true;
  v.Shortcut = action.Shortcut();
  v.UseShortcut = v.Shortcut != 0;
  v.Description = action.Description();
  v.DescriptionEdited = false;
  v.UseParameters = action.ParameterMode() != TParameterMode::None;
  v.ForceParameters = action.ParameterMode() == TParameterMode::Required;
}

void TActionEditorSession::Reset() {
  // Every field empty, and no shortcut: a new run never shows what the last one left.
  TActionEditorValues fresh;
  // The other two carried values, LeaveContent and SendUtf8, are user preferences that also
  // persist across runs.
  fresh.Clipboard = values_.Clipboard;  // the pasted content stays offered
  fresh.LeaveContent = values_.LeaveContent;
  fresh.SendUtf8 = values_.SendUtf8;
  // A new store is offered the rules a new category list has.
  fresh.StoreRules = LoadCategoryEditor(TMultiClipboardList(), kAllContentTypes);
  values_ = std::move(fresh);
}

void TActionEditorSession::BeginNewAction() {
  mode_ = TMode::NewAction;
  edited_ = nullptr;
  chosen_ = nullptr;
  // Reset runs after the mode is set and keeps no field from the action edited before.
  Reset();
}

void TActionEditorSession::BeginNewCategory() {
  mode_ = TMode::NewCategory;
  edited_ = nullptr;
  // Fixing chosen_ makes CurrentItem ignore typeIndex_ for the whole run.
  chosen_ = &CategoryEditorItem();
  Reset();
}

void TActionEditorSession::BeginEdit(TAction& action) {
  // The lookup comes before any state changes, so an unknown type throws and leaves the session as
  // it was.
  const TActionEditorItem* item = EditorItemOf(action);
  if (!item) throw Exception(u"The action \"" + AnsiToWide(action.Command()) + u"\" is of a type the editor does not know.");
  mode_ = TMode::Edit;
  edited_ = &action;
  chosen_ = item;
  Reset();
  // Reset comes first so fields the type does not carry start empty instead of holding leftovers.
  item->LoadFromAction(action, values_);
}

void TActionEditorSession::SetTypeIndex(int index) {
  if (index < 0 || index >= static_cast<int>(ActionEditorItems().size()))
    throw Exception(u"There is no action type " + Utf8ToWide(std::to_string(index)) + u".");
  // typeIndex_ matters only while chosen_ is null, that is, for a new action.
  typeIndex_ = index;
}

const TActionEditorItem& TActionEditorSession::CurrentItem() const {
  return chosen_ ? *chosen_ : ActionEditorItems()[static_cast<size_t>(typeIndex_)];
}

void TActionEditorSession::LeaveTypePage() const {
  const TActionEditorItem& item = CurrentItem();
  // Only Auto Correct is limited to one instance. Without a tree callback the check is skipped.
  if (item.Type != TEditorType::AutoCorrect) return;
  const TActionList* tree = environment_.Tree ? environment_.Tree() : nullptr;
  if (tree && tree->CountOfClass(*item.ItemClass) > 0)
    throw Exception(u"An " + item.Name + u" action already exists.\r\nThis action only needs one instance.");
}

void TActionEditorSession::EnterOptionPage() {
  // An edit keeps what the action had, except a description left empty.
  if (Creating() || (values_.Description.empty() && !values_.DescriptionEdited)) RegenerateDescription(false);
  // An edit never regenerates the command, and LoadFromAction has already marked it edited.
  if (Creating()) RegenerateCommand(false);
}

void TActionEditorSession::RegenerateDescription(bool force) {
  // force overrides the user's own text. Either path ends with the field marked as proposed, so
  // later changes can replace it again.
  if (!force && values_.DescriptionEdited) return;
  values_.Description = CurrentItem().DefaultDescription(values_);
  values_.DescriptionEdited = false;
}

void TActionEditorSession::RegenerateCommand(bool force) {
  if (!force && values_.CommandEdited) return;
  values_.Command = AnsiToWide(ProposedCommand(CurrentItem().DefaultCommand(values_)));
  values_.CommandEdited = false;
}

void TActionEditorSession::UrlChanged() {
  if (!values_.DescriptionEdited) RegenerateDescription(false);
}

// The URL change may regenerate the description, but the favourite's title then replaces it and is
// marked edited, so later URL changes keep the title.
void TActionEditorSession::FavoriteChosen(const WideString& url, const WideString& title) {
  values_.Url = url;
  UrlChanged();
  values_.Description = title;
  values_.DescriptionEdited = true;
}

// A command needs kTriggered. The category item has only that flag, so it offers a command and a
// shortcut but no parameters.
bool TActionEditorSession::OffersCommand() const { return (CurrentItem().Capabilities & kTriggered) != 0; }
bool TActionEditorSession::OffersParameters() const {
  const uint32_t c = CurrentItem().Capabilities;
  return (c & kTakesParameters) && (c & kTriggered);
}
bool TActionEditorSession::OffersForcedParameters() const {
  const uint32_t c = CurrentItem().Capabilities;
  return (c & kRequiresParameters) && (c & kTriggered);
}

void TActionEditorSession::ValidateStorePath(bool createFolders) const {
  // Only a new multiple-clipboard store is checked; an existing store keeps its folder.
  if (!Creating() || CurrentItem().Type != TEditorType::MultipleClipboard) return;
  const WideString path = TrimEditorText(values_.StorePath);
  if (path.empty()) throw Exception(u"Store path can not be empty.");
  // With no expander, paths are compared as typed.
  const auto expand = [this](const WideString& text) { return environment_.Expand ? environment_.Expand(text) : text; };
  const WideString folder = expand(path);
  if (const TActionList* tree = environment_.Tree ? environment_.Tree() : nullptr) {
    tree->ForEach([&](TAction& action) {
      if (&action.Class() != &TActionMultipleClipboard::StaticClass()) return true;
      const WideString used = static_cast<TActionMultipleClipboard&>(action).Store().StorePath();
      if (!used.empty() && SameStoreFolder(expand(used), folder))
        throw Exception(u"Folder " + folder + (folder.ends_with(u'\\') ? u"" : u"\\") +
                        u" has been used by another action.");
      return true;
    });
  }
  // Folders are created only when createFolders is set, which happens only when the option page is
  // left. A missing callback skips creation; a false result throws.
  if (createFolders && environment_.CreateFolders && !environment_.CreateFolders(folder))
    throw Exception(u"Can't create store path\r\n" + folder);
}

void TActionEditorSession::LeaveItemPage() {
  // Checks run in this order: page refusal, then store folder without creating it, then purge
  // limits for a multiple clipboard.
  if (const WideString refusal = CurrentItem().PageRefusal(values_); !refusal.empty()) throw Exception(refusal);
  ValidateStorePath(false);
  if (CurrentItem().Type == TEditorType::MultipleClipboard) ValidatePurgeLimits(values_.StoreRules);
}

void TActionEditorSession::LeaveOptionPage() {
  // The result is discarded; the call runs only so that a refused character throws.
  if (OffersCommand()) StoredCommandOf(values_.Command);
  ValidateStorePath(true);
}

void TActionEditorSession::ValidateFinish(bool fromItemPage) {
  // Item-page checks run only when finishing from that page and only for items that have one.
  if (fromItemPage && CurrentItem().HasPage()) LeaveItemPage();
  // A description nobody wrote is never left empty.
  if (values_.Description.empty() && !values_.DescriptionEdited) RegenerateDescription(false);
  // The description is filled before the option checks, so a finish never saves one nobody wrote
  // or proposed.
  LeaveOptionPage();
}

std::unique_ptr<TAction> TActionEditorSession::ConfirmNew() {
  if (!Creating()) throw Exception(u"The editor is not making a new action.");
  const TActionEditorItem& item = CurrentItem();
  // The caller receives ownership, and the action is not put in any tree here.
  std::unique_ptr<TAction> action = item.ItemClass->Create();
  if (!action) throw Exception(u"The action type \"" + item.Name + u"\" can't be made.");
  item.SaveToAction(values_, *action, true);
  action->NewIdentity();
  // Every new action gets the loaded event, not only stores; a new category does not.
  if (mode_ == TMode::NewAction) action->HandleEvent(TActionMultipleClipboard::kEventDatabaseLoaded, 0, 0);
  if (item.Type == TEditorType::MultipleClipboard) {
    // Loading a new store's folder may read an index left there: what the user set wins.
    TMultiClipboardFilter& store = static_cast<TActionMultipleClipboard&>(*action).Store();
    // Rewriting the rules after loading makes the user's settings win over an index already in the
    // folder.
    SaveCategoryEditor(values_.StoreRules, store.RootCategory().List());
    store.SetChanged(true);
  }
  action->MarkModified();
  return action;
}

void TActionEditorSession::ConfirmEdit() {
  if (!edited_) throw Exception(u"The editor has no action to change.");
  // creating is false, so a multiple-clipboard store keeps its folder and gets only the rules.
  CurrentItem().SaveToAction(values_, *edited_, false);
  edited_->MarkModified();
}

}  // namespace quillora
