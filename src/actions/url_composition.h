#pragma once
// Texts that actions hand to the shell: mailto links, web addresses, and parameter values
// made safe for a URL.
#include "framework/wide_string.h"

namespace quillora {

// Every ASCII letter and digit stays; every other character becomes its UTF-8 bytes, each
// as "%" and two upper-case hex digits (the euro sign: "%E2%82%AC").
WideString EscapeMailtoValue(WideStringView value);

// The fields of a mail, parameters already substituted.
struct TMailFields {
  WideString Recipients;
  WideString CC;
  WideString BCC;
  WideString Subject;
  WideString Body;
};

// "mailto:" + recipients, then cc, bcc, subject and body as query fields when not empty
// ("?" before the first, "&" before the others), every value escaped.
WideString ComposeMailtoUrl(const TMailFields& fields);

// Whether the text starts with a URL scheme: a letter, then letters, digits, "+", "-" or ".",
// then ":" and not a port number (digits up to the end or to "/", "?" or "#"), so
// "localhost:8080/x" and "site.com/?t=1:2" have none. A drive letter ("C:\dir\page.html",
// "C:/x") passes as a scheme on purpose: such a path opens as a file and must keep its form.
bool HasUrlScheme(WideStringView url);
// The address with "http://" in front unless it has a scheme (or is a drive path, see above).
WideString WithDefaultScheme(const WideString& url);

// The text's UTF-8 bytes, each as one UTF-16 unit (how a URL is sent as UTF-8 through the
// shell's 8-bit path).
WideString Utf8AsUnits(WideStringView text);

// A parameter value form-encoded for a URL: ASCII letters, digits and @ * . _ - $ ! ' ( )
// stay, a space becomes "+", every other byte "%" and two lower-case hex digits. The bytes
// are UTF-8 when sendAsUtf8, else the system code page's; a value the code page can't hold
// is encoded as UTF-8 rather than losing characters to "?".
WideString FormEncodeParameter(WideStringView value, bool sendAsUtf8);

}  // namespace quillora
