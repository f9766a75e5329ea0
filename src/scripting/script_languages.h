#pragma once
// The script languages the program runs, in the order they were registered (JavaScript
// first, then VBScript), found by a file's extension or by the language's name. The names
// double as the system script engines' names.
#include <vector>

#include "framework/wide_string.h"

namespace quillora {

struct TScriptLanguage {
  WideString name;
  WideString defaultExtension;  // without the dot, lower case
  WideString codeTemplate;
};

class TScriptLanguages {
 public:
  static const TScriptLanguages& Instance();

  const std::vector<TScriptLanguage>& All() const { return languages_; }
  // The extension after the last "." that follows the last "\", "/" and ":", lower-cased;
  // the languages are asked from the last registered to the first. None when none matches.
  const TScriptLanguage* FindByFileName(WideStringView fileName) const;
  // Without regard to case, from the last registered to the first.
  const TScriptLanguage* FindByLanguage(WideStringView name) const;
  // FindByLanguage, or "Script language %s is not supported.".
  const TScriptLanguage& Get(WideStringView name) const;

 private:
  TScriptLanguages();
  std::vector<TScriptLanguage> languages_;
};

inline constexpr char16_t kDefaultScriptLanguage[] = u"JavaScript";

}  // namespace quillora
