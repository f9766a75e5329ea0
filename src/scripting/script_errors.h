#pragma once
// What a script run reports: the engine's errors, host exceptions and the lines the script
// prints, in order of arrival. Entries are appended on the script's thread; the change
// handler is where a window hears of them.
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "framework/wide_string.h"

namespace quillora {

enum class TScriptErrorKind : uint8_t { HostException = 0, ScriptError = 1, Message = 2 };

struct TScriptEngineError {
  int32_t Line = -1;  // the engine's zero-based line, -1 when none
  int32_t Pos = -1;
  WideString Text;
  TScriptErrorKind Kind = TScriptErrorKind::HostException;

  bool operator==(const TScriptEngineError&) const = default;
};

enum class TErrorListChange : uint8_t { Appended = 0, Cleared = 1 };

class TScriptEngineErrorList {
 public:
  // Called after each change, on the thread that made it (a window hands it on itself).
  using TChangeHandler = std::function<void(const TScriptEngineErrorList&, TErrorListChange)>;

  void Add(WideString text, int32_t line, int32_t pos, TScriptErrorKind kind);
  void Clear();
  void Assign(const TScriptEngineErrorList& other);
  size_t Count() const;
  TScriptEngineError Entry(size_t index) const;
  std::vector<TScriptEngineError> Entries() const;
  // Whether any entry is an error (messages the script printed are none).
  bool HasErrors() const;
  void SetOnChange(TChangeHandler handler);

 private:
  void Signal(TErrorListChange change);

  mutable std::mutex lock_;
  std::vector<TScriptEngineError> entries_;
  TChangeHandler onChange_;
};

}  // namespace quillora
