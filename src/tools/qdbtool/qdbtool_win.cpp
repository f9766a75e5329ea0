// qdbtool: the action database from the command line.
//   qdbtool list DB
//   qdbtool export DB FILE [--format binary|xml|zip]
//   qdbtool import DB FILE
//   qdbtool add-text DB COMMAND TEXT [--category NAME] [--parameters none|optional|required]
//   qdbtool add-autocorrect DB
//   qdbtool autocorrect-add FILE WORD REPLACEMENT [--case-sensitive]
//   qdbtool add-multiclip DB STORE_FOLDER [--command COMMAND] [--category NAME[:RULE,...]]...
// add-multiclip adds a multiple clipboard action keeping its clips in STORE_FOLDER and
// creates (or, by name, updates) categories in that store's index, in the order given. A
// RULE is types=T+T... (text, html, rtf, image, files, others), duplicates, manual (no
// automatic capture), count=N, age=MINUTES, disk=KB (the purge), include=PROGRAM or
// exclude=PROGRAM (a full path; may be given more than once).
// Errors go to standard error naming the file (exit 1); a bad command line exits 2. The
// database is opened shared with nobody, so a database a running program holds is refused.
// Every command reads and checks everything it will touch (the database, an imported file,
// a clip store's index) before it writes anything.
#include <windows.h>

#include <algorithm>
#include <iostream>
#include <string>
#include <vector>

#include "actions/action_item_list.h"
#include "actions/action_types.h"
#include "autocorrect/autocorrect.h"
#include "clipboard/multi_clipboard_store.h"
#include "framework/file_stream.h"
#include "framework/win/wide_view.h"
#include "persistence/tree_factory.h"
#include "actions/win/action_database_win.h"

namespace {

using namespace quillora;

constexpr const char* kUsage =
    "usage: qdbtool list DB\n"
    "       qdbtool export DB FILE [--format binary|xml|zip]\n"
    "       qdbtool import DB FILE\n"
    "       qdbtool add-text DB COMMAND TEXT [--category NAME] [--parameters none|optional|required]\n"
    "       qdbtool add-autocorrect DB\n"
    "       qdbtool autocorrect-add FILE WORD REPLACEMENT [--case-sensitive]\n"
    "       qdbtool add-multiclip DB STORE_FOLDER [--command COMMAND] [--category NAME[:RULE,...]]...\n"
    "         RULE: types=text+html+rtf+image+files+others, duplicates, manual, count=N,\n"
    "               age=MINUTES, disk=KB, include=PROGRAM, exclude=PROGRAM\n";

struct EUsage {};

// The arguments after the command, with "--name value" options taken out.
struct TArguments {
  std::vector<WideString> positional;
  std::vector<std::pair<WideString, WideString>> options;

  WideString Option(const WideString& name, const WideString& otherwise) const {
    for (const auto& [key, value] : options)
      if (key == name) return value;
    return otherwise;
  }
};

TArguments Parse(const std::vector<WideString>& words, const std::vector<WideString>& allowedOptions) {
  TArguments arguments;
  for (size_t i = 0; i < words.size(); ++i) {
    if (words[i].starts_with(u"--")) {
      const WideString name = words[i].substr(2);
      if (std::find(allowedOptions.begin(), allowedOptions.end(), name) == allowedOptions.end() || i + 1 == words.size())
        throw EUsage{};
      arguments.options.emplace_back(name, words[++i]);
    } else {
      arguments.positional.push_back(words[i]);
    }
  }
  return arguments;
}

// An open database with its actions loaded; bodies come from it while it lives.
class TOpenDatabase {
 public:
  TOpenDatabase(const WideString& path, bool create) : storage_(path) {
    storage_.Open(create);
    storage_.LoadIndex(root_);
    SetActionBodyStore(&storage_);
  }
  ~TOpenDatabase() { SetActionBodyStore(nullptr); }
  TActionList& Root() { return root_; }
  void Save() {
    if (!storage_.Save(root_)) throw Exception(u"Database file " + storage_.Path() + u" is busy; nothing was saved.");
  }

 private:
  TActionDatabaseFile storage_;
  TActionList root_{nullptr, true};
};

void List(TActionList& list, int depth) {
  for (size_t i = 0; i < list.Count(); ++i) {
    TAction& action = list[i];
    std::cout << std::string(2 * depth, ' ') << (action.Command().empty() ? "-" : WideToUtf8(AnsiToWide(action.Command())))
              << "\t" << action.TypeName() << "\t" << WideToUtf8(action.ShortDescription()) << "\tused "
              << action.UsageCount() << "\n";
    if (TActionList* children = action.ChildrenIfAny()) List(*children, depth + 1);
  }
}

std::vector<WideString> Split(const WideString& text, char16_t separator) {
  std::vector<WideString> parts;
  size_t start = 0;
  for (size_t end; (end = text.find(separator, start)) != WideString::npos; start = end + 1)
    parts.push_back(text.substr(start, end - start));
  parts.push_back(text.substr(start));
  return parts;
}

int32_t RuleNumber(const WideString& value) {
  if (value.empty() || value.size() > 9 || value.find_first_not_of(u"0123456789") != WideString::npos) throw EUsage{};
  return std::stoi(WideToUtf8(value));
}

// One "--category NAME[:RULE,...]" of add-multiclip: the category of that caption among the
// root's, created when missing, gets the rules.
void ApplyCategoryOption(TMultiClipboardFilter& store, const WideString& option) {
  const size_t colon = option.find(u':');
  const WideString name = option.substr(0, colon);
  if (name.empty()) throw EUsage{};
  TMultiClipboardList& root = store.RootCategory().List();
  TMultiClipboardCategory* category = nullptr;
  for (TMultiClipboardCategory* child : root.ChildCategories())
    if (child->GetCaption() == name) category = child;
  if (!category) {
    auto created = std::make_unique<TMultiClipboardCategory>();
    created->SetCaption(name);
    category = static_cast<TMultiClipboardCategory*>(&root.Add(std::move(created)));
  }
  TMultiClipboardList& list = category->List();
  if (colon == WideString::npos) return;
  for (const WideString& rule : Split(option.substr(colon + 1), u',')) {
    const size_t equals = rule.find(u'=');
    const WideString key = rule.substr(0, equals);
    const WideString value = equals == WideString::npos ? WideString() : rule.substr(equals + 1);
    if (key == u"duplicates") {
      list.SetOptions(list.Options() | kListAllowDuplicates);
    } else if (key == u"manual") {
      list.SetOptions(list.Options() & ~kListAutoCapture);
    } else if (key == u"types") {
      static const std::pair<const char16_t*, uint8_t> kTypes[] = {{u"others", kContentOthers}, {u"html", kContentHtml},
                                                                    {u"rtf", kContentRtf},       {u"text", kContentText},
                                                                    {u"image", kContentImage},   {u"files", kContentFiles}};
      uint8_t mask = 0;
      for (const WideString& type : Split(value, u'+')) {
        const auto found = std::find_if(std::begin(kTypes), std::end(kTypes), [&](const auto& t) { return type == t.first; });
        if (found == std::end(kTypes)) throw EUsage{};
        mask |= static_cast<uint8_t>(1u << found->second);
      }
      list.SetContentTypes(mask);
    } else if (key == u"count") {
      list.SetPurgeType(TClipPurgeType::ByCount);
      list.SetMaxCount(RuleNumber(value));
    } else if (key == u"age") {
      list.SetPurgeType(TClipPurgeType::ByAge);
      list.SetMaxAgeMinutes(RuleNumber(value));
    } else if (key == u"disk") {
      list.SetPurgeType(TClipPurgeType::ByDiskUsage);
      list.SetMaxDiskUsageKb(RuleNumber(value));
    } else if (key == u"include" && !value.empty()) {
      list.IncludedPrograms().Add(value);
    } else if (key == u"exclude" && !value.empty()) {
      list.ExcludedPrograms().Add(value);
    } else {
      throw EUsage{};
    }
  }
}

int Run(const std::vector<WideString>& words) {
  if (words.empty()) throw EUsage{};
  const WideString command = words[0];
  const std::vector<WideString> rest(words.begin() + 1, words.end());
  if (command == u"list") {
    const TArguments arguments = Parse(rest, {});
    if (arguments.positional.size() != 1) throw EUsage{};
    TOpenDatabase database(arguments.positional[0], false);
    List(database.Root(), 0);
  } else if (command == u"export") {
    const TArguments arguments = Parse(rest, {u"format"});
    if (arguments.positional.size() != 2) throw EUsage{};
    const WideString format = arguments.Option(u"format", u"binary");
    INameValueTreePtr tree = CreateNameValueTree(format == u"zip" ? "singlezip" : WideToUtf8(format));
    if (!tree || format == u"singlezip") throw EUsage{};
    TOpenDatabase database(arguments.positional[0], false);
    database.Root().SaveFull(*tree, tree->GetRoot());
    tree->SaveToFile(arguments.positional[1]);
  } else if (command == u"import") {
    const TArguments arguments = Parse(rest, {});
    if (arguments.positional.size() != 2) throw EUsage{};
    INameValueTreePtr tree = OpenNameValueTree(arguments.positional[1]);
    TOpenDatabase database(arguments.positional[0], true);
    database.Root().LoadFull(*tree, tree->GetRoot());
    database.Save();
  } else if (command == u"add-text") {
    const TArguments arguments = Parse(rest, {u"category", u"parameters"});
    if (arguments.positional.size() != 3) throw EUsage{};
    const WideString parameters = arguments.Option(u"parameters", u"none");
    if (parameters != u"none" && parameters != u"optional" && parameters != u"required") throw EUsage{};
    TOpenDatabase database(arguments.positional[0], true);
    TActionList* list = &database.Root();
    const WideString category = arguments.Option(u"category", {});
    if (!category.empty()) {
      const std::string name = WideToAnsi(category);
      TAction* found = nullptr;
      for (size_t i = 0; i < list->Count() && !found; ++i)
        if (dynamic_cast<TActionCategory*>(&(*list)[i]) && (*list)[i].Command() == name) found = &(*list)[i];
      if (!found) {
        auto created = std::make_unique<TActionCategory>();
        created->NewIdentity();
        created->SetCommand(name);
        created->MarkModified();
        found = &list->Add(std::move(created));
      }
      list = &found->Children();
    }
    auto action = std::make_unique<TActionSubstituteText>();
    action->NewIdentity();
    action->SetCommand(WideToAnsi(arguments.positional[1]));
    action->SetText(arguments.positional[2]);
    action->SetDescription(arguments.positional[2]);
    action->SetParameterMode(parameters == u"required"   ? TParameterMode::Required
                             : parameters == u"optional" ? TParameterMode::Optional
                                                         : TParameterMode::None);
    action->MarkModified();
    list->Add(std::move(action));
    database.Save();
  } else if (command == u"add-autocorrect") {
    // The action whose presence switches auto-correct on.
    const TArguments arguments = Parse(rest, {});
    if (arguments.positional.size() != 1) throw EUsage{};
    TOpenDatabase database(arguments.positional[0], true);
    auto action = std::make_unique<TActionAutoCorrect>();
    action->NewIdentity();
    action->MarkModified();
    database.Root().Add(std::move(action));
    database.Save();
  } else if (command == u"add-multiclip") {
    const TArguments arguments = Parse(rest, {u"category", u"command"});
    if (arguments.positional.size() != 2) throw EUsage{};
    {
      // A bad rule is refused before the store or the database is touched.
      TMultiClipboardFilter unsaved;
      for (const auto& [name, value] : arguments.options)
        if (name == u"category") ApplyCategoryOption(unsaved, value);
    }
    auto action = std::make_unique<TActionMultipleClipboard>();
    // The command that opens the clip selector, when one is given.
    action->SetCommand(WideToAnsi(arguments.Option(u"command", u"")));
    TMultiClipboardFilter& store = action->Store();
    store.SetStorePath(arguments.positional[1]);
    // The categories live in the store's own index, next to its clips; an existing store
    // keeps its clips. Its index is read (a damaged one refused) before anything is written.
    if (FileExists(store.IndexFilePath())) store.Load();
    for (const auto& [name, value] : arguments.options)
      if (name == u"category") ApplyCategoryOption(store, value);
    // A database the running program holds is refused before its clip store is changed.
    TOpenDatabase database(arguments.positional[0], true);
    store.SaveIndexFile();
    action->NewIdentity();
    action->MarkModified();
    database.Root().Add(std::move(action));
    database.Save();
  } else if (command == u"autocorrect-add") {
    // An entry of an auto-correct list file (created when missing).
    std::vector<WideString> words = rest;
    const bool caseSensitive = std::erase(words, WideString(u"--case-sensitive")) > 0;
    const TArguments arguments = Parse(words, {});
    if (arguments.positional.size() != 3) throw EUsage{};
    TAutoCorrectManager list;
    list.LoadFromFile(arguments.positional[0]);
    list.Items().Add(
        std::make_unique<TAutoCorrectItem>(arguments.positional[1], arguments.positional[2], caseSensitive));
    list.SaveToFile(arguments.positional[0]);
  } else {
    throw EUsage{};
  }
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  SetConsoleOutputCP(CP_UTF8);
  std::vector<WideString> words;
  for (int i = 1; i < argc; ++i) words.push_back(FromWin(argv[i]));
  try {
    RegisterActionTypes();
    const int status = Run(words);
    std::cout.flush();
    return status;
  } catch (const EUsage&) {
    std::cerr << kUsage;
    return 2;
  } catch (const std::exception& error) {
    std::cout.flush();
    std::cerr << "qdbtool: " << error.what() << "\n";
    return 1;
  }
}
