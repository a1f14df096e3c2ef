/*
 * Reads, checks and writes the list of installed names that the install and the removal program
 * share. Parse splits the text with Lines and refuses it whole unless the first line is the header
 * and every non-empty line passes IsSafeEntry, which checks the name and the backup through
 * IsSafeName and IsDeviceName; Format builds the text back.
 */
#include "InstalledFilesList.hpp"

namespace installedfiles {

const char* const FileName = "uninstall.lst";
const char* const Header = "[Lumbrix 2008 installed files]";

namespace {

// True when the component [begin, end) holds a character other than a dot or blank; an empty
// component, as between two backslashes, gives false.
bool IsRealComponent(const std::string& name, size_t begin, size_t end) {
  for (size_t i = begin; i < end; ++i)
    if (name[i] != '.' && name[i] != ' ') return true;
  return false;
}

// The base name (before its first dot, without trailing blanks) of a DOS
// device: "CON", "nul.txt", "COM1 .log" open the device, not a file.
bool IsDeviceName(const std::string& name, size_t begin, size_t end) {
  size_t stop = name.find('.', begin);
  // The first dot may lie in a later component, so the base stops at this component's end: in
  // "a\b.c" the component "a" has no extension.
  if (stop == std::string::npos || stop > end) stop = end;
  while (stop > begin && name[stop - 1] == ' ') --stop;
  std::string base = name.substr(begin, stop - begin);
  for (auto& ch : base)
    if (ch >= 'a' && ch <= 'z') ch = char(ch - 'a' + 'A');
  for (const char* device : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"})
    if (base == device) return true;
  // Only "COM" or "LPT" followed by one digit or one two-byte superscript qualifies: "COM10"
  // leaves "10" and is no device.
  if (base.size() < 4 || (base.compare(0, 3, "COM") != 0 && base.compare(0, 3, "LPT") != 0)) return false;
  const std::string number = base.substr(3);
  // The digits 1 to 9, and the superscripts one to three in UTF-8.
  return (number.size() == 1 && number[0] >= '1' && number[0] <= '9') || number == "\xC2\xB9" ||
         number == "\xC2\xB2" || number == "\xC2\xB3";
}

}  // namespace

bool IsDeviceName(const std::string& component) { return IsDeviceName(component, 0, component.size()); }

bool IsSafeName(const std::string& name) {
  if (name.empty() || name[0] == '\\') return false;
  // A trailing "\" marks a folder; the components before it are checked.
  const size_t end = name.back() == '\\' ? name.size() - 1 : name.size();
  size_t begin = 0;
  // i runs up to end itself, so the last component is checked at i == end just as each one closed
  // by a backslash is.
  for (size_t i = 0; i <= end; ++i) {
    if (i == end || name[i] == '\\') {
      if (!IsRealComponent(name, begin, i) || IsDeviceName(name, begin, i)) return false;
      begin = i + 1;
      continue;
    }
    // Unsigned, so that UTF-8 bytes of 0x80 and above pass and only bytes below 0x20 count as
    // control characters.
    const unsigned char ch = static_cast<unsigned char>(name[i]);
    if (ch < 0x20 || ch == '/' || ch == ':' || ch == '*' || ch == '?' || ch == '"' || ch == '<' || ch == '>' ||
        ch == '|')
      return false;
  }
  return true;
}

void SplitEntry(const std::string& line, std::string& name, std::string& backup) {
  const size_t bar = line.find('|');
  name = line.substr(0, bar);
  // Only the first bar splits, so a second bar stays in the backup, where IsSafeName refuses it.
  backup = bar == std::string::npos ? std::string() : line.substr(bar + 1);
}

bool IsSafeEntry(const std::string& line) {
  std::string name, backup;
  SplitEntry(line, name, backup);
  if (line.find('|') == std::string::npos) return IsSafeName(name);
  // IsSafeName has already refused an empty name or backup before back() is read; a folder's name
  // never carries a backup.
  return IsSafeName(name) && IsSafeName(backup) && name.back() != '\\' && backup.back() != '\\';
}

std::string Format(const std::vector<std::string>& names) {
  std::string text = std::string(Header) + "\r\n";
  // An empty vector still gives the header line, which Parse reads back as a list with no names.
  for (const auto& name : names) text += name + "\r\n";
  return text;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
  // A final line end adds no empty line: start then equals the text's size and the loop stops.
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

bool Parse(const std::string& text, std::vector<std::string>& names, size_t* badLine) {
  names.clear();
  const std::vector<std::string> lines = Lines(text);
  // bad is a line number counted from 1, or 0 while every line is good; a missing or wrong first
  // line makes it 1.
  size_t bad = lines.empty() || lines[0] != Header ? 1 : 0;
  for (size_t i = 1; i < lines.size() && !bad; ++i)
    if (!lines[i].empty() && !IsSafeEntry(lines[i])) bad = i + 1;
  if (badLine) *badLine = bad;
  if (bad) return false;
  // Names are gathered only after every line has passed, so a refused list leaves names empty.
  for (size_t i = 1; i < lines.size(); ++i)
    if (!lines[i].empty()) names.push_back(lines[i]);
  return true;
}

}  // namespace installedfiles
