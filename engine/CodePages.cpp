/*
 * Gives the ANSI and OEM code pages, taking a nonzero value set in EngineTestSeams over GetACP and
 * GetOEMCP, and converts text between those pages and UTF-16. Each conversion asks for the needed
 * size first and then fills a buffer of that size. ToCodePageExactly uses WideCharToMultiByte, or
 * the seam's replacement when one is set, and accepts the result only when FromCodePage turns it
 * back into the same text.
 */
#include "CodePages.hpp"

#include "EngineTestSeams.hpp"

namespace EngineTestSeams {
UINT AnsiCodePage = 0;
UINT OemCodePage = 0;
int(WINAPI* WideCharToMultiByteProc)(UINT, DWORD, LPCWCH, int, LPSTR, int, LPCCH, LPBOOL) = nullptr;
}  // namespace EngineTestSeams

UINT AnsiCodePage() { return EngineTestSeams::AnsiCodePage ? EngineTestSeams::AnsiCodePage : GetACP(); }

UINT OemCodePage() { return EngineTestSeams::OemCodePage ? EngineTestSeams::OemCodePage : GetOEMCP(); }

WideString FromCodePage(UINT codePage, const char* text, size_t length) {
  if (length == 0) return WideString();
  // A call with no buffer only measures; zero or less means the bytes cannot be converted, and
  // empty text comes back.
  const int n = MultiByteToWideChar(codePage, 0, text, int(length), nullptr, 0);
  if (n <= 0) return WideString();
  WideString wide(size_t(n), L'\0');
  MultiByteToWideChar(codePage, 0, text, int(length), wide.data(), n);
  return wide;
}

bool ToCodePageExactly(UINT codePage, const WideString& text, AnsiString& out) {
  out.clear();
  if (text.empty()) return true;
  const auto convert =
      EngineTestSeams::WideCharToMultiByteProc ? EngineTestSeams::WideCharToMultiByteProc : &WideCharToMultiByte;
  const int length = int(text.size());
  const int size = convert(codePage, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
  if (size <= 0) return false;
  out.assign(size_t(size), '\0');
  // The filled length must match the measured size, and the way back must equal the input;
  // otherwise `out` is emptied and false returned.
  if (convert(codePage, 0, text.data(), length, out.data(), size, nullptr, nullptr) == size &&
      FromCodePage(codePage, out.data(), out.size()) == text)
    return true;
  out.clear();
  return false;
}
