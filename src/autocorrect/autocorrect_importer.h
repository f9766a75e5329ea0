#pragma once
// Importing auto-correct entries from another program's list: counting what was imported,
// skipped as a duplicate or ignored, and adding the new entries to the user's list.
#include <cstdint>
#include <memory>
#include <vector>

#include "autocorrect/autocorrect.h"
#include "framework/worker_task.h"

namespace quillora {

// One entry of the list being imported; each read may ask the source program.
class IAutoCorrectSourceEntry {
 public:
  virtual ~IAutoCorrectSourceEntry() = default;
  // A formatted entry: its replacement is more than text, so it is never imported.
  virtual bool RichText() = 0;
  virtual WideString Name() = 0;
  virtual WideString Value() = 0;
};

class IAutoCorrectSource {
 public:
  virtual ~IAutoCorrectSource() = default;
  virtual int32_t Count() = 0;
  // index from 1 to Count().
  virtual std::unique_ptr<IAutoCorrectSourceEntry> Item(int32_t index) = 0;
};

class TAutoCorrectImporter {
 public:
  TAutoCorrectImporter() = default;
  virtual ~TAutoCorrectImporter() = default;
  TAutoCorrectImporter(const TAutoCorrectImporter&) = delete;
  TAutoCorrectImporter& operator=(const TAutoCorrectImporter&) = delete;

  // Imports into target. The reading works on a private copy of the list (it may run on a
  // worker while the user's list stays in use); the new entries join target afterwards on
  // this thread, also those read before an error, which is raised again then.
  void Run(TAutoCorrectItemList& target, bool showProgress);

  // False for a word with a character above U+00FF (counted as ignored) or one the target
  // holds already in any letter case (counted as duplicated).
  bool CanImport(const WideString& word);
  // Adds the entry to the target and counts it as imported.
  void AddEntry(std::unique_ptr<TAutoCorrectItem> entry);
  // Reads every entry of the source into the target; progress when given.
  void ImportFrom(IAutoCorrectSource& source, TTaskContext* progress);

  // "Imported:\t<n>\r\nTotal:\t\t<n>\r\nDuplicated:\t<n>\r\nIgnored:\t<n>\r\n".
  WideString Statistics() const;
  int32_t Imported() const { return imported_; }
  int32_t Duplicated() const { return duplicated_; }
  int32_t Ignored() const { return ignored_; }
  int32_t Total() const { return total_; }

  // The list entries go to; set by Run (tests may set it to read a source straight in).
  void SetTarget(TAutoCorrectItemList* target) { target_ = target; }

 protected:
  // The source-specific reading into the target.
  virtual void Import(TTaskContext* progress) = 0;
  // Runs Import: here directly; importers with a progress window run it on its worker.
  virtual void Execute(bool showProgress);

 private:
  int32_t imported_ = 0;
  int32_t duplicated_ = 0;
  int32_t ignored_ = 0;
  int32_t total_ = 0;
  TAutoCorrectItemList* target_ = nullptr;
  // Copies of the entries added since Run began, for the user's list.
  std::vector<std::unique_ptr<TAutoCorrectItem>> added_;
};

}  // namespace quillora
