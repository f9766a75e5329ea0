// Shows one of the clip windows for a look at it (screenshots): "category" the category
// editor on a list that allows HTML and text only.
#include <windows.h>

#include <string>

#include "ui/clips/category_editor_win.h"

using namespace quillora;

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR commandLine, int) {
  const std::wstring what = commandLine ? commandLine : L"";
  if (what == L"category" || what.empty()) {
    TMultiClipboardList list;
    list.SetContentTypes(static_cast<uint8_t>((1u << kContentText) | (1u << kContentImage)));
    list.SetMaxAgeMinutes(2880);
    list.IncludedPrograms().Add(u"C:\\windows\\notepad.exe");
    const auto caption = EditCategory(nullptr, u"Edit category", u"Notes", list,
                                      static_cast<uint8_t>((1u << kContentHtml) | (1u << kContentText)));
    return caption ? 0 : 1;
  }
  return 2;
}
