#pragma once
// TMixHotkeyCombination: an ordered list of shortcut codes. Application
// profiles use it for their erase and paste keys.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "input/shortcut_sender.h"
#include "persistence/name_value_tree.h"

namespace quillora {

class TMixHotkeyCombination {
 public:
  TMixHotkeyCombination() = default;
  TMixHotkeyCombination(std::initializer_list<uint32_t> codes) : codes_(codes) {}

  size_t Count() const { return codes_.size(); }
  bool Empty() const { return codes_.empty(); }
  // The code at the index (which must be below Count()).
  uint32_t Codes(size_t index) const { return codes_.at(index); }
  void SetCodes(size_t index, uint32_t code) { codes_.at(index) = code; }
  const std::vector<uint32_t>& AllCodes() const { return codes_; }

  void Add(uint32_t code) { codes_.push_back(code); }
  void Insert(size_t index, uint32_t code);
  void Delete(size_t index);
  void Clear() { codes_.clear(); }

  // The first code, 0 when the list is empty.
  uint32_t First() const { return codes_.empty() ? 0 : codes_.front(); }
  // Afterwards the list holds exactly that code.
  void SetSingle(uint32_t code);
  // Afterwards the list is a copy of the other's codes.
  void AssignCodes(const TMixHotkeyCombination& other);

  // Appends the 32-bit integer value (default 0) of every child node of the node, in order.
  void ImportCodes(INameValueTree& tree, const INameValueNodePtr& node);
  // For each code, in order, a new unnamed child node of the node whose own value is the
  // code (its bit pattern as a 32-bit integer).
  void ExportCodes(INameValueTree& tree, const INameValueNodePtr& node) const;

  // Presses every code in order as a menu shortcut; codes of other kinds (double presses,
  // mouse clicks, keys above 0xFF) and 0 send nothing.
  void SendAll(IShortcutSender& sender) const;

  bool operator==(const TMixHotkeyCombination&) const = default;

 private:
  std::vector<uint32_t> codes_;
};

}  // namespace quillora
