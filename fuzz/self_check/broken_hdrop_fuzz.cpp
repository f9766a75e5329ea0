// The fuzz step's own check: a copy of the file-list reader with its end-of-block checks
// taken out. It is built only for this check, never linked into the program; the fuzz step
// must find its fault from the file-list seeds within its time, or the step itself is
// broken (sanitizers, options, corpus).
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

uint32_t ReadUInt32(const uint8_t* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

// As TClipboardFormatHDrop::LoadFromMemory, but trusting the header's offset and reading
// wide names up to their terminator wherever it is.
std::vector<std::u16string> BrokenFileList(const uint8_t* bytes, size_t size) {
  std::vector<std::u16string> files;
  if (size < 20) return files;
  const bool wide = ReadUInt32(bytes + 16) != 0;
  size_t pos = ReadUInt32(bytes);
  if (!wide) return files;
  while (true) {
    std::u16string name;
    for (;; pos += 2) {
      const auto c = static_cast<char16_t>(bytes[pos] | bytes[pos + 1] << 8);
      if (c == 0) break;
      name.push_back(c);
    }
    pos += 2;
    if (name.empty()) return files;
    files.push_back(std::move(name));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // The same layout as the clipboard formats' target: a format byte, then the block.
  const std::vector<uint8_t> block(data + 1, data + size);
  (void)BrokenFileList(block.data(), block.size());
  return 0;
}
