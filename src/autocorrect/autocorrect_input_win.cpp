/*
 * Answers the keyboard processor's auto-correct questions from a list obtained on demand, and
 * types replacements. Lookups go through List, which turns a failed load into a shown error and a
 * null list. Replace needs Connect to have run first.
 */
#include "autocorrect/autocorrect_input_win.h"

#include "framework/exception.h"

namespace quillora {

TAutoCorrectInput::TAutoCorrectInput(std::function<TAutoCorrectManager&()> list,
                                     std::function<void(const WideString&)> onError)
    : list_(std::move(list)), onError_(std::move(onError)) {}

void TAutoCorrectInput::Connect(IRunOutput& output, TKeystrokeSender& sender) {
  output_ = &output;
  sender_ = &sender;
}

const TAutoCorrectManager* TAutoCorrectInput::List() const {
  try {
    // A loader error is shown through onError_ instead of propagating; the caller then sees null.
    return &list_();
  } catch (const Exception& error) {
    onError_(error.Message());
  } catch (const std::exception& error) {
    onError_(Utf8ToWide(error.what()));
  }
  return nullptr;
}

bool TAutoCorrectInput::HasLongerEntry(const WideString& text) const {
  if (text.empty()) return false;
  const TAutoCorrectManager* list = List();
  // The text is split into all but its last character, plus that character. For "teh", the list is
  // asked whether "te" followed by 'h' continues an entry.
  return list && list->ContinuesEntry(WideStringView(text).substr(0, text.size() - 1), text.back());
}

std::optional<TAutoCorrectEntry> TAutoCorrectInput::Find(const WideString& word) const {
  const TAutoCorrectManager* list = List();
  const TAutoCorrectItem* item = list ? list->Find(word) : nullptr;
  if (!item) return std::nullopt;
  return TAutoCorrectEntry{item->Word(), item->Replacement(), item->CaseSensitive()};
}

void TAutoCorrectInput::Replace(int eraseCount, const WideString& text) {
  if (!output_ || !sender_) throw Exception(u"Auto-correct has no keyboard to type with.");
  // Our own keys must not reach the processors while they are typed.
  const bool reporting = output_->SuspendKeyboardReporting(false);
  // The previous reporting state is put back on every exit, including a failure while erasing or
  // typing; that failure is then rethrown.
  try {
    output_->UpdateCurrentProfile();
    output_->EraseCharacters(eraseCount);
    sender_->SendText(text, true);
  } catch (...) {
    output_->SuspendKeyboardReporting(reporting);
    throw;
  }
  output_->SuspendKeyboardReporting(reporting);
}

}  // namespace quillora
