/*
 * A read-only registry of two script languages, built on first use. Each language has its
 * extension and its starting code, and can be looked up by a file's extension or by its name
 * regardless of case.
 */
#include "scripting/script_languages.h"

#include "framework/exception.h"
#include "framework/text_case.h"

namespace quillora {

TScriptLanguages::TScriptLanguages() {
  languages_.push_back({u"JavaScript", u"js", u"with(objSys) {\r\n//code start\r\n\r\n//code end\r\n}"});
  languages_.push_back({u"VBScript", u"vbs", u""});
}

const TScriptLanguages& TScriptLanguages::Instance() {
  // A function-local static is built once, on the first call; C++ makes that first construction
  // thread-safe.
  static const TScriptLanguages languages;
  return languages;
}

const TScriptLanguage* TScriptLanguages::FindByFileName(WideStringView fileName) const {
  const size_t dot = fileName.rfind(u'.');
  const size_t separator = fileName.find_last_of(u"\\/:");
  // A dot before the last separator belongs to a folder name: "C:\dir.x\run" has its dot at 5 and
  // its last separator at 8, so it matches no language.
  if (dot == WideStringView::npos || (separator != WideStringView::npos && dot < separator)) return nullptr;
  const WideString extension = ToLowerText(fileName.substr(dot + 1));
  for (size_t i = languages_.size(); i-- > 0;)
    if (languages_[i].defaultExtension == extension) return &languages_[i];
  return nullptr;
}

const TScriptLanguage* TScriptLanguages::FindByLanguage(WideStringView name) const {
  const WideString wanted = ToLowerText(name);
  for (size_t i = languages_.size(); i-- > 0;)
    if (ToLowerText(languages_[i].name) == wanted) return &languages_[i];
  return nullptr;
}

const TScriptLanguage& TScriptLanguages::Get(WideStringView name) const {
  const TScriptLanguage* language = FindByLanguage(name);
  if (!language) throw Exception(u"Script language " + WideString(name) + u" is not supported.");
  return *language;
}

}  // namespace quillora
