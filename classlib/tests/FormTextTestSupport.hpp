// Form texts as the form writer writes them, for the form round-trip tests
// of every module (the test programs all see this folder).
#pragma once

#include <string>
#include <vector>

// The part of the text from "object <name>:" to the next object or the end.
inline std::string ObjectText(const std::string& text, const std::string& object) {
  const size_t start = text.find("object " + object + ":");
  if (start == std::string::npos) return {};
  const size_t end = text.find("object ", start + 1);
  return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// Whether the lines come in this order inside the object's part of the text.
inline bool WrittenInOrder(const std::string& text, const std::string& object, const std::vector<std::string>& lines) {
  const std::string part = ObjectText(text, object);
  size_t at = 0;
  for (const std::string& line : lines) {
    at = part.find(line, at);
    if (at == std::string::npos) return false;
  }
  return !part.empty();
}
