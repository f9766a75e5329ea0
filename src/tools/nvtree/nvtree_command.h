#pragma once
// nvtree: prints and converts name-value tree files of any format.
//   nvtree dump FILE
//   nvtree convert --to binary|xml|singlezip IN OUT
#include <ostream>
#include <vector>

#include "framework/wide_string.h"

namespace quillora {

// Returns the process exit status: 0 done, 1 failed (message on err), 2 bad usage.
int RunNvTree(const std::vector<WideString>& arguments, std::ostream& out, std::ostream& err);

}  // namespace quillora
