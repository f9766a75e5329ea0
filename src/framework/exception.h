#pragma once
// Errors are exceptions carrying a message for the user; the code that started the
// user's operation shows it. Messages that concern a file name the file.
#include <exception>
#include <string>

#include "framework/wide_string.h"

namespace quillora {

class Exception : public std::exception {
 public:
  explicit Exception(WideString message);
  explicit Exception(std::string_view utf8Message) : Exception(Utf8ToWide(utf8Message)) {}
  explicit Exception(const char* utf8Message) : Exception(std::string_view(utf8Message)) {}

  const WideString& Message() const noexcept { return message_; }
  const char* what() const noexcept override { return utf8_.c_str(); }

 private:
  WideString message_;
  std::string utf8_;
};

// A file could not be opened, read, written or replaced; the message names the file.
class EFileError : public Exception {
 public:
  using Exception::Exception;
};

// A stream ended before a record it was reading.
class EReadError : public Exception {
 public:
  using Exception::Exception;
};

// From a catch handler: "<message> (file: <name>)", the same error saying which file it
// concerns (rethrown unchanged when the message names the file already).
[[noreturn]] void RethrowNamingFile(const Exception& error, const WideString& fileName);

}  // namespace quillora
