/*
 * Text rules for an action editor: proposing commands and short descriptions from a text, file
 * path, web address or mail recipients, checking that a typed command fits the code page, and
 * building the lists of special programs, folders and running programs offered for choice. Command
 * text is built from the ANSI form of the input, while descriptions and paths stay wide. The path
 * helpers split at the last backslash or colon, and store folders are compared after separators,
 * dot parts and case have been normalised.
 */
#include "editor/action_editor_rules.h"

#include <algorithm>

#include "framework/exception.h"
#include "framework/text_case.h"
#include "triggering/command_text.h"

namespace quillora {
namespace {

// Words are joined until the next one would pass 10 characters: words of 4, 5 and 3 characters
// give the first two (9), since the third would make 12.
constexpr size_t kMaxProposedCommand = 10;

bool IsAsciiLetterOrDigit(char16_t c) {
  return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool StartsWithIgnoringCase(WideStringView text, WideStringView prefix) {
  return text.size() >= prefix.size() && ToLowerText(text.substr(0, prefix.size())) == ToLowerText(prefix);
}

// The position just after the last "\" or ":", 0 without one.
size_t NameStart(WideStringView path) {
  // "C:\a\b.txt" gives 5 and "C:b" gives 2.
  const size_t last = path.find_last_of(u"\\:");
  return last == WideStringView::npos ? 0 : last + 1;
}

// -1 for any character that isn't a hex digit, which callers test before combining two digits.
int HexValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

// The host of an address "scheme://[user@]host[:port][/...]", escapes decoded; none without
// a scheme.
WideString HostOf(WideStringView url) {
  const WideString text = TrimEditorText(url);
  // The scheme is letters, digits, +, - or . up to a colon and must start with a letter; anything
  // else has no host.
  size_t colon = 0;
  while (colon < text.size() && (IsAsciiLetterOrDigit(text[colon]) || text[colon] == u'+' || text[colon] == u'-' ||
                                 text[colon] == u'.'))
    ++colon;
  if (colon == 0 || colon >= text.size() || text[colon] != u':' || !IsAsciiLetterOrDigit(text[0]) ||
      (text[0] >= u'0' && text[0] <= u'9'))
    return {};
  size_t start = colon + 1;
  // Only an address with // after the scheme has a host, so "mailto:x" gives none.
  if (text.compare(start, 2, u"//") != 0) return {};
  start += 2;
  // The authority ends at the first /, ?, # or backslash.
  size_t end = text.find_first_of(u"/?#\\", start);
  if (end == WideString::npos) end = text.size();
  WideString authority = text.substr(start, end - start);
  // Everything up to the last @ is dropped, then everything from the first colon.
  if (const size_t at = authority.rfind(u'@'); at != WideString::npos) authority.erase(0, at + 1);
  if (const size_t port = authority.find(u':'); port != WideString::npos) authority.erase(port);
  WideString host;
  for (size_t i = 0; i < authority.size(); ++i) {
    // A % followed by two hex digits becomes one character with that value: "%41" gives "A".
    if (authority[i] == u'%' && i + 2 < authority.size() + 0 && HexValue(authority[i + 1]) >= 0 &&
        HexValue(authority[i + 2]) >= 0) {
      host.push_back(static_cast<char16_t>(HexValue(authority[i + 1]) * 16 + HexValue(authority[i + 2])));
      i += 2;
    } else {
      host.push_back(authority[i]);
    }
  }
  // Lowered, so hosts match without regard to case.
  return ToLowerText(host);
}

}  // namespace

// Every character below 33 counts as blank: the space and all control characters, at both ends.
WideString TrimEditorText(WideStringView text) {
  size_t begin = 0, end = text.size();
  while (begin < end && text[begin] < 33) ++begin;
  while (end > begin && text[end - 1] < 33) --end;
  return WideString(text.substr(begin, end - begin));
}

// Works on the ANSI form and stops before the first word that would push the total past
// kMaxProposedCommand, so no word is ever cut.
std::string LeadingWordsCommand(WideStringView text) {
  const std::string ansi = WideToAnsi(text);
  std::string command;
  size_t i = 0;
  while (i < ansi.size()) {
    while (i < ansi.size() && IsCommandTextSeparator(static_cast<uint8_t>(ansi[i]))) ++i;
    const size_t start = i;
    while (i < ansi.size() && !IsCommandTextSeparator(static_cast<uint8_t>(ansi[i]))) ++i;
    // No word is left, only separators, so the loop ends.
    if (i == start) break;
    if (command.size() + (i - start) > kMaxProposedCommand) break;
    command += ansi.substr(start, i - start);
  }
  return command;
}

// The stem runs to the first dot and then to the first character that isn't an ASCII letter or
// digit: "C:\x\My-File.txt" gives "My".
std::string FileNameStem(WideStringView path) {
  const std::string name = WideToAnsi(path.substr(NameStart(path)));
  std::string stem = name.substr(0, name.find('.'));
  const auto bad = std::find_if(stem.begin(), stem.end(),
                                [](char c) { return !IsAsciiLetterOrDigit(static_cast<unsigned char>(c)); });
  stem.erase(bad, stem.end());
  return stem;
}

WideString FileNameOf(WideStringView path) { return WideString(path.substr(NameStart(path))); }

// "C:\a\b" gives "C:\a", "C:\b" gives "C:\", "\b" gives "\" and a bare name gives an empty folder.
WideString FolderOf(WideStringView path) {
  size_t start = NameStart(path);
  if (start == 0) return {};
  // The separating backslash goes, unless a colon or another backslash is before it.
  if (path[start - 1] == u'\\' && start >= 2 && path[start - 2] != u':' && path[start - 2] != u'\\') --start;
  // A path rooted at a single leading backslash keeps that backslash as its folder.
  if (path[start - 1] == u'\\' && start == 1) return u"\\";
  return WideString(path.substr(0, start));
}

std::string WebsiteCommand(WideStringView url) {
  const WideString host = HostOf(url);
  const size_t last = host.rfind(u'.');
  if (last == WideString::npos) return WideToAnsi(host);
  // The check keeps last - 1 from wrapping when the only dot comes first; the label is then empty.
  const size_t before = last == 0 ? WideString::npos : host.rfind(u'.', last - 1);
  const size_t start = before == WideString::npos ? 0 : before + 1;
  return WideToAnsi(host.substr(start, last - start));
}

WideString WebsiteShortAddress(WideStringView url) {
  WideStringView rest = url;
  if (StartsWithIgnoringCase(rest, u"http://")) rest.remove_prefix(7);
  if (StartsWithIgnoringCase(rest, u"www.")) rest.remove_prefix(4);
  if (!rest.empty() && rest.back() == u'/') rest.remove_suffix(1);
  return WideString(rest);
}

std::string MailCommand(WideStringView recipients) {
  WideStringView name = recipients.substr(0, recipients.find(u'@'));
  name = name.substr(0, name.find(u';'));
  return WideToAnsi(StripSeparators(name));
}

// Only the first line is kept: the trimmed text up to the first carriage return.
WideString TextDescription(WideStringView text) {
  const WideString trimmed = TrimEditorText(text);
  return u"Text: " + trimmed.substr(0, trimmed.find(u'\r'));
}

WideString LaunchDescription(WideStringView program) {
  return u"Run: " + FileNameOf(program) + u"\r\nFile path in " + FolderOf(program);
}

WideString DocumentDescription(WideStringView document) {
  return u"Open: " + FileNameOf(document) + u"\r\nFile path in " + FolderOf(document);
}

WideString FolderDescription(WideStringView folder) {
  WideStringView path = folder;
  // A trailing backslash is dropped so the last folder's name shows: "C:\Tools\" gives "Folder:
  // Tools".
  if (!path.empty() && path.back() == u'\\') path.remove_suffix(1);
  return u"Folder: " + FileNameOf(path);
}

WideString WebsiteDescription(WideStringView url) { return u"Browse: " + WebsiteShortAddress(url); }

WideString MailDescription(WideStringView recipients, WideStringView subject) {
  return u"Mail to: " + WideString(recipients) + u"\r\nSubject: " + WideString(subject);
}

std::string ProposedCommand(std::string_view command) {
  std::string text = StripSeparators(command);
  std::transform(text.begin(), text.end(), text.begin(), [](char c) {
    return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  });
  // Letters beyond ASCII follow the code page's case rules.
  return WideToAnsi(ToLowerText(AnsiToWide(text)));
}

std::string StoredCommandOf(WideStringView field) {
  // Text that converts exactly is checked by ValidateCommandText and returned; otherwise the
  // exception lists the characters that don't convert.
  if (std::optional<std::string> ansi = WideToAnsiExact(field)) {
    ValidateCommandText(*ansi);
    return *ansi;
  }
  // Each character the code page has no byte for, once, in order of appearance.
  std::vector<WideString> refused;
  for (size_t i = 0; i < field.size(); ++i) {
    // A high surrogate with a unit after it is taken as one two-unit character, so a character
    // beyond the BMP is tested and reported whole.
    const size_t length = (field[i] >= 0xD800 && field[i] < 0xDC00 && i + 1 < field.size()) ? 2 : 1;
    const WideString character(field.substr(i, length));
    i += length - 1;
    if (WideToAnsiExact(character)) continue;
    if (std::find(refused.begin(), refused.end(), character) == refused.end()) refused.push_back(character);
  }
  WideString message = u"Command can not include following text,\r\n";
  // The first listed character has no comma before it.
  for (size_t i = 0; i < refused.size(); ++i) message += (i ? u", " : u"") + refused[i];
  throw Exception(message);
}

std::vector<TMenuPath> SpecialPrograms(const WideString& systemFolderForm, const WideString& systemRootForm,
                                       const WideString& programFilesForm) {
  // The & in each caption marks the menu's access key.
  return {{u"Windows &Calculator", systemFolderForm + u"\\calc.exe"},
          {u"Windows &Notepad", systemRootForm + u"\\notepad.exe"},
          {u"Windows &Explorer", systemRootForm + u"\\explorer.exe"},
          {u"&Internet Explorer", programFilesForm + u"\\Internet Explorer\\iexplore.exe"},
          {u"&Outlook Express", programFilesForm + u"\\Outlook Express\\msimn.exe"},
          {u"Windows Co&mmand", systemFolderForm + u"\\cmd.exe"},
          {u"Windows &Regedit", systemRootForm + u"\\regedit.exe"}};
}

std::vector<TMenuPath> SpecialFolders(const WideString& userProfileForm,
                                      const std::function<bool(const WideString& path)>& exists) {
  // Captions paired with paths relative to the user profile; only folders that exist are offered.
  static const std::pair<const char16_t*, const char16_t*> kFolders[] = {
      {u"My Documents", u"My Documents"},
      {u"Desktop", u"Desktop"},
      {u"Recently file", u"Recent"},
      {u"Favorites", u"Favorites"},
      {u"Temporary Internet Files", u"Local Settings\\Temporary Internet Files"},
      {u"Temporary", u"Local Settings\\Temp"},
      {u"Application Data", u"Application Data"},
      {u"Administrative Tools", u"Start Menu\\Programs\\Administrative Tools"},
      {u"Cookies", u"Cookies"},
      {u"History", u"Local Settings\\History"},
      {u"Local Application Data", u"Local Settings\\Application Data"},
      {u"Local Settings", u"Local Settings"},
      {u"My Pictures", u"My Documents\\My Pictures"},
      {u"NetHood", u"NetHood"},
      {u"PrintHood", u"PrintHood"},
      {u"Programs", u"Start Menu\\Programs"},
      {u"SendTo", u"SendTo"},
      {u"Start Menu", u"Start Menu"},
      {u"Startup", u"Startup"},
      {u"Templates", u"Templates"}};
  std::vector<TMenuPath> offered;
  for (const auto& [caption, relative] : kFolders) {
    const WideString path = userProfileForm + u"\\" + relative;
    if (!exists(path)) continue;
    // Keys are numbered by position among the offered folders, not by place in the table: 0 to 9,
    // then letters, so the 11th offered folder gets "&A: ".
    const size_t n = offered.size();
    WideString prefix;
    if (n <= 9) prefix = WideString(u"&") + static_cast<char16_t>(u'0' + n) + u": ";
    else if (n <= 35) prefix = WideString(u"&") + static_cast<char16_t>(u'A' + (n - 10)) + u": ";
    offered.push_back({prefix + caption, path});
  }
  return offered;
}

std::vector<WideString> RunningProgramChoices(std::vector<WideString> paths) {
  // Keeps only drive paths (a letter and a colon) and paths starting with two backslashes.
  std::erase_if(paths, [](const WideString& path) {
    const bool drive = path.size() >= 2 && path[1] == u':' &&
                       ((path[0] >= u'A' && path[0] <= u'Z') || (path[0] >= u'a' && path[0] <= u'z'));
    return !drive && path.rfind(u"\\\\", 0) != 0;
  });
  // Sorted and deduplicated without regard to case, so "C:\A.exe" and "c:\a.EXE" leave one entry.
  std::sort(paths.begin(), paths.end(),
            [](const WideString& a, const WideString& b) { return ToUpperText(a) < ToUpperText(b); });
  paths.erase(std::unique(paths.begin(), paths.end(),
                          [](const WideString& a, const WideString& b) { return ToUpperText(a) == ToUpperText(b); }),
              paths.end());
  return paths;
}

WideString NormalisedStoreFolder(WideStringView expandedFolder) {
  WideString text = TrimEditorText(expandedFolder);
  std::replace(text.begin(), text.end(), u'/', u'\\');
  // UNC is decided before splitting, since the split drops the empty parts that the leading
  // backslashes make.
  const bool unc = text.rfind(u"\\\\", 0) == 0;
  std::vector<WideString> parts;
  size_t start = 0;
  // The <= lets the part after the final backslash be read; start then passes the size and the
  // loop ends.
  while (start <= text.size()) {
    size_t end = text.find(u'\\', start);
    if (end == WideString::npos) end = text.size();
    const WideString part = text.substr(start, end - start);
    if (part == u"..") {
      // Never above the drive or the share's server.
      if (parts.size() > 1) parts.pop_back();
    } else if (!part.empty() && part != u".") {
      parts.push_back(part);
    }
    start = end + 1;
  }
  WideString result = unc ? u"\\\\" : u"";
  for (const WideString& part : parts) result += part + u"\\";
  // A path rooted at a backslash without a drive keeps its leading backslash.
  if (!unc && text.rfind(u"\\", 0) == 0) result.insert(0, u"\\");
  // The result ends in a backslash and is upper-cased: "c:/Data/./x/../" gives "C:\DATA\".
  return ToUpperText(result);
}

// Equal after normalisation, so case, / against \, dot parts and a trailing backslash make no
// difference.
bool SameStoreFolder(WideStringView a, WideStringView b) {
  return NormalisedStoreFolder(a) == NormalisedStoreFolder(b);
}

}  // namespace quillora
