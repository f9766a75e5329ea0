/*
 * Exceptions keep a UTF-8 copy of their message; errors can be rethrown naming a file.
 */
#include "framework/exception.h"

namespace quillora {

Exception::Exception(WideString message) : message_(std::move(message)), utf8_(WideToUtf8(message_)) {}

void RethrowNamingFile(const Exception& error, const WideString& fileName) {
  // Bare throw rethrows the handled exception, so this must run inside a catch block.
  if (error.Message().find(fileName) != WideString::npos) throw;
  WideString message = error.Message() + u" (file: " + fileName + u")";
  // Only EFileError keeps its type; every other error becomes a plain Exception.
  if (dynamic_cast<const EFileError*>(&error)) throw EFileError(std::move(message));
  throw Exception(std::move(message));
}

}  // namespace quillora
