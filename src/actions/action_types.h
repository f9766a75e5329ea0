#pragma once
// The concrete action types: typing a text, starting a program, document or folder, writing
// a mail, opening a web address, pasting stored clipboard content, the multiple clipboard
// and auto-correct. Running them goes through the action runtime (action_runtime.h), so
// everything here stays free of the system.
#include <cstdint>
#include <memory>

#include "actions/action_item.h"
#include "actions/action_runtime.h"
#include "clipboard/clipboard_formats.h"
#include "clipboard/multi_clipboard_store.h"
#include "persistence/binary_tree.h"

namespace quillora {

// Which icon an action wants; the Windows layer turns this into image-list entries (and
// falls back to the program's generic action icon for Default and for shell paths the
// system can't resolve).
struct TActionIconSource {
  enum class Kind { Default, Own, Shell, Cached } kind = Kind::Default;
  int32_t index = -1;  // Own: index in the program's image lists; Cached: the cached kind
  WideString path;     // Shell: the file whose icon the system shows
  bool useAttributes = false;  // Shell: only the extension counts, the file need not exist
};

// Cached icon kinds.
constexpr int32_t kCachedIconHtml = 0;
constexpr int32_t kCachedIconInternetExplorer = 1;
constexpr int32_t kCachedIconFirefox = 2;
constexpr int32_t kCachedIconMail = 4;

TActionIconSource IconSourceOf(TAction& action, IActionRuntime* runtime);

// Registers the nine types with ItemClasses(), in their stored order; a second call does nothing.
void RegisterActionTypes();

// ---- type text ----

class TActionSubstituteText : public TAction {
 public:
  static const TActionClass& StaticClass();
  const TActionClass& Class() const override { return StaticClass(); }

  const WideString& Text();
  void SetText(const WideString& text);

  void Execute(const TRunContext& context) override;
  void SaveBody(INameValueTree& tree, const INameValueNodePtr& node) override;
  void LoadBody(INameValueTree& tree, const INameValueNodePtr& node) override;
  void ReleaseBody() override { text_.clear(); }
  uint32_t BodySize() const override;
  void GetInfo(const TInfoLineSink& addLine) override;

 private:
  WideString text_;
};

// ---- shell-execute types ----

// What the three shell-execute types share; never registered.
class TActionExecuteProgram : public TAction {
 public:
  static const TActionClass& StaticClass();
  const TActionClass& Class() const override { return StaticClass(); }

  // Part of the header, so that lists and icons show it without loading the body.
  const WideString& FileNamePath() const { return fileNamePath_; }
  void SetFileNamePath(const WideString& path) { fileNamePath_ = path; }
  // Never stored: true for every stored action.
  bool ExpandEnvironment() const { return expandEnvironment_; }
  void SetExpandEnvironment(bool expand) { expandEnvironment_ = expand; }

  void Execute(const TRunContext& context) override;
  void SaveHeader(INameValueTree& tree, const INameValueNodePtr& node) override;
  void LoadHeader(INameValueTree& tree, const INameValueNodePtr& node) override;
  uint32_t BodySize() const override { return 0; }

 protected:
  // Environment variables first, then the parameters: a typed parameter is never expanded.
  WideString PrepareField(const WideString& text, const TRunContext& context);
  // Adds what the type has beyond the file to the request.
  virtual void CompleteRequest(TShellExecuteRequest&, const TRunContext&) {}

 private:
  WideString fileNamePath_;
  bool expandEnvironment_ = true;
};

class TActionLaunchApplication : public TActionExecuteProgram {
 public:
  static const TActionClass& StaticClass();
  const TActionClass& Class() const override { return StaticClass(); }
  const TPropertyTable& PublishedProperties() const override;

  // 1 normal window, 2 minimised, 3 maximised.
  int32_t WindowShowFlag() const { return windowShowFlag_; }
  void SetWindowShowFlag(int32_t flag) { windowShowFlag_ = flag; }
  const WideString& CommandLine();
  void SetCommandLine(const WideString& commandLine);
  const WideString& WorkDirectory();
  void SetWorkDirectory(const WideString& directory);

  void SaveBody(INameValueTree& tree, const INameValueNodePtr& node) override;
  void LoadBody(INameValueTree& tree, const INameValueNodePtr& node) override;
  void GetInfo(const TInfoLineSink& addLine) override;

 protected:
  void CompleteRequest(TShellExecuteRequest& request, const TRunContext& context) override;

 private:
  int32_t windowShowFlag_ = 1;
  WideString commandLine_;
  WideString workDirectory_;
};

class TActionOpenDocument : public TActionExecuteProgram {
 public:
  static const TActionClass& StaticClass();
  const TActionClass& Class() const override { return StaticClass(); }
  void GetInfo(const TInfoLineSink& addLine) override;
};

class TActionOpenFolder : public TActionExecuteProgram {
 public:
  static const TActionClass& StaticClass();
  const TActionClass& Class() const override { return StaticClass(); }
  void GetInfo(const TInfoLineSink& addLine) override;
};

// ---- send mail ----

enum class TMailClientType : int32_t { mctDefault = 0, mctOutlook = 1 };

class TActionSendMail : public TAction {
 public:
  static const TActionClass& StaticClass();
  const TActionClass& Class() const override { return StaticClass(); }
  const TPropertyTable& PublishedProperties() const override;

  TMailClientType MailClientType() const { return mailClientType_; }
  void SetMailClientType(TMailClientType type) { mailClientType_ = type; }
  // Carried along and stored; composing a mail doesn't use them.
  TStringList& Attachments() { return attachments_; }

  const WideString& Recipients();
  void SetRecipients(const WideString& text);
  const WideString& CC();
  void SetCC(const WideString& text);
  const WideString& BCC();
  void SetBCC(const WideString& text);
  const WideString& Subject();
  void SetSubject(const WideString& text);
  const WideString& Content();
  void SetContent(const WideString& text);

  // Opens a mailto link with the fields; the Outlook client choice is stored but does nothing.
  void Execute(const TRunContext& context) override;
  void SaveBody(INameValueTree& tree, const INameValueNodePtr& node) override;
  void LoadBody(INameValueTree& tree, const INameValueNodePtr& node) override;
  uint32_t BodySize() const override;
  void GetInfo(const TInfoLineSink& addLine) override;

 private:
  TStringList attachments_;
  TMailClientType mailClientType_ = TMailClientType::mctDefault;
  WideString bcc_;
  WideString content_;
  WideString recipients_;
  WideString subject_;
  WideString cc_;
};

// ---- browse website ----

enum class TBrowserClientType : int32_t { bctDefault = 0, bctIE = 1, bctFireFox = 2 };

class TActionBrowseWebsite : public TAction {
 public:
  static const TActionClass& StaticClass();
  const TActionClass& Class() const override { return StaticClass(); }
  const TPropertyTable& PublishedProperties() const override;

  const WideString& URL();
  void SetURL(const WideString& url);
  TBrowserClientType BrowserClientType() const { return browserClientType_; }
  void SetBrowserClientType(TBrowserClientType type) { browserClientType_ = type; }
  bool SendAsUTF8() const { return sendAsUtf8_; }
  void SetSendAsUTF8(bool utf8) { sendAsUtf8_ = utf8; }

  void Execute(const TRunContext& context) override;
  // Parameter values are form-encoded for the address.
  WideString TransformParameter(const WideString& text) override;
  void SaveBody(INameValueTree& tree, const INameValueNodePtr& node) override;
  void LoadBody(INameValueTree& tree, const INameValueNodePtr& node) override;
  uint32_t BodySize() const override { return 0; }
  void GetInfo(const TInfoLineSink& addLine) override;

 private:
  WideString FinishUrl(const WideString& text, const TRunContext& context);

  WideString url_;
  TBrowserClientType browserClientType_ = TBrowserClientType::bctDefault;
  bool sendAsUtf8_ = false;
};

// ---- clipboard content ----

class TActionClipboardContent : public TAction {
 public:
  static const TActionClass& StaticClass();
  const TActionClass& Class() const override { return StaticClass(); }
  const TPropertyTable& PublishedProperties() const override;

  TSystemClipboard& Snapshot();
  bool LeaveContentOnClipboard() const { return leaveContentOnClipboard_; }
  void SetLeaveContentOnClipboard(bool leave) { leaveContentOnClipboard_ = leave; }

  void Execute(const TRunContext& context) override;
  void SaveBody(INameValueTree& tree, const INameValueNodePtr& node) override;
  void LoadBody(INameValueTree& tree, const INameValueNodePtr& node) override;
  void ReleaseBody() override { snapshot_.Formats().Clear(); }
  uint32_t BodySize() const override;
  uint32_t Capabilities() const override { return kTriggered | kDescriptionInInfo; }

 private:
  TSystemClipboard snapshot_;
  bool leaveContentOnClipboard_ = false;
};

// ---- multiple clipboard ----

// Owns one clip store, registered with the process-wide multiple clipboard manager for the
// action's life. The header's "MC_Filter" holds the store's settings; pairs it doesn't know
// are kept as read and written back unchanged.
class TActionMultipleClipboard : public TAction {
 public:
  // Events of HandleEvent: the database was loaded (the store loads), the program shuts down
  // (the store saves, then empties its trash can).
  static constexpr int32_t kEventDatabaseLoaded = 1;
  static constexpr int32_t kEventShuttingDown = 2;

  TActionMultipleClipboard();
  ~TActionMultipleClipboard() override;
  static const TActionClass& StaticClass();
  const TActionClass& Class() const override { return StaticClass(); }

  // The kept "MC_Filter" content (its pairs and child nodes).
  const INameValueNodePtr& FilterSettings() const { return filterSettings_; }
  TMultiClipboardFilter& Store() { return *store_; }

  // Opens the clip selector over the user's program and pastes the chosen clip there, the
  // user's clipboard given back afterwards; the store captures nothing meanwhile.
  void Execute(const TRunContext& context) override;
  void SaveHeader(INameValueTree& tree, const INameValueNodePtr& node) override;
  void LoadHeader(INameValueTree& tree, const INameValueNodePtr& node) override;
  int32_t HandleEvent(int32_t event, int32_t a, int32_t b) override;
  // The store keeps its clips apart from the body: every database save writes the record.
  bool IsModified() const override { return true; }
  uint32_t BodySize() const override { return 0; }
  uint32_t Capabilities() const override { return kTriggered | kDescriptionInInfo; }

 private:
  TBinaryNameValueTree filterTree_;
  INameValueNodePtr filterSettings_;
  std::unique_ptr<TMultiClipboardFilter> store_;
};

// ---- auto-correct ----

// Its presence in the database switches auto-correct on; the manager counts these.
class TActionAutoCorrect : public TAction {
 public:
  static const TActionClass& StaticClass();
  const TActionClass& Class() const override { return StaticClass(); }
  uint32_t BodySize() const override { return 0; }
  uint32_t Capabilities() const override { return kDescriptionInInfo; }
};

}  // namespace quillora
