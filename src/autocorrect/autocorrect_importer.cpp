/*
 * Imports entries from an IAutoCorrectSource into an auto-correct list, counting imported,
 * duplicated and ignored entries. Run points target_ at a copy of the user's list while Execute
 * runs. AddEntry writes each accepted entry into that copy and keeps a second copy in added_. Run
 * then adds those to the user's list, even when Execute throws, before rethrowing the error.
 */
#include "autocorrect/autocorrect_importer.h"

#include <string>

#include "framework/exception.h"
#include "framework/text_case.h"

namespace quillora {

namespace {

// Compares units exactly first and calls ToLowerChar only for units that differ.
bool EqualIgnoringCase(const WideString& a, const WideString& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i] && ToLowerChar(a[i]) != ToLowerChar(b[i])) return false;
  return true;
}

WideString Decimal(int32_t n) { return Utf8ToWide(std::to_string(n)); }

}  // namespace

void TAutoCorrectImporter::Run(TAutoCorrectItemList& target, bool showProgress) {
  // The worker reads into a copy: the user's list is never written off the main thread.
  TAutoCorrectItemList work;
  work.CopyFrom(target);
  target_ = &work;
  added_.clear();
  std::exception_ptr error;
  try {
    Execute(showProgress);
  } catch (...) {
    error = std::current_exception();
  }
  // Restored before the entries are added, so target_ is the user's list once Run returns.
  target_ = &target;
  // Entries accepted before a failure are still added.
  for (auto& entry : added_) target.Add(std::move(entry));
  added_.clear();
  if (error) std::rethrow_exception(error);
}

void TAutoCorrectImporter::Execute(bool) { Import(nullptr); }

bool TAutoCorrectImporter::CanImport(const WideString& word) {
  // A nameless entry could never be typed (and would be dropped when the list is read back).
  if (word.empty()) {
    ++ignored_;
    return false;
  }
  for (const char16_t c : word)
    if (c > 0xFF) {
      ++ignored_;
      return false;
    }
  if (!target_) throw Exception(u"No list to import into.");
  // Checked against the copy, which also holds the entries accepted earlier in this run, so "Teh"
  // after "teh" counts as duplicated.
  for (size_t i = target_->Count(); i-- > 0;)
    if (EqualIgnoringCase(target_->Item(i).Word(), word)) {
      ++duplicated_;
      return false;
    }
  return true;
}

void TAutoCorrectImporter::AddEntry(std::unique_ptr<TAutoCorrectItem> entry) {
  if (!target_) throw Exception(u"No list to import into.");
  // The copy for added_ is made before the entry is moved into target_.
  added_.push_back(std::make_unique<TAutoCorrectItem>(*entry));
  target_->Add(std::move(entry));
  ++imported_;
}

void TAutoCorrectImporter::ImportFrom(IAutoCorrectSource& source, TTaskContext* progress) {
  total_ = source.Count();
  if (progress) progress->SetTotal(total_);
  // The source is read by 1-based index, and progress moves every fifth entry (at 5, 10 and so
  // on).
  for (int32_t i = 1; i <= total_; ++i) {
    if (progress && i % 5 == 0) progress->SetTotalPosition(i);
    const std::unique_ptr<IAutoCorrectSourceEntry> entry = source.Item(i);
    // Rich-text entries are skipped and counted as ignored.
    if (entry->RichText()) {
      ++ignored_;
      continue;
    }
    const WideString word = entry->Name();
    // Imported entries are never case-sensitive.
    if (CanImport(word)) AddEntry(std::make_unique<TAutoCorrectItem>(word, entry->Value(), false));
  }
}

WideString TAutoCorrectImporter::Statistics() const {
  // One tab-separated line per counter, each ending in CRLF; Total is the source's count.
  return u"Imported:\t" + Decimal(imported_) + u"\r\n" + u"Total:\t\t" + Decimal(total_) + u"\r\n" +
         u"Duplicated:\t" + Decimal(duplicated_) + u"\r\n" + u"Ignored:\t" + Decimal(ignored_) + u"\r\n";
}

}  // namespace quillora
