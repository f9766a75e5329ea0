/*
 * Renders a tree as indented text, first its meta node and then its root, each walked depth first
 * by DumpNode: a node's line, its pairs one level deeper, then its child nodes. Byte values go
 * through DescribeBytes, which tries forms in a fixed order: empty, 8-bit text, UTF-16 text, a 4-
 * or 8-byte integer, a single byte, and otherwise hexadecimal capped at 64 bytes. XML values are
 * quoted as text instead, and XML nodes get no value on their own line.
 */
#include "tools/nvtree/tree_text_dump.h"

#include <cstdio>

#include "persistence/tree_access.h"
#include "persistence/value_encoding.h"

namespace quillora {

namespace {

constexpr size_t kMaxHexBytes = 64;

std::string Quoted(const WideString& text) {
  std::string out = "\"";
  // Escapes act on UTF-8 bytes; bytes of multibyte sequences are all 0x80 or above, so they never
  // match these cases and pass through unchanged.
  for (char c : WideToUtf8(text)) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      case '\n': out += "\\n"; break;
      default: out += c;
    }
  }
  return out + "\"";
}

bool IsReadableUnit(char16_t c) { return c >= 0x20 || c == u'\t' || c == u'\r' || c == u'\n'; }

// Readable, and mostly ASCII: a few accented letters are text, a run of 0xFF bytes is a number.
bool IsAnsiText(const std::vector<uint8_t>& bytes) {
  size_t ascii = 0;
  for (uint8_t b : bytes) {
    // Control bytes other than tab, CR and LF, and 0x7F, rule out text; 0x80 to 0xFF pass this
    // test.
    if (!IsReadableUnit(b) || b == 0x7F) return false;
    if (b < 0x80) ++ascii;
  }
  // At least half must be ASCII: 41 E9 passes with 1 of 2, FF FF FF FF fails with 0 of 4.
  return ascii * 2 >= bytes.size();
}

void AppendLine(std::string& out, int depth, const std::string& text) {
  out.append(static_cast<size_t>(depth) * 4, ' ');
  out += text;
  out += '\n';
}

std::string Label(const std::string& name) { return name.empty() ? "(unnamed)" : WideToUtf8(AnsiToWide(name)); }

std::string ValueOf(const INameValuePair& item, bool valuesAreTexts) {
  if (valuesAreTexts) return Quoted(item.GetWideString(u""));
  return DescribeBytes(DataOf(item));
}

void DumpNode(std::string& out, const INameValueNode& node, int depth, bool valuesAreTexts) {
  std::string line = Label(node.GetName());
  // Node values appear only for byte formats.
  if (node.GetSize() > 0 && !valuesAreTexts) line += " = " + ValueOf(node, valuesAreTexts);
  AppendLine(out, depth, line);
  for (size_t i = 0; i < node.PairCount(); ++i) {
    const INameValuePairPtr pair = node.GetPair(i);
    AppendLine(out, depth + 1, Label(pair->GetName()) + " = " + ValueOf(*pair, valuesAreTexts));
  }
  for (size_t i = 0; i < node.NodeCount(); ++i) DumpNode(out, *node.GetNode(i), depth + 1, valuesAreTexts);
}

}  // namespace

std::string DescribeBytes(const std::vector<uint8_t>& bytes) {
  if (bytes.empty()) return "(empty)";
  if (IsAnsiText(bytes)) return Quoted(AnsiToWide(std::string(bytes.begin(), bytes.end())));
  // UTF-16 is tried only on an even length.
  if (bytes.size() % 2 == 0) {
    const WideString text = value_encoding::ToWide(bytes.data(), bytes.size(), u"");
    if (IsPlainText(text)) return "u" + Quoted(text);
  }
  // Integers come after the text checks, so four readable bytes show as text, not int32.
  if (bytes.size() == 4) return "int32 " + std::to_string(value_encoding::ToInt32(bytes.data(), 4, 0));
  if (bytes.size() == 8) return "int64 " + std::to_string(value_encoding::ToInt64(bytes.data(), 8, 0));
  if (bytes.size() == 1) return "byte " + std::to_string(bytes[0]);
  std::string hex = "hex";
  // Room for a space, two hex digits and the terminator.
  char digits[4];
  for (size_t i = 0; i < bytes.size() && i < kMaxHexBytes; ++i) {
    std::snprintf(digits, sizeof digits, " %02X", bytes[i]);
    hex += digits;
  }
  // With 100 bytes, 64 are listed, followed by " ... (100 bytes)".
  if (bytes.size() > kMaxHexBytes) hex += " ... (" + std::to_string(bytes.size()) + " bytes)";
  return hex;
}

std::string DumpTreeAsText(const INameValueTree& tree, bool valuesAreTexts) {
  std::string out;
  DumpNode(out, *tree.GetMeta(), 0, valuesAreTexts);
  DumpNode(out, *tree.GetRoot(), 0, valuesAreTexts);
  return out;
}

}  // namespace quillora
