// Answers a folder tree's events: expansion fills a level, selection
// refreshes it and reports the folder, deletion frees the items' lists.
#pragma once

#include "ComObj.hpp"
#include "ElTree.hpp"
#include "kv01_0_03_7__FillDirectoryTree.hpp"
#include "kv01_0_03_9__Types.hpp"

// (item, path) of a folder item selected or double-clicked; the path in
// UTF-16, as the folder is named.
using TFolderItemEvent = TEvent<TElTreeItem*, const TElFString&>;

class TDirectoryTreeHandler : public TObject {
 public:
  TDirectoryTreeHandler(const TFolderItemEvent& folderSelected, const TFolderItemEvent& folderOpened);
  ~TDirectoryTreeHandler() override;

  void Attach(TCustomElTree* tree, TCustomizeFunctions* settings);
  void Detach();

  void ItemExpanding(TObject* sender, TElTreeItem* item, bool& canProcess);
  void ItemCollapsing(TObject* sender, TElTreeItem* item, bool& canProcess);
  void ItemSelectedChange(TObject* sender, TElTreeItem* item);
  void TreeDblClick(TObject* sender);
  void CompareFolderItems(TObject* sender, TElTreeItem* item1, TElTreeItem* item2, int& res);
  void ItemDeletion(TObject* sender, TElTreeItem* item);

  void SelectStoredPath(const AnsiString& valueName, const AnsiString& defaultPath);
  void SelectByPath(const AnsiString& path);
  void SelectByItemTexts(const AnsiString& path);

  TCustomElTree* Tree() const { return tree_; }
  TFolderItemEvent FolderSelected;
  TFolderItemEvent FolderOpened;

 private:
  void PendingMessage(TMessage& message);
  void DeleteVanished();
  TElTreeItem* FindFolderItem(TElTreeItem* start, const TElFString& path);

  TCustomElTree* tree_ = nullptr;
  TCustomizeFunctions* settings_ = nullptr;
  TComPtr<IMalloc> allocator_;
  // A selected folder found gone, deleted once its selection event is over.
  TElTreeItem* vanished_ = nullptr;
  // The vanished item while the handler focuses another one, whose
  // selection may refresh the level and delete it first.
  TElTreeItem* deleting_ = nullptr;
  // The item the selection moves to from a vanished one, to be scrolled
  // into view once the vanished one is gone.
  TElTreeItem* revealing_ = nullptr;
  HWND window_ = nullptr;
};
