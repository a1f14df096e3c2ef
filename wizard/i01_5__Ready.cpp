/*
 * The Ready page names the install folder in its message; forward opens the Installing page and
 * the folder button opens the folder selection page. Each button releases this page only once the
 * page change is allowed. ReadyText widens the folder from the ANSI code page and escapes it for
 * the HTML label.
 */
#include "i01_5__Ready.hpp"

#include "Streaming.hpp"
#include "WizardPictures.hpp"
#include "WizardTexts.hpp"
#include "i01_0_2__InstallData.hpp"
#include "i01_5_1__SelectFolder.hpp"
#include "i01_6__InstallRunning.hpp"

void TStep5_ReadyPanel::DoCreate() {
  LoadSkinPicture(select_folder_button->PicIcon(), "ICON_FOLDER");
  TBasePanel::DoCreate();
}

void TStep5_ReadyPanel::InitPage() {
  TBasePanel::InitPage();
  forward_button->OnClick = TNotifyEvent(this, &TStep5_ReadyPanel::ForwardClick);
  select_folder_button->OnClick = TNotifyEvent(this, &TStep5_ReadyPanel::SelectFolderClick);
}

void TStep5_ReadyPanel::ForwardClick(TObject*) {
  // A refused page change leaves this page as it is and opens nothing.
  const TPageChange change(this);
  if (!change) return;
  ShowInstallRunningPage();
  // Released only after the next page has opened, so a failing open leaves this page on screen.
  Release();
}

void TStep5_ReadyPanel::SelectFolderClick(TObject*) {
  const TPageChange change(this);
  if (!change) return;
  ShowSelectFolderPage();
  Release();
}

TElFString ReadyText(const TElFString& caption, const AnsiString& folder) {
  // Escaping keeps markup characters in the folder from being read as HTML: "C:\a&b" shows as
  // "C:\a&amp;b".
  return FillText(caption, {EscapeHtmlText(AnsiToWide(folder))});
}

TStep5_ReadyPanel* ShowReadyPage() {
  return OpenPage<TStep5_ReadyPanel>(THostUpdate::Update, [](TStep5_ReadyPanel* page) {
    page->message->SetCaption(ReadyText(page->message->Caption(), InstallSettings->TargetFolder));
  });
}

void RegisterReadyPanel() {
  using P = TStep5_ReadyPanel;
  Publish<P, TBasePanel>()
      .Field("message", &P::message)
      .Field("label2", &P::label2)
      .Field("select_folder_button", &P::select_folder_button);
}
