#pragma once
// Two lists of texts kept in step: entry i of one belongs to entry i of the other (a
// caption and its value, a name and its file).
#include <cstddef>
#include <stdexcept>
#include <vector>

#include "framework/wide_string.h"

namespace quillora {

class TTwinStringList {
 public:
  void Add(WideString text, WideString twin) {
    strList_.push_back(std::move(text));
    twinList_.push_back(std::move(twin));
  }
  void Clear() {
    strList_.clear();
    twinList_.clear();
  }
  size_t Count() const { return strList_.size(); }
  const WideString& Str(size_t index) const { return strList_.at(index); }
  const WideString& Twin(size_t index) const { return twinList_.at(index); }
  const std::vector<WideString>& StrList() const { return strList_; }
  const std::vector<WideString>& TwinList() const { return twinList_; }

 private:
  std::vector<WideString> strList_;
  std::vector<WideString> twinList_;
};

}  // namespace quillora
