// The system's ANSI and OEM code pages, and exact conversions into them.
// Paths travel in the ANSI code page, and to the RAR library in the OEM one:
// a name is only used when its 8-bit form comes back as the very same text.
// The conversions use the flags every code page accepts (UTF-8, 65001,
// refuses the "no best fit" flag and the report of a default character), so
// the way back alone says whether a form is exact.
#pragma once

#include "System.hpp"
#include "WinApi.hpp"

UINT AnsiCodePage();
UINT OemCodePage();

// The 8-bit text of the code page in UTF-16.
WideString FromCodePage(UINT codePage, const char* text, size_t length);
// The text in the code page. False, with `out` empty, when a character has
// no exact form there: a look-alike, the default character, half of a
// surrogate pair.
bool ToCodePageExactly(UINT codePage, const WideString& text, AnsiString& out);
