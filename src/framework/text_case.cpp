/*
 * Maps one UTF-16 unit at a time by fixed offsets between upper and lower ranges, using no tables
 * and no locale. Text is converted unit by unit, so surrogates and any unit outside the ranges
 * pass through unchanged.
 */
#include "framework/text_case.h"

namespace quillora {

namespace {

// Latin Extended-A pairs its letters upper-then-lower, starting at an even code except in
// two runs that start at an odd one.
bool IsExtendedAPairStart(char16_t c) {
  // Inside these two runs the odd code is the upper letter, so 0x139 lowers to 0x13A; outside
  // them, 0x100 lowers to 0x101.
  if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return c % 2 == 1;
  return c % 2 == 0;
}

bool IsExtendedALetter(char16_t c) {
  return c >= 0x100 && c <= 0x17E && c != 0x130 && c != 0x131 && c != 0x138 && c != 0x149;
}

}  // namespace

char16_t ToUpperChar(char16_t c) {
  if (c >= u'a' && c <= u'z') return static_cast<char16_t>(c - 32);
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<char16_t>(c - 32);
  if (c == 0xFF) return 0x178;
  // A letter that does not start a pair is the lower one, one code above its upper, so 0x101 gives
  // 0x100.
  if (IsExtendedALetter(c) && !IsExtendedAPairStart(c)) return static_cast<char16_t>(c - 1);
  if (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2) return static_cast<char16_t>(c - 32);
  if (c >= 0x430 && c <= 0x44F) return static_cast<char16_t>(c - 32);
  if (c >= 0x450 && c <= 0x45F) return static_cast<char16_t>(c - 80);
  return c;
}

char16_t ToLowerChar(char16_t c) {
  if (c >= u'A' && c <= u'Z') return static_cast<char16_t>(c + 32);
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<char16_t>(c + 32);
  if (c == 0x178) return 0xFF;
  if (IsExtendedALetter(c) && IsExtendedAPairStart(c) && c != 0x17E) return static_cast<char16_t>(c + 1);
  if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) return static_cast<char16_t>(c + 32);
  if (c >= 0x410 && c <= 0x42F) return static_cast<char16_t>(c + 32);
  if (c >= 0x400 && c <= 0x40F) return static_cast<char16_t>(c + 80);
  return c;
}

// Only characters that ToLowerChar changes count as upper, so letters outside its ranges are never
// upper.
bool IsUpperChar(char16_t c) { return ToLowerChar(c) != c; }

WideString ToUpperText(WideStringView text) {
  WideString out(text);
  for (char16_t& c : out) c = ToUpperChar(c);
  return out;
}

WideString ToLowerText(WideStringView text) {
  WideString out(text);
  for (char16_t& c : out) c = ToLowerChar(c);
  return out;
}

}  // namespace quillora
