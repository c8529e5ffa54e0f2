#include "assets/proto_case.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <locale.h>
#include <wctype.h>
#endif

#include <cstdint>
#include <memory>
#include <type_traits>

namespace {

#ifdef _WIN32
// Windows has no C locales of that kind; its invariant locale knows the simple lower-case
// mapping of every letter, and there is nothing to open.
struct WindowsInvariantLocale {};
using locale_t = const WindowsInvariantLocale*;
struct LocaleDeleter {
  void operator()(locale_t) const {}
};
#else
// The C library's Unicode locale knows the simple lower-case mapping of every letter.
struct LocaleDeleter {
  void operator()(locale_t locale) const { freelocale(locale); }
};
#endif
using UnicodeLocale = std::unique_ptr<std::remove_pointer_t<locale_t>, LocaleDeleter>;

// Opened only for a text that holds more than ASCII.
UnicodeLocale OpenUnicodeLocale(const std::string& text) {
  for (char byte : text) {
#ifdef _WIN32
    static const WindowsInvariantLocale invariant;
    if (static_cast<uint8_t>(byte) >= 0x80) return UnicodeLocale(&invariant);
#else
    if (static_cast<uint8_t>(byte) >= 0x80) return UnicodeLocale(newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr));
#endif
  }
  return nullptr;
}

// Where the machine has no Unicode locale: A to Z and the letters of the Latin, Greek and
// Cyrillic blocks most often met.
char32_t LowerCodePointByTable(char32_t c) {
  if (c >= U'A' && c <= U'Z') return c + 32;
  if (c < 0xC0) return c;
  if (c <= 0xDE) return c == 0xD7 ? c : c + 32;
  if (c >= 0x100 && c <= 0x17F) {
    if (c == 0x130) return U'i';
    if (c == 0x178) return 0xFF;
    bool evenUpper = (c <= 0x12F) || (c >= 0x132 && c <= 0x137) || (c >= 0x14A && c <= 0x177);
    bool oddUpper = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
    if ((evenUpper && c % 2 == 0) || (oddUpper && c % 2 == 1)) return c + 1;
    return c;
  }
  if (c == 0x386) return 0x3AC;
  if (c >= 0x388 && c <= 0x38A) return c + 37;
  if (c == 0x38C) return 0x3CC;
  if (c == 0x38E || c == 0x38F) return c + 63;
  if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return c + 32;
  if (c >= 0x400 && c <= 0x40F) return c + 80;
  if (c >= 0x410 && c <= 0x42F) return c + 32;
  if (c == 0x212A) return U'k';
  if (c == 0x212B) return 0xE5;
  return c;
}

// Only code points of one 16-bit unit reach here (surrogates excluded), as in a 16-bit text.
char32_t LowerCodePoint(char32_t c, locale_t locale) {
  if (c >= U'A' && c <= U'Z') return c + 32;
  if (c < 0x80 || !locale) return LowerCodePointByTable(c);
#ifdef _WIN32
  // Windows' tables differ from the simple mapping in a few letters (dotted capital I, capital
  // sharp s): the letters the table knows come from the table.
  if (const char32_t byTable = LowerCodePointByTable(c); byTable != c) return byTable;
  if (c == 0x1E9E) return 0xDF;
  const wchar_t unit = static_cast<wchar_t>(c);
  wchar_t mapped = 0;
  const uint32_t lower =
      LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_LOWERCASE, &unit, 1, &mapped, 1, nullptr, nullptr, 0) == 1 ? mapped : 0;
#else
  const wint_t lower = towlower_l(static_cast<wint_t>(c), locale);
#endif
  // A mapping that leaves one 16-bit unit would not be a letter of the same text.
  return (lower > 0 && lower < 0x10000 && (lower < 0xD800 || lower > 0xDFFF)) ? static_cast<char32_t>(lower) : c;
}

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Length of a well-formed 2- or 3-byte sequence at i (the only lengths whose letters change), else 0.
size_t SequenceLength(const std::string& s, size_t i, char32_t& c) {
  auto byte = [&](size_t k) { return static_cast<uint8_t>(s[k]); };
  auto cont = [&](size_t k) { return k < s.size() && (byte(k) & 0xC0) == 0x80; };
  uint8_t b = byte(i);
  if (b >= 0xC2 && b <= 0xDF && cont(i + 1)) {
    c = static_cast<char32_t>(((b & 0x1F) << 6) | (byte(i + 1) & 0x3F));
    return 2;
  }
  if (b >= 0xE0 && b <= 0xEF && cont(i + 1) && cont(i + 2)) {
    c = static_cast<char32_t>(((b & 0x0F) << 12) | ((byte(i + 1) & 0x3F) << 6) | (byte(i + 2) & 0x3F));
    if (c < 0x800 || (c >= 0xD800 && c <= 0xDFFF)) return 0;
    return 3;
  }
  return 0;
}

}  // namespace

std::string LowerCaseProtocol(const std::string& text) {
  const UnicodeLocale locale = OpenUnicodeLocale(text);
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    char32_t c = static_cast<uint8_t>(text[i]);
    size_t len = c < 0x80 ? 1 : SequenceLength(text, i, c);
    if (len == 0) {  // not a letter we map: keep the byte as it is
      out += text[i++];
      continue;
    }
    AppendUtf8(out, LowerCodePoint(c, locale.get()));
    i += len;
  }
  return out;
}
