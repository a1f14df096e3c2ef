// The system clipboard as the library sees it: opened and closed in nested
// pairs, asked for its formats, and assigned pictures and graphics to and
// from (each graphic class puts itself there in its own clipboard format).
#pragma once

#include "Graphics.hpp"

class TClipboard : public TPersistent {
 public:
  TClipboard() = default;
  ~TClipboard() override;
  TClipboard(const TClipboard&) = delete;
  TClipboard& operator=(const TClipboard&) = delete;

  // Opening nests: the clipboard stays open until the last Close. Raises
  // EClipboardException when another program holds it.
  void Open();
  void Close();
  // Empties the clipboard.
  void Clear();
  bool HasFormat(Word format) const;
  // The data of a format while the clipboard is open (the clipboard keeps
  // owning it), or nullptr.
  HANDLE GetAsHandle(Word format);
  // Hands the data to the clipboard, which owns it from then on; the first
  // data given while the clipboard is open replaces what it held.
  void SetAsHandle(Word format, HANDLE value);

  // A picture or graphic puts itself on the clipboard (with its palette).
  // Within one opening it joins the data given before it, unless a picture
  // was assigned before it: the clipboard is then emptied first, so that
  // nothing of that picture (its palette) stays.
  void Assign(TPersistent* source) override;

 protected:
  // Into a picture: the first clipboard format a graphic class reads; into
  // a bitmap: the clipboard's bitmap with its palette.
  void AssignTo(TPersistent* dest) override;

 private:
  void Adding();
  void AssignGraphic(TGraphic* graphic);
  void AssignPicture(TPicture* picture);
  void AssignToPicture(TPicture* picture);
  void AssignToBitmap(TBitmap* bitmap);

  HWND window_ = nullptr;
  int openCount_ = 0;
  bool emptied_ = false;
  // A graphic was assigned since the clipboard was opened.
  bool assigned_ = false;
};

class EClipboardException : public Exception {
 public:
  using Exception::Exception;
};

// The program's clipboard object, made on first use.
TClipboard* Clipboard();
