/*
 * Keeps a script's file name and language, and builds the text the editor window shows from them:
 * the dialog filters, the caption and the error-list lines. The language is stored as a name and
 * looked up in the engine registry on each use. New, Opened, Open and SavedAs are the only ways to
 * change the file name. MayDiscard sits in front of any step that would throw the text away.
 */
#include "script_editor/script_document.h"

#include "script_editor/script_file_text.h"

#include <string>

namespace quillora {

// When no registered engine has the stored name, the default language's entry is used, so a file
// opened under an unknown language still gets a caption and a save filter.
const TScriptLanguage& TScriptDocument::LanguageEntry() const {
  const TScriptLanguage* language = TScriptLanguages::Instance().FindByLanguage(language_);
  return language ? *language : TScriptLanguages::Instance().Get(kDefaultScriptLanguage);
}

void TScriptDocument::New(const WideString& language) {
  fileName_.clear();
  language_ = language;
}

void TScriptDocument::Opened(const WideString& fileName, const WideString& language) {
  fileName_ = fileName;
  language_ = language;
}

// The name and language are taken only after the bytes have been decoded.
WideString TScriptDocument::Open(const WideString& fileName, const WideString& language, std::string_view bytes) {
  WideString text = DecodeScriptFile(bytes);
  Opened(fileName, language);
  return text;
}

// Empty when no registered engine claims the file name.
WideString LanguageByExtension(WideStringView fileName) {
  const TScriptLanguage* language = TScriptLanguages::Instance().FindByFileName(fileName);
  return language ? language->name : WideString();
}

// With no engines registered, the patterns stay empty and the first filter reads "Known files||".
WideString TScriptDocument::OpenFilter() {
  WideString patterns;
  for (const TScriptLanguage& language : TScriptLanguages::Instance().All())
    patterns += (patterns.empty() ? u"*." : u";*.") + language.defaultExtension;
  return u"Known files|" + patterns + u"|All files(*.*)|*.*";
}

WideString TScriptDocument::SaveFilter() const {
  const WideString& extension = LanguageEntry().defaultExtension;
  return u"*." + extension + u"|*." + extension + u"|All files(*.*)|*.*";
}

// Either slash ends the folder part. For example, a modified "C:\s\run.js" gives "*run.js (" then
// the entry's name, then ") - Script editor".
WideString TScriptDocument::Caption(bool modified) const {
  const size_t separator = fileName_.find_last_of(u"\\/");
  const WideString name = fileName_.empty() ? WideString(u"Untitled")
                                            : (separator == WideString::npos ? fileName_ : fileName_.substr(separator + 1));
  return (modified ? u"*" : u"") + name + u" (" + LanguageEntry().name + u") - Script editor";
}

WideString ErrorListLine(const TScriptEngineError& entry) {
  if (entry.Line < 0) return entry.Text;
  WideString place = u"Line " + Utf8ToWide(std::to_string(entry.Line + 1));
  if (entry.Pos >= 0) place += u", position " + Utf8ToWide(std::to_string(entry.Pos + 1));
  return place + u": " + entry.Text;
}

bool MayDiscard(bool modified, const std::function<TSaveAnswer()>& ask, const std::function<bool()>& save) {
  if (!modified) return true;
  switch (ask()) {
    case TSaveAnswer::Yes: return save();
    case TSaveAnswer::No: return true;
    case TSaveAnswer::Cancel: return false;
  }
  // Reached only for a value outside the three answers.
  return false;
}

}  // namespace quillora
