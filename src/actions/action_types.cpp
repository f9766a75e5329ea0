#include "actions/action_types.h"

#include "actions/action_item_list.h"
#include "actions/url_composition.h"
#include "framework/scope_guard.h"
#include "persistence/tree_access.h"

namespace quillora {

namespace {

const WideString kNotSpecified = u"[not specified]";

constexpr int32_t kOwnIconCategory = 7;
constexpr int32_t kOwnIconTypeText = 8;
constexpr int32_t kOwnIconClipboardContent = 11;
constexpr int32_t kOwnIconMultipleClipboard = 12;
constexpr int32_t kOwnIconAutoCorrect = 13;

constexpr char kFilterNode[] = "MC_Filter";
constexpr char kStorePathPair[] = "StorePath";

const WideString& OrNotSpecified(const WideString& text) { return text.empty() ? kNotSpecified : text; }

// Paste keys of the program the user is in; empty lets the runtime use its default keys.
TMixHotkeyCombination ProfilePasteKeys(const TApplicationProfile* profile) {
  return profile ? profile->PasteKeys() : TMixHotkeyCombination();
}

template <class T>
TActionClass MakeClass(const char* classId, std::string typeName) {
  return {TGuid::FromString(classId), std::move(typeName), [] { return std::make_unique<T>(); }};
}

}  // namespace

// ---- registration ----

void RegisterActionTypes() {
  static const bool registered = [] {
    TVoduvAduderItemClassManager& classes = ItemClasses();
    classes.RegisterClass(TVoduvAduderItemSubstituteText::StaticClass());
    classes.RegisterClass(TVoduvAduderItemLaunchApplication::StaticClass());
    classes.RegisterClass(TVoduvAduderItemOpenDocument::StaticClass());
    classes.RegisterClass(TVoduvAduderItemOpenFolder::StaticClass());
    classes.RegisterClass(TVoduvAduderItemSendMail::StaticClass());
    classes.RegisterClass(TVoduvAduderItemBrowseWebsite::StaticClass());
    classes.RegisterClass(TVoduvAduderItemClipboardContent::StaticClass());
    classes.RegisterClass(TVoduvAduderItemMultipleClipboard::StaticClass());
    classes.RegisterClass(TVoduvAduderItemAutoCorrect::StaticClass());
    return true;
  }();
  (void)registered;
}

// ---- icons ----

TActionIconSource IconSourceOf(TVoduvAduderItem& action, IActionRuntime* runtime) {
  using Kind = TActionIconSource::Kind;
  const auto own = [](int32_t index) { return TActionIconSource{Kind::Own, index, {}, false}; };
  const auto cached = [](int32_t kind) { return TActionIconSource{Kind::Cached, kind, {}, false}; };

  if (dynamic_cast<TVoduvAduderItemCategory*>(&action)) return own(kOwnIconCategory);
  if (dynamic_cast<TVoduvAduderItemSubstituteText*>(&action)) return own(kOwnIconTypeText);
  if (dynamic_cast<TVoduvAduderItemClipboardContent*>(&action)) return own(kOwnIconClipboardContent);
  if (dynamic_cast<TVoduvAduderItemMultipleClipboard*>(&action)) return own(kOwnIconMultipleClipboard);
  if (dynamic_cast<TVoduvAduderItemAutoCorrect*>(&action)) return own(kOwnIconAutoCorrect);
  if (dynamic_cast<TVoduvAduderItemSendMail*>(&action)) return cached(kCachedIconMail);
  if (auto* shell = dynamic_cast<TVoduvAduderItemExecuteProgram*>(&action)) {
    WideString path = shell->FileNamePath();
    if (runtime) path = runtime->ExpandEnvironment(path);
    return {Kind::Shell, -1, std::move(path), false};
  }
  if (auto* web = dynamic_cast<TVoduvAduderItemBrowseWebsite*>(&action)) {
    const auto installed = [&](TBrowserKind kind) { return runtime && runtime->BrowserPath(kind).has_value(); };
    switch (web->BrowserClientType()) {
      case TVoduvAduderBrowserClientType::bctIE:
        if (installed(TBrowserKind::InternetExplorer)) return cached(kCachedIconInternetExplorer);
        break;
      case TVoduvAduderBrowserClientType::bctFireFox:
        if (installed(TBrowserKind::Firefox)) return cached(kCachedIconFirefox);
        break;
      default:
        break;
    }
    return cached(kCachedIconHtml);
  }
  return {};
}

// ---- type text ----

const TActionClass& TVoduvAduderItemSubstituteText::StaticClass() {
  static const TActionClass actionClass =
      MakeClass<TVoduvAduderItemSubstituteText>("{0CA35B35-09DB-4153-882E-F54BBB013D20}", "Type text");
  return actionClass;
}

const WideString& TVoduvAduderItemSubstituteText::Text() {
  EnsureBodyLoaded();
  return text_;
}

void TVoduvAduderItemSubstituteText::SetText(const WideString& text) {
  EnsureBodyLoaded();
  text_ = text;
}

void TVoduvAduderItemSubstituteText::Execute(const TRunContext& context) {
  EnsureBodyLoaded();
  IActionRuntime& runtime = context.Runtime;
  // Our own keystrokes must not be taken for typing; reporting comes back on in any case.
  runtime.SuspendKeyboardReporting(false);
  const TScopeExit resume([&] { runtime.SuspendKeyboardReporting(true); });
  const TApplicationProfile* profile = runtime.CurrentProfile();
  const bool typed = profile && profile->AutoInputTextByKeystrokes();
  runtime.InputText(SubstituteParameters(text_, context.Parameters), !typed, typed, ProfilePasteKeys(profile));
  runtime.ResetKeyProcessor();
}

void TVoduvAduderItemSubstituteText::SaveBody(INameValueTree& tree, const INameValueNodePtr& node) {
  TVoduvAduderItem::SaveBody(tree, node);
  WriteWideText(text_, "TextW", tree, node);
}

void TVoduvAduderItemSubstituteText::LoadBody(INameValueTree& tree, const INameValueNodePtr& node) {
  TVoduvAduderItem::LoadBody(tree, node);
  text_ = ReadWideText("TextW", tree, node);
  if (text_.empty()) text_ = AnsiToWide(ReadAnsiText("Text", tree, node));
}

uint32_t TVoduvAduderItemSubstituteText::BodySize() const { return static_cast<uint32_t>(2 * text_.size() + 16); }

void TVoduvAduderItemSubstituteText::GetInfo(const TInfoLineSink& addLine) {
  TVoduvAduderItem::GetInfo(addLine);
  addLine(u"Text:", true);
  addLine(text_, false);
}

// ---- shell-execute types ----

const TActionClass& TVoduvAduderItemExecuteProgram::StaticClass() {
  static const TActionClass actionClass =
      MakeClass<TVoduvAduderItemExecuteProgram>("{E270E988-2921-4359-BDE0-21C93C6F7196}", "");
  return actionClass;
}

WideString TVoduvAduderItemExecuteProgram::PrepareField(const WideString& text, const TRunContext& context) {
  return SubstituteParameters(expandEnvironment_ ? context.Runtime.ExpandEnvironment(text) : text, context.Parameters);
}

void TVoduvAduderItemExecuteProgram::Execute(const TRunContext& context) {
  EnsureBodyLoaded();
  IActionRuntime& runtime = context.Runtime;
  TShellExecuteRequest request;
  request.File = PrepareField(fileNamePath_, context);
  request.ShowCommand = 1;
  CompleteRequest(request, context);
  runtime.OpenWithShell(request);
}

void TVoduvAduderItemExecuteProgram::SaveHeader(INameValueTree& tree, const INameValueNodePtr& node) {
  TVoduvAduderItem::SaveHeader(tree, node);
  PutWideString(tree, node, "FileNamePathW", fileNamePath_);
}

void TVoduvAduderItemExecuteProgram::LoadHeader(INameValueTree& tree, const INameValueNodePtr& node) {
  TVoduvAduderItem::LoadHeader(tree, node);
  fileNamePath_ = ReadWideOrAnsi(node, "FileNamePath");
}

// The type name is stored in files as it is spelt here.
const TActionClass& TVoduvAduderItemLaunchApplication::StaticClass() {
  static const TActionClass actionClass =
      MakeClass<TVoduvAduderItemLaunchApplication>("{F0BC62F2-752E-4560-B721-A0B869503BD2}", "Lauch application");
  return actionClass;
}

const TPropertyTable& TVoduvAduderItemLaunchApplication::PublishedProperties() const {
  static const TPropertyTable table = TPropertyTable::Of<TVoduvAduderItemLaunchApplication>(&ItemProperties())
                                          .Ordinal("WindowShowFlag", &TVoduvAduderItemLaunchApplication::windowShowFlag_);
  return table;
}

const WideString& TVoduvAduderItemLaunchApplication::CommandLine() {
  EnsureBodyLoaded();
  return commandLine_;
}

void TVoduvAduderItemLaunchApplication::SetCommandLine(const WideString& commandLine) {
  EnsureBodyLoaded();
  commandLine_ = commandLine;
}

const WideString& TVoduvAduderItemLaunchApplication::WorkDirectory() {
  EnsureBodyLoaded();
  return workDirectory_;
}

void TVoduvAduderItemLaunchApplication::SetWorkDirectory(const WideString& directory) {
  EnsureBodyLoaded();
  workDirectory_ = directory;
}

void TVoduvAduderItemLaunchApplication::CompleteRequest(TShellExecuteRequest& request, const TRunContext& context) {
  if (!commandLine_.empty()) request.Parameters = PrepareField(commandLine_, context);
  if (!workDirectory_.empty()) request.Directory = PrepareField(workDirectory_, context);
  request.ShowCommand = windowShowFlag_;
}

void TVoduvAduderItemLaunchApplication::SaveBody(INameValueTree& tree, const INameValueNodePtr& node) {
  TVoduvAduderItem::SaveBody(tree, node);
  PutWideString(tree, node, "CommandLineW", commandLine_);
  PutWideString(tree, node, "WorkDirectoryW", workDirectory_);
}

void TVoduvAduderItemLaunchApplication::LoadBody(INameValueTree& tree, const INameValueNodePtr& node) {
  TVoduvAduderItem::LoadBody(tree, node);
  commandLine_ = ReadWideOrAnsi(node, "CommandLine");
  workDirectory_ = ReadWideOrAnsi(node, "WorkDirectory");
}

void TVoduvAduderItemLaunchApplication::GetInfo(const TInfoLineSink& addLine) {
  TVoduvAduderItem::GetInfo(addLine);
  addLine(u"Run:\t\t\t" + FileNamePath(), true);
  addLine(u"Command line:\t\t" + OrNotSpecified(commandLine_), true);
}

const TActionClass& TVoduvAduderItemOpenDocument::StaticClass() {
  static const TActionClass actionClass =
      MakeClass<TVoduvAduderItemOpenDocument>("{09B714E9-C4BA-45C7-93CF-CCDA54C7C733}", "Open document");
  return actionClass;
}

void TVoduvAduderItemOpenDocument::GetInfo(const TInfoLineSink& addLine) {
  TVoduvAduderItem::GetInfo(addLine);
  addLine(u"Open:\t\t" + FileNamePath(), true);
}

const TActionClass& TVoduvAduderItemOpenFolder::StaticClass() {
  static const TActionClass actionClass =
      MakeClass<TVoduvAduderItemOpenFolder>("{80872F0C-A5A8-455D-B55B-A64E8A219FBE}", "Browse folder");
  return actionClass;
}

void TVoduvAduderItemOpenFolder::GetInfo(const TInfoLineSink& addLine) {
  TVoduvAduderItem::GetInfo(addLine);
  addLine(u"Folder:\t\t\t" + FileNamePath(), true);
}

// ---- send mail ----

const TActionClass& TVoduvAduderItemSendMail::StaticClass() {
  static const TActionClass actionClass =
      MakeClass<TVoduvAduderItemSendMail>("{48ACA45D-B6C0-4C50-B5D8-FBACE8342C8C}", "Send e-mail");
  return actionClass;
}

const TPropertyTable& TVoduvAduderItemSendMail::PublishedProperties() const {
  static const TPropertyTable table = TPropertyTable::Of<TVoduvAduderItemSendMail>(&ItemProperties())
                                          .Object("Attachments", &TVoduvAduderItemSendMail::attachments_)
                                          .Ordinal("MailClientType", &TVoduvAduderItemSendMail::mailClientType_);
  return table;
}

const WideString& TVoduvAduderItemSendMail::Recipients() {
  EnsureBodyLoaded();
  return recipients_;
}

void TVoduvAduderItemSendMail::SetRecipients(const WideString& text) {
  EnsureBodyLoaded();
  recipients_ = text;
}

const WideString& TVoduvAduderItemSendMail::CC() {
  EnsureBodyLoaded();
  return cc_;
}

void TVoduvAduderItemSendMail::SetCC(const WideString& text) {
  EnsureBodyLoaded();
  cc_ = text;
}

const WideString& TVoduvAduderItemSendMail::BCC() {
  EnsureBodyLoaded();
  return bcc_;
}

void TVoduvAduderItemSendMail::SetBCC(const WideString& text) {
  EnsureBodyLoaded();
  bcc_ = text;
}

const WideString& TVoduvAduderItemSendMail::Subject() {
  EnsureBodyLoaded();
  return subject_;
}

void TVoduvAduderItemSendMail::SetSubject(const WideString& text) {
  EnsureBodyLoaded();
  subject_ = text;
}

const WideString& TVoduvAduderItemSendMail::Content() {
  EnsureBodyLoaded();
  return content_;
}

void TVoduvAduderItemSendMail::SetContent(const WideString& text) {
  EnsureBodyLoaded();
  content_ = text;
}

void TVoduvAduderItemSendMail::Execute(const TRunContext& context) {
  // The Outlook choice is kept for the editor, but composing through it is not offered.
  if (mailClientType_ != TVoduvAduderMailClientType::mctDefault) return;
  EnsureBodyLoaded();
  IActionRuntime& runtime = context.Runtime;
  TMailFields fields;
  fields.Recipients = SubstituteParameters(recipients_, context.Parameters);
  fields.CC = SubstituteParameters(cc_, context.Parameters);
  fields.BCC = SubstituteParameters(bcc_, context.Parameters);
  fields.Subject = SubstituteParameters(subject_, context.Parameters);
  fields.Body = SubstituteParameters(content_, context.Parameters);
  runtime.OpenWithShell({ComposeMailtoUrl(fields), u"", u"", 1});
}

void TVoduvAduderItemSendMail::SaveBody(INameValueTree& tree, const INameValueNodePtr& node) {
  TVoduvAduderItem::SaveBody(tree, node);
  WriteWideText(content_, "ContentW", tree, node);
  PutWideString(tree, node, "RecipientsW", recipients_);
  PutWideString(tree, node, "SubjectW", subject_);
  PutWideString(tree, node, "CCW", cc_);
  PutWideString(tree, node, "BCCW", bcc_);
}

void TVoduvAduderItemSendMail::LoadBody(INameValueTree& tree, const INameValueNodePtr& node) {
  TVoduvAduderItem::LoadBody(tree, node);
  content_ = ReadWideText("ContentW", tree, node);
  if (content_.empty()) content_ = AnsiToWide(ReadAnsiText("Content", tree, node));
  recipients_ = ReadWideOrAnsi(node, "Recipients");
  subject_ = ReadWideOrAnsi(node, "Subject");
  cc_ = ReadWideOrAnsi(node, "CC");
  bcc_ = ReadWideOrAnsi(node, "BCC");
}

uint32_t TVoduvAduderItemSendMail::BodySize() const { return static_cast<uint32_t>(2 * content_.size() + 16); }

void TVoduvAduderItemSendMail::GetInfo(const TInfoLineSink& addLine) {
  TVoduvAduderItem::GetInfo(addLine);
  addLine(u"To:\t\t\t" + recipients_, true);
  addLine(u"CC:\t\t\t" + OrNotSpecified(cc_), true);
  addLine(u"BCC:\t\t\t" + OrNotSpecified(bcc_), true);
  addLine(u"Subject:\t\t\t" + OrNotSpecified(subject_), true);
  addLine(u"Body:", true);
  addLine(content_, true);
}

// ---- browse website ----

const TActionClass& TVoduvAduderItemBrowseWebsite::StaticClass() {
  static const TActionClass actionClass =
      MakeClass<TVoduvAduderItemBrowseWebsite>("{ADBB8BBA-3B37-4D99-BB9D-274B543FA8E5}", "Browse website");
  return actionClass;
}

const TPropertyTable& TVoduvAduderItemBrowseWebsite::PublishedProperties() const {
  static const TPropertyTable table =
      TPropertyTable::Of<TVoduvAduderItemBrowseWebsite>(&ItemProperties())
          .Ordinal("BrowserClientType", &TVoduvAduderItemBrowseWebsite::browserClientType_)
          .Ordinal("SendAsUTF8", &TVoduvAduderItemBrowseWebsite::sendAsUtf8_);
  return table;
}

const WideString& TVoduvAduderItemBrowseWebsite::URL() {
  EnsureBodyLoaded();
  return url_;
}

void TVoduvAduderItemBrowseWebsite::SetURL(const WideString& url) {
  EnsureBodyLoaded();
  url_ = url;
}

WideString TVoduvAduderItemBrowseWebsite::TransformParameter(const WideString& text) {
  return FormEncodeParameter(text, sendAsUtf8_);
}

WideString TVoduvAduderItemBrowseWebsite::FinishUrl(const WideString& text, const TRunContext& context) {
  const WideString substituted = SubstituteParameters(text, context.Parameters);
  return context.Runtime.CanonicalizeUrl(sendAsUtf8_ ? Utf8AsUnits(substituted) : substituted);
}

void TVoduvAduderItemBrowseWebsite::Execute(const TRunContext& context) {
  EnsureBodyLoaded();
  IActionRuntime& runtime = context.Runtime;
  std::optional<WideString> browser;
  if (browserClientType_ == TVoduvAduderBrowserClientType::bctIE)
    browser = runtime.BrowserPath(TBrowserKind::InternetExplorer);
  else if (browserClientType_ == TVoduvAduderBrowserClientType::bctFireFox)
    browser = runtime.BrowserPath(TBrowserKind::Firefox);

  if (browser && !browser->empty())
    runtime.OpenWithShell({*browser, u"\"" + FinishUrl(url_, context) + u"\"", u"", 1});
  else
    runtime.OpenWithShell({FinishUrl(WithDefaultScheme(url_), context), u"", u"", 1});
}

void TVoduvAduderItemBrowseWebsite::SaveBody(INameValueTree& tree, const INameValueNodePtr& node) {
  TVoduvAduderItem::SaveBody(tree, node);
  PutWideString(tree, node, "URLW", url_);
}

void TVoduvAduderItemBrowseWebsite::LoadBody(INameValueTree& tree, const INameValueNodePtr& node) {
  TVoduvAduderItem::LoadBody(tree, node);
  url_ = ReadWideOrAnsi(node, "URL");
}

void TVoduvAduderItemBrowseWebsite::GetInfo(const TInfoLineSink& addLine) {
  TVoduvAduderItem::GetInfo(addLine);
  addLine(u"URL:\t\t\t" + url_, true);
}

// ---- clipboard content ----

const TActionClass& TVoduvAduderItemClipboardContent::StaticClass() {
  static const TActionClass actionClass =
      MakeClass<TVoduvAduderItemClipboardContent>("{6D373975-0765-48BF-A166-9ADE6D374EB6}", "Clipboard content");
  return actionClass;
}

const TPropertyTable& TVoduvAduderItemClipboardContent::PublishedProperties() const {
  static const TPropertyTable table =
      TPropertyTable::Of<TVoduvAduderItemClipboardContent>(&ItemProperties())
          .Ordinal("LeaveContentOnClipboard", &TVoduvAduderItemClipboardContent::leaveContentOnClipboard_);
  return table;
}

TSystemClipboard& TVoduvAduderItemClipboardContent::Snapshot() {
  EnsureBodyLoaded();
  return snapshot_;
}

void TVoduvAduderItemClipboardContent::Execute(const TRunContext& context) {
  EnsureBodyLoaded();
  IActionRuntime& runtime = context.Runtime;
  runtime.PasteSnapshot(snapshot_, ProfilePasteKeys(runtime.CurrentProfile()), leaveContentOnClipboard_);
}

void TVoduvAduderItemClipboardContent::SaveBody(INameValueTree& tree, const INameValueNodePtr& node) {
  TVoduvAduderItem::SaveBody(tree, node);
  snapshot_.SaveToNode(tree, node);
}

void TVoduvAduderItemClipboardContent::LoadBody(INameValueTree& tree, const INameValueNodePtr& node) {
  TVoduvAduderItem::LoadBody(tree, node);
  snapshot_.Formats().Clear();
  snapshot_.LoadFromNode(tree, node);
}

uint32_t TVoduvAduderItemClipboardContent::BodySize() const {
  return static_cast<uint32_t>(snapshot_.Formats().TotalDataSize());
}

// ---- multiple clipboard ----

TVoduvAduderItemMultipleClipboard::TVoduvAduderItemMultipleClipboard()
    : filterSettings_(filterTree_.GetRoot()), store_(std::make_unique<TMultiClipboardFilter>()) {}

TVoduvAduderItemMultipleClipboard::~TVoduvAduderItemMultipleClipboard() = default;

const TActionClass& TVoduvAduderItemMultipleClipboard::StaticClass() {
  static const TActionClass actionClass =
      MakeClass<TVoduvAduderItemMultipleClipboard>("{2AEC915F-61A6-48AF-AE1E-3A70271FBCAF}", "Multiple Clipboard");
  return actionClass;
}

void TVoduvAduderItemMultipleClipboard::SaveHeader(INameValueTree& tree, const INameValueNodePtr& node) {
  TVoduvAduderItem::SaveHeader(tree, node);
  INameValueNodePtr filter = tree.CreateNode();
  filter->SetName(kFilterNode);
  node->AddNode(filter);
  CopyNodeContent(*filterSettings_, tree, filter);
  if (!store_->StorePath().empty()) {
    filter->DeletePair(kStorePathPair);
    store_->SaveConfig(tree, filter);
  }
}

void TVoduvAduderItemMultipleClipboard::LoadHeader(INameValueTree& tree, const INameValueNodePtr& node) {
  TVoduvAduderItem::LoadHeader(tree, node);
  // A fresh node each time, so that a second load doesn't mix with what the first kept.
  INameValueNodePtr settings = filterTree_.CreateNode();
  const INameValueNodePtr filter = node->FindNode(kFilterNode);
  if (filter) CopyNodeContent(*filter, filterTree_, settings);
  filterSettings_ = std::move(settings);
  store_->SetStorePath({});
  if (filter) store_->LoadConfig(tree, filter);
}

int32_t TVoduvAduderItemMultipleClipboard::HandleEvent(int32_t event, int32_t a, int32_t b) {
  switch (event) {
    case kEventDatabaseLoaded:
      store_->Load();
      return 0;
    case kEventShuttingDown:
      try {
        store_->Save();
      } catch (...) {
        store_->EmptyTrash();
        throw;
      }
      store_->EmptyTrash();
      return 0;
    default:
      return TVoduvAduderItem::HandleEvent(event, a, b);
  }
}

// ---- auto-correct ----

const TActionClass& TVoduvAduderItemAutoCorrect::StaticClass() {
  static const TActionClass actionClass =
      MakeClass<TVoduvAduderItemAutoCorrect>("{B1AFB350-5F2F-4682-81FD-3A0F59E6C377}", "Auto Correct");
  return actionClass;
}

}  // namespace quillora
