#pragma once
// Importing the word processor's auto-correct entries through its automation object.
#include "autocorrect/autocorrect_importer.h"

namespace quillora {

inline constexpr char16_t kWordProgId[] = u"Word.Application";
inline constexpr char16_t kWordMissingMessage[] = u"Word is not installed or is not installed correctly.";

class TAutoCorrectImporterWord : public TAutoCorrectImporter {
 protected:
  // On the calling thread: takes the running instance, else starts one.
  void Import(TTaskContext* progress) override;
  // With progress: on a worker behind the "Importing" wait window, waited for modally.
  void Execute(bool showProgress) override;
};

}  // namespace quillora
