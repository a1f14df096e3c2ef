// Path and file routines.
#include "Consts.hpp"
#include "SysUtils.hpp"
#include "WinApi.hpp"

std::string ExtractFilePath(const std::string& fileName) {
  return fileName.substr(0, LastDelimiter("\\:", fileName));
}

std::string ExtractFileDir(const std::string& fileName) {
  // i is a 1-based position, so fileName[i - 1] is the delimiter and fileName[i - 2] the character
  // before it. For "C:\dir\a.txt", i is 7 and 'r' precedes the "\", so i drops to 6 and the result
  // is "C:\dir". For "C:\a", i is 3 and ":" precedes the "\", so "C:\" stays. For "\a", i is 1, so
  // "\" stays.
  int i = LastDelimiter("\\:", fileName);
  // Keep the delimiter of a root ("C:\", "\") and of a drive ("C:").
  if (i > 1 && fileName[i - 1] == '\\' && !IsDelimiterAt("\\:", fileName, i - 2)) --i;
  return fileName.substr(0, i);
}

std::string ExtractFileDrive(const std::string& fileName) {
  // Only the two characters are returned, so "C:\x" and "C:x" both give "C:".
  if (fileName.size() >= 2 && fileName[1] == ':') return fileName.substr(0, 2);
  if (fileName.size() >= 2 && fileName[0] == '\\' && fileName[1] == '\\') {
    // "\\server\share": up to the separator after the share name.
    std::size_t slashes = 0, i = 2;
    // slashes counts the separators after the leading "\\", and the second one ends the share
    // name. For "\\srv\share\x" the loop stops at index 10, giving "\\srv\share". Without a second
    // separator the whole name is returned.
    for (; i < fileName.size(); ++i) {
      // The byte after a lead byte is stepped over, so that a trailing byte equal to "\" is not
      // taken for a separator.
      if (LeadBytes[static_cast<unsigned char>(fileName[i])]) {
        ++i;
        continue;
      }
      if (fileName[i] == '\\' && ++slashes == 2) break;
    }
    return fileName.substr(0, i);
  }
  return std::string();
}

std::string ExtractFileName(const std::string& fileName) {
  // Starting at the delimiter's 1-based position skips just past it; with no delimiter, position 0
  // keeps the whole name.
  return fileName.substr(LastDelimiter("\\:", fileName));
}

std::string ExtractFileExt(const std::string& fileName) {
  // Dots are searched together with the path delimiters, so a dot in a folder name is not taken:
  // "a.b\c" ends at "\" and gives "". "a.txt" gives i 2 and ".txt".
  int i = LastDelimiter(".\\:", fileName);
  if (i > 0 && fileName[i - 1] == '.') return fileName.substr(i - 1);
  return std::string();
}

std::string ChangeFileExt(const std::string& fileName, const std::string& extension) {
  int i = LastDelimiter(".\\:", fileName);
  // Without an extension, i becomes size + 1, so substr keeps the whole name before the new
  // extension is appended. "a.txt" with ".bak" gives i 2, then "a.bak".
  if (i == 0 || fileName[i - 1] != '.') i = static_cast<int>(fileName.size()) + 1;
  return fileName.substr(0, i - 1) + extension;
}

std::string ExpandFileName(const std::string& fileName) {
  char buffer[MAX_PATH * 2];
  char* namePart = nullptr;
  DWORD len = GetFullPathNameA(fileName.c_str(), sizeof(buffer), buffer, &namePart);
  // A zero length is a failure, and a length at least the buffer size means the buffer was too
  // small; either way the name comes back unchanged.
  if (len == 0 || len >= sizeof(buffer)) return fileName;
  return std::string(buffer, len);
}

static bool EndsWithBackslash(const std::string& s) {
  // IsDelimiterAt is used rather than comparing the last byte, so a second byte of a double-byte
  // character that equals "\" is not a trailing separator.
  return !s.empty() && IsDelimiterAt("\\", s, s.size() - 1);
}

std::string IncludeTrailingBackslash(const std::string& s) { return EndsWithBackslash(s) ? s : s + '\\'; }

std::string ExcludeTrailingBackslash(const std::string& s) {
  return EndsWithBackslash(s) ? s.substr(0, s.size() - 1) : s;
}

std::string IncludeTrailingPathDelimiter(const std::string& s) { return IncludeTrailingBackslash(s); }

std::string ExcludeTrailingPathDelimiter(const std::string& s) { return ExcludeTrailingBackslash(s); }

bool FileExists(const std::string& fileName) {
  DWORD attr = GetFileAttributesA(fileName.c_str());
  // A successful attribute read decides at once; only a failed read falls back to listing.
  if (attr != INVALID_FILE_ATTRIBUTES) return (attr & FILE_ATTRIBUTE_DIRECTORY) == 0;
  // A file that is locked or hidden from GetFileAttributes can still be
  // listed by its folder.
  WIN32_FIND_DATAA data;
  HANDLE h = FindFirstFileA(fileName.c_str(), &data);
  if (h == INVALID_HANDLE_VALUE) return false;
  ::FindClose(h);
  return (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool DirectoryExists(const std::string& directory) {
  DWORD attr = GetFileAttributesA(directory.c_str());
  return attr != INVALID_FILE_ATTRIBUTES && (attr & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool CreateDir(const std::string& directory) { return CreateDirectoryA(directory.c_str(), nullptr) != 0; }

bool RemoveDir(const std::string& directory) { return RemoveDirectoryA(directory.c_str()) != 0; }

bool DeleteFile(const std::string& fileName) { return DeleteFileA(fileName.c_str()) != 0; }

bool RenameFile(const std::string& oldName, const std::string& newName) {
  return MoveFileA(oldName.c_str(), newName.c_str()) != 0;
}

std::string GetCurrentDir() {
  char buffer[MAX_PATH * 2];
  DWORD len = GetCurrentDirectoryA(sizeof(buffer), buffer);
  // A length of zero or one not below the buffer size (too small) gives "".
  return len > 0 && len < sizeof(buffer) ? std::string(buffer, len) : std::string();
}

bool ForceDirectories(const std::string& directory) {
  // Only an empty name raises; any other failure returns false.
  if (directory.empty()) throw EInOutError(Consts::CannotCreateDir);
  // The trailing "\" is removed first so that ExtractFilePath names the parent rather than the
  // folder itself.
  std::string dir = ExcludeTrailingBackslash(directory);
  // A root, a drive ("C:", "\\server\share") or an existing folder ends the
  // climb. Short relative names ("a\b") are created too, unlike a plain
  // length test would allow.
  if (dir.empty() || dir == ExtractFileDrive(dir) || DirectoryExists(dir)) return true;
  const std::string parent = ExtractFilePath(dir);
  // Ends the recursion when the name cannot be shortened. "a\b" gives parent "a\", whose call
  // creates "a" (its parent is ""), then "a\b" is created.
  if (parent == dir) return true;
  if (!parent.empty() && !ForceDirectories(parent)) return false;
  // CreateDir fails for a folder that already exists, so DirectoryExists still reports success
  // when the folder appeared after the test above.
  return CreateDir(dir) || DirectoryExists(dir);
}

int FileGetAttr(const std::string& fileName) {
  // INVALID_FILE_ATTRIBUTES cast to int is -1.
  return static_cast<int>(GetFileAttributesA(fileName.c_str()));
}

int FileSetAttr(const std::string& fileName, int attr) {
  return SetFileAttributesA(fileName.c_str(), static_cast<DWORD>(attr)) ? 0 : static_cast<int>(GetLastError());
}

namespace {

// Copies the current entry into the record, skipping entries with an
// attribute the caller did not ask for. Returns 0 or the system error.
int FindMatchingFile(TSearchRec& f, WIN32_FIND_DATAA& data) {
  HANDLE h = static_cast<HANDLE>(f.FindHandle);
  // Entries carrying any excluded attribute are skipped; at the end of the listing FindNextFileA
  // fails and its error code is returned.
  while ((data.dwFileAttributes & static_cast<DWORD>(f.ExcludeAttr)) != 0) {
    if (!FindNextFileA(h, &data)) return static_cast<int>(GetLastError());
  }
  FILETIME local;
  WORD date = 0, time = 0;
  // The write time goes to local time, then to a DOS date in the high 16 bits and a DOS time in
  // the low 16.
  FileTimeToLocalFileTime(&data.ftLastWriteTime, &local);
  FileTimeToDosDateTime(&local, &date, &time);
  f.Time = (static_cast<int>(date) << 16) | time;
  f.Size = (static_cast<Int64>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  f.Attr = static_cast<int>(data.dwFileAttributes);
  f.Name = data.cFileName;
  return 0;
}

}  // namespace

int FindFirst(const std::string& path, int attr, TSearchRec& f) {
  const int kFaSpecial = faHidden | faSysFile | faVolumeID | faDirectory;
  // ExcludeAttr keeps the special attributes that were not asked for, so read-only and archive
  // entries are never skipped. With attr faDirectory, 0x1E & ~0x10 is 0x0E: hidden, system and
  // volume entries are skipped, while folders and plain files are kept.
  f.ExcludeAttr = ~attr & kFaSpecial;
  WIN32_FIND_DATAA data;
  HANDLE h = FindFirstFileA(path.c_str(), &data);
  if (h == INVALID_HANDLE_VALUE) {
    f.FindHandle = nullptr;
    return static_cast<int>(GetLastError());
  }
  f.FindHandle = h;
  int result = FindMatchingFile(f, data);
  // When no entry passes the filter, the handle is closed here, so a caller only calls FindClose
  // after a 0 result.
  if (result != 0) FindClose(f);
  return result;
}

int FindNext(TSearchRec& f) {
  WIN32_FIND_DATAA data;
  if (!f.FindHandle || !FindNextFileA(static_cast<HANDLE>(f.FindHandle), &data))
    return static_cast<int>(GetLastError());
  // Each call reads into a fresh data block and applies the same attribute filter as FindFirst.
  return FindMatchingFile(f, data);
}

void FindClose(TSearchRec& f) {
  if (f.FindHandle) {
    ::FindClose(static_cast<HANDLE>(f.FindHandle));
    // Clearing the handle makes a second FindClose do nothing and makes FindNext on the record
    // fail.
    f.FindHandle = nullptr;
  }
}
