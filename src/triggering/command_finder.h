#pragma once
// The index from typed command text to actions: 256 buckets by the first byte (ASCII
// letters folded), each sorted case-insensitively, so that every lookup is a bisection.
#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "actions/action_item_list.h"

namespace quillora {

// The case-insensitive form of an 8-bit command: letters of the system code page folded
// to lower case.
std::string FoldCommandCase(std::string_view command);

class TCommandFinder {
 public:
  struct TMatch {
    std::string Command;
    const TActionList* Actions;
  };

  // Indexes every action of a known class with a command, depth first, each action before
  // its children.
  void Build(const TActionList& root);
  void Clear();
  // The actions with exactly that command (ignoring case), in tree order; none for "".
  const TActionList* FindExact(std::string_view command) const;
  // The commands that start with the prefix, in sorted order; all of them when limit <= 0.
  std::vector<TMatch> FindByPrefix(std::string_view prefix, int limit) const;

 private:
  struct TEntry {
    std::string Folded;
    std::string Command;  // as the first action with it spells it
    std::unique_ptr<TActionList> Actions;
  };
  using TBucket = std::vector<TEntry>;

  static size_t BucketOf(std::string_view command);
  const TEntry* Find(const TBucket& bucket, std::string_view folded) const;

  std::array<TBucket, 256> buckets_;
};

}  // namespace quillora
