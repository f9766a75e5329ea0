/*
 * Keeps an ordered list of 32-bit shortcut codes in a vector and edits it by position, copies it,
 * moves it to and from a name-value tree, and presses it. ImportCodes appends the child-node
 * integers after the codes already held rather than replacing them, and ExportCodes adds one child
 * node per code. SendAll converts each code to a menu shortcut and passes only nonzero results to
 * the sender.
 */
#include "input/mix_hotkey_combination.h"

#include <stdexcept>

#include "input/shortcut_code.h"

namespace quillora {

void TMixHotkeyCombination::Insert(size_t index, uint32_t code) {
  // An index equal to Count() is allowed and appends at the end; only a larger one throws.
  if (index > codes_.size()) throw std::out_of_range("TMixHotkeyCombination::Insert: index out of range");
  codes_.insert(codes_.begin() + static_cast<std::ptrdiff_t>(index), code);
}

void TMixHotkeyCombination::Delete(size_t index) {
  if (index >= codes_.size()) throw std::out_of_range("TMixHotkeyCombination::Delete: index out of range");
  codes_.erase(codes_.begin() + static_cast<std::ptrdiff_t>(index));
}

void TMixHotkeyCombination::SetSingle(uint32_t code) {
  codes_.assign(1, code);
}

void TMixHotkeyCombination::AssignCodes(const TMixHotkeyCombination& other) {
  if (&other != this) codes_ = other.codes_;
}

void TMixHotkeyCombination::ImportCodes(INameValueTree& tree, const INameValueNodePtr& node) {
  if (!node) return;
  const size_t count = node->NodeCount();
  codes_.reserve(codes_.size() + count);
  for (size_t i = 0; i < count; ++i) codes_.push_back(static_cast<uint32_t>(node->GetNode(i)->GetInt(0)));
}

void TMixHotkeyCombination::ExportCodes(INameValueTree& tree, const INameValueNodePtr& node) const {
  if (!node) return;
  for (const uint32_t code : codes_) {
    INameValueNodePtr child = tree.CreateNode();
    node->AddNode(child);
    child->SetInt(static_cast<int32_t>(code));
  }
}

void TMixHotkeyCombination::SendAll(IShortcutSender& sender) const {
  for (const uint32_t code : codes_)
    if (const uint16_t menuShortcut = ShortcutToMenuShortCut(code)) sender.SendShortCut(menuShortcut);
}

}  // namespace quillora
