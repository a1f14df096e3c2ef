// Hooks through which the test programs stand in for what the test machine
// cannot provide: a user without administrator rights, a Start-menu folder
// that cannot be resolved, another code page, a folder replaced at the
// moment the install has made it. Nothing in the shipped programs sets
// them; while they are null (or 0) the real system calls are made.
#pragma once

#include "System.hpp"
#include "WinApi.hpp"

#include <shlobj.h>

namespace EngineTestSeams {

// Replaces OpenSCManagerA in IsAdministrator.
extern SC_HANDLE(WINAPI* OpenSCManagerProc)(LPCSTR machine, LPCSTR database, DWORD access);
// Replaces SHGetSpecialFolderLocation in GetSpecialFolderPath.
extern HRESULT(WINAPI* GetSpecialFolderLocationProc)(HWND owner, int csidl, LPITEMIDLIST* list);
// Stand in for GetACP and GetOEMCP (Wine takes its code pages from the
// locale, and cannot give UTF-8 or a double-byte one to a Russian run).
extern UINT AnsiCodePage;
extern UINT OemCodePage;
// Replaces WideCharToMultiByte in the exact conversions: Wine converts to
// UTF-8 with flags and a default-character report that Windows refuses.
extern int(WINAPI* WideCharToMultiByteProc)(UINT codePage, DWORD flags, LPCWCH text, int length, LPSTR out,
                                            int size, LPCCH defaultChar, LPBOOL usedDefault);
// Called right after the install has made a folder, on the way to its
// target or one of the payload's, before the folder is opened and checked.
extern void (*FolderMadeProc)(const AnsiString& folder);

}  // namespace EngineTestSeams
