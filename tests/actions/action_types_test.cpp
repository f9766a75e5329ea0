// The nine action types: what they store and under which names, what older files give
// them, what they show, which icon they want, and what running each asks of the system.
#include <gtest/gtest.h>

#include <map>

#include "action_test_support.h"
#include "actions/action_types.h"

namespace quillora {
namespace {

using testing::TMemoryBodyStore;
using testing::TRecordingManager;
using testing::TTestAction;

// ---- a runtime that records what the actions ask of the system ----

struct TInputCall {
  // One record per InputText call, keeping each argument as it was given, so a test can check the
  // text, which input mode was chosen and the paste keys.
  WideString text;
  bool byClipboard = false;
  bool byKeystrokes = false;
  TMixHotkeyCombination pasteKeys;
};

struct TPasteCall {
  // Keeps the snapshot's address rather than a copy, so tests check by pointer equality which
  // object was pasted; the pointer is only meaningful while the action that owns the snapshot is
  // alive.
  const TSystemClipboard* snapshot = nullptr;
  TMixHotkeyCombination pasteKeys;
  bool leaveOnClipboard = false;
};

// Stands in for the system: each override logs a short name in calls, in call order, and keeps its
// arguments, while fields set by the test decide the answers: environment values, installed
// browsers, the current profile, the chosen clip and whether input fails.
class TRecordingRuntime : public IActionRuntime {
 public:
  // Replaces each occurrence of each name, with pairs taken in list order, and resumes the search
  // after the inserted value so a value that contains its name cannot loop; for example
  // "%TEMP%\\%2" becomes "C:\\temp\\%2", which leaves %2 for parameter substitution.
  WideString ExpandEnvironment(const WideString& text) override {
    WideString result = text;
    for (const auto& [name, value] : environment)
      for (size_t at = result.find(name); at != WideString::npos; at = result.find(name, at + value.size()))
        result.replace(at, name.size(), value);
    return result;
  }
  // Logs "shell" and keeps the whole request, so tests compare file, parameters, folder and show
  // flag in one equality.
  void OpenWithShell(const TShellExecuteRequest& request) override {
    calls.push_back("shell");
    shell.push_back(request);
  }
  // Answers only for browser kinds the test put into browsers; any other kind counts as not
  // installed.
  std::optional<WideString> BrowserPath(TBrowserKind kind) override {
    const auto found = browsers.find(kind);
    if (found == browsers.end()) return std::nullopt;
    return found->second;
  }
  // Returns the address unchanged but records it, so a test can see exactly what text was sent for
  // canonical form before it reached the shell.
  WideString CanonicalizeUrl(const WideString& url) override {
    canonicalized.push_back(url);
    return url;
  }
  // Null unless the test sets profile, which gives the no-profile case.
  const TApplicationProfile* CurrentProfile() override { return profile; }
  // Logs the new state and returns the previous one, so tests see that reporting was switched off
  // and then back on, and in which order relative to the other calls.
  bool SuspendKeyboardReporting(bool on) override {
    calls.push_back(on ? "reporting on" : "reporting off");
    const bool previous = reporting;
    reporting = on;
    return previous;
  }
  void ResetKeyProcessor() override { calls.push_back("reset"); }
  // Records the call before it throws when failInput is set, so a failing input still shows in
  // calls and inputs.
  void InputText(const WideString& text, bool byClipboard, bool byKeystrokes,
                 const TMixHotkeyCombination& pasteKeys) override {
    calls.push_back("input");
    inputs.push_back({text, byClipboard, byKeystrokes, pasteKeys});
    if (failInput) throw Exception(u"The clipboard is held by another program.");
  }
  void PasteSnapshot(const TSystemClipboard& snapshot, const TMixHotkeyCombination& pasteKeys,
                     bool leaveOnClipboard) override {
    calls.push_back("paste");
    pastes.push_back({&snapshot, pasteKeys, leaveOnClipboard});
    // With a clip manager attached, notes whether capture was enabled at the moment of the paste;
    // this is how the test sees capture switched off around pasting.
    if (clipManager) captureDuringPaste.push_back(clipManager->Enabled());
  }
  // Returns chosen, where null stands for a cancelled choice, and remembers which store the choice
  // was offered from.
  TMultiClipboard* ChooseClip(TMultiClipboardFilter& store) override {
    calls.push_back("choose");
    chosenFrom = &store;
    return chosen;
  }

  // Name and value pairs that ExpandEnvironment substitutes in this order; the tests rely on
  // %WINDIR% and %TEMP% mapping to these two paths.
  std::vector<std::pair<WideString, WideString>> environment{{u"%WINDIR%", u"C:\\windows"},
                                                             {u"%TEMP%", u"C:\\temp"}};
  std::map<TBrowserKind, WideString> browsers;
  const TApplicationProfile* profile = nullptr;
  bool failInput = false;
  // Starts on and is updated by SuspendKeyboardReporting, so after a run it shows whether
  // reporting was left on.
  bool reporting = true;

  // Short names of every runtime call in the order they were made; tests compare the whole
  // sequence.
  std::vector<std::string> calls;
  std::vector<TShellExecuteRequest> shell;
  std::vector<WideString> canonicalized;
  std::vector<TInputCall> inputs;
  std::vector<TPasteCall> pastes;
  // The clip selector's answer, and the capture's state at each paste.
  TMultiClipboard* chosen = nullptr;
  // The store passed to ChooseClip, and the clip manager that PasteSnapshot asks about capture;
  // the manager stays null unless a test attaches one.
  TMultiClipboardFilter* chosenFrom = nullptr;
  TMultiClipboardManager* clipManager = nullptr;
  std::vector<bool> captureDuringPaste;
};

// ---- helpers ----

std::string Hex(const std::vector<uint8_t>& bytes) {
  // Two lowercase hex digits per byte, high nibble first; for example byte 0x61 gives "61".
  static const char digits[] = "0123456789abcdef";
  std::string text;
  for (uint8_t b : bytes) text += {digits[b >> 4], digits[b & 15]};
  return text;
}

// A node's whole content as text, for comparing subtrees.
std::string Dump(const INameValueNode& node) {
  // Writes name=hex{...} with the node's own pair bytes from DataOf, then each pair as name=hex;,
  // then each child node recursively, so two subtrees dump alike only if names, bytes and order
  // all match.
  std::string text = node.GetName() + "=" + Hex(DataOf(node)) + "{";
  for (size_t i = 0; i < node.PairCount(); ++i) {
    const INameValuePairPtr pair = node.GetPair(i);
    text += pair->GetName() + "=" + Hex(DataOf(*pair)) + ";";
  }
  // Children follow all pairs, in index order, and each child carries its own braces, so nesting
  // shows in the text.
  for (size_t i = 0; i < node.NodeCount(); ++i) text += Dump(*node.GetNode(i));
  return text + "}";
}

// The same without the node's own name.
std::string DumpContent(const INameValueNode& node) { return Dump(node).substr(node.GetName().size()); }

// Pair names in the node's own order, which is the stored order that the order test compares.
std::vector<std::string> PairNames(const INameValueNode& node) {
  std::vector<std::string> names;
  for (size_t i = 0; i < node.PairCount(); ++i) names.push_back(node.GetPair(i)->GetName());
  return names;
}

// Child node names in index order; a nameless child appears as an empty string, as in the
// clipboard content body.
std::vector<std::string> NodeNames(const INameValueNode& node) {
  std::vector<std::string> names;
  for (size_t i = 0; i < node.NodeCount(); ++i) names.push_back(node.GetNode(i)->GetName());
  return names;
}

// Writes the tree to bytes and reads it back, so that what is checked went through the file form.
std::unique_ptr<TBinaryNameValueTree> ThroughBytes(const TBinaryNameValueTree& tree) {
  // The copy reads a shared, read-only buffer made from the saved bytes, so anything that does not
  // survive the byte form fails the checks that follow.
  auto copy = std::make_unique<TBinaryNameValueTree>();
  copy->LoadFromBytes(std::make_shared<const std::vector<uint8_t>>(tree.SaveToBytes()));
  return copy;
}

// Loads the text with its terminating zero unit included, so "AB" gives six bytes of format data;
// c_str guarantees that terminator is there.
std::unique_ptr<TClipboardFormat> UnicodeFormat(const std::u16string& text) {
  auto format = std::make_unique<TClipboardFormatUnicodeText>();
  format->LoadFromMemory(text.c_str(), (text.size() + 1) * sizeof(char16_t));
  return format;
}

// A header node holding multiple-clipboard store settings, as the store writes them.
void AddFilterSettings(INameValueTree& tree, const INameValueNodePtr& header) {
  // Builds an MC_Filter node with an int, a wide string with a non-ASCII character and a nested
  // Formats node, all attached under the given header node.
  INameValueNodePtr filter = tree.CreateNode();
  filter->SetName("MC_Filter");
  header->AddNode(filter);
  PutInt(tree, filter, "MaxClips", 250);
  PutWideString(tree, filter, "Folder", u"Clips \u00e9");
  INameValueNodePtr formats = tree.CreateNode();
  formats->SetName("Formats");
  filter->AddNode(formats);
  PutInt(tree, formats, "Text", 1);
  // A child with no name that holds only a value, so the settings comparisons also cover a node
  // that is not found by name.
  INameValueNodePtr unnamed = tree.CreateNode();
  formats->AddNode(unnamed);
  unnamed->SetInt(7);
}

// A reference dynamic_cast, so a sample whose action is not of type T throws std::bad_cast instead
// of reading the wrong object.
template <class T>
T& As(TAction& action) {
  return dynamic_cast<T&>(action);
}

// ---- samples of every type with every field set away from its default ----

struct TTypeSample {
  // Used both as the parameterised test's name suffix and in failure output, so it must stay a
  // valid test name of letters only.
  const char* name;
  std::function<std::unique_ptr<TAction>()> make;
  std::function<void(TAction&)> check;
};

// Found by argument-dependent lookup and used by the test framework to print a sample, so failure
// messages show the sample's name instead of raw bytes.
void PrintTo(const TTypeSample& sample, std::ostream* out) { *out << sample.name; }

// Each entry builds one action type with every stored field away from its default and checks all
// of them back, so a round trip that drops or swaps a field fails.
std::vector<TTypeSample> TypeSamples() {
  return {
      {"TypeText",
       [] {
         auto a = std::make_unique<TActionSubstituteText>();
         a->NewIdentity();
         a->SetText(u"Dear Sir,\r\n\tregards \U0001F58A");
         return a;
       },
       [](TAction& a) {
         EXPECT_EQ(As<TActionSubstituteText>(a).Text(), u"Dear Sir,\r\n\tregards \U0001F58A");
       }},
      {"LaunchApplication",
       [] {
         auto a = std::make_unique<TActionLaunchApplication>();
         a->NewIdentity();
         a->SetFileNamePath(u"%WINDIR%\\notepad.exe");
         a->SetCommandLine(u"\"%1\" /\u00e4");
         a->SetWorkDirectory(u"D:\\\u00dcbersicht");
         a->SetWindowShowFlag(3);
         a->SetEraseInputCommand(false);
         return a;
       },
       [](TAction& a) {
         auto& launch = As<TActionLaunchApplication>(a);
         EXPECT_EQ(launch.FileNamePath(), u"%WINDIR%\\notepad.exe");
         EXPECT_EQ(launch.CommandLine(), u"\"%1\" /\u00e4");
         EXPECT_EQ(launch.WorkDirectory(), u"D:\\\u00dcbersicht");
         EXPECT_EQ(launch.WindowShowFlag(), 3);
         EXPECT_FALSE(launch.EraseInputCommand());
       }},
      {"OpenDocument",
       [] {
         auto a = std::make_unique<TActionOpenDocument>();
         a->NewIdentity();
         a->SetFileNamePath(u"C:\\Docs\\Plan \u00e9t\u00e9.docx");
         return a;
       },
       [](TAction& a) {
         EXPECT_EQ(As<TActionOpenDocument>(a).FileNamePath(), u"C:\\Docs\\Plan \u00e9t\u00e9.docx");
       }},
      {"OpenFolder",
       [] {
         auto a = std::make_unique<TActionOpenFolder>();
         a->NewIdentity();
         a->SetFileNamePath(u"\\\\server\\share");
         return a;
       },
       [](TAction& a) { EXPECT_EQ(As<TActionOpenFolder>(a).FileNamePath(), u"\\\\server\\share"); }},
      {"SendMail",
       [] {
         auto a = std::make_unique<TActionSendMail>();
         a->NewIdentity();
         a->SetMailClientType(TMailClientType::mctOutlook);
         a->Attachments() = {{"a.txt", 0}, {"b.pdf", 0}};
         a->SetRecipients(u"tom@example.com");
         a->SetCC(u"ann");
         a->SetBCC(u"bob");
         a->SetSubject(u"Gr\u00fc\u00dfe");
         a->SetContent(u"Line 1\r\nLine 2");
         return a;
       },
       [](TAction& a) {
         auto& mail = As<TActionSendMail>(a);
         EXPECT_EQ(mail.MailClientType(), TMailClientType::mctOutlook);
         EXPECT_EQ(mail.Attachments(), (TStringList{{"a.txt", 0}, {"b.pdf", 0}}));
         EXPECT_EQ(mail.Recipients(), u"tom@example.com");
         EXPECT_EQ(mail.CC(), u"ann");
         EXPECT_EQ(mail.BCC(), u"bob");
         EXPECT_EQ(mail.Subject(), u"Gr\u00fc\u00dfe");
         EXPECT_EQ(mail.Content(), u"Line 1\r\nLine 2");
       }},
      {"BrowseWebsite",
       [] {
         auto a = std::make_unique<TActionBrowseWebsite>();
         a->NewIdentity();
         a->SetURL(u"https://example.com/?q=%1&l=\u00e9");
         a->SetBrowserClientType(TBrowserClientType::bctFireFox);
         a->SetSendAsUTF8(true);
         return a;
       },
       [](TAction& a) {
         auto& web = As<TActionBrowseWebsite>(a);
         EXPECT_EQ(web.URL(), u"https://example.com/?q=%1&l=\u00e9");
         EXPECT_EQ(web.BrowserClientType(), TBrowserClientType::bctFireFox);
         EXPECT_TRUE(web.SendAsUTF8());
       }},
      {"ClipboardContent",
       [] {
         auto a = std::make_unique<TActionClipboardContent>();
         a->NewIdentity();
         a->SetLeaveContentOnClipboard(true);
         a->Snapshot().Formats().Add(UnicodeFormat(u"clip \u20ac"));
         return a;
       },
       [](TAction& a) {
         auto& clip = As<TActionClipboardContent>(a);
         EXPECT_TRUE(clip.LeaveContentOnClipboard());
         ASSERT_EQ(clip.Snapshot().Formats().Count(), 1u);
         auto* text = dynamic_cast<TClipboardFormatUnicodeText*>(&clip.Snapshot().Formats().Item(0));
         ASSERT_NE(text, nullptr);
         EXPECT_EQ(text->GetText(), u"clip \u20ac");
       }},
      {"MultipleClipboard",
       [] {
         auto a = std::make_unique<TActionMultipleClipboard>();
         // The multiple clipboard's settings can only be given through LoadHeader, so the sample
         // reads them from a header built by AddFilterSettings before it takes a new identity.
         TBinaryNameValueTree header;
         AddFilterSettings(header, header.GetRoot());
         a->LoadHeader(header, header.GetRoot());
         a->NewIdentity();
         return a;
       },
       [](TAction& a) {
         TBinaryNameValueTree expected;
         AddFilterSettings(expected, expected.GetRoot());
         EXPECT_EQ(DumpContent(*As<TActionMultipleClipboard>(a).FilterSettings()),
                   DumpContent(*expected.GetRoot()->FindNode("MC_Filter")));
       }},
      {"AutoCorrect",
       [] {
         auto a = std::make_unique<TActionAutoCorrect>();
         a->NewIdentity();
         // Has no fields of its own, so its check has nothing to compare beyond what the
         // round-trip tests already check.
         return a;
       },
       [](TAction&) {}},
  };
}

// Each test gets a fresh list, recording manager and recording runtime; SetUp registers the action
// types so that lookups by stored identity work.
class ActionTypes : public ::testing::Test {
 protected:
  void SetUp() override { RegisterActionTypes(); }
  // A run with the recording runtime and the parameters typed last.
  TRunContext Run() { return {runtime_, &manager_}; }

  // Creates the action with a new identity and hands ownership to list_; the returned reference
  // stays valid as long as the fixture does.
  template <class T>
  T& Add() {
    auto action = std::make_unique<T>();
    action->NewIdentity();
    return static_cast<T&>(list_.Add(std::move(action)));
  }
  // As if the user typed the command and then the tokens.
  void Typed(TAction& action, std::vector<WideString> tokens) {
    // Parameters are used only when the mode allows them; the tokens are joined by single spaces
    // into parameterText, so {"%TEMP%", "sub"} gives "%TEMP% sub".
    action.SetParameterMode(TParameterMode::Optional);
    manager_.parameterText.clear();
    for (const WideString& token : tokens)
      manager_.parameterText += (manager_.parameterText.empty() ? u"" : u" ") + token;
    // Slot 0 holds the command itself, so %1 refers to the first typed token and %2 to the second.
    tokens.insert(tokens.begin(), u"cmd");
    manager_.parameters = std::move(tokens);
  }

  TMemoryBodyStore store_;
  TRecordingManager manager_;
  // Declared after manager_ because it keeps manager_'s address; members are built in declaration
  // order and destroyed in reverse, so the manager outlives the list.
  TActionList list_{&manager_, true};
  TRecordingRuntime runtime_;
};

// ---- classes ----

TEST_F(ActionTypes, EveryTypeIsFoundByItsStoredIdentityUnderItsName) {
  // One row per registered type: its class object, the identity it is stored under and the type
  // name it must report.
  struct Row {
    const TActionClass& actionClass;
    const char* classId;
    const char* typeName;
  };
  const Row rows[] = {
      {TActionSubstituteText::StaticClass(), "{0CA35B35-09DB-4153-882E-F54BBB013D20}", "Type text"},
      {TActionLaunchApplication::StaticClass(), "{F0BC62F2-752E-4560-B721-A0B869503BD2}", "Lauch application"},
      {TActionOpenDocument::StaticClass(), "{09B714E9-C4BA-45C7-93CF-CCDA54C7C733}", "Open document"},
      {TActionOpenFolder::StaticClass(), "{80872F0C-A5A8-455D-B55B-A64E8A219FBE}", "Browse folder"},
      {TActionSendMail::StaticClass(), "{48ACA45D-B6C0-4C50-B5D8-FBACE8342C8C}", "Send e-mail"},
      {TActionBrowseWebsite::StaticClass(), "{ADBB8BBA-3B37-4D99-BB9D-274B543FA8E5}", "Browse website"},
      {TActionClipboardContent::StaticClass(), "{6D373975-0765-48BF-A166-9ADE6D374EB6}", "Clipboard content"},
      {TActionMultipleClipboard::StaticClass(), "{2AEC915F-61A6-48AF-AE1E-3A70271FBCAF}", "Multiple Clipboard"},
      {TActionAutoCorrect::StaticClass(), "{B1AFB350-5F2F-4682-81FD-3A0F59E6C377}", "Auto Correct"},
  };
  RegisterActionTypes();  // a second time changes nothing
  for (const Row& row : rows) {
    SCOPED_TRACE(row.typeName);
    // Each identity must resolve to the very class object, and creating from it must give an
    // action that reports that same class.
    const TActionClass* found = ItemClasses().LookupClass(TGuid::FromString(row.classId));
    ASSERT_EQ(found, &row.actionClass);
    EXPECT_EQ(found->TypeName, row.typeName);
    const std::unique_ptr<TAction> action = found->Create();
    EXPECT_EQ(&action->Class(), &row.actionClass);
  }
  // The shared base class has an identity but no type name and is not registered, so looking it up
  // finds nothing.
  const TGuid baseId = TGuid::FromString("{E270E988-2921-4359-BDE0-21C93C6F7196}");
  EXPECT_EQ(TActionExecuteProgram::StaticClass().ClassID, baseId);
  EXPECT_EQ(TActionExecuteProgram::StaticClass().TypeName, "");
  EXPECT_EQ(ItemClasses().LookupClass(baseId), nullptr);
}

// ---- stored forms ----

class ActionTypeRoundTrips : public ActionTypes, public ::testing::WithParamInterface<TTypeSample> {};

// Stores the index and the body separately, then reads back only the index, so the fields that
// check reads from the body must be fetched when first used.
TEST_P(ActionTypeRoundTrips, IndexAndStoredBodyGiveTheActionBack) {
  TActionList source(&manager_, true);
  TAction& original = source.Add(GetParam().make());
  original.SetCommand("cmd");
  original.SetDescription(u"About it");
  TBinaryNameValueTree index;
  source.SaveHeaders(index, index.GetRoot());
  // Stores the body after the headers are saved, so the index holds only header pairs and the body
  // comes from the store.
  original.StoreBody();

  TActionList loaded(&manager_, true);
  const auto reread = ThroughBytes(index);
  loaded.LoadHeaders(*reread, reread->GetRoot());
  ASSERT_EQ(loaded.Count(), 1u);
  TAction& copy = loaded[0];
  EXPECT_EQ(&copy.Class(), &original.Class());
  EXPECT_EQ(copy.Identity(), original.Identity());
  // Straight after LoadHeaders only the header is in memory; the check below is what makes the
  // body load.
  EXPECT_FALSE(copy.IsBodyLoaded());
  EXPECT_EQ(copy.Description(), u"About it");
  // Reads fields from the header and from the body alike.
  GetParam().check(copy);
}

// SaveFull writes header and body together, so this copy needs no body store; after reloading, the
// copy must write the same tree again.
TEST_P(ActionTypeRoundTrips, SelfContainedCopyGivesTheActionBackAndSavesAlike) {
  TActionList source(&manager_, true);
  source.Add(GetParam().make()).SetDescription(u"About it");
  TBinaryNameValueTree first;
  // The description is set without a command here, so the comparison also covers an action with an
  // empty command.
  source.SaveFull(first, first.GetRoot());

  TActionList copies(&manager_, true);
  const auto reread = ThroughBytes(first);
  copies.LoadFull(*reread, reread->GetRoot());
  ASSERT_EQ(copies.Count(), 1u);
  EXPECT_EQ(copies[0].Description(), u"About it");
  GetParam().check(copies[0]);

  // Saved again, the copy writes the same pairs (its new identity aside).
  TBinaryNameValueTree second;
  copies.SaveFull(second, second.GetRoot());
  // Node 0 under each root is the single action, and id_ is its identity pair; with that pair
  // removed, the two dumps must match byte for byte.
  for (TBinaryNameValueTree* tree : {&first, &second}) tree->GetRoot()->GetNode(0)->DeletePair("id_");
  EXPECT_EQ(Dump(*second.GetRoot()), Dump(*first.GetRoot()));
}

// Names each instantiated case after its sample, for example
// AllTypes/ActionTypeRoundTrips.IndexAndStoredBodyGiveTheActionBack/TypeText.
INSTANTIATE_TEST_SUITE_P(AllTypes, ActionTypeRoundTrips, ::testing::ValuesIn(TypeSamples()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ActionTypes, HeaderAndBodyPairsComeInTheStoredOrder) {
  struct Row {
    const char* type;
    std::vector<std::string> headerPairs, headerNodes, bodyPairs, bodyNodes;
  };
  // Header pairs every type writes first, in this order; the file path types add FileNamePathW
  // after them.
  const std::vector<std::string> base = {"cmd_", "sdW_", "sc_", "uc_", "id_", "pt_"};
  const auto withBase = [&](std::vector<std::string> extra) {
    std::vector<std::string> names = base;
    names.insert(names.end(), extra.begin(), extra.end());
    return names;
  };
  // Expected names per type: the mail body carries a child node named by its Attachments pair,
  // clipboard content a nameless child, and the multiple clipboard header an MC_Filter node.
  const Row rows[] = {
      {"TypeText", base, {}, {"EraseInputCommand", "DescriptionW", "TextW"}, {}},
      {"LaunchApplication",
       withBase({"FileNamePathW"}),
       {},
       {"EraseInputCommand", "WindowShowFlag", "DescriptionW", "CommandLineW", "WorkDirectoryW"},
       {}},
      {"OpenDocument", withBase({"FileNamePathW"}), {}, {"EraseInputCommand", "DescriptionW"}, {}},
      {"OpenFolder", withBase({"FileNamePathW"}), {}, {"EraseInputCommand", "DescriptionW"}, {}},
      {"SendMail",
       base,
       {},
       {"EraseInputCommand", "Attachments", "MailClientType", "DescriptionW", "ContentW", "RecipientsW", "SubjectW",
        "CCW", "BCCW"},
       {"_obj__1"}},
      {"BrowseWebsite", base, {}, {"EraseInputCommand", "BrowserClientType", "SendAsUTF8", "DescriptionW", "URLW"}, {}},
      {"ClipboardContent", base, {}, {"EraseInputCommand", "LeaveContentOnClipboard", "DescriptionW"}, {""}},
      {"MultipleClipboard", base, {"MC_Filter"}, {"EraseInputCommand", "DescriptionW"}, {}},
      {"AutoCorrect", base, {}, {"EraseInputCommand", "DescriptionW"}, {}},
  };
  const std::vector<TTypeSample> samples = TypeSamples();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.type);
    const auto sample =
        std::find_if(samples.begin(), samples.end(), [&](const TTypeSample& s) { return std::string(s.name) == row.type; });
    ASSERT_NE(sample, samples.end());
    const std::unique_ptr<TAction> action = sample->make();
    TBinaryNameValueTree tree;
    // Header and body go to two separate nodes that are not attached to the root, so each list
    // holds only what that one save wrote.
    const INameValueNodePtr header = tree.CreateNode();
    const INameValueNodePtr body = tree.CreateNode();
    action->SaveHeader(tree, header);
    action->SaveBody(tree, body);
    EXPECT_EQ(PairNames(*header), row.headerPairs);
    EXPECT_EQ(NodeNames(*header), row.headerNodes);
    EXPECT_EQ(PairNames(*body), row.bodyPairs);
    EXPECT_EQ(NodeNames(*body), row.bodyNodes);
  }
}

TEST_F(ActionTypes, MailAttachmentsAreStoredInTheNamedChildNode) {
  auto& mail = Add<TActionSendMail>();
  mail.Attachments() = {{"a.txt", 0}, {"b.pdf", 0}};
  TBinaryNameValueTree tree;
  mail.SaveBody(tree, tree.GetRoot());
  // The Attachments pair holds the name of the child node that carries the list, with one child
  // per attachment in list order.
  EXPECT_EQ(tree.GetRoot()->FindPair("Attachments")->GetString({}), "_obj__1");
  const INameValueNodePtr list = tree.GetRoot()->FindNode("_obj__1");
  ASSERT_EQ(list->NodeCount(), 2u);
  EXPECT_EQ(list->GetNode(1)->GetString({}), "b.pdf");
}

TEST_F(ActionTypes, WideAndRawTextPairsKeepTheirForms) {
  // Raw pairs carry no terminator; string pairs are the tree's UTF-16 values.
  auto& text = Add<TActionSubstituteText>();
  text.SetText(u"ab");
  auto& launch = Add<TActionLaunchApplication>();
  launch.SetCommandLine(u"-x");
  TBinaryNameValueTree tree;
  text.SaveBody(tree, tree.GetRoot());
  // Four bytes for the two characters, with no terminating zero unit, while CommandLineW below is
  // read back as an ordinary wide string.
  EXPECT_EQ(Hex(DataOf(*tree.GetRoot()->FindPair("TextW"))), "61006200");
  const INameValueNodePtr body = tree.CreateNode();
  launch.SaveBody(tree, body);
  EXPECT_EQ(body->FindPair("CommandLineW")->GetWideString({}), u"-x");
}

// For each text field, a wide pair that is missing or empty leaves the 8-bit pair's value in use;
// a wide pair with text wins.
TEST_F(ActionTypes, OlderEightBitPairsAreReadWhenTheWideOnesAreMissingOrEmpty) {
  enum Where { Header, Body };
  struct Row {
    const char* name;
    std::function<std::unique_ptr<TAction>()> make;
    Where where;
    std::string pair;  // the 8-bit name; the wide one adds "W"
    std::function<WideString(TAction&)> read;
  };
  const Row rows[] = {
      {"text", [] { return std::make_unique<TActionSubstituteText>(); }, Body, "Text",
       [](TAction& a) { return As<TActionSubstituteText>(a).Text(); }},
      {"path", [] { return std::make_unique<TActionOpenDocument>(); }, Header, "FileNamePath",
       [](TAction& a) { return As<TActionOpenDocument>(a).FileNamePath(); }},
      {"command line", [] { return std::make_unique<TActionLaunchApplication>(); }, Body, "CommandLine",
       [](TAction& a) { return As<TActionLaunchApplication>(a).CommandLine(); }},
      {"work directory", [] { return std::make_unique<TActionLaunchApplication>(); }, Body, "WorkDirectory",
       [](TAction& a) { return As<TActionLaunchApplication>(a).WorkDirectory(); }},
      {"content", [] { return std::make_unique<TActionSendMail>(); }, Body, "Content",
       [](TAction& a) { return As<TActionSendMail>(a).Content(); }},
      {"recipients", [] { return std::make_unique<TActionSendMail>(); }, Body, "Recipients",
       [](TAction& a) { return As<TActionSendMail>(a).Recipients(); }},
      {"subject", [] { return std::make_unique<TActionSendMail>(); }, Body, "Subject",
       [](TAction& a) { return As<TActionSendMail>(a).Subject(); }},
      {"cc", [] { return std::make_unique<TActionSendMail>(); }, Body, "CC",
       [](TAction& a) { return As<TActionSendMail>(a).CC(); }},
      {"bcc", [] { return std::make_unique<TActionSendMail>(); }, Body, "BCC",
       [](TAction& a) { return As<TActionSendMail>(a).BCC(); }},
      {"url", [] { return std::make_unique<TActionBrowseWebsite>(); }, Body, "URL",
       [](TAction& a) { return As<TActionBrowseWebsite>(a).URL(); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // wide: none, empty, or a text of its own (which then wins)
    for (const std::optional<WideString>& wide : {std::optional<WideString>(), std::optional<WideString>(u""),
                                                  std::optional<WideString>(u"wide \u00e9")}) {
      TBinaryNameValueTree tree;
      const INameValueNodePtr node = tree.GetRoot();
      // The wide pair, when present, comes before the 8-bit one, so what is being tested is how
      // empty is treated and not which pair comes first.
      if (wide) PutWideString(tree, node, row.pair + "W", *wide);
      PutString(tree, node, row.pair, "C:\\older");
      const std::unique_ptr<TAction> action = row.make();
      action->NewIdentity();
      if (row.where == Header)
        action->LoadHeader(tree, node);
      else
        action->LoadBody(tree, node);
      // For example, with wide empty the action reads "C:\\older"; with "wide é" it reads that
      // text.
      EXPECT_EQ(row.read(*action), wide && !wide->empty() ? *wide : u"C:\\older");
    }
  }
}

// ---- the multiple clipboard's store settings ----

TEST_F(ActionTypes, MultipleClipboardWritesTheStoreSettingsBackAsRead) {
  // Reading and writing the header must reproduce the MC_Filter subtree exactly, including the
  // nameless node and the nested Formats node.
  TBinaryNameValueTree original;
  const INameValueNodePtr header = original.GetRoot();
  AddFilterSettings(original, header);
  auto& action = Add<TActionMultipleClipboard>();
  action.LoadHeader(original, header);

  TBinaryNameValueTree saved;
  action.SaveHeader(saved, saved.GetRoot());
  const INameValueNodePtr filter = saved.GetRoot()->FindNode("MC_Filter");
  ASSERT_NE(filter, nullptr);
  // Compares the whole dump, names included, against the node that was read.
  EXPECT_EQ(Dump(*filter), Dump(*header->FindNode("MC_Filter")));

  // Read again from a header without settings, it forgets the former ones.
  TBinaryNameValueTree bare;
  // The bare header has no MC_Filter, and the expected resave is an empty MC_Filter node, not the
  // settings read before.
  action.LoadHeader(bare, bare.GetRoot());
  TBinaryNameValueTree resaved;
  action.SaveHeader(resaved, resaved.GetRoot());
  EXPECT_EQ(Dump(*resaved.GetRoot()->FindNode("MC_Filter")), "MC_Filter={}");
}

// The action's store is registered with a clip manager, and the runtime is given that manager so
// that each paste records whether capture was enabled at that moment.
TEST_F(ActionTypes, MultipleClipboardPastesTheChosenClipWithCaptureOffAndNothingWhenCancelled) {
  auto& action = Add<TActionMultipleClipboard>();
  TMultiClipboardManager clips;
  clips.AddStore(action.Store());
  runtime_.clipManager = &clips;
  // Cancelled: nothing is pasted.
  action.Execute(Run());
  // With chosen still null the choice counts as cancelled, so the run stops after "choose" without
  // any paste.
  EXPECT_EQ(runtime_.calls, std::vector<std::string>{"choose"});
  EXPECT_EQ(runtime_.chosenFrom, &action.Store());
  // Chosen: its formats are pasted with the user's clipboard given back, the capture off
  // meanwhile and on again afterwards.
  TMultiClipboard& clip = action.Store().RootCategory().List().Add(std::make_unique<TMultiClipboard>());
  runtime_.chosen = &clip;
  action.Execute(Run());
  EXPECT_EQ(runtime_.calls, (std::vector<std::string>{"choose", "choose", "paste"}));
  ASSERT_EQ(runtime_.pastes.size(), 1u);
  // The clip object itself is handed over as the snapshot, and it is not left on the clipboard.
  EXPECT_EQ(runtime_.pastes[0].snapshot, &clip);
  EXPECT_FALSE(runtime_.pastes[0].leaveOnClipboard);
  EXPECT_EQ(runtime_.captureDuringPaste, std::vector<bool>{false});
  EXPECT_TRUE(clips.Enabled());
  // Unregisters the store before the local manager goes out of scope at the end of the test.
  clips.RemoveStore(action.Store());
}

// A new action writes one empty MC_Filter node, and even after StoreBody it still counts as
// modified, both by itself and in the list's count.
TEST_F(ActionTypes, NewMultipleClipboardWritesEmptySettingsAndAlwaysCountsAsModified) {
  auto& action = Add<TActionMultipleClipboard>();
  TBinaryNameValueTree tree;
  action.SaveHeader(tree, tree.GetRoot());
  EXPECT_EQ(NodeNames(*tree.GetRoot()), std::vector<std::string>{"MC_Filter"});
  EXPECT_EQ(Dump(*tree.GetRoot()->GetNode(0)), "MC_Filter={}");
  action.StoreBody();
  EXPECT_TRUE(action.IsModified());
  EXPECT_EQ(list_.CountModified(), 1u);
}

// ---- texts, sizes, capabilities ----

WideString InfoText(TAction& action) {
  // Appends CRLF only when the callback marks a line as ended, so a line passed without that mark
  // is glued to whatever follows.
  WideString text;
  action.GetInfo([&](const WideString& line, bool endsLine) { text += line + (endsLine ? u"\r\n" : u""); });
  return text;
}

TEST_F(ActionTypes, InfoLinesFollowTheCommonOnes) {
  // The two common lines shown when no command and no shortcut key are set; each row's type line
  // comes before them.
  const WideString none = u"Command:\t\t[not specified]\r\nShortcut key:\t\t[not specified]\r\n";
  struct Row {
    const char* name;
    std::function<std::unique_ptr<TAction>()> make;
    WideString expected;
  };
  // The type text row's expected text ends without CRLF because the text is passed as an unended
  // line, while the other types end each line.
  const Row rows[] = {
      {"type text",
       [] {
         auto a = std::make_unique<TActionSubstituteText>();
         a->SetText(u"Hello\r\nWorld");
         return a;
       },
       u"Type:\t\t\tType text\r\n" + none + u"Text:\r\nHello\r\nWorld"},
      {"launch without command line",
       [] {
         auto a = std::make_unique<TActionLaunchApplication>();
         a->SetFileNamePath(u"C:\\x.exe");
         return a;
       },
       u"Type:\t\t\tLauch application\r\n" + none + u"Run:\t\t\tC:\\x.exe\r\nCommand line:\t\t[not specified]\r\n"},
      {"launch with command line",
       [] {
         auto a = std::make_unique<TActionLaunchApplication>();
         a->SetFileNamePath(u"C:\\x.exe");
         a->SetCommandLine(u"-v");
         return a;
       },
       u"Type:\t\t\tLauch application\r\n" + none + u"Run:\t\t\tC:\\x.exe\r\nCommand line:\t\t-v\r\n"},
      {"document",
       [] {
         auto a = std::make_unique<TActionOpenDocument>();
         a->SetFileNamePath(u"C:\\a.doc");
         return a;
       },
       u"Type:\t\t\tOpen document\r\n" + none + u"Open:\t\tC:\\a.doc\r\n"},
      {"folder",
       [] {
         auto a = std::make_unique<TActionOpenFolder>();
         a->SetFileNamePath(u"C:\\f");
         return a;
       },
       u"Type:\t\t\tBrowse folder\r\n" + none + u"Folder:\t\t\tC:\\f\r\n"},
      {"mail",
       [] {
         auto a = std::make_unique<TActionSendMail>();
         a->SetRecipients(u"tom");
         a->SetBCC(u"bob");
         a->SetContent(u"See you");
         return a;
       },
       u"Type:\t\t\tSend e-mail\r\n" + none +
           u"To:\t\t\ttom\r\nCC:\t\t\t[not specified]\r\nBCC:\t\t\tbob\r\nSubject:\t\t\t[not specified]\r\n"
           u"Body:\r\nSee you\r\n"},
      {"website",
       [] {
         auto a = std::make_unique<TActionBrowseWebsite>();
         a->SetURL(u"example.com");
         return a;
       },
       u"Type:\t\t\tBrowse website\r\n" + none + u"URL:\t\t\texample.com\r\n"},
      {"clipboard content",
       [] {
         auto a = std::make_unique<TActionClipboardContent>();
         a->SetDescription(u"Logo");
         return a;
       },
       u"Type:\t\t\tClipboard content\r\n" + none + u"Description:\t\tLogo\r\n"},
      {"multiple clipboard", [] { return std::make_unique<TActionMultipleClipboard>(); },
       u"Type:\t\t\tMultiple Clipboard\r\n" + none + u"Description:\t\t[not specified]\r\n"},
      {"auto-correct", [] { return std::make_unique<TActionAutoCorrect>(); },
       u"Type:\t\t\tAuto Correct\r\n" + none + u"Description:\t\t[not specified]\r\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::unique_ptr<TAction> action = row.make();
    EXPECT_EQ(InfoText(*action), row.expected);
  }
}

TEST_F(ActionTypes, CapabilitiesAndBodySizes) {
  // Flags expected for the four types that take parameters; the clipboard types add
  // kDescriptionInInfo, and auto-correct has only that flag.
  constexpr uint32_t base = kTakesParameters | kRequiresParameters | kTriggered;
  auto& text = Add<TActionSubstituteText>();
  text.SetText(u"abc");
  auto& launch = Add<TActionLaunchApplication>();
  launch.SetCommandLine(u"a long command line");
  auto& mail = Add<TActionSendMail>();
  mail.SetContent(u"hello");
  mail.SetSubject(u"not counted");
  auto& web = Add<TActionBrowseWebsite>();
  web.SetURL(u"example.com");
  auto& clip = Add<TActionClipboardContent>();
  clip.Snapshot().Formats().Add(UnicodeFormat(u"AB"));
  clip.Snapshot().Formats().Add(UnicodeFormat(u"CDEF"));
  auto& multiple = Add<TActionMultipleClipboard>();
  auto& autoCorrect = Add<TActionAutoCorrect>();

  struct Row {
    TAction& action;
    uint32_t capabilities;
    uint32_t bodySize;
  };
  // Text bodies count two bytes per character plus 16, for example "abc" gives 2*3+16 = 22; mail
  // counts only its content, "hello" giving 26, launch and website count 0, and clipboard content
  // counts its formats' data.
  const Row rows[] = {
      {text, base, 2 * 3 + 16},
      {launch, base, 0},
      {mail, base, 2 * 5 + 16},
      {web, base, 0},
      {clip, kTriggered | kDescriptionInInfo, static_cast<uint32_t>(clip.Snapshot().Formats().TotalDataSize())},
      {multiple, kTriggered | kDescriptionInInfo, 0},
      {autoCorrect, kDescriptionInInfo, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.action.TypeName());
    EXPECT_EQ(row.action.Capabilities(), row.capabilities);
    EXPECT_EQ(row.action.BodySize(), row.bodySize);
  }
  // Makes sure the clipboard row's expected value is not trivially zero.
  EXPECT_GT(clip.BodySize(), 0u);
}

// With both actions marked modified, unloading must keep their content: the text then reports 16,
// the clipboard reports 0, and reading a field brings the content and the full size back.
TEST_F(ActionTypes, LargeBodiesAreGivenUpAndReadBackOnUse) {
  auto& text = Add<TActionSubstituteText>();
  text.SetText(u"a long text");
  auto& clip = Add<TActionClipboardContent>();
  clip.Snapshot().Formats().Add(UnicodeFormat(u"AB"));
  const uint32_t clipSize = clip.BodySize();
  text.MarkModified();
  clip.MarkModified();

  text.UnloadBody();
  clip.UnloadBody();
  // Unloaded, the text no longer counts its characters; loaded it would report 2*11+16 = 38.
  EXPECT_EQ(text.BodySize(), 16u);
  EXPECT_EQ(clip.BodySize(), 0u);

  EXPECT_EQ(text.Text(), u"a long text");
  EXPECT_EQ(clip.Snapshot().Formats().Count(), 1u);
  // Reading the formats reloaded the snapshot, so the size is the one measured before unloading.
  EXPECT_EQ(clip.BodySize(), clipSize);
}

// ---- icons ----

TEST_F(ActionTypes, IconSources) {
  using Kind = TActionIconSource::Kind;
  // Only Internet Explorer is installed at first; Firefox is added later to show the change in the
  // icon index.
  runtime_.browsers[TBrowserKind::InternetExplorer] = u"C:\\ie\\iexplore.exe";
  const auto web = [&](TBrowserClientType type) -> TAction& {
    auto& action = Add<TActionBrowseWebsite>();
    action.SetBrowserClientType(type);
    return action;
  };
  auto& launch = Add<TActionLaunchApplication>();
  launch.SetFileNamePath(u"%WINDIR%\\notepad.exe");
  auto& folder = Add<TActionOpenFolder>();
  folder.SetFileNamePath(u"D:\\Projects");

  struct Row {
    const char* name;
    TAction& action;
    Kind kind;
    int32_t index;
    WideString path;
  };
  // Shell sources carry an expanded path and index -1, cached sources an index, and own sources an
  // index with an empty path; a website whose browser is missing falls back to the default
  // browser's index 0.
  const Row rows[] = {
      {"type text", Add<TActionSubstituteText>(), Kind::Own, 8, u""},
      {"launch", launch, Kind::Shell, -1, u"C:\\windows\\notepad.exe"},
      {"folder", folder, Kind::Shell, -1, u"D:\\Projects"},
      {"mail", Add<TActionSendMail>(), Kind::Cached, 4, u""},
      {"web default", web(TBrowserClientType::bctDefault), Kind::Cached, 0, u""},
      {"web, IE installed", web(TBrowserClientType::bctIE), Kind::Cached, 1, u""},
      {"web, Firefox missing", web(TBrowserClientType::bctFireFox), Kind::Cached, 0, u""},
      {"clipboard content", Add<TActionClipboardContent>(), Kind::Own, 11, u""},
      {"multiple clipboard", Add<TActionMultipleClipboard>(), Kind::Own, 12, u""},
      {"auto-correct", Add<TActionAutoCorrect>(), Kind::Own, 13, u""},
      {"category", Add<TActionCategory>(), Kind::Own, 7, u""},
      {"other", Add<TTestAction>(), Kind::Default, -1, u""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // None of the sources asks for attributes.
    const TActionIconSource source = IconSourceOf(row.action, &runtime_);
    EXPECT_EQ(source.kind, row.kind);
    EXPECT_EQ(source.index, row.index);
    EXPECT_EQ(source.path, row.path);
    EXPECT_FALSE(source.useAttributes);
  }

  // Once Firefox is installed, the Firefox website takes index 2 instead of the default 0.
  runtime_.browsers[TBrowserKind::Firefox] = u"C:\\ff\\firefox.exe";
  EXPECT_EQ(IconSourceOf(web(TBrowserClientType::bctFireFox), &runtime_).index, 2);
  // Without a runtime nothing is expanded and no browser counts as installed.
  EXPECT_EQ(IconSourceOf(launch, nullptr).path, u"%WINDIR%\\notepad.exe");
  EXPECT_EQ(IconSourceOf(web(TBrowserClientType::bctIE), nullptr).index, 0);
}

// ---- running ----

TEST_F(ActionTypes, LaunchExpandsTheEnvironmentBeforeTheTypedParameters) {
  // The typed first token is "%TEMP%", and it stays literal in the command line, which shows that
  // environment expansion runs before parameters are put in.
  auto& launch = Add<TActionLaunchApplication>();
  launch.SetFileNamePath(u"%WINDIR%\\notepad.exe");
  launch.SetCommandLine(u"%1 /x");
  launch.SetWorkDirectory(u"%TEMP%\\%2");
  launch.SetWindowShowFlag(3);
  // %2 becomes "sub", so the work directory expands to "C:\\temp\\sub".
  Typed(launch, {u"%TEMP%", u"sub"});
  launch.Execute(Run());
  ASSERT_EQ(runtime_.shell.size(), 1u);
  // The file is expanded, the command line keeps the typed "%TEMP%" unexpanded, and the show flag
  // 3 is passed through.
  EXPECT_EQ(runtime_.shell[0], (TShellExecuteRequest{u"C:\\windows\\notepad.exe", u"%TEMP% /x", u"C:\\temp\\sub", 3}));
}

// A document, a launch without command line and a folder with expansion switched off each give a
// request with empty parameters and folder and show flag 1.
TEST_F(ActionTypes, ShellTypesWithoutCommandLineOrFolderLeaveThemToTheSystem) {
  auto& document = Add<TActionOpenDocument>();
  document.SetFileNamePath(u"%TEMP%\\%1.txt");
  Typed(document, {u"notes"});
  auto& launch = Add<TActionLaunchApplication>();
  launch.SetFileNamePath(u"calc.exe");
  auto& folder = Add<TActionOpenFolder>();
  folder.SetFileNamePath(u"%WINDIR%");
  // With expansion off, the path reaches the shell as typed, "%WINDIR%" included.
  folder.SetExpandEnvironment(false);
  document.Execute(Run());
  launch.Execute(Run());
  folder.Execute(Run());
  // For the document, %TEMP% is expanded and %1 is replaced by the typed "notes", which gives
  // "C:\\temp\\notes.txt".
  EXPECT_EQ(runtime_.shell, (std::vector<TShellExecuteRequest>{{u"C:\\temp\\notes.txt", u"", u"", 1},
                                                                {u"calc.exe", u"", u"", 1},
                                                                {u"%WINDIR%", u"", u"", 1}}));
}

TEST_F(ActionTypes, RunningWithoutARuntimeFails) {
  auto& launch = Add<TActionLaunchApplication>();
  launch.SetFileNamePath(u"calc.exe");
  // The context's runtime comes from MissingActionRuntime, and running a launch through it must
  // throw Exception.
  EXPECT_THROW(launch.Execute(TRunContext{MissingActionRuntime(), &manager_}), Exception);
}

// Recipients go into the path of a mailto link; cc, bcc, subject and body go into the query only
// when they are not empty, after parameter substitution.
TEST_F(ActionTypes, MailOpensAMailtoLinkOfTheSubstitutedFields) {
  struct Row {
    const char* name;
    WideString recipients, cc, bcc, subject, content;
    std::vector<WideString> typed;
    WideString expected;
  };
  // Spaces become %20 and non-ASCII text is percent-encoded as UTF-8, so "café" ends in %C3%A9; cc
  // comes before subject in the query.
  const Row rows[] = {
      {"recipient and subject", u"tom", u"", u"", u"Hi there", u"", {}, u"mailto:tom?subject=Hi%20there"},
      {"only a body", u"", u"", u"", u"", u"x", {}, u"mailto:?body=x"},
      {"typed parameters", u"%1", u"ann", u"", u"About %2", u"", {u"tom", u"caf\u00e9"},
       u"mailto:tom?cc=ann&subject=About%20caf%C3%A9"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    runtime_.shell.clear();
    auto& mail = Add<TActionSendMail>();
    mail.SetRecipients(row.recipients);
    mail.SetCC(row.cc);
    mail.SetBCC(row.bcc);
    mail.SetSubject(row.subject);
    mail.SetContent(row.content);
    if (!row.typed.empty()) Typed(mail, row.typed);
    mail.Execute(Run());
    EXPECT_EQ(runtime_.shell, (std::vector<TShellExecuteRequest>{{row.expected, u"", u"", 1}}));
  }
}

// Each row gives the address, whether it is sent as UTF-8, the browser type, whether Firefox is
// installed and the typed tokens, together with the single expected shell request.
TEST_F(ActionTypes, WebsiteOpensTheFinishedAddress) {
  using B = TBrowserClientType;
  struct Row {
    const char* name;
    WideString url;
    bool utf8;
    B browser;
    bool firefoxInstalled;
    std::vector<WideString> typed;
    TShellExecuteRequest expected;
  };
  const Row rows[] = {
      {"form-encoded UTF-8 parameter", u"example.com/find?q=%1", true, B::bctDefault, false, {u"a b&c"},
       {u"http://example.com/find?q=a+b%26c", u"", u"", 1}},
      {"address with a scheme", u"https://x.org/%1", false, B::bctDefault, false, {u"p"}, {u"https://x.org/p", u"", u"", 1}},
      {"port without scheme", u"localhost:8080/a", false, B::bctDefault, false, {}, {u"http://localhost:8080/a", u"", u"", 1}},
      {"UTF-8 as single units", u"x.org/\u00fc", true, B::bctDefault, false, {}, {u"http://x.org/\u00c3\u00bc", u"", u"", 1}},
      {"system code page", u"x.org/\u00fc", false, B::bctDefault, false, {}, {u"http://x.org/\u00fc", u"", u"", 1}},
      {"Firefox installed", u"x.org/%1", true, B::bctFireFox, true, {u"a b"},
       {u"C:\\ff\\firefox.exe", u"\"x.org/a+b\"", u"", 1}},
      {"Firefox missing", u"x.org", false, B::bctFireFox, false, {}, {u"http://x.org", u"", u"", 1}},
      {"IE missing", u"x.org", false, B::bctIE, true, {}, {u"http://x.org", u"", u"", 1}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    runtime_.shell.clear();
    runtime_.canonicalized.clear();
    runtime_.browsers.clear();
    // In the "IE missing" row Firefox is installed but Internet Explorer is requested, so the
    // default shell open is still expected.
    if (row.firefoxInstalled) runtime_.browsers[TBrowserKind::Firefox] = u"C:\\ff\\firefox.exe";
    auto& web = Add<TActionBrowseWebsite>();
    web.SetURL(row.url);
    web.SetSendAsUTF8(row.utf8);
    web.SetBrowserClientType(row.browser);
    if (!row.typed.empty()) Typed(web, row.typed);
    web.Execute(Run());
    EXPECT_EQ(runtime_.shell, std::vector<TShellExecuteRequest>{row.expected});
    // What the shell got went through the system's canonical form.
    ASSERT_EQ(runtime_.canonicalized.size(), 1u);
    const WideString& finished = runtime_.canonicalized[0];
    // The canonical address is either the file opened or, in quotes, the parameters given to the
    // browser.
    EXPECT_TRUE(finished == row.expected.File || u"\"" + finished + u"\"" == row.expected.Parameters);
  }
}

// Without a profile the text goes through the clipboard; a profile set to type uses keystrokes; a
// profile's paste keys are passed along.
TEST_F(ActionTypes, TypeTextPastesOrTypesAsTheProfileSays) {
  TApplicationProfile typing;
  typing.SetAutoInputTextByKeystrokes(true);
  TApplicationProfile pasting;
  // Paste keys are a key code combined with a modifier flag by bitwise or.
  pasting.PasteKeys().Add(kShortcutCtrl | 'V');
  struct Row {
    const char* name;
    const TApplicationProfile* profile;
    bool byClipboard;
    TMixHotkeyCombination pasteKeys;
  };
  const Row rows[] = {
      {"no profile", nullptr, true, {}},
      {"typing profile", &typing, false, {}},
      {"profile with paste keys", &pasting, true, {kShortcutCtrl | 'V'}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    runtime_.calls.clear();
    runtime_.inputs.clear();
    runtime_.profile = row.profile;
    auto& text = Add<TActionSubstituteText>();
    text.SetText(u"Hi %1,\r\n");
    Typed(text, {u"Bob"});
    text.Execute(Run());
    ASSERT_EQ(runtime_.inputs.size(), 1u);
    EXPECT_EQ(runtime_.inputs[0].text, u"Hi Bob,\r\n");
    EXPECT_EQ(runtime_.inputs[0].byClipboard, row.byClipboard);
    EXPECT_EQ(runtime_.inputs[0].byKeystrokes, !row.byClipboard);
    EXPECT_EQ(runtime_.inputs[0].pasteKeys, row.pasteKeys);
    // Reporting is switched off around the input and the key processor is reset before reporting
    // comes back on.
    EXPECT_EQ(runtime_.calls, (std::vector<std::string>{"reporting off", "input", "reset", "reporting on"}));
  }
}

TEST_F(ActionTypes, TypeTextSwitchesReportingBackOnWhenInputFails) {
  auto& text = Add<TActionSubstituteText>();
  text.SetText(u"x");
  runtime_.failInput = true;
  EXPECT_THROW(text.Execute(Run()), Exception);
  // After the failure there is no reset, but reporting is still switched back on and stays on.
  EXPECT_EQ(runtime_.calls, (std::vector<std::string>{"reporting off", "input", "reporting on"}));
  EXPECT_TRUE(runtime_.reporting);
}

// The first run has no profile and so passes empty paste keys; the second uses the profile's paste
// keys, and each run passes the action's own leave-on-clipboard setting.
TEST_F(ActionTypes, ClipboardContentPastesItsOwnSnapshot) {
  TApplicationProfile profile;
  profile.SetAutoInputTextByKeystrokes(true);  // plays no part here
  profile.PasteKeys().Add(kShortcutShift | kVirtualKeyInsert);
  auto& clip = Add<TActionClipboardContent>();
  clip.Snapshot().Formats().Add(UnicodeFormat(u"stored"));
  clip.SetLeaveContentOnClipboard(true);
  clip.Execute(Run());
  runtime_.profile = &profile;
  clip.SetLeaveContentOnClipboard(false);
  clip.Execute(Run());
  // Both runs paste the action's own snapshot by address, and neither one types anything.
  ASSERT_EQ(runtime_.pastes.size(), 2u);
  EXPECT_EQ(runtime_.pastes[0].snapshot, &clip.Snapshot());
  EXPECT_TRUE(runtime_.pastes[0].pasteKeys.Empty());
  EXPECT_TRUE(runtime_.pastes[0].leaveOnClipboard);
  EXPECT_EQ(runtime_.pastes[1].pasteKeys, profile.PasteKeys());
  EXPECT_FALSE(runtime_.pastes[1].leaveOnClipboard);
  EXPECT_EQ(runtime_.calls, (std::vector<std::string>{"paste", "paste"}));
}

// A mail set to the mail client type used here, and auto-correct, make no runtime call when run.
TEST_F(ActionTypes, InertTypesAskNothingOfTheSystem) {
  auto& mail = Add<TActionSendMail>();
  mail.SetMailClientType(TMailClientType::mctOutlook);
  mail.SetRecipients(u"tom");
  auto& autoCorrect = Add<TActionAutoCorrect>();
  // (The multiple clipboard asks for a clip: see its own test.)
  for (TAction* action : std::initializer_list<TAction*>{&mail, &autoCorrect}) {
    action->Execute(Run());
    // Each type returns 0 for this event.
    EXPECT_EQ(action->HandleEvent(1, 0, 0), 0);
  }
  // The log covers every runtime override, so an empty log means neither type asked anything of
  // the system.
  EXPECT_TRUE(runtime_.calls.empty());
}

}  // namespace
}  // namespace quillora
