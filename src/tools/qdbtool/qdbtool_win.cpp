// qdbtool: the action database from the command line.
//   qdbtool list DB
//   qdbtool export DB FILE [--format binary|xml|zip]
//   qdbtool import DB FILE
//   qdbtool add-text DB COMMAND TEXT [--category NAME]
// Errors go to standard error naming the file (exit 1); a bad command line exits 2. The
// database is opened shared with nobody, so a database a running program holds is refused.
#include <windows.h>

#include <iostream>
#include <string>
#include <vector>

#include "actions/action_item_list.h"
#include "actions/action_types.h"
#include "framework/win/wide_view.h"
#include "persistence/tree_factory.h"
#include "persistence/win/action_database_win.h"

namespace {

using namespace quillora;

constexpr const char* kUsage =
    "usage: qdbtool list DB\n"
    "       qdbtool export DB FILE [--format binary|xml|zip]\n"
    "       qdbtool import DB FILE\n"
    "       qdbtool add-text DB COMMAND TEXT [--category NAME]\n";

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
  TVoduvAduderItemList& Root() { return root_; }
  void Save() {
    if (!storage_.Save(root_)) throw Exception(u"Database file " + storage_.Path() + u" is busy; nothing was saved.");
  }

 private:
  TVoduvAduderStorageCOMCompound storage_;
  TVoduvAduderItemList root_{nullptr, true};
};

void List(TVoduvAduderItemList& list, int depth) {
  for (size_t i = 0; i < list.Count(); ++i) {
    TVoduvAduderItem& action = list[i];
    std::cout << std::string(2 * depth, ' ') << (action.Command().empty() ? "-" : WideToUtf8(AnsiToWide(action.Command())))
              << "\t" << action.TypeName() << "\t" << WideToUtf8(action.ShortDescription()) << "\n";
    if (TVoduvAduderItemList* children = action.ChildrenIfAny()) List(*children, depth + 1);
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
    const TArguments arguments = Parse(rest, {u"category"});
    if (arguments.positional.size() != 3) throw EUsage{};
    TOpenDatabase database(arguments.positional[0], true);
    TVoduvAduderItemList* list = &database.Root();
    const WideString category = arguments.Option(u"category", {});
    if (!category.empty()) {
      const std::string name = WideToAnsi(category);
      TVoduvAduderItem* found = nullptr;
      for (size_t i = 0; i < list->Count() && !found; ++i)
        if ((*list)[i].IsContainer() && (*list)[i].Command() == name) found = &(*list)[i];
      if (!found) {
        auto created = std::make_unique<TVoduvAduderItemCategory>();
        created->NewIdentity();
        created->SetCommand(name);
        created->MarkModified();
        found = &list->Add(std::move(created));
      }
      list = &found->Children();
    }
    auto action = std::make_unique<TVoduvAduderItemSubstituteText>();
    action->NewIdentity();
    action->SetCommand(WideToAnsi(arguments.positional[1]));
    action->SetText(arguments.positional[2]);
    action->SetDescription(arguments.positional[2]);
    action->MarkModified();
    list->Add(std::move(action));
    database.Save();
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
