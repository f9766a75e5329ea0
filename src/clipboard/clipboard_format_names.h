#pragma once
// Clipboard format ids and their display names, without the system: the Windows layer
// plugs the system's name lookup and registration in at start-up.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

namespace quillora {

// Predefined ids used as numbers.
constexpr int32_t kFormatText = 1;
constexpr int32_t kFormatDib = 8;
constexpr int32_t kFormatUnicodeText = 13;
constexpr int32_t kFormatHDrop = 15;

// The range of registered formats: the system hands out ids from the first to the last and
// refuses new names once it is used up.
constexpr int32_t kFirstRegisteredFormat = 0xC000;
constexpr int32_t kLastRegisteredFormat = 0xFFFF;

// Name of a format that is not predefined; none when the system does not know it.
using TFormatNameSource = std::function<std::optional<std::string>(int32_t formatId)>;
// Id for a format name, the same id for the same name for the life of the process.
using TFormatRegistrar = std::function<int32_t(const std::string& name)>;

// An empty function restores the built-in behaviour (no names; ids from 0xC000 per name).
void SetFormatNameSource(TFormatNameSource source);
void SetFormatRegistrar(TFormatRegistrar registrar);

struct TFormatDisplayName {
  std::string Name;
  bool Predefined = false;  // taken from the table of predefined formats
};

// The table's name for predefined ids, else the name source's, else "Unknown".
TFormatDisplayName FormatDisplayName(int32_t formatId);
// The predefined id whose table name this is exactly; none for any other name.
std::optional<int32_t> PredefinedFormatIdOf(const std::string& name);
// Formats whose clipboard data is a handle of another kind than memory (bitmaps, palettes,
// metafiles, owner display, private GDI objects): never read or written as bytes.
bool FormatHeldAsHandle(int32_t formatId);
int32_t RegisterFormatName(const std::string& name);

// The built-in registrar's table, bounded as the system's is: names read from files and
// other programs' data can't make it grow past the range of registered formats. A new name
// when it is full raises an error naming the format; names already in keep their ids.
class TFormatNameTable {
 public:
  int32_t Register(const std::string& name);
  size_t Count() const { return ids_.size(); }

 private:
  std::map<std::string, int32_t> ids_;
};

// Registered on first use.
int32_t HtmlFormatId();
int32_t RtfFormatId();

}  // namespace quillora
