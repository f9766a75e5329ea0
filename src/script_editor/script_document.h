#pragma once
// The script being edited as a file: its name, its language, the file dialogs' filters and
// the question about unsaved changes. The text and its mark of unsaved changes are the code
// editor's.
#include <functional>
#include <optional>
#include <string_view>

#include "framework/wide_string.h"
#include "scripting/script_errors.h"
#include "scripting/script_languages.h"

namespace quillora {

enum class TSaveAnswer { Yes, No, Cancel };

class TScriptDocument {
 public:
  const WideString& FileName() const { return fileName_; }
  const WideString& Language() const { return language_; }
  // The engine's language, JavaScript when it has none of its own.
  const TScriptLanguage& LanguageEntry() const;

  // A new script forgets the file name, so a later Save never writes over the last file.
  void New(const WideString& language);
  // The language is the one the user confirmed (by the extension or in the chooser): a file
  // whose extension no engine knows keeps it.
  void Opened(const WideString& fileName, const WideString& language);
  // Opened, with the file's bytes made text (by their byte-order mark).
  WideString Open(const WideString& fileName, const WideString& language, std::string_view bytes);
  void SavedAs(const WideString& fileName) { fileName_ = fileName; }

  // "Known files|*.js;*.vbs|All files(*.*)|*.*" with the registered engines' extensions.
  static WideString OpenFilter();
  // "*.js|*.js|All files(*.*)|*.*" with the language's extension.
  WideString SaveFilter() const;
  // The title: the file's name (without its folder) or "Untitled", and the language.
  WideString Caption(bool modified) const;

 private:
  WideString fileName_;
  WideString language_ = kDefaultScriptLanguage;
};

// The language whose engine takes the file's extension; empty when none does (the user
// chooses then).
WideString LanguageByExtension(WideStringView fileName);

// An entry of the error list as its line shows it; places count from 1 for the reader.
WideString ErrorListLine(const TScriptEngineError& entry);

// Before the text is put aside (closing, New, Open): unchanged text goes on at once; otherwise
// the user is asked, Yes saves (going on only when the save happened), No goes on, Cancel
// stays.
bool MayDiscard(bool modified, const std::function<TSaveAnswer()>& ask, const std::function<bool()>& save);

}  // namespace quillora
