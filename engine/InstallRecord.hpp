// What one install put on disk: the paths it created, which the rollback
// removes and nothing else, the files it moved aside to install over them,
// which the rollback puts back, and the names it installed under the target
// folder, which it leaves there as the list the removal program reads.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "System.hpp"
#include "WinApi.hpp"

// Folders held open without delete sharing, so that nobody can delete,
// rename or replace them (by a link or junction, say) while they are held.
// Where the system has no such handles (Windows 9x, which has no links
// either) a folder is only checked.
class THeldFolders {
 public:
  THeldFolders() = default;
  ~THeldFolders();
  THeldFolders(const THeldFolders&) = delete;
  THeldFolders& operator=(const THeldFolders&) = delete;

  // Opens the folder as itself, never what a link there names. False, with
  // nothing held, when it is not a real folder (a link, a junction, a file,
  // nothing) or cannot be opened.
  bool Hold(const AnsiString& folder);
  // Closes the folder's handle, before the folder itself is removed.
  void Release(const AnsiString& folder);
  void ReleaseAll();

 private:
  std::map<AnsiString, HANDLE> handles_;
};

// A path's length as the system's limits count it: in UTF-16 units, or in
// bytes of the ANSI code page where that form is longer (a double-byte or
// UTF-8 code page), since the install hands paths on in ANSI buffers too.
std::int32_t PathLength(const WideString& path);

// The longest name of a file and of a folder that an install writes below
// its target, as PathLength counts them.
struct TNameLengths {
  std::int32_t File = 0;
  std::int32_t Folder = 0;
};

// The longest target folder (without a trailing backslash, as PathLength
// counts it) below which every path an install of these names makes stays
// within the system's limits: each file, and the backup name a file there
// before is moved aside to, within MAX_PATH with its zero; each folder,
// the target's own levels included, within what CreateDirectory takes
// (MAX_PATH - 12); the list, its backup and its temporary file likewise.
std::int32_t LongestTargetFolder(const TNameLengths& names);

class TInstallRecord {
 public:
  // Starts the record of an extraction into the folder: every level on the
  // way from below the drive's root to the folder that exists must be a
  // real folder (no link, junction or mount point); each missing one is
  // made, outermost first, noted as created and checked right after it is
  // made. Every level is held (THeldFolders) until the record goes or the
  // rollback has run: a link or junction put in the way is never followed.
  // False when a level is not a real folder or cannot be made (LinkFound
  // tells a link); what was made by then is noted. When
  // the product's registration names this folder (an earlier install), the
  // list already there is taken up now, before the extraction; any other
  // list is not the product's and is not merged.
  bool Begin(const AnsiString& target, const AnsiString& registeredFolder = AnsiString());

  // Before an entry is extracted: makes the folders on its way (and the
  // entry itself when it is a folder) that do not exist yet, one at a time,
  // each checked right after it is made, and holds them and the existing
  // ones it enters as Begin holds the target's levels, so that the library
  // only writes files into real folders that stay where they are; notes
  // what it made and the entry. A file already there under the entry's
  // name is never written over: it is moved aside to a backup name beside
  // it, which the rollback and the removal program rename back. False, and
  // the entry must not be extracted, when a folder on its way or the file
  // is a link or junction, a folder cannot be made or held, or the file
  // cannot be moved aside. A name that would leave the target is not
  // noted; the library refuses it.
  bool NoteEntry(const AnsiString& relativeName, bool isFolder);
  // Begin or NoteEntry refused a link, junction or mount point on the way.
  bool LinkFound() const { return linkFound_; }

  // Writes the list of installed names into the target folder, after the
  // names of the earlier install's list taken up by Begin. It is written to
  // a new file that then replaces the list. False when it cannot be written
  // completely; an earlier list then stays as it was.
  bool WriteList();

  // Absolute paths, outermost and oldest first: the rollback walks them
  // backwards, files before the folders that hold them. A file installed
  // over one that was there is noted as "path|backup path".
  const std::vector<AnsiString>& CreatedPaths() const { return created_; }
  // Names relative to the target folder, folders with a trailing "\", a
  // file installed over one that was there as "name|backup name".
  const std::vector<AnsiString>& InstalledNames() const { return installed_; }
  const AnsiString& Target() const { return target_; }
  // The target and the levels made for it, held; shared with the rollback,
  // which releases each level as it removes it.
  std::shared_ptr<THeldFolders> HeldFolders() const { return held_; }

 private:
  // Replaced: a file that was there and that the install moved aside.
  enum class TOrigin { Existed, Created, Replaced };
  struct TKnown {
    TOrigin Origin;
    DWORD Attributes;  // as looked up, for what existed
  };
  // Looks a path up once; what this install created is known without asking.
  const TKnown& Look(const AnsiString& path, bool parentCreated);
  void NoteCreated(const AnsiString& path, const AnsiString& relative, bool isFolder);
  bool MoveAside(const AnsiString& path, const AnsiString& relative);
  // Makes the folder, checks and holds it; a payload folder (a relative
  // name given) is listed as installed too.
  bool MakeFolder(const AnsiString& folder, const AnsiString& relative = AnsiString());
  bool HoldFolder(const AnsiString& folder);

  AnsiString target_;  // without a trailing backslash
  std::vector<AnsiString> created_;
  std::vector<AnsiString> installed_;
  std::vector<std::string> earlier_;  // the earlier install's list, UTF-8
  bool ownList_ = false;  // a list in the target is this product's for this folder
  bool linkFound_ = false;
  std::map<AnsiString, TKnown> known_;
  std::shared_ptr<THeldFolders> held_ = std::make_shared<THeldFolders>();
};
