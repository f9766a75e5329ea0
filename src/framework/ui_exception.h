#pragma once
// An error meant for the user as it stands: the main window shows its message in a message
// box with the error icon and the title as caption (the program's title when it is empty).
#include <cstdint>
#include <string>

#include "framework/exception.h"

namespace quillora {

class EUIException : public Exception {
 public:
  EUIException(WideString message, std::string title, int32_t value = 0)
      : Exception(std::move(message)), title_(std::move(title)), value_(value) {}

  // In the system code page.
  const std::string& Title() const noexcept { return title_; }
  int32_t Value() const noexcept { return value_; }

 private:
  std::string title_;
  int32_t value_;
};

}  // namespace quillora
