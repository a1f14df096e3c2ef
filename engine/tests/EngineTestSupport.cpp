/*
 * Shared helpers for the engine's tests. They make and inspect files, folders, registry values,
 * shortcuts and child processes through the Windows ANSI API. A TScratchFolder names a fresh
 * folder under the temp path and removes it again with RemoveTree when it is destroyed, and
 * ListTree, ReadFile and the existence checks inspect what the code under test left there.
 * RunAndWait starts a program under a time limit and reports through TRunResult; PackFolder uses
 * it to build archives with the build tree's packer. The helpers that use gtest ASSERT macros
 * return from themselves on failure, and their caller carries on.
 */
#include "EngineTestSupport.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <shlobj.h>

#include "SysUtils.hpp"

namespace enginetest {

// Goes from UTF-8 to UTF-16 and then to the ANSI code page. Passing -1 makes the first call count
// the terminating null, which is why the string is cut back by one after the second call.
AnsiString Ansi(const char* utf8) {
  int length = MultiByteToWideChar(CP_UTF8, 0, utf8, -1, nullptr, 0);
  std::wstring wide(length, L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8, -1, wide.data(), length);
  wide.resize(length - 1);
  return WideToAnsi(wide);
}

// BuildTreeFile joins this folder directly with "..\\", so it relies on the trailing separator
// that ExtractFilePath keeps.
AnsiString ProgramFolder() {
  char buffer[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, buffer, sizeof(buffer));
  return ExtractFilePath(buffer);
}

// For example, a program folder "C:\b\tests\" and "tools\\rarpack\\rarpack.exe" expand to
// "C:\b\tools\rarpack\rarpack.exe".
AnsiString BuildTreeFile(const AnsiString& relative) {
  // The test programs sit one folder below the build's root.
  return ExpandFileName(ProgramFolder() + "..\\" + relative);
}

TScratchFolder::TScratchFolder(const AnsiString& tag) {
  // The counter is shared by every scratch folder in the process, so two folders made in the same
  // tick by the same process still get different names.
  static std::atomic<int> counter{0};
  char temp[MAX_PATH] = {};
  GetTempPathA(sizeof(temp), temp);
  // The time too: Wine removes a host's link neither as a folder nor as a
  // file, so a link a test made may outlive its folder under this name.
  path_ = AnsiString(temp) + "engine-" + tag + "-" + IntToStr(GetCurrentProcessId()) + "-" +
          IntToStr(GetTickCount()) + "-" + IntToStr(counter++);
  // Clears anything left under the same name before the folder is made. The result of
  // CreateDirectoryA is not checked.
  RemoveTree(path_);
  CreateDirectoryA(path_.c_str(), nullptr);
}

TScratchFolder::~TScratchFolder() { RemoveTree(path_); }

// CREATE_ALWAYS creates the file or truncates it. The handle is closed before the length is
// checked, so a short write does not leave the file open.
void WriteFile(const AnsiString& path, const std::string& contents) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE) << path;
  DWORD written = 0;
  ::WriteFile(file, contents.data(), DWORD(contents.size()), &written, nullptr);
  CloseHandle(file);
  ASSERT_EQ(written, contents.size());
}

// A missing file and an empty file both give an empty string. Only the low 32 bits of the size are
// used, and the result is cut to the bytes actually read.
std::string ReadFile(const AnsiString& path) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::string();
  std::string contents(GetFileSize(file, nullptr), '\0');
  DWORD read = 0;
  ::ReadFile(file, contents.data(), DWORD(contents.size()), &read, nullptr);
  CloseHandle(file);
  contents.resize(read);
  return contents;
}

bool FileThere(const AnsiString& path) {
  DWORD a = GetFileAttributesA(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

// A folder link also counts as a folder here, because the reparse bit is not checked.
bool FolderThere(const AnsiString& path) {
  DWORD a = GetFileAttributesA(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

// Names are relative to the top folder, and folders end in a backslash. A folder link is listed
// but not entered, so a link that points outside the tree does not add its target's contents.
static void ListInto(const AnsiString& folder, const AnsiString& prefix, std::vector<AnsiString>& out) {
  WIN32_FIND_DATAA data;
  HANDLE find = FindFirstFileA((folder + "\\*").c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    AnsiString name = data.cFileName;
    if (name == "." || name == "..") continue;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      out.push_back(prefix + name + "\\");
      if (!(data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
        ListInto(folder + "\\" + name, prefix + name + "\\", out);
    } else {
      out.push_back(prefix + name);
    }
  } while (FindNextFileA(find, &data));
  FindClose(find);
}

// Sorting makes comparisons independent of enumeration order. For example, a tree holding
// Storage\index.htm lists as {"Storage\\", "Storage\\index.htm"}.
std::vector<AnsiString> ListTree(const AnsiString& folder) {
  std::vector<AnsiString> out;
  ListInto(folder, "", out);
  std::sort(out.begin(), out.end());
  return out;
}

void RemoveTree(const AnsiString& folder) {
  WIN32_FIND_DATAA data;
  HANDLE find = FindFirstFileA((folder + "\\*").c_str(), &data);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      AnsiString name = data.cFileName;
      if (name == "." || name == "..") continue;
      AnsiString path = folder + "\\" + name;
      // Only real folders are descended into. A folder link is removed with RemoveDirectoryA,
      // which takes away the link itself and leaves its target's files alone.
      if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && !(data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        RemoveTree(path);
      } else if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveDirectoryA(path.c_str());
      } else {
        // Read-only files are made normal first so that DeleteFileA does not refuse them.
        SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileA(path.c_str());
      }
    } while (FindNextFileA(find, &data));
    FindClose(find);
  }
  // If the folder is missing, the search and this call simply fail and nothing is reported.
  RemoveDirectoryA(folder.c_str());
}

// The first query learns the size and the second reads the bytes. found becomes true only if the
// key opens and both queries succeed. For REG_SZ "abc" stored as 4 bytes, the trailing null is
// dropped and "abc" comes back.
std::string RegistryBytes(HKEY root, const AnsiString& key, const AnsiString& value, bool& found) {
  found = false;
  HKEY handle = nullptr;
  if (RegOpenKeyExA(root, key.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS) return std::string();
  DWORD type = 0, size = 0;
  std::string bytes;
  if (RegQueryValueExA(handle, value.c_str(), nullptr, &type, nullptr, &size) == ERROR_SUCCESS) {
    bytes.resize(size);
    if (RegQueryValueExA(handle, value.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(bytes.data()), &size) ==
        ERROR_SUCCESS) {
      found = true;
      bytes.resize(size);
      if ((type == REG_SZ || type == REG_EXPAND_SZ) && !bytes.empty() && bytes.back() == '\0') bytes.pop_back();
    }
  }
  RegCloseKey(handle);
  return bytes;
}

bool RegistryKeyThere(HKEY root, const AnsiString& key) {
  HKEY handle = nullptr;
  if (RegOpenKeyExA(root, key.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS) return false;
  RegCloseKey(handle);
  return true;
}

// Creates the key if it is missing. The size is one more than the text so that the stored REG_SZ
// carries its terminating null.
void SetRegistryString(HKEY root, const AnsiString& key, const AnsiString& value, const std::string& data) {
  HKEY handle = nullptr;
  ASSERT_EQ(RegCreateKeyExA(root, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &handle, nullptr), ERROR_SUCCESS);
  RegSetValueExA(handle, value.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()), DWORD(data.size() + 1));
  RegCloseKey(handle);
}

// A missing key is not an error here; nothing is deleted.
void DeleteRegistryValue(HKEY root, const AnsiString& key, const AnsiString& value) {
  HKEY handle = nullptr;
  if (RegOpenKeyExA(root, key.c_str(), 0, KEY_ALL_ACCESS, &handle) != ERROR_SUCCESS) return;
  RegDeleteValueA(handle, value.c_str());
  RegCloseKey(handle);
}

// Loaded becomes true once the link file loads, even if some of the later getters fail. Each field
// is filled only when its getter succeeds. SLGP_RAWPATH returns the path as stored, without
// expanding environment variables.
TShortcut ReadShortcut(const AnsiString& linkFile) {
  TShortcut result;
  IShellLinkA* link = nullptr;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                              reinterpret_cast<void**>(&link))))
    return result;
  IPersistFile* file = nullptr;
  if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
    if (SUCCEEDED(file->Load(AnsiToWide(linkFile).c_str(), STGM_READ))) {
      char buffer[1024];
      result.Loaded = true;
      if (SUCCEEDED(link->GetPath(buffer, sizeof(buffer), nullptr, SLGP_RAWPATH))) result.Path = buffer;
      buffer[0] = '\0';
      if (SUCCEEDED(link->GetDescription(buffer, sizeof(buffer)))) result.Description = buffer;
      buffer[0] = '\0';
      if (SUCCEEDED(link->GetArguments(buffer, sizeof(buffer)))) result.Arguments = buffer;
      buffer[0] = '\0';
      if (SUCCEEDED(link->GetWorkingDirectory(buffer, sizeof(buffer)))) result.WorkingFolder = buffer;
      int icon = 0;
      buffer[0] = '\0';
      if (SUCCEEDED(link->GetIconLocation(buffer, sizeof(buffer), &icon))) result.IconFile = buffer;
    }
    file->Release();
  }
  link->Release();
  return result;
}

bool WaitForFile(const AnsiString& path, DWORD timeoutMs) {
  DWORD start = GetTickCount();
  while (!FileThere(path)) {
    // The subtraction is unsigned, so a GetTickCount wrap still gives the elapsed time. For
    // example, start 4294967000 and now 200 give 496 ms.
    if (GetTickCount() - start > timeoutMs) return false;
    Sleep(50);
  }
  return true;
}

TRunResult RunAndWait(const AnsiString& commandLine, DWORD timeoutMs) {
  STARTUPINFOA startup;
  ZeroMemory(&startup, sizeof(startup));
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process;
  // CreateProcessA may write into its command line, so a writable, null-terminated copy is passed.
  std::vector<char> line(commandLine.begin(), commandLine.end());
  line.push_back('\0');
  TRunResult result;
  if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
    result.StartError = GetLastError();
    return result;
  }
  CloseHandle(process.hThread);
  result.Started = true;
  if (WaitForSingleObject(process.hProcess, timeoutMs) == WAIT_OBJECT_0) {
    DWORD code = 0;
    if (GetExitCodeProcess(process.hProcess, &code)) {
      result.Finished = true;
      result.ExitCode = code;
    }
  } else {
    // On a timeout the process is killed and Finished stays false, so the caller sees "did not end
    // in time".
    TerminateProcess(process.hProcess, 1);
  }
  CloseHandle(process.hProcess);
  return result;
}

std::ostream& operator<<(std::ostream& out, const TRunResult& run) {
  if (!run.Started) return out << "not started, error " << run.StartError;
  if (!run.Finished) return out << "did not end in time";
  return out << "exit code " << run.ExitCode;
}

namespace {

bool IsFolderLink(const AnsiString& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) &&
         (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

}  // namespace

// Success needs the link to show afterwards as a folder with a reparse point, not just a true
// return from the call. Flag 1 asks for a directory link.
bool MakeFolderLink(const AnsiString& link, const AnsiString& target) {
  HMODULE kernel = GetModuleHandleA("kernel32.dll");
  using TCreateLink = BOOLEAN(WINAPI*)(LPCSTR, LPCSTR, DWORD);
  auto create = reinterpret_cast<TCreateLink>(reinterpret_cast<void*>(GetProcAddress(kernel, "CreateSymbolicLinkA")));
  constexpr DWORD directoryLink = 1;
  if (create && create(link.c_str(), target.c_str(), directoryLink) && IsFolderLink(link)) return true;
  using TUnixName = char*(CDECL*)(LPCWSTR);
  // When the native call is missing or fails, Wine's path converter is looked up. Without Wine it
  // is absent and the function gives up.
  auto unixName = reinterpret_cast<TUnixName>(reinterpret_cast<void*>(GetProcAddress(kernel, "wine_get_unix_file_name")));
  if (!unixName) return false;
  const char* from = unixName(AnsiToWide(target).c_str());
  const char* to = unixName(AnsiToWide(link).c_str());
  if (!from || !to) return false;
  // The host names are UTF-8; a wide command line carries them unchanged.
  auto wide = [](const char* utf8) {
    std::wstring out(size_t(MultiByteToWideChar(CP_UTF8, 0, utf8, -1, nullptr, 0)), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8, -1, out.data(), int(out.size()));
    out.pop_back();
    return out;
  };
  // The host's ln is started through the Z: drive, with both host paths quoted.
  std::wstring commandLine = L"Z:\\bin\\ln -s \"" + wide(from) + L"\" \"" + wide(to) + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
    return false;
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  // Wine does not wait for a host program through its process handle; the
  // link's appearance is waited for instead.
  for (int i = 0; i < 1200 && !IsFolderLink(link); ++i) Sleep(50);
  return IsFolderLink(link);
}

// For example, options {"pw", true, 0} give: "<packer>" -p "pw" -hp "<archive>" "<folder>". A
// nonzero VolumeSize adds -v followed by that size.
void PackFolder(const AnsiString& folder, const AnsiString& archive, const TPackOptions& options) {
  AnsiString command = "\"" + BuildTreeFile("tools\\rarpack\\rarpack.exe") + "\"";
  if (!options.Password.empty()) command += " -p \"" + options.Password + "\"";
  if (options.EncryptHeaders) command += " -hp";
  if (options.VolumeSize) command += " -v " + IntToStr(Int64(options.VolumeSize));
  command += " \"" + archive + "\" \"" + folder + "\"";
  const TRunResult run = RunAndWait(command);
  ASSERT_TRUE(run.Succeeded()) << command << ": " << run;
}

}  // namespace enginetest
