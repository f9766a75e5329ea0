/*
 * Maps clipboard format ids to display names, and names to ids, without calling the system.
 * Predefined ids come from a fixed switch. Other names and new registrations go through a name
 * source and a registrar that can be plugged in, with a bounded built-in table as the fallback.
 * One process-wide TNamingServices holds these behind a mutex; callers copy the function under the
 * lock and call it outside. The HTML and RTF ids are fixed the first time they are asked for.
 */
#include "clipboard/clipboard_format_names.h"

#include <map>
#include <mutex>
#include <utility>

#include "framework/exception.h"
#include "framework/wide_string.h"

namespace quillora {
namespace {

// Process-wide state; the mutex guards the source, the registrar and the built-in table alike.
struct TNamingServices {
  // The formats the program itself reads hold their ids even once other names fill the table.
  TNamingServices() {
    // Registered first, so in the built-in table "HTML Format" gets 0xC000 and "Rich Text Format"
    // gets 0xC001.
    BuiltInIds.Register("HTML Format");
    BuiltInIds.Register("Rich Text Format");
  }
  std::mutex Lock;
  TFormatNameSource Source;
  TFormatRegistrar Registrar;
  TFormatNameTable BuiltInIds;
};

TNamingServices& Services() {
  // Built on the first call; the language makes that first construction safe across threads.
  static TNamingServices services;
  return services;
}

// Every id of the naming table (the ids PredefinedName knows).
constexpr int32_t kPredefinedIds[] = {1,  2,  3,  4,  5,  6,  7,  8,   9,   10,  11,
                                      12, 13, 14, 15, 16, 17, 128, 129, 130, 131, 142};

const char* PredefinedName(int32_t formatId) {
  switch (formatId) {
    case 1:
      return "ANSI Text";
    case 2:
      return "Bitmap Picture";
    case 3:
      return "Meta File Picture";
    case 4:
      return "Symbol Link";
    case 5:
      return "Data Interchange Format";
    case 6:
      return "Tagged Image File Format (TIFF)";
    case 7:
      return "OEM Text";
    case 8:
      return "Device Independent Bitmap (DIB)";
    case 9:
      return "Palette";
    case 10:
      return "Pen Data";
    case 11:
      return "Resource Interchange File Format (RIFF)";
    case 12:
      return "Wave Audio";
    case 13:
      return "Unicode Text";
    case 14:
      return "Enhanced Metafile";
    case 15:
      return "File Drop";
    case 16:
      return "Local";
    case 17:
      return "CF_DIBV5";
    case 128:
      return "CF_OWNERDISPLAY";
    case 129:
      return "CF_DSPTEXT";
    case 130:
      return "CF_DSPBITMAP";
    case 131:
      return "CF_DSPMETAFILEPICT";
    case 142:
      return "CF_DSPENHMETAFILE";
    default:
      return nullptr;
  }
}

}  // namespace

void SetFormatNameSource(TFormatNameSource source) {
  std::lock_guard lock(Services().Lock);
  Services().Source = std::move(source);
}

void SetFormatRegistrar(TFormatRegistrar registrar) {
  std::lock_guard lock(Services().Lock);
  Services().Registrar = std::move(registrar);
}

TFormatDisplayName FormatDisplayName(int32_t formatId) {
  // Predefined ids never reach the source; ids the source doesn't know, or any id when no source
  // is set, come back as "Unknown".
  if (const char* name = PredefinedName(formatId)) return {name, true};
  TFormatNameSource source;
  {
    std::lock_guard lock(Services().Lock);
    source = Services().Source;
  }
  // Called outside the lock: a source may itself ask for names.
  if (source) {
    if (std::optional<std::string> name = source(formatId)) return {std::move(*name), false};
  }
  return {"Unknown", false};
}

std::optional<int32_t> PredefinedFormatIdOf(const std::string& name) {
  // Exact, case-sensitive match: "Unicode Text" gives 13, while "unicode text" gives none.
  for (const int32_t id : kPredefinedIds)
    if (name == PredefinedName(id)) return id;
  return std::nullopt;
}

bool FormatHeldAsHandle(int32_t formatId) {
  switch (formatId) {
    case 2:    // bitmap
    case 3:    // metafile picture
    case 9:    // palette
    case 14:   // enhanced metafile
    case 128:  // owner display
    case 130:  // display bitmap
    case 131:  // display metafile picture
    case 142:  // display enhanced metafile
      return true;
    default:
      // Example: 0x0305 counts as a handle format, but 0x0400 does not.
      return formatId >= 0x0300 && formatId <= 0x03FF;  // private GDI objects
  }
}

int32_t RegisterFormatName(const std::string& name) {
  TFormatRegistrar registrar;
  {
    std::lock_guard lock(Services().Lock);
    // With no registrar, the built-in table is used while the lock is still held, since the table
    // has no lock of its own; a plugged-in registrar is copied and called outside the lock.
    if (!Services().Registrar) return Services().BuiltInIds.Register(name);
    registrar = Services().Registrar;
  }
  return registrar(name);
}

int32_t TFormatNameTable::Register(const std::string& name) {
  const auto found = ids_.find(name);
  if (found != ids_.end()) return found->second;
  // The range holds 0xFFFF - 0xC000 + 1 = 16384 ids. Size 16383 still registers, giving id 0xFFFF;
  // the next new name throws.
  if (ids_.size() > static_cast<size_t>(kLastRegisteredFormat - kFirstRegisteredFormat))
    throw Exception(u"Registering the clipboard format \"" + Utf8ToWide(name.substr(0, 256)) +
                    u"\" failed: the table of clipboard format names is full.");
  const int32_t id = kFirstRegisteredFormat + static_cast<int32_t>(ids_.size());
  ids_.emplace(name, id);
  return id;
}

int32_t HtmlFormatId() {
  // Function-static, so the name is registered once, on the first call; a registrar set afterwards
  // doesn't change the id.
  static const int32_t id = RegisterFormatName("HTML Format");
  return id;
}

int32_t RtfFormatId() {
  static const int32_t id = RegisterFormatName("Rich Text Format");
  return id;
}

}  // namespace quillora
