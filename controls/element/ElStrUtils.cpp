/*
 * Implements the routines declared in ElStrUtils.hpp: 1-based ANSI search and hex parsing, a
 * lenient currency reader, 1-based UTF-16 copy, insert and delete, case mapping through generated
 * tables, and routines over zero-terminated buffers. WideCopy and WideDelete share RangeStart, so
 * an empty or out-of-range request gives an empty result or leaves the string unchanged.
 * Upper-casing reads a table of the first 0x500 units that is built on first use, and falls back
 * to a binary search for other units. Lower-casing searches the folding rows on every call.
 */
#include "ElStrUtils.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "WinApi.hpp"

namespace {

// UpperUnit looks these pairs up by Unit with lower_bound, so the included table must be sorted by
// Unit.
struct TElCaseUnitPair {
  std::uint16_t Unit;
  std::uint16_t Code;
};

#include "ElCaseFolding.inc"

// The message shows the caller's untouched text, even after a '$', blanks or a sign were removed.
[[noreturn]] void InvalidInteger(const AnsiString& text) {
  throw EConvertError("'" + text + "' is not a valid integer value");
}

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Trims only the space character, so tabs stay and later fail as digits. Text made only of spaces
// gives an empty result.
AnsiString TrimBlanks(const AnsiString& s) {
  size_t first = s.find_first_not_of(' ');
  if (first == AnsiString::npos) return AnsiString();
  return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

// The 0-based start of a 1-based range of Delphi string routines, or npos
// when the range selects nothing.
size_t RangeStart(size_t length, int index, int count) {
  // An index past the end selects nothing. A count that runs past the end is not checked here,
  // because substr and erase cut it at the string's end.
  if (count <= 0 || index < 1 || static_cast<size_t>(index) > length) return AnsiString::npos;
  return static_cast<size_t>(index - 1);
}

}  // namespace

// ---------------------------------------------------------------- ANSI

bool ReplaceFirst(AnsiString& s, const AnsiString& oldPattern, const AnsiString& newPattern) {
  // An empty pattern is refused, even though find would match it at 0, so nothing is inserted at
  // the front.
  size_t at = s.find(oldPattern);
  if (oldPattern.empty() || at == AnsiString::npos) return false;
  s.replace(at, oldPattern.size(), newPattern);
  return true;
}

// Gives the 1-based position of the last match, or 0. For example, "a" in "banana" is found at
// offset 5, which gives 6.
int LastPos(const AnsiString& sub, const AnsiString& s) {
  if (sub.empty() || s.empty()) return 0;
  size_t at = s.rfind(sub);
  return at == AnsiString::npos ? 0 : static_cast<int>(at) + 1;
}

std::int32_t HexToInt(const AnsiString& s) {
  AnsiString text = s;
  // The '$' is removed before trimming, so " $1F" keeps its '$' and is rejected.
  if (!text.empty() && text[0] == '$') text.erase(0, 1);
  text = TrimBlanks(text);
  if (text.empty()) InvalidInteger(s);
  // Example: "$-1F" reads 31, which is negated to -31. "FFFFFFFF" reads 0xFFFFFFFF, which comes
  // back as -1.
  bool negative = text[0] == '-';
  if (text[0] == '-' || text[0] == '+') text.erase(0, 1);
  if (text.empty()) InvalidInteger(s);
  std::uint32_t value = 0;  // wraps like the 32-bit original
  for (char c : text) {
    int digit = HexDigitValue(c);
    if (digit < 0) InvalidInteger(s);
    value = value * 16 + static_cast<std::uint32_t>(digit);
  }
  if (negative) value = 0u - value;
  return static_cast<std::int32_t>(value);
}

std::int32_t HexToIntDef(const AnsiString& s, std::int32_t def) {
  try {
    return HexToInt(s);
  } catch (const EConvertError&) {
    return def;
  }
}

bool ContainsAt(const AnsiString& s, int index, const AnsiString& sub) {
  if (index < 1 || static_cast<size_t>(index) > s.size()) return false;
  // compare cuts the length at the end of s, so a sub that runs past the end fails: "abc" at 3
  // with "cd" gives false.
  return s.compare(static_cast<size_t>(index - 1), sub.size(), sub) == 0;
}

bool SameTextNoCase(const AnsiString& s1, const AnsiString& s2) {
  // The lengths are passed explicitly, so embedded zero bytes take part in the comparison.
  return CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE, s1.data(),
                        static_cast<int>(s1.size()), s2.data(),
                        static_cast<int>(s2.size())) == CSTR_EQUAL;
}

// ---------------------------------------------------------------- currency

namespace {

// value is in ten-thousandths. scale is the weight of the next fraction digit and is 0 in the
// whole part. started is set by the first digit or mark.
struct CurrencyScan {
  TElCurrency value = 0;
  TElCurrency scale = 0;
  bool started = false;
  bool negative = false;
};

bool IsDecimalMark(char c, char decimalSeparator) {
  // A comma and a period always count as decimal marks, whatever the locale says, and they are
  // tested before the thousand separator.
  return c == ',' || c == '.' || c == decimalSeparator;
}

// A digit run longer than the currency range stays at the largest value
// rather than overflowing: such texts still sort after every smaller one.
constexpr TElCurrency kCurrencyMax = INT64_MAX;

TElCurrency AddSaturated(TElCurrency value, TElCurrency add) {
  return value > kCurrencyMax - add ? kCurrencyMax : value + add;
}

TElCurrency ShiftInDigit(TElCurrency value, TElCurrency digit) {
  // A whole-part digit shifts the value by ten: "12" becomes 10000, then 120000.
  if (value > (kCurrencyMax - digit * 10000) / 10) return kCurrencyMax;
  return value * 10 + digit * 10000;
}

}  // namespace

TElCurrency ParseCurrencyTextWith(const AnsiString& s, const AnsiString& currencySymbol,
                                  char decimalSeparator, char thousandSeparator) {
  if (s.empty()) return 0;
  // Only the first occurrence of the symbol is skipped. A later occurrence ends the scan, like any
  // other unknown character.
  size_t symbolAt = currencySymbol.empty() ? AnsiString::npos : s.find(currencySymbol);
  CurrencyScan st;
  for (size_t i = 0; i < s.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (i == symbolAt) {
      if (st.started && st.negative) break;
      // Moves to the symbol's last character, so the loop's increment steps past it.
      i += currencySymbol.size() - 1;
    } else if (c >= '0' && c <= '9') {
      st.started = true;
      TElCurrency digit = c - '0';
      if (st.scale > 0) {
        st.value = AddSaturated(st.value, digit * st.scale);
        st.scale /= 10;  // 1000, 100, 10, 1, then 0
      } else {
        st.value = ShiftInDigit(st.value, digit);
      }
    } else if (c == '(' || c == '-') {
      // A minus or '(' makes the amount negative anywhere in the text, and it ends the scan once
      // digits have started. For example, "(3)" reads 30000, stops at ')' and gives -30000.
      st.negative = true;
      if (st.started) break;
    } else if (IsDecimalMark(static_cast<char>(c), decimalSeparator)) {
      st.started = true;
      // A second mark ends the scan while fraction digits are still pending. Example: "12.5" gives
      // 120000, then scale 1000, then 125000.
      if (st.scale > 0) break;
      st.scale = 1000;
    } else if (static_cast<char>(c) == thousandSeparator || c == ' ' || c < 0x20) {
      continue;
    } else {
      break;
    }
  }
  return st.negative ? -st.value : st.value;
}

TElCurrency ParseCurrencyText(const AnsiString& s) {
  // Reads the global locale settings on every call.
  return ParseCurrencyTextWith(s, CurrencyString, DecimalSeparator, ThousandSeparator);
}

// ---------------------------------------------------------------- UTF-16

int WidePos(const TElFString& sub, const TElFString& s) {
  // An empty sub gives 0, not 1.
  if (sub.empty()) return 0;
  size_t at = s.find(sub);
  return at == TElFString::npos ? 0 : static_cast<int>(at) + 1;
}

int WideLastPos(const TElFString& sub, const TElFString& s) {
  if (sub.empty() || s.empty()) return 0;
  size_t at = s.rfind(sub);
  return at == TElFString::npos ? 0 : static_cast<int>(at) + 1;
}

TElFString WideCopy(const TElFString& s, int index, int count) {
  // An index below 1 is raised to 1 while count stays the same, so (L"abcd", 0, 2) gives "ab".
  if (index < 1) index = 1;
  size_t start = RangeStart(s.size(), index, count);
  if (start == TElFString::npos) return TElFString();
  return s.substr(start, static_cast<size_t>(count));
}

void WideInsert(const TElFString& sub, TElFString& s, int index) {
  if (sub.empty()) return;
  // An index below 1 inserts at the front, and an index past the end appends.
  size_t at = index < 1 ? 0 : std::min(static_cast<size_t>(index - 1), s.size());
  s.insert(at, sub);
}

void WideDelete(TElFString& s, int index, int count) {
  size_t start = RangeStart(s.size(), index, count);
  if (start != TElFString::npos) s.erase(start, static_cast<size_t>(count));
}

TElFString WideExtract(TElFString& s, int index, int count) {
  // The part is copied before WideDelete changes s.
  TElFString part = WideCopy(s, index, count);
  WideDelete(s, index, count);
  return part;
}

namespace {

bool FoldsBothWays(const TElCaseFoldingRow& row) {
  // Accepts only C, S and T rows. F rows may fold one unit to several units.
  return row.Status == 'C' || row.Status == 'S' || row.Status == 'T';
}

// The folded form of a unit: the first C, S or T row for its code.
wchar_t LowerUnit(wchar_t unit) {
  auto first = std::begin(kElCaseFoldingRows), last = std::end(kElCaseFoldingRows);
  // lower_bound needs the rows sorted by Code. Rows that share a code are walked in table order,
  // and the first accepted row wins.
  auto it = std::lower_bound(first, last, unit, [](const TElCaseFoldingRow& r, wchar_t u) {
    return r.Code < static_cast<std::uint16_t>(u);
  });
  for (; it != last && it->Code == static_cast<std::uint16_t>(unit); ++it)
    if (FoldsBothWays(*it)) return static_cast<wchar_t>(it->Folded[0]);
  return unit;
}

// Where several codes fold to the same unit, upper-casing gives the lowest.
wchar_t UpperUnit(wchar_t unit) {
  auto first = std::begin(kElCaseUpperPairs), last = std::end(kElCaseUpperPairs);
  auto it = std::lower_bound(first, last, unit, [](const TElCaseUnitPair& p, wchar_t u) {
    return p.Unit < static_cast<std::uint16_t>(u);
  });
  return it != last && it->Unit == static_cast<std::uint16_t>(unit) ? static_cast<wchar_t>(it->Code)
                                                                    : unit;
}

// The upper case of the Latin, Greek and Cyrillic units, looked up once:
// the texts a sort upper-cases are mostly of these.
constexpr wchar_t kUpperTableSize = 0x500;

wchar_t UpperUnitFast(wchar_t unit) {
  // Built once, on the first call, as a function-local static. Each of the 0x500 entries comes
  // from UpperUnit's binary search.
  static const std::array<wchar_t, kUpperTableSize> table = [] {
    std::array<wchar_t, kUpperTableSize> t{};
    for (wchar_t u = 0; u < kUpperTableSize; ++u) t[u] = UpperUnit(u);
    return t;
  }();
  // Units from 0x500 upward search the pairs on every call.
  return unit < kUpperTableSize ? table[unit] : UpperUnit(unit);
}

}  // namespace

TElFString WideUpperCase(TElFString s) {
  for (wchar_t& c : s) c = UpperUnitFast(c);
  return s;
}

TElFString WideLowerCase(const TElFString& s) {
  TElFString result = s;
  for (wchar_t& c : result) c = LowerUnit(c);
  return result;
}

bool WideSameText(const TElFString& s1, const TElFString& s2) {
  // Both strings are upper-cased and then compared ordinally, so units with the same upper form
  // compare equal.
  return WideCompareStr(WideUpperCase(s1), WideUpperCase(s2)) == 0;
}

int WideCompareStr(const TElFString& s1, const TElFString& s2) {
  // c_str stops at the first zero unit, so any text after an embedded 0 is ignored.
  int diff = WideStrComp(s1.c_str(), s2.c_str());
  return diff < 0 ? -1 : (diff > 0 ? 1 : 0);
}

int WideStrCompare(const TElFString& s1, const TElFString& s2) {
  return WideStrComp(s1.c_str(), s2.c_str());
}

TElFString WideStringOfChar(WideChar ch, int count) {
  return count > 0 ? TElFString(static_cast<size_t>(count), ch) : TElFString();
}

void WideSetString(TElFString& s, const WideChar* buffer, int count) {
  // A null buffer with a positive count gives count zero units.
  if (count <= 0)
    s.clear();
  else if (!buffer)
    s.assign(static_cast<size_t>(count), L'\0');
  else
    s.assign(buffer, static_cast<size_t>(count));
}

TElFString WideStringFromPChar(const WideChar* p) { return p ? TElFString(p) : TElFString(); }

// ---------------------------------------------------------------- buffers

PWideChar WideStrPCopy(PWideChar dest, const TElFString& s) { return WideStrCopy(dest, s.c_str()); }

int WideStrLen(const WideChar* p) {
  // p must be non-null and terminated.
  const WideChar* q = p;
  while (*q) ++q;
  return static_cast<int>(q - p);
}

PWideChar WideStrEnd(PWideChar p) { return p + WideStrLen(p); }

PWideChar WideStrScan(PWideChar p, WideChar ch) {
  for (;; ++p) {
    // ch is tested before the terminator, so a search for 0 returns the terminator's address.
    if (*p == ch) return p;
    if (*p == 0) return nullptr;
  }
}

PWideChar WideStrRScan(PWideChar p, WideChar ch) {
  PWideChar found = nullptr;
  for (;; ++p) {
    // Keeps the last match seen before the terminator.
    if (*p == ch) found = p;
    if (*p == 0) return found;
  }
}

PWideChar WideStrPos(PWideChar p, const WideChar* sub) {
  // A null argument or an empty sub gives null. Otherwise each start offset is tried in turn.
  if (!p || !sub || *sub == 0) return nullptr;
  int subLen = WideStrLen(sub), len = WideStrLen(p);
  for (int i = 0; i + subLen <= len; ++i)
    if (std::char_traits<wchar_t>::compare(p + i, sub, static_cast<size_t>(subLen)) == 0)
      return p + i;
  return nullptr;
}

int WideStrComp(const WideChar* p1, const WideChar* p2) {
  while (*p1 && *p1 == *p2) ++p1, ++p2;
  // Gives the difference of the first differing units, read as unsigned 16-bit values; the
  // terminator counts as 0.
  return static_cast<int>(static_cast<std::uint16_t>(*p1)) -
         static_cast<int>(static_cast<std::uint16_t>(*p2));
}

PWideChar WideStrCopy(PWideChar dest, const WideChar* src) {
  PWideChar d = dest;
  // The terminator is copied too, so dest needs room for src's length plus one.
  while ((*d++ = *src++) != 0) {
  }
  return dest;
}

PWideChar WideStrLCopy(PWideChar dest, const WideChar* src, int maxLen) {
  int i = 0;
  // Stops after maxLen units or at src's terminator, then writes a terminator, so dest needs
  // maxLen + 1 units.
  for (; i < maxLen && src[i]; ++i) dest[i] = src[i];
  dest[i] = 0;
  return dest;
}

PWideChar WideStrCat(PWideChar dest, const WideChar* src) {
  WideStrCopy(WideStrEnd(dest), src);
  return dest;
}

PWideChar WideStrMove(const WideChar* src, PWideChar dest, int count) {
  // memmove copies overlapping ranges correctly. No terminator is written.
  if (count > 0) std::memmove(dest, src, static_cast<size_t>(count) * sizeof(WideChar));
  return dest;
}

void WideFillChar(PWideChar p, int count, WideChar ch) {
  for (int i = 0; i < count; ++i) p[i] = ch;
}

TElCaseFoldingTable ElCaseFoldingTable() {
  // Points into the static generated arrays, and Count is the number of rows.
  return {kElCaseFoldingRows, static_cast<int>(std::size(kElCaseFoldingRows)),
          kElCaseFoldingSource, kElCaseFoldingAge};
}
