// What the removal program (uninsts.exe) tells the uninstaller by its exit
// code: what became of the product and, when it stopped, at which entry of
// the list of installed files and why, so that the uninstaller can name the
// file in its message. Free of <windows.h>: both programs include it.
#pragma once

#include <cstdint>

namespace removal {

enum class Outcome : std::uint32_t {
  Removed = 0,       // every listed file is gone; folders still holding anything stay
  Incomplete = 1,    // an entry that the check let through could not be deleted: the removal
                     // stopped there, and the list, uninstall.exe and uninsts.exe stay
  BadArguments = 2,  // no product folder, or a relative path or a root in the arguments
  NoList = 3,        // no list of installed files in the folder: nothing is installed there
  DamagedList = 4,   // the list is not one, or one of its lines is not safe: nothing was removed
  Blocked = 5,       // a listed entry cannot be deleted now: nothing was removed
};

enum class Reason : std::uint32_t {
  None = 0,
  InUse = 1,    // opened by another program without leave to delete it, or a running program
  Denied = 2,   // the system refuses access to it
  Refused = 3,  // not safe to delete (a link, not where its name puts it) or another error
};

struct TReport {
  Outcome Result = Outcome::Removed;
  Reason Why = Reason::None;
  // DamagedList: the list's line at fault, from 1 (0: the list could not be
  // read). Blocked and Incomplete: the entry's index among the list's
  // names, the count of names for the list itself.
  std::uint32_t Where = 0;
};

// The exit code: the outcome in bits 0-3, the reason in 4-7, the place
// above. No code of another kind (a crash's status, say) reads as a report.
constexpr std::uint32_t MaxWhere = (1u << 23) - 1;

constexpr std::uint32_t ExitCode(const TReport& report) {
  const std::uint32_t where = report.Where > MaxWhere ? MaxWhere : report.Where;
  return static_cast<std::uint32_t>(report.Result) | static_cast<std::uint32_t>(report.Why) << 4 | where << 8;
}

constexpr bool FromExitCode(std::uint32_t code, TReport& report) {
  const std::uint32_t result = code & 0xF, why = code >> 4 & 0xF, where = code >> 8;
  const bool stopped = result == 1 || result == 5;
  if (result > 5 || why > 3 || where > MaxWhere || (why != 0) != stopped ||
      (where != 0 && !stopped && result != 4))
    return false;
  report = {static_cast<Outcome>(result), static_cast<Reason>(why), where};
  return true;
}

}  // namespace removal
