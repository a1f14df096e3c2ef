// What uninsts.exe does: reads its quoted arguments and deletes exactly what
// the product folder's list of installed files names. Kept apart from the
// program's entry so the tests can call it.
#pragma once

#include <string>
#include <vector>

#include "RemovalReport.hpp"

namespace uninsts {

// Splits a command line the class library's way: blanks separate
// arguments, a double quote toggles quoting and is dropped, there are no
// backslash escapes ("C:\dir\" is C:\dir\). Element 0 is the program.
std::vector<std::string> SplitCommandLine(const char* commandLine);

// The result, which is also the program's exit code (RemovalReport.hpp).
using removal::Outcome;
using removal::Reason;
using removal::TReport;

// Deletes the files the list in the product folder names, then the listed
// folders that are left empty (deepest first), then uninstall.exe,
// uninsts.exe and the list, and the product folder and the Start-menu
// folder (when one is given) if they are empty. Nothing the list does not
// name is ever deleted: files the user put there, under any name, stay,
// with the folders that hold them. The removal is whole or nothing: before
// anything goes, every listed entry is opened for deletion and each file
// marked for it and unmarked again (a running program's file opens but
// cannot be marked), and the first one that cannot go stops it with
// nothing deleted; the report says which and why. Only an entry that
// changes between that check and its deletion leaves a removal partway.
// Each folder is held open, without delete sharing, while its entries go;
// a link or junction is never entered nor deleted, and an entry that is
// not where its name puts it is refused. Only an entry that is not there
// counts as gone. Read-only, hidden and system attributes of listed entries
// are cleared; files in use for a moment are retried. A file listed as
// "name|backup" was the user's before the install moved it aside beside
// the name: it is renamed back once the product's copy has gone.
Outcome RemoveProduct(const std::wstring& productFolder, const std::wstring& menuFolder,
                      TReport* report = nullptr);

}  // namespace uninsts
