#pragma once
// The About box: the program's icon, its title, its version from the program file's version
// resource, the web site (a click opens it) and OK.
#include "ui/form_win.h"

namespace quillora {

class TFormAbout : public TForm {
 public:
  explicit TFormAbout(HWND owner = nullptr, int dpi = 0);
  // The caption and the product line.
  void SetProductTitle(const WideString& title);
  TLabel& VersionLabel() { return *version_; }

 protected:
  void FormShow() override;

 private:
  TLabel* product_ = nullptr;
  TLabel* version_ = nullptr;
};

// The program file's major and minor file version; none without a version resource.
std::optional<std::pair<int, int>> ProgramFileVersion();

}  // namespace quillora
