/*
 * Implements the registered action types. Each StaticClass builds its class record once through
 * MakeClass, pairing a stored class ID and type name with a factory, and RegisterActionTypes hands
 * nine of those records to ItemClasses a single time. Fields kept in the body are reached through
 * accessors that call EnsureBodyLoaded first, so a body that was released or not yet read is in
 * place before it is used; header fields such as the file path are read directly. Execute turns
 * the fields into calls on the IActionRuntime of the TRunContext, with run parameters substituted.
 * Each Load and Save calls the TAction base first and then its own pairs, reading the wide form
 * with an ANSI fallback.
 */
#include "actions/action_types.h"

#include "actions/action_item_list.h"
#include "actions/url_composition.h"
#include "framework/scope_guard.h"
#include "persistence/tree_access.h"

namespace quillora {

namespace {

// A namespace-scope object, so the reference OrNotSpecified returns stays valid after the call.
const WideString kNotSpecified = u"[not specified]";

constexpr int32_t kOwnIconCategory = 7;
constexpr int32_t kOwnIconTypeText = 8;
constexpr int32_t kOwnIconClipboardContent = 11;
constexpr int32_t kOwnIconMultipleClipboard = 12;
constexpr int32_t kOwnIconAutoCorrect = 13;

constexpr char kFilterNode[] = "MC_Filter";
constexpr char kStorePathPair[] = "StorePath";

// The result refers either to the argument or to kNotSpecified, so it must not outlive the
// argument it was given.
const WideString& OrNotSpecified(const WideString& text) { return text.empty() ? kNotSpecified : text; }

// Paste keys of the program the user is in; empty lets the runtime use its default keys.
TMixHotkeyCombination ProfilePasteKeys(const TApplicationProfile* profile) {
  return profile ? profile->PasteKeys() : TMixHotkeyCombination();
}

// The factory default-constructs T, so every type built here needs a default constructor.
template <class T>
TActionClass MakeClass(const char* classId, std::string typeName) {
  return {TGuid::FromString(classId), std::move(typeName), [] { return std::make_unique<T>(); }};
}

}  // namespace

// ---- registration ----

void RegisterActionTypes() {
  // The lambda runs only on the first call, because a function-local static is initialised once;
  // later calls just read the flag. The header calls this order the stored order, so rearranging
  // the calls changes it.
  static const bool registered = [] {
    TActionClassManager& classes = ItemClasses();
    classes.RegisterClass(TActionSubstituteText::StaticClass());
    classes.RegisterClass(TActionLaunchApplication::StaticClass());
    classes.RegisterClass(TActionOpenDocument::StaticClass());
    classes.RegisterClass(TActionOpenFolder::StaticClass());
    classes.RegisterClass(TActionSendMail::StaticClass());
    classes.RegisterClass(TActionBrowseWebsite::StaticClass());
    classes.RegisterClass(TActionClipboardContent::StaticClass());
    classes.RegisterClass(TActionMultipleClipboard::StaticClass());
    classes.RegisterClass(TActionAutoCorrect::StaticClass());
    return true;
  }();
  (void)registered;
}

// ---- icons ----

TActionIconSource IconSourceOf(TAction& action, IActionRuntime* runtime) {
  using Kind = TActionIconSource::Kind;
  // Own carries an index into the program's image lists and Cached carries a cached kind; neither
  // uses the path.
  const auto own = [](int32_t index) { return TActionIconSource{Kind::Own, index, {}, false}; };
  const auto cached = [](int32_t kind) { return TActionIconSource{Kind::Cached, kind, {}, false}; };

  // The checks run top to bottom and the first match wins.
  if (dynamic_cast<TActionCategory*>(&action)) return own(kOwnIconCategory);
  if (dynamic_cast<TActionSubstituteText*>(&action)) return own(kOwnIconTypeText);
  if (dynamic_cast<TActionClipboardContent*>(&action)) return own(kOwnIconClipboardContent);
  if (dynamic_cast<TActionMultipleClipboard*>(&action)) return own(kOwnIconMultipleClipboard);
  if (dynamic_cast<TActionAutoCorrect*>(&action)) return own(kOwnIconAutoCorrect);
  if (dynamic_cast<TActionSendMail*>(&action)) return cached(kCachedIconMail);
  // This check also matches launch, document and folder actions, which all derive from
  // TActionExecuteProgram. Without a runtime the path goes out unexpanded, so a "%NAME%" form
  // reaches the icon lookup as written.
  if (auto* shell = dynamic_cast<TActionExecuteProgram*>(&action)) {
    WideString path = shell->FileNamePath();
    if (runtime) path = runtime->ExpandEnvironment(path);
    return {Kind::Shell, -1, std::move(path), false};
  }
  if (auto* web = dynamic_cast<TActionBrowseWebsite*>(&action)) {
    // False whenever runtime is null, so without a runtime a browser choice always ends at the
    // HTML icon.
    const auto installed = [&](TBrowserKind kind) { return runtime && runtime->BrowserPath(kind).has_value(); };
    switch (web->BrowserClientType()) {
      case TBrowserClientType::bctIE:
        if (installed(TBrowserKind::InternetExplorer)) return cached(kCachedIconInternetExplorer);
        break;
      case TBrowserClientType::bctFireFox:
        if (installed(TBrowserKind::Firefox)) return cached(kCachedIconFirefox);
        break;
      default:
        break;
    }
    // Reached for the default client and for a chosen browser that BrowserPath doesn't find.
    return cached(kCachedIconHtml);
  }
  // Any other type, an unknown action for one, gets Kind::Default with index -1 and an empty path.
  return {};
}

// ---- type text ----

const TActionClass& TActionSubstituteText::StaticClass() {
  static const TActionClass actionClass =
      MakeClass<TActionSubstituteText>("{0CA35B35-09DB-4153-882E-F54BBB013D20}", "Type text");
  return actionClass;
}

const WideString& TActionSubstituteText::Text() {
  EnsureBodyLoaded();
  return text_;
}

void TActionSubstituteText::SetText(const WideString& text) {
  EnsureBodyLoaded();
  text_ = text;
}

void TActionSubstituteText::Execute(const TRunContext& context) {
  EnsureBodyLoaded();
  IActionRuntime& runtime = context.Runtime;
  // Our own keystrokes must not be taken for typing; reporting comes back on in any case.
  runtime.SuspendKeyboardReporting(false);
  const TScopeExit resume([&] { runtime.SuspendKeyboardReporting(true); });
  const TApplicationProfile* profile = runtime.CurrentProfile();
  // Clipboard and keystrokes are always passed as opposites: with no profile, or a profile without
  // the keystroke flag, the text is pasted.
  const bool typed = profile && profile->AutoInputTextByKeystrokes();
  runtime.InputText(SubstituteParameters(text_, context.Parameters), !typed, typed, ProfilePasteKeys(profile));
  // Not reached when InputText throws, although reporting still comes back on.
  runtime.ResetKeyProcessor();
}

void TActionSubstituteText::SaveBody(INameValueTree& tree, const INameValueNodePtr& node) {
  TAction::SaveBody(tree, node);
  WriteWideText(text_, "TextW", tree, node);
}

void TActionSubstituteText::LoadBody(INameValueTree& tree, const INameValueNodePtr& node) {
  TAction::LoadBody(tree, node);
  // An empty wide text falls back to the ANSI "Text" pair, so records holding only the narrow form
  // still load; when neither pair has text, text_ stays empty.
  text_ = ReadWideText("TextW", tree, node);
  if (text_.empty()) text_ = AnsiToWide(ReadAnsiText("Text", tree, node));
}

// Two bytes per UTF-16 unit plus 16, so a 10-unit text gives 36. It reads text_ without loading
// the body, so a released body counts as 16.
uint32_t TActionSubstituteText::BodySize() const { return static_cast<uint32_t>(2 * text_.size() + 16); }

void TActionSubstituteText::GetInfo(const TInfoLineSink& addLine) {
  TAction::GetInfo(addLine);
  addLine(u"Text:", true);
  addLine(text_, false);
}

// ---- shell-execute types ----

const TActionClass& TActionExecuteProgram::StaticClass() {
  static const TActionClass actionClass =
      MakeClass<TActionExecuteProgram>("{E270E988-2921-4359-BDE0-21C93C6F7196}", "");
  return actionClass;
}

WideString TActionExecuteProgram::PrepareField(const WideString& text, const TRunContext& context) {
  // Environment expansion comes first, so a parameter value that contains a "%NAME%" form is
  // inserted after expansion and stays literal.
  return SubstituteParameters(expandEnvironment_ ? context.Runtime.ExpandEnvironment(text) : text, context.Parameters);
}

void TActionExecuteProgram::Execute(const TRunContext& context) {
  EnsureBodyLoaded();
  IActionRuntime& runtime = context.Runtime;
  TShellExecuteRequest request;
  // ShowCommand starts at 1; CompleteRequest then lets a subtype add parameters and a directory,
  // and replace the show flag, before the shell gets the request.
  request.File = PrepareField(fileNamePath_, context);
  request.ShowCommand = 1;
  CompleteRequest(request, context);
  runtime.OpenWithShell(request);
}

void TActionExecuteProgram::SaveHeader(INameValueTree& tree, const INameValueNodePtr& node) {
  TAction::SaveHeader(tree, node);
  // Only the wide pair is written; LoadHeader gives ReadWideOrAnsi the base name without the "W".
  PutWideString(tree, node, "FileNamePathW", fileNamePath_);
}

void TActionExecuteProgram::LoadHeader(INameValueTree& tree, const INameValueNodePtr& node) {
  TAction::LoadHeader(tree, node);
  fileNamePath_ = ReadWideOrAnsi(node, "FileNamePath");
}

// The type name is stored in files as it is spelt here.
const TActionClass& TActionLaunchApplication::StaticClass() {
  static const TActionClass actionClass =
      MakeClass<TActionLaunchApplication>("{F0BC62F2-752E-4560-B721-A0B869503BD2}", "Lauch application");
  return actionClass;
}

const TPropertyTable& TActionLaunchApplication::PublishedProperties() const {
  // Built once and chained to ItemProperties(), so the common item properties are published along
  // with WindowShowFlag.
  static const TPropertyTable table = TPropertyTable::Of<TActionLaunchApplication>(&ItemProperties())
                                          .Ordinal("WindowShowFlag", &TActionLaunchApplication::windowShowFlag_);
  return table;
}

const WideString& TActionLaunchApplication::CommandLine() {
  EnsureBodyLoaded();
  return commandLine_;
}

void TActionLaunchApplication::SetCommandLine(const WideString& commandLine) {
  EnsureBodyLoaded();
  commandLine_ = commandLine;
}

const WideString& TActionLaunchApplication::WorkDirectory() {
  EnsureBodyLoaded();
  return workDirectory_;
}

void TActionLaunchApplication::SetWorkDirectory(const WideString& directory) {
  EnsureBodyLoaded();
  workDirectory_ = directory;
}

void TActionLaunchApplication::CompleteRequest(TShellExecuteRequest& request, const TRunContext& context) {
  // An empty field leaves the request's empty default (no parameters, the system's choice of
  // directory). windowShowFlag_ replaces the 1 that Execute set.
  if (!commandLine_.empty()) request.Parameters = PrepareField(commandLine_, context);
  if (!workDirectory_.empty()) request.Directory = PrepareField(workDirectory_, context);
  request.ShowCommand = windowShowFlag_;
}

void TActionLaunchApplication::SaveBody(INameValueTree& tree, const INameValueNodePtr& node) {
  TAction::SaveBody(tree, node);
  PutWideString(tree, node, "CommandLineW", commandLine_);
  PutWideString(tree, node, "WorkDirectoryW", workDirectory_);
}

void TActionLaunchApplication::LoadBody(INameValueTree& tree, const INameValueNodePtr& node) {
  TAction::LoadBody(tree, node);
  commandLine_ = ReadWideOrAnsi(node, "CommandLine");
  workDirectory_ = ReadWideOrAnsi(node, "WorkDirectory");
}

void TActionLaunchApplication::GetInfo(const TInfoLineSink& addLine) {
  TAction::GetInfo(addLine);
  // FileNamePath comes from the header; the command line comes from the body, which GetInfo
  // doesn't load here.
  addLine(u"Run:\t\t\t" + FileNamePath(), true);
  addLine(u"Command line:\t\t" + OrNotSpecified(commandLine_), true);
}

const TActionClass& TActionOpenDocument::StaticClass() {
  static const TActionClass actionClass =
      MakeClass<TActionOpenDocument>("{09B714E9-C4BA-45C7-93CF-CCDA54C7C733}", "Open document");
  return actionClass;
}

void TActionOpenDocument::GetInfo(const TInfoLineSink& addLine) {
  TAction::GetInfo(addLine);
  addLine(u"Open:\t\t" + FileNamePath(), true);
}

const TActionClass& TActionOpenFolder::StaticClass() {
  static const TActionClass actionClass =
      MakeClass<TActionOpenFolder>("{80872F0C-A5A8-455D-B55B-A64E8A219FBE}", "Browse folder");
  return actionClass;
}

void TActionOpenFolder::GetInfo(const TInfoLineSink& addLine) {
  TAction::GetInfo(addLine);
  addLine(u"Folder:\t\t\t" + FileNamePath(), true);
}

// ---- send mail ----

const TActionClass& TActionSendMail::StaticClass() {
  static const TActionClass actionClass =
      MakeClass<TActionSendMail>("{48ACA45D-B6C0-4C50-B5D8-FBACE8342C8C}", "Send e-mail");
  return actionClass;
}

const TPropertyTable& TActionSendMail::PublishedProperties() const {
  static const TPropertyTable table = TPropertyTable::Of<TActionSendMail>(&ItemProperties())
                                          .Object("Attachments", &TActionSendMail::attachments_)
                                          .Ordinal("MailClientType", &TActionSendMail::mailClientType_);
  return table;
}

const WideString& TActionSendMail::Recipients() {
  EnsureBodyLoaded();
  return recipients_;
}

void TActionSendMail::SetRecipients(const WideString& text) {
  EnsureBodyLoaded();
  recipients_ = text;
}

const WideString& TActionSendMail::CC() {
  EnsureBodyLoaded();
  return cc_;
}

void TActionSendMail::SetCC(const WideString& text) {
  EnsureBodyLoaded();
  cc_ = text;
}

const WideString& TActionSendMail::BCC() {
  EnsureBodyLoaded();
  return bcc_;
}

void TActionSendMail::SetBCC(const WideString& text) {
  EnsureBodyLoaded();
  bcc_ = text;
}

const WideString& TActionSendMail::Subject() {
  EnsureBodyLoaded();
  return subject_;
}

void TActionSendMail::SetSubject(const WideString& text) {
  EnsureBodyLoaded();
  subject_ = text;
}

const WideString& TActionSendMail::Content() {
  EnsureBodyLoaded();
  return content_;
}

void TActionSendMail::SetContent(const WideString& text) {
  EnsureBodyLoaded();
  content_ = text;
}

void TActionSendMail::Execute(const TRunContext& context) {
  // The Outlook choice is kept for the editor, but composing through it is not offered.
  if (mailClientType_ != TMailClientType::mctDefault) return;
  EnsureBodyLoaded();
  IActionRuntime& runtime = context.Runtime;
  TMailFields fields;
  fields.Recipients = SubstituteParameters(recipients_, context.Parameters);
  fields.CC = SubstituteParameters(cc_, context.Parameters);
  fields.BCC = SubstituteParameters(bcc_, context.Parameters);
  fields.Subject = SubstituteParameters(subject_, context.Parameters);
  fields.Body = SubstituteParameters(content_, context.Parameters);
  // All five fields go into one mailto URL, which the shell opens with no parameters and no
  // directory.
  runtime.OpenWithShell({ComposeMailtoUrl(fields), u"", u"", 1});
}

void TActionSendMail::SaveBody(INameValueTree& tree, const INameValueNodePtr& node) {
  TAction::SaveBody(tree, node);
  // The content is written through WriteWideText and the short fields through PutWideString;
  // LoadBody reads them back the same way.
  WriteWideText(content_, "ContentW", tree, node);
  PutWideString(tree, node, "RecipientsW", recipients_);
  PutWideString(tree, node, "SubjectW", subject_);
  PutWideString(tree, node, "CCW", cc_);
  PutWideString(tree, node, "BCCW", bcc_);
}

void TActionSendMail::LoadBody(INameValueTree& tree, const INameValueNodePtr& node) {
  TAction::LoadBody(tree, node);
  // Falls back to the ANSI "Content" pair, as type text does with "Text".
  content_ = ReadWideText("ContentW", tree, node);
  if (content_.empty()) content_ = AnsiToWide(ReadAnsiText("Content", tree, node));
  recipients_ = ReadWideOrAnsi(node, "Recipients");
  subject_ = ReadWideOrAnsi(node, "Subject");
  cc_ = ReadWideOrAnsi(node, "CC");
  bcc_ = ReadWideOrAnsi(node, "BCC");
}

// The same two-bytes-per-unit-plus-16 estimate, counting content_ only; the other fields add
// nothing.
uint32_t TActionSendMail::BodySize() const { return static_cast<uint32_t>(2 * content_.size() + 16); }

void TActionSendMail::GetInfo(const TInfoLineSink& addLine) {
  TAction::GetInfo(addLine);
  addLine(u"To:\t\t\t" + recipients_, true);
  addLine(u"CC:\t\t\t" + OrNotSpecified(cc_), true);
  addLine(u"BCC:\t\t\t" + OrNotSpecified(bcc_), true);
  addLine(u"Subject:\t\t\t" + OrNotSpecified(subject_), true);
  addLine(u"Body:", true);
  addLine(content_, true);
}

// ---- browse website ----

const TActionClass& TActionBrowseWebsite::StaticClass() {
  static const TActionClass actionClass =
      MakeClass<TActionBrowseWebsite>("{ADBB8BBA-3B37-4D99-BB9D-274B543FA8E5}", "Browse website");
  return actionClass;
}

const TPropertyTable& TActionBrowseWebsite::PublishedProperties() const {
  static const TPropertyTable table =
      TPropertyTable::Of<TActionBrowseWebsite>(&ItemProperties())
          .Ordinal("BrowserClientType", &TActionBrowseWebsite::browserClientType_)
          .Ordinal("SendAsUTF8", &TActionBrowseWebsite::sendAsUtf8_);
  return table;
}

const WideString& TActionBrowseWebsite::URL() {
  EnsureBodyLoaded();
  return url_;
}

void TActionBrowseWebsite::SetURL(const WideString& url) {
  EnsureBodyLoaded();
  url_ = url;
}

// Each parameter value placed in the URL is form-encoded, in UTF-8 when sendAsUtf8_ is set.
WideString TActionBrowseWebsite::TransformParameter(const WideString& text) {
  return FormEncodeParameter(text, sendAsUtf8_);
}

WideString TActionBrowseWebsite::FinishUrl(const WideString& text, const TRunContext& context) {
  const WideString substituted = SubstituteParameters(text, context.Parameters);
  // Parameters are substituted first, then the UTF-8 conversion is applied when asked for, then
  // the runtime canonicalizes; when canonicalizing fails the text comes back unchanged.
  return context.Runtime.CanonicalizeUrl(sendAsUtf8_ ? Utf8AsUnits(substituted) : substituted);
}

void TActionBrowseWebsite::Execute(const TRunContext& context) {
  EnsureBodyLoaded();
  IActionRuntime& runtime = context.Runtime;
  std::optional<WideString> browser;
  // For bctDefault no browser is looked up, so browser stays empty.
  if (browserClientType_ == TBrowserClientType::bctIE)
    browser = runtime.BrowserPath(TBrowserKind::InternetExplorer);
  else if (browserClientType_ == TBrowserClientType::bctFireFox)
    browser = runtime.BrowserPath(TBrowserKind::Firefox);

  // A browser that was found runs with the quoted URL as its single parameter. Otherwise the URL
  // itself, given a default scheme first, is opened through the shell, which picks the system's
  // handler.
  if (browser && !browser->empty())
    runtime.OpenWithShell({*browser, u"\"" + FinishUrl(url_, context) + u"\"", u"", 1});
  else
    runtime.OpenWithShell({FinishUrl(WithDefaultScheme(url_), context), u"", u"", 1});
}

void TActionBrowseWebsite::SaveBody(INameValueTree& tree, const INameValueNodePtr& node) {
  TAction::SaveBody(tree, node);
  PutWideString(tree, node, "URLW", url_);
}

void TActionBrowseWebsite::LoadBody(INameValueTree& tree, const INameValueNodePtr& node) {
  TAction::LoadBody(tree, node);
  url_ = ReadWideOrAnsi(node, "URL");
}

void TActionBrowseWebsite::GetInfo(const TInfoLineSink& addLine) {
  TAction::GetInfo(addLine);
  addLine(u"URL:\t\t\t" + url_, true);
}

// ---- clipboard content ----

const TActionClass& TActionClipboardContent::StaticClass() {
  static const TActionClass actionClass =
      MakeClass<TActionClipboardContent>("{6D373975-0765-48BF-A166-9ADE6D374EB6}", "Clipboard content");
  return actionClass;
}

const TPropertyTable& TActionClipboardContent::PublishedProperties() const {
  static const TPropertyTable table =
      TPropertyTable::Of<TActionClipboardContent>(&ItemProperties())
          .Ordinal("LeaveContentOnClipboard", &TActionClipboardContent::leaveContentOnClipboard_);
  return table;
}

TSystemClipboard& TActionClipboardContent::Snapshot() {
  EnsureBodyLoaded();
  return snapshot_;
}

void TActionClipboardContent::Execute(const TRunContext& context) {
  EnsureBodyLoaded();
  IActionRuntime& runtime = context.Runtime;
  // leaveContentOnClipboard_ decides whether the user's own clipboard comes back after the paste.
  runtime.PasteSnapshot(snapshot_, ProfilePasteKeys(runtime.CurrentProfile()), leaveContentOnClipboard_);
}

void TActionClipboardContent::SaveBody(INameValueTree& tree, const INameValueNodePtr& node) {
  TAction::SaveBody(tree, node);
  snapshot_.SaveToNode(tree, node);
}

void TActionClipboardContent::LoadBody(INameValueTree& tree, const INameValueNodePtr& node) {
  TAction::LoadBody(tree, node);
  // Cleared first so that formats from an earlier load don't pile up with the new ones.
  snapshot_.Formats().Clear();
  snapshot_.LoadFromNode(tree, node);
}

uint32_t TActionClipboardContent::BodySize() const {
  // Counts only the data of the stored formats.
  return static_cast<uint32_t>(snapshot_.Formats().TotalDataSize());
}

// ---- multiple clipboard ----

void TActionMultipleClipboard::Execute(const TRunContext& context) {
  IActionRuntime& runtime = context.Runtime;
  // Null when the user cancelled or a window of this program is in front afterwards; nothing is
  // pasted then.
  TMultiClipboard* clip = runtime.ChooseClip(*store_);
  if (!clip) return;
  // Loads the clip's data before it is pasted.
  clip->EnsureDataLoaded();
  // The paste is ours: no store takes it in.
  TMultiClipboardManager* manager = store_->Manager();
  // The manager may be absent. Its earlier state is remembered so the guard restores that state,
  // rather than forcing it on, even when the paste throws.
  const bool wasEnabled = manager && manager->Enabled();
  if (manager) manager->SetEnabled(false);
  const TScopeExit enable([manager, wasEnabled] {
    if (manager) manager->SetEnabled(wasEnabled);
  });
  // false: the user's clipboard always comes back after a clip is pasted.
  runtime.PasteSnapshot(*clip, ProfilePasteKeys(runtime.CurrentProfile()), false);
}

TActionMultipleClipboard::TActionMultipleClipboard()
    : filterSettings_(filterTree_.GetRoot()), store_(std::make_unique<TMultiClipboardFilter>()) {}

TActionMultipleClipboard::~TActionMultipleClipboard() = default;

const TActionClass& TActionMultipleClipboard::StaticClass() {
  static const TActionClass actionClass =
      MakeClass<TActionMultipleClipboard>("{2AEC915F-61A6-48AF-AE1E-3A70271FBCAF}", "Multiple Clipboard");
  return actionClass;
}

void TActionMultipleClipboard::SaveHeader(INameValueTree& tree, const INameValueNodePtr& node) {
  TAction::SaveHeader(tree, node);
  // The kept settings are written first. When the store has a path, the kept StorePath pair is
  // deleted and the store writes its config over the copy, so its current values win; with an
  // empty path the kept content goes back unchanged.
  INameValueNodePtr filter = tree.CreateNode();
  filter->SetName(kFilterNode);
  node->AddNode(filter);
  CopyNodeContent(*filterSettings_, tree, filter);
  if (!store_->StorePath().empty()) {
    filter->DeletePair(kStorePathPair);
    store_->SaveConfig(tree, filter);
  }
}

void TActionMultipleClipboard::LoadHeader(INameValueTree& tree, const INameValueNodePtr& node) {
  TAction::LoadHeader(tree, node);
  // A fresh node each time, so that a second load doesn't mix with what the first kept.
  INameValueNodePtr settings = filterTree_.CreateNode();
  const INameValueNodePtr filter = node->FindNode(kFilterNode);
  if (filter) CopyNodeContent(*filter, filterTree_, settings);
  filterSettings_ = std::move(settings);
  // Cleared before any config is read, so an action without "MC_Filter", or without a path in it,
  // doesn't keep the path of an earlier load.
  store_->SetStorePath({});
  if (filter) store_->LoadConfig(tree, filter);
}

int32_t TActionMultipleClipboard::HandleEvent(int32_t event, int32_t a, int32_t b) {
  switch (event) {
    case kEventDatabaseLoaded:
      store_->Load();
      return 0;
    case kEventShuttingDown:
      // The trash is emptied whether Save succeeds or throws; a failed save is rethrown only after
      // the trash has been emptied.
      try {
        store_->Save();
      } catch (...) {
        store_->EmptyTrash();
        throw;
      }
      store_->EmptyTrash();
      return 0;
    default:
      // Every other event goes to the TAction base, and its result is returned.
      return TAction::HandleEvent(event, a, b);
  }
}

// ---- auto-correct ----

const TActionClass& TActionAutoCorrect::StaticClass() {
  static const TActionClass actionClass =
      MakeClass<TActionAutoCorrect>("{B1AFB350-5F2F-4682-81FD-3A0F59E6C377}", "Auto Correct");
  return actionClass;
}

}  // namespace quillora
