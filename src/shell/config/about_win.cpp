/*
 * Builds the About box. The icon, labels, link and OK button are placed at fixed positions in the
 * constructor. SetProductTitle fills the caption and product line. The version line is filled on
 * the first show from the program file's version resource, with fixed text when there is none.
 */
#include "shell/config/about_win.h"

#include <windows.h>
#include <shellapi.h>

#include <vector>

#include "framework/win/program_paths.h"
#include "framework/win/wide_view.h"
#include "shell/config/config_page.h"

namespace quillora {
namespace {

constexpr char16_t kWebSite[] = u"https://quillora.example.org/";

class TLinkLabel : public TControl {
 public:
  // SS_NOTIFY makes the static control send STN_CLICKED; without it, clicks never reach Command.
  TLinkLabel() : TControl({L"STATIC", SS_LEFT | SS_NOTIFY | WS_TABSTOP}) {}
  std::function<void()> OnClick;

 protected:
  void Command(WORD code) override {
    if (code == STN_CLICKED) Raise(OnClick);
  }
};

}  // namespace

std::optional<std::pair<int, int>> ProgramFileVersion() {
  wchar_t path[MAX_PATH];
  // A null module gives the path of the running program file; zero means failure.
  if (!GetModuleFileNameW(nullptr, path, MAX_PATH)) return std::nullopt;
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(path, &ignored);
  if (size == 0) return std::nullopt;
  std::vector<BYTE> data(size);
  if (!GetFileVersionInfoW(path, 0, size, data.data())) return std::nullopt;
  VS_FIXEDFILEINFO* info = nullptr;
  UINT length = 0;
  // The root query "\\" yields the fixed file-info block.
  if (!VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&info), &length) || !info) return std::nullopt;
  // The high word of dwFileVersionMS is the major version and the low word is the minor;
  // 0x00020005 gives (2, 5).
  return std::pair<int, int>(HIWORD(info->dwFileVersionMS), LOWORD(info->dwFileVersionMS));
}

TFormAbout::TFormAbout(HWND owner, int dpi) : TForm({u"About", 320, 150, false, dpi}) {
  CreateForm(owner);
  Add<TPicture>({16, 16, 32, 32}, u"").SetIcon(LoadIconW(GetModuleHandleW(nullptr), L"MAINICON"));
  product_ = &Add<TLabel>({64, 16, 240, 18}, u"");
  version_ = &Add<TLabel>({64, 38, 240, 18}, u"");
  auto& site = Add<TLinkLabel>({64, 62, 240, 18}, kWebSite);
  site.Hint = u"Opens the web site";
  // The shell's "open" verb hands whatever text the label shows to its default handler.
  site.OnClick = [&site] { ShellExecuteW(nullptr, L"open", AsWin(site.Text()), nullptr, nullptr, SW_SHOWNORMAL); };
  Add<TButton>({229, 114, 75, 24}, u"OK", TButton::TRole::Default, mrOk);
}

void TFormAbout::SetProductTitle(const WideString& title) {
  SetWindowTextW(Handle(), AsWin(title));
  product_->SetText(title);
}

void TFormAbout::FormShow() {
  // Text already present, from an earlier show or set through VersionLabel, is kept.
  if (!version_->Text().empty()) return;
  const auto version = ProgramFileVersion();
  version_->SetText(version ? AboutVersionText(version->first, version->second) : WideString(u"Version 1.0"));
}

}  // namespace quillora
