#pragma once
// What the action editor proposes and checks, without any window: the command and the
// description it proposes for each type's values, the menus of special programs and
// folders, the command a user typed turned into a stored one, and the clip-store folder
// compared with those in use.
#include <functional>
#include <string>
#include <vector>

#include "framework/wide_string.h"

namespace quillora {

// Leading and trailing characters below 33 removed.
WideString TrimEditorText(WideStringView text);

// The words at the start of the text (runs of characters that are not command separators,
// the space one of them) joined for as long as the result stays within 10 characters.
std::string LeadingWordsCommand(WideStringView text);
// The last path component cut before its first "." and then before the first character that
// is not an ASCII letter or digit.
std::string FileNameStem(WideStringView path);
// The part after the last "\" or ":" and the folder before it (without the separating
// backslash, unless it follows a drive colon or another backslash).
WideString FileNameOf(WideStringView path);
WideString FolderOf(WideStringView path);
// The host's second-level label, in lower case; empty for an address without a scheme.
std::string WebsiteCommand(WideStringView url);
// The address without "http://", then without "www." (both ignoring case), then without one
// trailing "/".
WideString WebsiteShortAddress(WideStringView url);
// The recipients up to the first at sign, then up to the first ";", without separators.
std::string MailCommand(WideStringView recipients);

WideString TextDescription(WideStringView text);
WideString LaunchDescription(WideStringView program);
WideString DocumentDescription(WideStringView document);
WideString FolderDescription(WideStringView folder);
WideString WebsiteDescription(WideStringView url);
WideString MailDescription(WideStringView recipients, WideStringView subject);

// A proposed command as the command field gets it: separators removed, in lower case.
std::string ProposedCommand(std::string_view command);

// The command field's text as stored: in the system code page, without separators. A
// character the code page cannot hold, or a separator, is refused with
// "Command can not include following text,\r\n" and the characters found.
std::string StoredCommandOf(WideStringView field);

struct TMenuPath {
  WideString Caption;
  WideString Path;
  bool operator==(const TMenuPath&) const = default;
};

// The special programs' menu, its paths in the environment forms given.
std::vector<TMenuPath> SpecialPrograms(const WideString& systemFolderForm, const WideString& systemRootForm,
                                       const WideString& programFilesForm);
// The user's special folders that exist (asked with the stored path), in the menu's order,
// numbered "&0: " to "&9: ", then "&A: " to "&Z: ".
std::vector<TMenuPath> SpecialFolders(const WideString& userProfileForm,
                                      const std::function<bool(const WideString& path)>& exists);

// Running programs' paths as the program list offers them: only those starting with a drive
// and a colon or with "\\", sorted, each once.
std::vector<WideString> RunningProgramChoices(std::vector<WideString> paths);

// A clip-store folder as it is compared: slashes as backslashes, doubled backslashes and "."
// removed, ".." applied, one trailing backslash, in upper case.
WideString NormalisedStoreFolder(WideStringView expandedFolder);
// Whether two expanded folders are one.
bool SameStoreFolder(WideStringView a, WideStringView b);

}  // namespace quillora
