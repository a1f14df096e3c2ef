// The attributes of what a handle opened, shared by the install and the
// removal program.
#pragma once

#include <windows.h>
#include <winternl.h>

// GetFileInformationByHandle asks for the volume's serial number too, which
// Wine fetches from its mount manager in another process: most of the time
// a check through a handle took. The basic information holds the
// attributes alone; ntdll is bound at run time, since Windows 9x has none.
inline DWORD AttributesOf(HANDLE handle) {
  using TQueryFile = NTSTATUS(NTAPI*)(HANDLE, PIO_STATUS_BLOCK, PVOID, ULONG, FILE_INFORMATION_CLASS);
  static const auto query = reinterpret_cast<TQueryFile>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("ntdll.dll"), "NtQueryInformationFile")));
  FILE_BASIC_INFORMATION basic;
  IO_STATUS_BLOCK status;
  if (query && NT_SUCCESS(query(handle, &status, &basic, sizeof(basic), FileBasicInformation)))
    return basic.FileAttributes;
  BY_HANDLE_FILE_INFORMATION info;
  return GetFileInformationByHandle(handle, &info) ? info.dwFileAttributes : INVALID_FILE_ATTRIBUTES;
}
