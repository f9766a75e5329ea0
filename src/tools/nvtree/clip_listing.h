#pragma once
// "nvtree clips FOLDER": the clips of a multiple clipboard store as its index lists them
// (category, caption, capture time, data file and its size), read without changing anything.
#include <ostream>

#include "framework/wide_string.h"

namespace quillora {

// Prints the store's category tree; raises when the folder holds no store index.
void ListClipStore(const WideString& folder, std::ostream& out);

// "2007-03-14 09:30:05 UTC" for a FILETIME value (100-ns units since 1601, UTC).
std::string FormatClipTime(int64_t fileTime);

}  // namespace quillora
