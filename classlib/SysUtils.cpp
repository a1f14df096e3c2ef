// Exceptions, process and platform, locale settings, string routines and
// integer conversions.
#include "SysUtils.hpp"

#include <algorithm>
#include <climits>

#include "Consts.hpp"
#include "WinApi.hpp"

// ---------------------------------------------------------------------------
// Exceptions.

Exception::Exception(const std::string& format, TVarRecs args) : message_(Format(format, args)) {}

// Uses the loaded text as the message without formatting; an identifier with neither a resource
// nor a built-in text gives an empty message.
Exception Exception::CreateRes(int ident) { return Exception(LoadStr(ident)); }

// The loaded resource text serves as the format string for args, through the formatting
// constructor.
Exception Exception::CreateResFmt(int ident, TVarRecs args) {
  return Exception(LoadStr(ident), args);
}

std::string SysErrorMessage(std::uint32_t errorCode) {
  char* buffer = nullptr;
  // FORMAT_MESSAGE_ALLOCATE_BUFFER makes the system allocate the text and store its address in
  // buffer, hence the cast of &buffer; len counts characters without the terminating zero and is 0
  // on failure.
  DWORD len = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                 FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_ARGUMENT_ARRAY,
                             nullptr, errorCode, 0, reinterpret_cast<char*>(&buffer), 0, nullptr);
  // On failure buffer stays null, so the result is empty and the trimming loop does nothing.
  std::string text(buffer ? buffer : "", buffer ? len : 0);
  // A buffer allocated by FormatMessageA must be released with LocalFree, which is done only after
  // the copy into text.
  if (buffer) LocalFree(buffer);
  // The system's texts end with a line break (and sometimes a dot after it).
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
    text.pop_back();
  return text;
}

// Reads the calling thread's last error, so it must be called before another API call can
// overwrite that value.
void RaiseLastOSError() { RaiseLastOSError(GetLastError()); }

void RaiseLastOSError(std::uint32_t errorCode) {
  // A nonzero code yields a message with the number and the system text, and the exception keeps
  // the code; zero means nothing was recorded, so a fixed text with code 0 is thrown. Every path
  // throws.
  if (errorCode != 0)
    throw EOSError(Format(Consts::OSError, {static_cast<Int64>(errorCode), SysErrorMessage(errorCode)}),
                   errorCode);
  throw EOSError(Consts::UnkOSError, 0);
}

// ---------------------------------------------------------------------------
// Process and platform.

HINSTANCE__* HInstance = GetModuleHandleA(nullptr);
// Filled by InitPlatformId; these four stay 0 if GetVersionExA fails.
int Win32Platform = 0;
int Win32MajorVersion = 0;
int Win32MinorVersion = 0;
int Win32BuildNumber = 0;

namespace {

void InitPlatformId() {
  OSVERSIONINFOA info{};
  // The size field must be set before the call so the API knows which structure it was handed.
  info.dwOSVersionInfoSize = sizeof(info);
  if (GetVersionExA(&info)) {
    Win32Platform = static_cast<int>(info.dwPlatformId);
    Win32MajorVersion = static_cast<int>(info.dwMajorVersion);
    Win32MinorVersion = static_cast<int>(info.dwMinorVersion);
    // Only the low 16 bits of the build number are kept.
    Win32BuildNumber = static_cast<int>(info.dwBuildNumber & 0xFFFF);
  }
}

// Until this runs, HInstance, the platform values, LeadBytes and the locale globals hold their
// static defaults; LeadBytes must be filled before LastDelimiter or IsDelimiterAt can recognise
// double-byte characters.
void InitSysUtils() {
  HInstance = GetModuleHandleA(nullptr);
  InitPlatformId();
  LeadBytes = LeadBytesOf(CP_ACP);
  GetFormatSettings();
}

}  // namespace

// Unit record naming InitSysUtils as the routine that sets up this unit's globals; the third field
// is null.
const TUnitInfo SysUtilsUnit = {"SysUtils", &InitSysUtils, nullptr};

void Halt(int exitCode) {
  // Units are finalized first because ExitProcess does not return.
  FinalizeUnits();
  ExitProcess(static_cast<UINT>(exitCode));
}

// Parameters are runs of bytes above space; quotes group text with its blanks and are dropped.
// Example: a "b c"d "" e gives a, b cd and e.
std::vector<std::string> SplitCommandLine(const std::string& commandLine) {
  std::vector<std::string> params;
  const std::size_t n = commandLine.size();
  std::size_t i = 0;
  auto blank = [&](std::size_t k) { return static_cast<unsigned char>(commandLine[k]) <= ' '; };
  for (;;) {
    // Blanks and empty quote pairs separate parameters.
    for (;;) {
      while (i < n && blank(i)) ++i;
      // An empty pair standing alone is skipped, so it never yields an empty parameter; inside a
      // word, as in x""y, it simply vanishes, giving xy.
      if (i + 1 < n && commandLine[i] == '"' && commandLine[i + 1] == '"')
        i += 2;
      else
        break;
    }
    if (i >= n) break;
    std::string param;
    while (i < n && !blank(i)) {
      if (commandLine[i] == '"') {
        // Quoted: everything up to the next quote, blanks included.
        ++i;
        while (i < n && commandLine[i] != '"') param += commandLine[i++];
        // An unclosed quote takes the rest of the line.
        if (i < n) ++i;
      } else {
        param += commandLine[i++];
      }
    }
    params.push_back(std::move(param));
  }
  return params;
}

int ParamCount() {
  auto params = SplitCommandLine(GetCommandLineA());
  // The first entry is the program itself and is not counted; an empty command line gives 0.
  return params.empty() ? 0 : static_cast<int>(params.size()) - 1;
}

std::string ParamStr(int index) {
  if (index == 0) {
    char path[MAX_PATH + 1];
    // Index 0 comes from the module file path, not from the command line; len sets the length, so
    // no terminator is read.
    DWORD len = GetModuleFileNameA(nullptr, path, MAX_PATH);
    return std::string(path, len);
  }
  auto params = SplitCommandLine(GetCommandLineA());
  // Any index outside the list, negative ones included, gives an empty string instead of throwing.
  if (index < 0 || index >= static_cast<int>(params.size())) return std::string();
  return params[index];
}

namespace {
// The library's own strings, for a program that was linked without Consts.rc.
const char* BuiltInString(int ident) {
  // Only these three identifiers have built-in texts; every other one returns null.
  switch (ident) {
    case SListIndexError: return Consts::ListIndexError;
    case SSortedListError: return Consts::SortedListError;
    case SDuplicateString: return Consts::DuplicateString;
    default: return nullptr;
  }
}
}  // namespace

WideString LoadWideStr(int ident) {
  wchar_t buffer[4096];
  // LoadStringW returns the length in characters without a terminator, or 0 when the string
  // resource is absent.
  int len = LoadStringW(HInstance, static_cast<UINT>(ident), buffer, 4096);
  if (len <= 0) {
    const char* builtIn = BuiltInString(ident);
    // Falls back to the built-in text, converted through the ANSI code page; an unknown identifier
    // gives an empty string.
    return builtIn ? AnsiToWide(builtIn) : WideString();
  }
  return WideString(buffer, len);
}

// The built-in texts are plain ASCII: the round trip changes nothing.
std::string LoadStr(int ident) { return WideToAnsi(LoadWideStr(ident)); }

std::string LoadResString(int ident) { return LoadStr(ident); }

// ---------------------------------------------------------------------------
// Locale settings.

std::string CurrencyString = "$";
// GetFormatSettings overwrites each of these at unit initialization with the user locale's value
// or its own fallback, which need not equal the initial value here.
int CurrencyFormat = 0;
int NegCurrFormat = 0;
int CurrencyDecimals = 2;
char DecimalSeparator = '.';
char ThousandSeparator = ',';
char DateSeparator = '/';
char TimeSeparator = ':';
std::string ShortDateFormat = "M/d/yyyy";
std::string LongDateFormat = "dddd, MMMM dd, yyyy";
std::string TimeAMString = "AM";
std::string TimePMString = "PM";

namespace {

std::string LocaleString(LCTYPE type, const std::string& fallback) {
  char buffer[256];
  int len = GetLocaleInfoA(LOCALE_USER_DEFAULT, type, buffer, sizeof(buffer));
  // The count from GetLocaleInfoA includes the terminating zero, hence len - 1; 0 means failure
  // and selects the fallback.
  return len > 0 ? std::string(buffer, len - 1) : fallback;
}

char LocaleChar(LCTYPE type, char fallback) {
  std::string s = LocaleString(type, std::string());
  // Only the first character of the locale's text is kept.
  return s.empty() ? fallback : s[0];
}

int LocaleInt(LCTYPE type, int fallback) {
  // Locale numbers arrive as decimal text; empty or unparsable text gives the fallback.
  return StrToIntDef(LocaleString(type, std::string()), fallback);
}

}  // namespace

// Queries the user default locale on every call, so calling it again picks up changed settings;
// currency and AM/PM texts fall back to empty, the currency numbers to 0.
void GetFormatSettings() {
  CurrencyString = LocaleString(LOCALE_SCURRENCY, "");
  CurrencyFormat = LocaleInt(LOCALE_ICURRENCY, 0);
  NegCurrFormat = LocaleInt(LOCALE_INEGCURR, 0);
  CurrencyDecimals = LocaleInt(LOCALE_ICURRDIGITS, 0);
  DecimalSeparator = LocaleChar(LOCALE_SDECIMAL, '.');
  ThousandSeparator = LocaleChar(LOCALE_STHOUSAND, ',');
  DateSeparator = LocaleChar(LOCALE_SDATE, '/');
  TimeSeparator = LocaleChar(LOCALE_STIME, ':');
  ShortDateFormat = LocaleString(LOCALE_SSHORTDATE, "m/d/yy");
  LongDateFormat = LocaleString(LOCALE_SLONGDATE, "mmmm d, yyyy");
  TimeAMString = LocaleString(LOCALE_S1159, "");
  TimePMString = LocaleString(LOCALE_S2359, "");
}

// ---------------------------------------------------------------------------
// Integer conversions.

std::string IntToStr(Int64 value) { return std::to_string(value); }

std::string IntToHex(Int64 value, int digits) {
  static const char kHex[] = "0123456789ABCDEF";
  // Negatives print as their 64-bit two's complement: IntToHex(-1, 4) gives FFFFFFFFFFFFFFFF.
  std::uint64_t v = static_cast<std::uint64_t>(value);
  std::string s;
  do {
    s.insert(s.begin(), kHex[v & 0xF]);
    v >>= 4;
  } while (v != 0);
  // digits only pads and never cuts: IntToHex(255, 4) gives 00FF, IntToHex(255, 1) gives FF.
  if (static_cast<int>(s.size()) < digits) s.insert(0, digits - s.size(), '0');
  return s;
}

namespace {

// The library's Val over a 64-bit accumulator; `limit` is the largest
// magnitude of a positive decimal value, hex values may use the unsigned
// range of the same width. Returns the error position (0 = success).
int ValInteger(const std::string& s, Int64& value, std::uint64_t limit, std::uint64_t hexLimit) {
  std::size_t i = 0;
  const std::size_t n = s.size();
  value = 0;
  while (i < n && s[i] == ' ') ++i;
  bool negative = false;
  // The sign must come before the hex prefix, so -$10 parses but $-10 does not.
  if (i < n && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
  bool hex = false;
  if (i < n && s[i] == '$') {
    hex = true;
    ++i;
  } else if (i + 1 < n && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
    hex = true;
    i += 2;
  }
  // An empty string, or nothing after the sign or prefix, fails at the 1-based position just past
  // them: "" returns 1, "-" returns 2.
  if (i >= n) return static_cast<int>(i) + 1;
  std::uint64_t acc = 0;
  for (; i < n; ++i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    int d = -1;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (hex && c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (hex && c >= 'A' && c <= 'F') d = c - 'A' + 10;
    // Any other byte, trailing blanks included, fails at its 1-based position: "12a" returns 3.
    if (d < 0) return static_cast<int>(i) + 1;
    const std::uint64_t base = hex ? 16 : 10;
    // A negative decimal may reach one past limit, so "-2147483648" fits Val's int range; hex may
    // use the whole unsigned range.
    const std::uint64_t max = hex ? hexLimit : limit + (negative ? 1 : 0);
    // Tests acc * base + d <= max without overflowing; with limit INT_MAX, "2147483648" fails at
    // position 10.
    if (acc > (max - d) / base) return static_cast<int>(i) + 1;
    acc = acc * base + d;
  }
  if (hex && acc > limit) {
    // Hex wraps into the negative range of the width ($FFFFFFFF is -1).
    const std::uint64_t modulus = hexLimit + 1;
    // For Val, modulus is 2^32, so $FFFFFFFF (4294967295) becomes -1; for StrToInt64 it wraps to 0
    // and the 64 bits are taken as they are.
    value = modulus == 0 ? static_cast<Int64>(acc) : static_cast<Int64>(acc) - static_cast<Int64>(modulus);
  } else {
    value = static_cast<Int64>(acc);
  }
  // Negating through unsigned arithmetic keeps a magnitude of 2^63, as in "-9223372036854775808",
  // from overflowing a signed value.
  if (negative) value = static_cast<Int64>(0 - static_cast<std::uint64_t>(value));
  return 0;
}

}  // namespace

void Val(const std::string& s, int& value, int& code) {
  Int64 v = 0;
  code = ValInteger(s, v, INT_MAX, UINT_MAX);
  // On error value is zeroed and code holds the 1-based position of the offending character.
  value = code == 0 ? static_cast<int>(v) : 0;
}

bool TryStrToInt(const std::string& s, int& value) {
  int code = 0;
  Val(s, value, code);
  return code == 0;
}

int StrToInt(const std::string& s) {
  int value = 0;
  // The failing input text is formatted into the error message.
  if (!TryStrToInt(s, value)) throw EConvertError(Consts::InvalidInteger, {s});
  return value;
}

Int64 StrToInt64(const std::string& s) {
  Int64 value = 0;
  // Same parsing rules as Val, over the full 64-bit signed and unsigned ranges.
  if (ValInteger(s, value, INT64_MAX, UINT64_MAX) != 0) throw EConvertError(Consts::InvalidInteger, {s});
  return value;
}

int StrToIntDef(const std::string& s, int defaultValue) {
  int value = 0;
  return TryStrToInt(s, value) ? value : defaultValue;
}

// ---------------------------------------------------------------------------
// Strings.

std::string TrimLeft(const std::string& s) {
  std::size_t i = 0;
  while (i < s.size() && static_cast<unsigned char>(s[i]) <= ' ') ++i;
  return s.substr(i);
}

std::string TrimRight(const std::string& s) {
  std::size_t n = s.size();
  while (n > 0 && static_cast<unsigned char>(s[n - 1]) <= ' ') --n;
  return s.substr(0, n);
}

std::string Trim(const std::string& s) { return TrimLeft(TrimRight(s)); }

// Only ASCII letters change; bytes above 127 are left alone, unlike AnsiUpperCase.
std::string UpperCase(const std::string& s) {
  std::string r = s;
  for (char& c : r)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return r;
}

std::string LowerCase(const std::string& s) {
  std::string r = s;
  for (char& c : r)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return r;
}

int CompareStr(const std::string& s1, const std::string& s2) {
  const std::size_t n = std::min(s1.size(), s2.size());
  for (std::size_t i = 0; i < n; ++i) {
    // Bytes compare as unsigned and the first difference is returned; otherwise the length
    // difference decides, so CompareStr("ab", "abc") is -1.
    int d = static_cast<unsigned char>(s1[i]) - static_cast<unsigned char>(s2[i]);
    if (d != 0) return d;
  }
  return static_cast<int>(s1.size()) - static_cast<int>(s2.size());
}

int CompareText(const std::string& s1, const std::string& s2) {
  // Case is ignored for ASCII letters only.
  return CompareStr(UpperCase(s1), UpperCase(s2));
}

bool SameText(const std::string& s1, const std::string& s2) { return CompareText(s1, s2) == 0; }

std::string AnsiUpperCase(const std::string& s) {
  std::string r = s;
  // Converts in place by the system's ANSI rules; an empty string is skipped.
  if (!r.empty()) CharUpperBuffA(r.data(), static_cast<DWORD>(r.size()));
  return r;
}

std::string AnsiLowerCase(const std::string& s) {
  std::string r = s;
  if (!r.empty()) CharLowerBuffA(r.data(), static_cast<DWORD>(r.size()));
  return r;
}

namespace {
int LocaleCompare(DWORD flags, const std::string& s1, const std::string& s2) {
  // CompareStringA returns CSTR_LESS_THAN, CSTR_EQUAL or CSTR_GREATER_THAN (1, 2, 3), so
  // subtracting CSTR_EQUAL maps them to -1, 0 and 1.
  return CompareStringA(LOCALE_USER_DEFAULT, flags, s1.data(), static_cast<int>(s1.size()), s2.data(),
                        static_cast<int>(s2.size())) - CSTR_EQUAL;
}
}  // namespace

int AnsiCompareStr(const std::string& s1, const std::string& s2) { return LocaleCompare(0, s1, s2); }

int AnsiCompareText(const std::string& s1, const std::string& s2) {
  return LocaleCompare(NORM_IGNORECASE, s1, s2);
}

bool AnsiSameText(const std::string& s1, const std::string& s2) { return AnsiCompareText(s1, s2) == 0; }

bool AnsiSameStr(const std::string& s1, const std::string& s2) { return AnsiCompareStr(s1, s2) == 0; }

std::string AnsiLowerCaseFileName(const std::string& s) { return AnsiLowerCase(s); }

std::string AnsiUpperCaseFileName(const std::string& s) { return AnsiUpperCase(s); }

std::string AnsiQuotedStr(const std::string& s, char quote) {
  std::string r(1, quote);
  for (char c : s) {
    r += c;
    // Each quote inside is doubled: s = it's with quote ' gives 'it''s'.
    if (c == quote) r += c;
  }
  r += quote;
  return r;
}

int Pos(const std::string& sub, const std::string& s) {
  // Positions are 1-based; 0 means no match, and an empty sub always gives 0.
  if (sub.empty()) return 0;
  auto p = s.find(sub);
  return p == std::string::npos ? 0 : static_cast<int>(p) + 1;
}

// Bit b is set when byte b starts a double-byte character in the ANSI code page; empty until
// InitSysUtils fills it.
std::bitset<256> LeadBytes;

std::bitset<256> LeadBytesOf(unsigned codePage) {
  std::bitset<256> lead;
  CPINFO info{};
  // If the code page is unknown, the empty set treats every byte as a single character.
  if (!GetCPInfo(codePage, &info)) return lead;
  // Pairs of first and last byte of each range, ended by a zero pair.
  for (int r = 0; r + 1 < MAX_LEADBYTES && (info.LeadByte[r] | info.LeadByte[r + 1]); r += 2)
    for (int b = info.LeadByte[r]; b <= info.LeadByte[r + 1]; ++b) lead[b] = true;
  return lead;
}

int LastDelimiter(const std::string& delimiters, const std::string& s) {
  // Walked from the front: in a double-byte code page the second byte of a
  // character may equal a delimiter ("\" is 0x5C), and only a walk from a
  // character boundary tells it from a real one.
  int found = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    // A lead byte skips its trail byte; a lead byte in the last position is checked as an ordinary
    // byte.
    if (LeadBytes[c] && i + 1 < s.size()) {
      ++i;
      continue;
    }
    // Each later match overwrites found, so the last one wins as a 1-based position; 0 when none.
    if (delimiters.find(static_cast<char>(c)) != std::string::npos) found = static_cast<int>(i) + 1;
  }
  return found;
}

bool IsDelimiterAt(const std::string& delimiters, const std::string& s, std::size_t index) {
  // Unlike LastDelimiter's result, index here is 0-based.
  if (index >= s.size() || delimiters.find(s[index]) == std::string::npos) return false;
  // Stepping by characters lands on the index only when it starts one.
  std::size_t i = 0;
  while (i < index) i += LeadBytes[static_cast<unsigned char>(s[i])] ? 2 : 1;
  // If the walk stepped past index, that byte was the trail of a double-byte character.
  return i == index;
}

WideString AnsiToWide(const std::string& s) {
  if (s.empty()) return WideString();
  // The first call with a null buffer returns the needed length; the second fills the string of
  // exactly that size.
  int len = MultiByteToWideChar(CP_ACP, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
  WideString w(len, L'\0');
  MultiByteToWideChar(CP_ACP, 0, s.data(), static_cast<int>(s.size()), w.data(), len);
  return w;
}

std::string WideToAnsi(const WideString& s) {
  if (s.empty()) return std::string();
  // Same two-call pattern; unmappable characters get the system's default replacement.
  int len = WideCharToMultiByte(CP_ACP, 0, s.data(), static_cast<int>(s.size()), nullptr, 0, nullptr, nullptr);
  std::string a(len, '\0');
  WideCharToMultiByte(CP_ACP, 0, s.data(), static_cast<int>(s.size()), a.data(), len, nullptr, nullptr);
  return a;
}

WideString Utf8ToWide(const std::string& s) {
  if (s.empty()) return WideString();
  // Same two-call pattern, decoding the bytes as UTF-8 instead of the ANSI code page.
  int len = MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
  WideString w(len, L'\0');
  MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), w.data(), len);
  return w;
}
