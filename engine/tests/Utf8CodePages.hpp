// UTF-8 stood in as the system's code pages, for the tests of what Windows
// 10 and later do when a user sets it: the code-page seams answer 65001,
// and the engine's conversions keep Windows' rules for it, which Wine does
// not (no flag but "invalid characters fail", no default character and no
// report of one), so that a call Windows would refuse fails here too.
#pragma once

#include <windows.h>

#include "EngineTestSeams.hpp"

namespace enginetest {

inline int WINAPI WideCharToMultiByteAsWindows(UINT codePage, DWORD flags, LPCWCH text, int length, LPSTR out,
                                               int size, LPCCH defaultChar, LPBOOL usedDefault) {
  constexpr DWORD invalidCharsFail = 0x80;  // WC_ERR_INVALID_CHARS
  if (codePage == CP_UTF8 && (flags & ~invalidCharsFail)) {
    SetLastError(ERROR_INVALID_FLAGS);
    return 0;
  }
  if (codePage == CP_UTF8 && (defaultChar || usedDefault)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return WideCharToMultiByte(codePage, flags, text, length, out, size, defaultChar, usedDefault);
}

// For its scope: UTF-8 as the ANSI code page, and as the OEM one when asked.
class TUtf8CodePages {
 public:
  explicit TUtf8CodePages(bool oemToo) {
    EngineTestSeams::AnsiCodePage = CP_UTF8;
    if (oemToo) EngineTestSeams::OemCodePage = CP_UTF8;
    EngineTestSeams::WideCharToMultiByteProc = &WideCharToMultiByteAsWindows;
  }
  ~TUtf8CodePages() {
    EngineTestSeams::AnsiCodePage = 0;
    EngineTestSeams::OemCodePage = 0;
    EngineTestSeams::WideCharToMultiByteProc = nullptr;
  }
  TUtf8CodePages(const TUtf8CodePages&) = delete;
  TUtf8CodePages& operator=(const TUtf8CodePages&) = delete;
};

}  // namespace enginetest
