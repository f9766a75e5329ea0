#pragma once
// Registered format names as a system would know them, for a whole test program: the format
// classes keep the ids they got first, so every test of the program must see the same ones.
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "clipboard/clipboard_format_names.h"

namespace quillora::testing_formats {

// Installs the registrar and the name source once; later calls do nothing.
inline void InstallFormatNames() {
  static std::map<std::string, int32_t> ids;
  static const bool installed = [] {
    SetFormatRegistrar([](const std::string& name) {
      const auto found = ids.find(name);
      if (found != ids.end()) return found->second;
      const int32_t id = 0xC100 + static_cast<int32_t>(ids.size());
      ids.emplace(name, id);
      return id;
    });
    SetFormatNameSource([](int32_t id) -> std::optional<std::string> {
      for (const auto& [name, known] : ids)
        if (known == id) return name;
      return std::nullopt;
    });
    return true;
  }();
  (void)installed;
}

// Installed as the program starts, before any test: a format class that asks for its id first
// keeps that id for the whole program, whichever test asks first.
inline const bool kFormatNamesInstalledAtStart = (InstallFormatNames(), true);

}  // namespace quillora::testing_formats
