// "AppProfiles.dat" (any tree format): the application profiles with their key lists. The
// program writes them as XML, which needs the Windows XML engine; here they are written by
// the same per-profile calls into a binary tree, read again and written to the same bytes.
#include "fuzz_support.h"
#include "input/application_profiles.h"
#include "persistence/binary_tree.h"
#include "persistence/published_properties.h"

using namespace quillora;
using namespace quillora::fuzzing;

namespace {

INameValueNodePtr AddNode(INameValueTree& tree, const INameValueNodePtr& parent, const char* name) {
  INameValueNodePtr node = tree.CreateNode();
  node->SetName(name);
  parent->AddNode(node);
  return node;
}

// The layout of SaveProfiles.
TBytes Written(TApplicationProfileManager& manager) {
  TBinaryNameValueTree tree;
  const INameValueNodePtr list = AddNode(tree, tree.GetRoot(), "profiles");
  for (const auto& profile : manager.Profiles()) {
    INameValueNodePtr node = tree.CreateNode();
    list->AddNode(node);
    SaveProperties(*profile, tree, node);
    profile->EraseKeys().ExportCodes(tree, AddNode(tree, node, "ClearCommandKeys"));
    profile->PasteKeys().ExportCodes(tree, AddNode(tree, node, "PasteKeys"));
  }
  return tree.SaveToBytes();
}

std::optional<TBytes> LoadAndWrite(const std::filesystem::path& file, const TBytes& bytes, bool mayFail) {
  TApplicationProfileManager manager;
  manager.SetEnvironmentExpander([](const WideString& text) { return text; });
  manager.LoadProfiles(Wide(file));
  FUZZ_CHECK(ReadFile(file) == bytes);
  if (manager.LastLoadFailed()) {
    FUZZ_CHECK(mayFail);
    FUZZ_CHECK(manager.Profiles().empty());
    // The damaged file is not written over while nothing changed.
    FUZZ_CHECK(!manager.SaveProfiles(Wide(file)));
    return std::nullopt;
  }
  (void)manager.FindProfileIndexForPath(u"C:\\Program Files\\Editor\\editor.exe");
  return Written(manager);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::filesystem::path file = FreshWorkFolder() / "AppProfiles.dat";
  WriteFile(file, data, size);
  const std::optional<TBytes> first = LoadAndWrite(file, TBytes(data, data + size), true);
  if (!first) return 0;
  WriteFile(file, first->data(), first->size());
  FUZZ_CHECK(LoadAndWrite(file, *first, false) == first);
  return 0;
}
