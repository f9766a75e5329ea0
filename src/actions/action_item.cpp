/*
 * Implements an action's two-part life. The header (command, shortcut, short description, usage
 * count, identity, parameter mode) is read and written with the tree index. The body is fetched
 * from the current body store on first use through EnsureBodyLoaded and written back by StoreBody
 * or UnloadBody. Load, save and copy steps are reported through Notify to the manager, which is
 * reached through the owning list. The full form used for copies packs header and body into one
 * node, and the loaded copy gets a fresh identity, so it never shares a stored body record with
 * its source.
 */
#include "actions/action_item.h"

#include "actions/action_item_list.h"
#include "actions/parameter_substitution.h"
#include "framework/exception.h"
#include "input/shortcut_code.h"
#include "persistence/binary_tree.h"
#include "persistence/tree_access.h"
#include "persistence/value_encoding.h"

namespace quillora {

namespace {

constexpr char kClassIdPair[] = "ClassID";
constexpr char kChildrenInIndex[] = "ss";
constexpr char kChildrenInCopy[] = "Children";
constexpr size_t kShortDescriptionLength = 100;
constexpr size_t kShortFirstLine = 50;
constexpr size_t kCompactCaptionLength = 15;

// Cutting UTF-16 text can split a surrogate pair; the helper below drops a dangling first half
// left at the end.
bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }

void DropLoneHighSurrogate(WideString& text) {
  if (!text.empty() && IsHighSurrogate(text.back())) text.pop_back();
}

// The identity is stored as its raw bytes; LoadHeader accepts it back only when the stored size
// matches.
void PutGuid(INameValueTree& tree, const INameValueNodePtr& node, const std::string& name, const TGuid& guid) {
  PutData(tree, node, name, guid.Bytes.data(), guid.Bytes.size());
}

}  // namespace

// Example: "Hello\rWorld\rMore" has its first break at 5, and 6 < 50, so the text is cut after the
// second break: "Hello\rWorld\r" (12 characters). A first break at 60 gives 61 characters, and no
// break at all gives the first 100.
WideString ShortDescriptionOf(const WideString& description) {
  const size_t firstBreak = description.find(u'\r');
  size_t length = kShortDescriptionLength;
  if (firstBreak != WideString::npos) {
    // Two short lines are kept together, with the break that ends the second.
    if (firstBreak + 1 < kShortFirstLine) {
      const size_t secondBreak = description.find(u'\r', firstBreak + 1);
      length = secondBreak == WideString::npos ? description.size() : secondBreak + 1;
    } else {
      length = firstBreak + 1;
    }
  }
  WideString shortDescription = description.substr(0, std::min(length, description.size()));
  DropLoneHighSurrogate(shortDescription);
  return shortDescription;
}

// ---- construction ----

// An action joins the body cache when its body is first loaded: a database holds thousands
// of actions, and most bodies are never loaded in a run.
TAction::TAction() { Notify(TItemNotification::Created); }

// The removal notice comes after the cache lets go, while ownerList_ still leads to the manager.
TAction::~TAction() {
  children_.reset();  // the children go first, while their parent is still whole
  ActionBodyCache().Unregister(*this);
  Notify(TItemNotification::Removed);
}

// Built once; at this level only EraseInputCommand is published, and subclasses' tables come from
// their own overrides.
const TPropertyTable& TAction::ItemProperties() {
  static const TPropertyTable table =
      TPropertyTable::Of<TAction>().Ordinal("EraseInputCommand", &TAction::eraseInputCommand_);
  return table;
}

const TPropertyTable& TAction::PublishedProperties() const { return ItemProperties(); }

// ---- parameters ----

WideString TAction::SubstituteParameters(const WideString& text, const IRunParameters* parameters) {
  // The checks run in order. With no mode the text is untouched. With Required and no parameter
  // text it is left as typed. Text without '%' skips the substitution work. Otherwise, with
  // Optional and no parameters object, every placeholder becomes empty.
  if (parameterMode_ == TParameterMode::None) return text;
  static const WideString kNoParameters;
  const WideString& parameterText = parameters ? parameters->ParameterText() : kNoParameters;
  if (parameterMode_ == TParameterMode::Required && parameterText.empty()) return text;
  if (text.find(u'%') == WideString::npos) return text;
  return SubstitutePlaceholders(
      text, parameterText, [parameters](int index) { return parameters ? parameters->Parameter(index) : WideString(); },
      [this](const WideString& value) { return TransformParameter(value); });
}

// ---- tree ----

IActionManager* TAction::Manager() const { return ownerList_ ? ownerList_->Manager() : nullptr; }

// Created on demand as an owning list with no manager of its own; ownerAction_ lets its Manager()
// climb up through this action.
TActionList& TAction::Children() {
  if (!children_) {
    children_ = std::make_unique<TActionList>(nullptr, true);
    children_->ownerAction_ = this;
  }
  return *children_;
}

// A container counts as having children even when empty, so the selector still offers to open it.
bool TAction::HasChildren() const { return (children_ && !children_->Empty()) || IsContainer(); }

void TAction::Notify(TItemNotification notification) {
  // An action not yet in a list has no manager, and its notices go nowhere.
  if (IActionManager* manager = Manager()) manager->ItemNotification(*this, notification);
}

// ---- body ----

const WideString& TAction::Description() {
  EnsureBodyLoaded();
  return description_;
}

void TAction::SetDescription(const WideString& text) {
  description_ = text;
  shortDescription_ = ShortDescriptionOf(text);
}

// bodyLoading_ stops re-entry, since LoadBody and SaveBody reach Description(), which calls back
// here. With no store, a null identity or nothing stored, the action is still marked loaded with
// its defaults.
void TAction::EnsureBodyLoaded() {
  if (bodyLoaded_ || bodyLoading_) return;
  bodyLoading_ = true;
  try {
    IActionBodyStore* store = CurrentActionBodyStore();
    INameValueTreePtr body = store && !identity_.IsNull() ? store->LoadBody(identity_) : nullptr;
    if (body) {
      LoadBody(*body, body->GetRoot());
      Notify(TItemNotification::BodyLoaded);
    }
  } catch (...) {
    // Not loaded: a later save must not write these defaults over the stored body.
    bodyLoading_ = false;
    throw;
  }
  bodyLoading_ = false;
  bodyLoaded_ = true;
  // The action is registered with the cache only once it is marked loaded, so the cache can later
  // unload it.
  ActionBodyCache().NotifyLoadedRegistering(*this);
}

// Without a store nothing happens and the modified mark stays set. Loading first makes sure
// unloaded defaults never overwrite the stored body.
void TAction::StoreBody() {
  IActionBodyStore* store = CurrentActionBodyStore();
  if (!store) return;
  EnsureBodyLoaded();
  // An action that never had an identity gets one, so that no two share a record.
  if (identity_.IsNull()) identity_ = NewGuid();
  TBinaryNameValueTree body;
  SaveBody(body, body.GetRoot());
  Notify(TItemNotification::BodySaved);
  store->StoreBody(identity_, body);
  // Reached only when the store's write returned; if it throws, the action stays modified.
  modified_ = false;
}

// Clearing bodyLoaded_ before ReleaseBody means the next Description() or save reloads from the
// store.
void TAction::UnloadBody() {
  if (!bodyLoaded_) return;
  if (modified_) StoreBody();
  bodyLoaded_ = false;
  ReleaseBody();
  ActionBodyCache().NotifyUnloaded(*this);
}

// A body change can alter what the manager indexes, so it rebuilds at once unless a bulk update
// holds it back.
void TAction::MarkModified() {
  modified_ = true;
  if (IActionManager* manager = Manager()) manager->RebuildIndexes();
}

// Marked loaded so that EnsureBodyLoaded doesn't look up the new identity, under which nothing is
// stored yet.
void TAction::NewIdentity() {
  identity_ = NewGuid();
  bodyLoaded_ = true;
}

void TAction::SaveBody(INameValueTree& tree, const INameValueNodePtr& node) {
  SaveProperties(*this, tree, node);
  WriteWideText(Description(), "DescriptionW", tree, node);
}

// Older files keep the description as ANSI text under "Description"; it is read only when the wide
// form is missing or empty.
void TAction::LoadBody(INameValueTree& tree, const INameValueNodePtr& node) {
  LoadProperties(*this, tree, node);
  WideString description = ReadWideText("DescriptionW", tree, node);
  if (description.empty()) description = AnsiToWide(ReadAnsiText("Description", tree, node));
  SetDescription(description);
}

// ---- header ----

void TAction::SaveHeader(INameValueTree& tree, const INameValueNodePtr& node) {
  PutString(tree, node, "cmd_", command_);
  WriteWideText(shortDescription_, "sdW_", tree, node);
  PutInt(tree, node, "sc_", static_cast<int32_t>(shortcut_));
  PutInt(tree, node, "uc_", static_cast<int32_t>(usageCount_));
  PutGuid(tree, node, "id_", identity_);
  PutInt(tree, node, "pt_", static_cast<int32_t>(parameterMode_));
}

// Missing pairs give an empty command and zeros, so an old header loads with no shortcut, no uses
// and no parameter mode.
void TAction::LoadHeader(INameValueTree& tree, const INameValueNodePtr& node) {
  command_ = ReadString(node->FindPair("cmd_"), "");
  shortDescription_ = ReadWideText("sdW_", tree, node);
  if (shortDescription_.empty()) shortDescription_ = AnsiToWide(ReadAnsiText("sd_", tree, node));
  shortcut_ = static_cast<uint32_t>(ReadInt(node->FindPair("sc_"), 0));
  usageCount_ = static_cast<uint32_t>(ReadInt(node->FindPair("uc_"), 0));
  parameterMode_ = static_cast<TParameterMode>(ReadInt(node->FindPair("pt_"), 0));
  const INameValuePairPtr id = node->FindPair("id_");
  if (id && id->GetSize() == identity_.Bytes.size()) {
    id->GetData(identity_.Bytes.data());
  }
  // Without an identity of its own the action would share the body record of every other
  // such action: it gets a fresh one.
  if (identity_.IsNull()) identity_ = NewGuid();
}

// ---- stored forms ----

void TAction::SaveHeaderTree(INameValueTree& tree, const INameValueNodePtr& node, bool withChildren) {
  // Children go into an "ss" node only in the index form; the full form writes its own "Children"
  // node.
  SaveHeader(tree, node);
  Notify(TItemNotification::HeaderSaved);
  if (withChildren && HasChildren()) {
    INameValueNodePtr children = tree.CreateNode();
    children->SetName(kChildrenInIndex);
    node->AddNode(children);
    Children().SaveHeaders(tree, children);
  }
}

void TAction::LoadHeaderTree(INameValueTree& tree, const INameValueNodePtr& node, bool withChildren) {
  LoadHeader(tree, node);
  Notify(TItemNotification::Loaded);
  if (withChildren) {
    if (INameValueNodePtr children = node->FindNode(kChildrenInIndex)) Children().LoadHeaders(tree, children);
  }
}

// The body is loaded before anything is written, so the copy carries the stored body and not
// defaults. Header and body share one node.
void TAction::SaveFull(INameValueTree& tree, const INameValueNodePtr& node) {
  EnsureBodyLoaded();
  SaveHeaderTree(tree, node, false);
  SaveBody(tree, node);
  Notify(TItemNotification::BodySaved);
  Notify(TItemNotification::CopiedOut);
  if (HasChildren()) {
    INameValueNodePtr children = tree.CreateNode();
    children->SetName(kChildrenInCopy);
    node->AddNode(children);
    Children().SaveFull(tree, children);
  }
}

// The copy is marked modified and given a new identity after loading. Its body is then written
// under its own record on the next store, and the identity read from the copy is dropped.
void TAction::LoadFull(INameValueTree& tree, const INameValueNodePtr& node) {
  LoadHeaderTree(tree, node, false);
  LoadBody(tree, node);
  Notify(TItemNotification::BodyLoaded);
  modified_ = true;
  NewIdentity();
  ActionBodyCache().NotifyLoadedRegistering(*this);
  Notify(TItemNotification::CopiedIn);
  if (HasChildren()) {
    if (INameValueNodePtr children = node->FindNode(kChildrenInCopy)) Children().LoadFull(tree, children);
  }
}

// ---- texts ----

void TAction::GetInfo(const TInfoLineSink& addLine) {
  // The description is part of the body, so it is loaded before the lines are built; each line is
  // sent as a complete one.
  EnsureBodyLoaded();
  const WideString notSpecified = u"[not specified]";
  addLine(u"Type:\t\t\t" + AnsiToWide(TypeName()), true);
  addLine(u"Command:\t\t" + (command_.empty() ? notSpecified : AnsiToWide(command_)), true);
  addLine(u"Shortcut key:\t\t" + (shortcut_ == 0 ? notSpecified : ShortcutText(shortcut_)), true);
  if (Capabilities() & kDescriptionInInfo)
    addLine(u"Description:\t\t" + (description_.empty() ? notSpecified : description_), true);
}

// Example: command "go" gives "[go]". Without a command, the short description is cut to 15
// characters when compact and then at its first break. If that leaves nothing, the caption is
// "[none]".
WideString TAction::SelectorCaption(bool compact) const {
  WideString caption = command_.empty() ? shortDescription_ : u"[" + AnsiToWide(command_) + u"]";
  if (compact && caption.size() > kCompactCaptionLength) caption.resize(kCompactCaptionLength);
  const size_t lineBreak = caption.find(u'\r');
  if (lineBreak != WideString::npos) caption.resize(lineBreak);
  if (caption.empty()) caption = u"[none]";
  DropLoneHighSurrogate(caption);
  return caption;
}

TSelectorEntry TAction::CreateSelectorEntry(bool compact) {
  return {this, SelectorCaption(compact), shortDescription_, HasChildren()};
}

// ---- the category ----

const TActionClass& TActionCategory::StaticClass() {
  static const TActionClass actionClass{TGuid::FromString("{53D944F6-4F43-49DE-8E87-21AD978771EE}"), "Category",
                                        [] { return std::make_unique<TActionCategory>(); }};
  return actionClass;
}

}  // namespace quillora
