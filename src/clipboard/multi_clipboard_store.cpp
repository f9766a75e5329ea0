/*
 * Implements clip stores and the manager that links them. A store turns its configured path into a
 * folder, reads and writes the index file through its IClipFiles, and owns a root list holding the
 * category tree and the trash can; it captures and saves only once Load has succeeded. The manager
 * lists stores it does not own, and each store keeps a back pointer to its manager, which both
 * sides clear. A store reaches the clipboard reader, the format profiles and the capture events
 * only through that pointer, so without a manager it throws on reading and returns an empty
 * filter.
 */
#include "clipboard/multi_clipboard_store.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "framework/exception.h"
#include "framework/text_case.h"
#include "framework/ui_exception.h"
#include "persistence/tree_access.h"
#include "persistence/tree_factory.h"

namespace quillora {
namespace {

constexpr char kStorePathPair[] = "StorePath";
constexpr char kRootCategoryNode[] = "RootCategory";

// A backslash or a slash at the end both count, so neither gets a second separator.
bool EndsWithSeparator(const WideString& path) {
  return !path.empty() && (path.back() == u'\\' || path.back() == u'/');
}

WideString IndexErrorText(const char* what, const WideString& indexFile, const WideString& message) {
  return Utf8ToWide(what) + u"\r\n" + indexFile + u"\r\nMessage:\r\n" + message;
}

}  // namespace

// ---- TMultiClipboardFilter

TMultiClipboardFilter::TMultiClipboardFilter(TPathExpander expander, std::unique_ptr<IClipFiles> files,
                                             const IClipClock& clock)
    : expander_(std::move(expander)), files_(std::move(files)), clock_(clock) {
  // rootList_ takes ownership of the root and the trash can; the raw pointers stay for direct
  // access, and SetStore ties the list to this store.
  auto root = std::make_unique<TMultiClipboardCategory>();
  root->SetCaption(u"Categories");
  rootCategory_ = root.get();
  rootList_.Add(std::move(root));
  auto trash = std::make_unique<TMultiClipboardTrashCan>();
  trash->SetCaption(u"Trash Can");
  trashCan_ = trash.get();
  rootList_.Add(std::move(trash));
  rootList_.SetStore(this);
}

TMultiClipboardFilter::~TMultiClipboardFilter() {
  if (manager_) manager_->RemoveStore(*this);
}

void TMultiClipboardFilter::SetStorePath(const WideString& path) {
  storePath_ = path;
  // For example "Clips" becomes "Clips\"; an empty path stays empty, so Load finds no folder.
  if (!storePath_.empty() && !EndsWithSeparator(storePath_)) storePath_ += u'\\';
  // SaveConfig writes the configured form with its variables unexpanded; all file access uses the
  // expanded folder.
  storeFolder_ = expander_ ? expander_(storePath_) : storePath_;
}

WideString TMultiClipboardFilter::IndexFilePath() const { return storeFolder_ + Utf8ToWide(kIndexFileName); }

void TMultiClipboardFilter::SaveConfig(INameValueTree& tree, const INameValueNodePtr& node) const {
  PutWideString(tree, node, kStorePathPair, storePath_);
}

void TMultiClipboardFilter::LoadConfig(INameValueTree& /*tree*/, const INameValueNodePtr& node) {
  // The current path is passed as the fallback when the pair is read.
  SetStorePath(ReadWideString(node->FindPair(kStorePathPair), storePath_));
}

void TMultiClipboardFilter::CreateFolder() const {
  if (storeFolder_.empty()) throw EFileError(u"The clip store has no folder.");
  std::error_code error;
  std::filesystem::create_directories(std::filesystem::path(storeFolder_), error);
  if (error) throw EFileError(u"Cannot create the folder " + storeFolder_ + u": " + Utf8ToWide(error.message()));
}

void TMultiClipboardFilter::Load() {
  // Not configured yet: nothing to read, and nowhere to capture into.
  if (storeFolder_.empty()) return;
  const WideString indexFile = IndexFilePath();
  try {
    CreateFolder();
    // A folder without an index counts as a loaded, empty store, and its first save writes the
    // index.
    if (!files_->Exists(indexFile)) {
      loaded_ = true;
      return;
    }
    INameValueTreePtr tree = files_->OpenTree(indexFile);
    const INameValueNodePtr root = tree->GetRoot();
    // An index with a RootCategory node is read as a header tree; without one, the root list's
    // index is read straight from the tree root.
    if (const INameValueNodePtr node = root->FindNode(kRootCategoryNode))
      rootCategory_->LoadHeaderTree(*tree, node, true);
    else
      rootCategory_->List().LoadIndex(*tree, root);
    // The caption is the program's, whatever an older index says.
    rootCategory_->SetCaption(u"Categories");
    loaded_ = true;
  } catch (const EUIException&) {
    throw;
  } catch (const Exception& error) {
    throw EUIException(IndexErrorText("Can't load Multiple Clipboard from file", indexFile, error.Message()),
                       "Error load Multiple Clipboard");
  }
}

void TMultiClipboardFilter::SaveIndexFile() {
  const WideString indexFile = IndexFilePath();
  try {
    CreateFolder();
    // The index is always written fresh in binary form with a single RootCategory node, the layout
    // Load looks for first.
    INameValueTreePtr tree = CreateNameValueTree("binary");
    INameValueNodePtr node = tree->CreateNode();
    node->SetName(kRootCategoryNode);
    tree->GetRoot()->AddNode(node);
    rootCategory_->SaveHeaderTree(*tree, node, true);
    files_->SaveTree(*tree, indexFile);
  } catch (const EUIException&) {
    throw;
  } catch (const Exception& error) {
    throw EUIException(IndexErrorText("Can't save Multiple Clipboard to file", indexFile, error.Message()),
                       "Error save Multiple Clipboard");
  }
}

void TMultiClipboardFilter::Save() {
  // An unloaded store would otherwise overwrite an unread index with its empty tree.
  if (!loaded_) return;
  SaveIndexFile();
  rootCategory_->List().SaveAllData(true);
}

void TMultiClipboardFilter::EmptyTrash() { trashCan_->DeleteData(); }

bool TMultiClipboardFilter::Capture(const TMultiClipboardInfo& info) {
  if (!loaded_) return false;
  if (!rootCategory_->List().CaptureInto(info)) return false;
  NoteCapture();
  return true;
}

void TMultiClipboardFilter::NoteCapture() {
  // The counter counts 1, 2, 3, 4; on the fourth capture it resets and the index is rewritten.
  if (++captureCounter_ > 3) {
    captureCounter_ = 0;
    SaveIndexFile();
  }
}

// Names are stored upper-cased, so reservations ignore case; a name reserved twice needs two
// releases, because each release erases a single entry.
void TMultiClipboardFilter::ReserveDataFileName(const WideString& name) { reservedNames_.push_back(ToUpperText(name)); }

void TMultiClipboardFilter::ReleaseDataFileName(const WideString& name) {
  const auto found = std::find(reservedNames_.begin(), reservedNames_.end(), ToUpperText(name));
  if (found != reservedNames_.end()) reservedNames_.erase(found);
}

bool TMultiClipboardFilter::DataFileNameReserved(WideStringView name) const {
  return std::find(reservedNames_.begin(), reservedNames_.end(), ToUpperText(name)) != reservedNames_.end();
}

TMultiClipboardMRUList& TMultiClipboardFilter::RecentClips() {
  // The list is rebuilt from the root list on every call, so the returned reference shows the tree
  // as it is now and changes at the next call.
  recentClips_.Rebuild(rootCategory_->List());
  return recentClips_;
}

void TMultiClipboardFilter::ReadClipboard(TMultiClipboard& clip) {
  IClipboardReader* reader = manager_ ? manager_->ClipboardReader() : nullptr;
  if (!reader) throw Exception(u"The clip store is not connected to the clipboard.");
  reader->ReadClipboard(clip);
}

TClipDigest TMultiClipboardFilter::ComputeDigest(const TSystemClipboard& formats) const {
  IClipboardReader* reader = manager_ ? manager_->ClipboardReader() : nullptr;
  if (!reader) throw Exception(u"The clip store is not connected to the clipboard.");
  return reader->ComputeDigest(formats);
}

TClipFormatFilter TMultiClipboardFilter::FormatFilterFor(const WideString& ownerFile) {
  return manager_ ? manager_->FormatFilterFor(ownerFile) : TClipFormatFilter();
}

void TMultiClipboardFilter::CaptureBegin() {
  if (manager_ && manager_->OnCaptureBegin) manager_->OnCaptureBegin();
}

void TMultiClipboardFilter::CaptureEnd(const TMultiClipboard* clip) {
  if (manager_ && manager_->OnCaptureEnd) manager_->OnCaptureEnd(clip);
}

// ---- TMultiClipboardManager

TMultiClipboardManager::~TMultiClipboardManager() {
  // Clears every store's back pointer, so a store that outlives the manager does not call into it
  // from its own destructor.
  for (TMultiClipboardFilter* store : stores_) store->manager_ = nullptr;
}

void TMultiClipboardManager::AddStore(TMultiClipboardFilter& store) {
  // Adding a store to the same manager again changes nothing; a store held by another manager
  // leaves it first, so it belongs to at most one.
  if (store.manager_ == this) return;
  if (store.manager_) store.manager_->RemoveStore(store);
  stores_.push_back(&store);
  store.manager_ = this;
  if (OnStoresChanged) OnStoresChanged();
}

void TMultiClipboardManager::RemoveStore(TMultiClipboardFilter& store) {
  const auto found = std::find(stores_.begin(), stores_.end(), &store);
  if (found == stores_.end()) return;
  stores_.erase(found);
  store.manager_ = nullptr;
  if (OnStoresChanged) OnStoresChanged();
}

void TMultiClipboardManager::SetCaptureDelay(int milliseconds) {
  // A negative value selects the 300 ms default; 0 is kept as given.
  captureDelay_ = milliseconds < 0 ? kDefaultCaptureDelay : milliseconds;
  if (OnCaptureDelayChanged) OnCaptureDelayChanged(captureDelay_);
}

TClipFormatFilter TMultiClipboardManager::FormatFilterFor(const WideString& ownerFile) const {
  TAppClipboardFormatProfileManager* profiles = profiles_;
  // Without profiles or an owner file the empty filter is returned, which takes every format.
  if (!profiles || ownerFile.empty()) return {};
  // Looked up at each format: the configuration page may replace the profiles meanwhile.
  return [profiles, ownerFile](const std::string& name, int32_t predefinedId) {
    return profiles->ProfileFor(ownerFile).IsFormatEnabled(AnsiToWide(name), predefinedId);
  };
}

bool TMultiClipboardManager::CaptureIntoStores(const TMultiClipboardInfo& info) {
  // A copy: a store's capture may run the main window's feedback, which could change the list.
  const std::vector<TMultiClipboardFilter*> stores = stores_;
  for (TMultiClipboardFilter* store : stores)
    if (store->Capture(info)) return true;
  return false;
}

TMultiClipboardManager::TCaptureTarget TMultiClipboardManager::FindCaptureTarget(const TMultiClipboardInfo& info) const {
  for (TMultiClipboardFilter* store : stores_) {
    // Unloaded stores are skipped, just as their Capture refuses every change.
    if (!store->Loaded()) continue;
    if (TMultiClipboardList* list = store->RootCategory().List().CapturingList(info)) return {store, list};
  }
  return {};
}

}  // namespace quillora
