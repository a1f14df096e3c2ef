// The folder selection page: the shell's folders as a tree rooted at the
// desktop, and an edit with the folder the product will go into; and the
// check of that folder before it becomes the install's target.
#pragma once

#include "ElEdits.hpp"
#include "ElHTMLLbl.hpp"
#include "ElStrUtils.hpp"
#include "ElTree.hpp"
#include "ExtCtrls.hpp"
#include "InstallRecord.hpp"
#include "SysUtils.hpp"
#include "i01_0_1__BasePanel.hpp"

class TCommonHandler;

// The outcome of checking a typed install folder: MessageId is 0 when the
// folder is accepted, Folder then holding it in the ANSI code page exactly as
// typed; otherwise the string-table id of the message that refuses it, with
// what the message names (a folder name, a path, a length) in Detail.
struct TTargetFolderCheck {
  int MessageId = 0;
  TElFString Detail;
  AnsiString Folder;
};

// Accepts an absolute folder, a drive letter with ":\" or a UNC path
// ("\\server\share..."), in which the product installs where the text says:
// a folder below the root, not the root itself; no characters a name cannot
// hold (":" only after the drive letter), no folder name ending in a blank
// or a dot (Windows would drop them) nor naming a DOS device, a name the
// ANSI code page holds and whose OEM form names the same folder, room below
// it for the payload's names (`names`) and what the install makes beside
// them within the system's limits, a drive or share that is there and
// answers within a few seconds, and nothing on its way that is a file, a
// link, a junction or a mount point. Refused before anything is made.
TTargetFolderCheck CheckTargetFolder(const TElFString& typed, const TNameLengths& names);

class TStep5_SelectFolderPanel : public TBasePanel {
 public:
  explicit TStep5_SelectFolderPanel(TComponent* owner) : TBasePanel(owner) {}

  TShape* Shape1 = nullptr;
  TShape* Shape2 = nullptr;
  TElHTMLLabel* create_text_label = nullptr;
  TElEdit* storage_folder_edit = nullptr;
  TElTree* storage_tree = nullptr;

  void InitPage() override;
  // Binds the tree to the folder kit, fills its desktop root and the levels
  // on the way to the target, selects the target's folder or the nearest
  // one that exists, and shows the target in the edit.
  void BuildFolderTree();
  void FolderSelected(const TElFString& path);
  // Checks the edit's folder: a refused one is told in a message box owned
  // by the host and the page stays; an accepted one becomes the target and
  // the install starts.
  void ForwardClick(TObject* sender);

  TCommonHandler* FolderHandler() const { return handler_; }

 protected:
  void DoCreate() override;

 private:
  // The folder in the edit, the caret after it.
  void ShowFolder(const TElFString& text);

  TCommonHandler* handler_ = nullptr;
  // The payload's longest names, listed at the first forward click.
  TNameLengths names_;
  bool namesListed_ = false;
};

TStep5_SelectFolderPanel* ShowSelectFolderPage();

void RegisterSelectFolderPanel();
