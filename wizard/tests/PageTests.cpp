// The pages: the walk from Welcome to Ready by clicks posted to the
// buttons' windows, the Ready page's folder, the licence box, its scroll
// bar's pictures, the progress bar's width, the install cancelled by
// closing the window, and the worker's end in every outcome.
#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "ElHandPt.hpp"
#include "Utf8CodePages.hpp"
#include "Install.hpp"
#include "UnRAR.hpp"
#include "WizardStrings.h"
#include "WizardTestSeams.hpp"
#include "WizardTestSupport.hpp"
#include "WizardTexts.hpp"
#include "i01_0_2__InstallData.hpp"
#include "i01_1__Hello.hpp"
#include "i01_2__License.hpp"
#include "i01_5__Ready.hpp"
#include "i01_5_1__SelectFolder.hpp"
#include "i01_0_3__InstallError.hpp"
#include "i01_6__InstallRunning.hpp"
#include "i01_7__Finish.hpp"
#include "i01__MainWorkbench.hpp"
#include "kv01_0_03_7__FillDirectoryTree.hpp"
#include "lib_WindowsFileSystem.hpp"

using namespace wizardtest;

namespace {

// The page whose holder lies in the host, or nullptr.
template <class T>
T* DockedPage() {
  for (int i = 0; i < Screen->FormCount(); ++i)
    if (auto* page = dynamic_cast<T*>(Screen->Forms(i)); page && page->holder->Parent() == MainPanel) return page;
  return nullptr;
}

// A click whose handler runs before this returns, with nothing else served
// (so a quit message stays to be seen).
void SendClick(TWinControl* button) {
  SendMessageA(button->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 10));
  SendMessageA(button->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(20, 10));
}

// Polls the condition for up to 10 s.
template <class P>
bool WaitUntil(P condition) {
  for (int i = 0; i < 10000; ++i) {
    if (condition()) return true;
    Sleep(1);
  }
  return false;
}

// A click as another program makes it: posted to the button's window.
void PostClick(TWinControl* button) {
  PostMessageA(button->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 10));
  PostMessageA(button->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(20, 10));
  PumpMessages();
}

class Pages : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallSettings = new TInstallData();
    ShowMainPanel();
  }
  void TearDown() override {
    MainPanel->Hide();
    FreePages();
    delete InstallSettings;
    InstallSettings = nullptr;
  }
};

TEST_F(Pages, ForwardClicksWalkFromWelcomeToReady) {
  TStep1_HelloPanel* hello = ShowHelloPage();
  EXPECT_NE(hello->ElHTMLLabel2->Caption().find(L"<b>Дальше</b>"), std::wstring::npos);
  PostClick(hello->forward_button);
  TStep2_LicensePanel* licence = DockedPage<TStep2_LicensePanel>();
  ASSERT_NE(licence, nullptr);
  EXPECT_EQ(DockedPage<TStep1_HelloPanel>(), nullptr) << "the Welcome page is released";
  PostClick(licence->forward_button);
  TStep5_ReadyPanel* ready = DockedPage<TStep5_ReadyPanel>();
  ASSERT_NE(ready, nullptr);
  EXPECT_EQ(Screen->FormCount(), 2) << "only the host and the Ready page are left";
  const std::wstring text = ready->message->Caption();
  EXPECT_NE(text.find(L"в папку:<p>\r\nC:\\Program Files\\Kestrum\\Lumbrix 2008<p>"), std::wstring::npos) << WideToAnsi(text);
  EXPECT_EQ(text.find(L"%s"), std::wstring::npos);
}

TEST_F(Pages, TheReadyPageShowsTheFolderAsItWillBeUsed) {
  InstallSettings->TargetFolder = "C:\\R&D <new> folder";
  TStep5_ReadyPanel* ready = ShowReadyPage();
  const std::wstring text = ready->message->Caption();
  EXPECT_NE(text.find(L"C:\\R&amp;D &lt;new&gt; folder<p>"), std::wstring::npos) << WideToAnsi(text);
  // In UTF-16 all the way: a caption in letters outside the ANSI code page
  // keeps them.
  EXPECT_EQ(ReadyText(L"\u03A9 %s, 100%%", "C:\\a&b"), L"\u03A9 C:\\a&amp;b, 100%");
}

TEST_F(Pages, TheLicenceBoxIsReadOnlyButScrolls) {
  TStep2_LicensePanel* licence = ShowLicensePage();
  PumpMessages();
  TSBScrollbaredElEdit* edit = licence->license_text_edit;
  const std::wstring text = edit->Text();
  EXPECT_EQ(text.rfind(L"ЛИЦЕНЗИОННОЕ СОГЛАШЕНИЕ\r\n", 0), 0u);
  EXPECT_NE(text.find(L"по адресу support@kestrum.ru."), std::wstring::npos);
  EXPECT_TRUE(edit->ReadOnly());
  edit->SetFocus();
  edit->Perform(WM_CHAR, 'x', 0);
  edit->Perform(WM_KEYDOWN, VK_DELETE, 0);
  EXPECT_EQ(edit->Text(), text) << "typing changes nothing";
  TElScrollBar* bar = edit->VertScrollBar();
  ASSERT_GT(bar->Max(), 0) << "the text is longer than the box";
  const int before = bar->Position();
  edit->Perform(WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(-WHEEL_DELTA)), 0);
  edit->Perform(WM_VSCROLL, SB_LINEDOWN, 0);
  PumpMessages();
  EXPECT_GT(bar->Position(), before);
}

// Whether the program has been told to end; the quit message is taken.
bool QuitPosted() {
  MSG quit;
  return PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) != 0;
}

TEST_F(Pages, NotAgreeingEndsTheProgram) {
  TStep2_LicensePanel* licence = ShowLicensePage();
  PumpMessages();
  ASSERT_FALSE(QuitPosted());
  SendClick(licence->disagree_button);
  EXPECT_TRUE(QuitPosted());
}

// The scroll bar's parts drawn into a bitmap, and the picture each state
// must show.
class ScrollPart : public Pages {
 protected:
  void SetUp() override {
    Pages::SetUp();
    page = ShowLicensePage();
    target.SetPixelFormat(pf24bit);
    target.SetSize(16, 60);
  }
  // Draws the part at the top of the target and tells whether its pixels
  // are those of the picture.
  bool Draws(TElScrollBarPart part, bool focused, bool pressed, TImage* expected, int height = 18) {
    target.Canvas()->Brush()->SetColor(clFuchsia);
    target.Canvas()->FillRect(TRect{0, 0, 16, 60});
    bool defaultDraw = true;
    page->DrawScrollPart(page->license_text_edit, target.Canvas(), TRect{0, 0, 16, height}, part, true, focused,
                         pressed, defaultDraw);
    EXPECT_FALSE(defaultDraw);
    TBitmap* picture = expected->Picture()->Bitmap();
    const int top = (height - picture->Height()) / 2 * (part == spThumb);
    for (int y = 0; y < picture->Height(); ++y)
      for (int x = 0; x < picture->Width(); ++x)
        if (target.Canvas()->Pixels(x, top + y) != picture->Canvas()->Pixels(x, y)) return false;
    return true;
  }
  TStep2_LicensePanel* page = nullptr;
  TBitmap target;
};

TEST_F(ScrollPart, ArrowsShowPressedOverHoverOverNormal) {
  EXPECT_TRUE(Draws(spFirstArrow, false, false, page->sbLeftNormal));
  EXPECT_TRUE(Draws(spFirstArrow, true, false, page->sbLeftOver));
  EXPECT_TRUE(Draws(spFirstArrow, true, true, page->sbLeftDown));
  EXPECT_TRUE(Draws(spFirstArrow, false, true, page->sbLeftDown));
  EXPECT_TRUE(Draws(spLastArrow, false, false, page->sbRightNormal));
  EXPECT_TRUE(Draws(spLastArrow, true, false, page->sbRightOver));
  EXPECT_TRUE(Draws(spLastArrow, false, true, page->sbRightDown));
  EXPECT_FALSE(Draws(spLastArrow, false, false, page->sbRightDown));
}

TEST_F(ScrollPart, TheThumbIsCentredOnTheTrack) {
  EXPECT_TRUE(Draws(spThumb, false, false, page->sbHThumb, 31));
  EXPECT_TRUE(Draws(spThumb, true, false, page->sbHThumbOver, 31));
  // Above the thumb the track's pattern, never the untouched background.
  EXPECT_NE(target.Canvas()->Pixels(3, 2), TColor(clFuchsia));
}

TEST_F(ScrollPart, TheTrackIsFilledWithItsPattern) {
  EXPECT_TRUE(Draws(spTrackBefore, false, false, page->sbHBg, 8));
  EXPECT_TRUE(Draws(spNone, false, false, page->sbHBg, 8));
  // The brush keeps no bitmap after the fill.
  EXPECT_EQ(target.Canvas()->Brush()->Bitmap(), nullptr);
}

TEST(ProgressBar, WidthIsRoundedWithHalvesToEven) {
  EXPECT_EQ(ProgressWidth(0, 0, 433), 0) << "no total yet";
  EXPECT_EQ(ProgressWidth(1, 2, 433), 216);  // 216.5
  EXPECT_EQ(ProgressWidth(1, 2, 435), 218);  // 217.5
  EXPECT_EQ(ProgressWidth(1, 3, 433), 144);  // 144.33
  EXPECT_EQ(ProgressWidth(2, 3, 433), 289);  // 288.67
  EXPECT_EQ(ProgressWidth(2000000000, 2000000000, 433), 433);
}

TEST(ErrorTexts, StatusesGiveTheirTextsAndCodes) {
  EXPECT_NE(InstallErrorText(isScanFailed, 24).find(L"1-24."), std::wstring::npos);
  EXPECT_NE(InstallErrorText(isExtractFailed, 12).find(L"2-12."), std::wstring::npos);
  EXPECT_NE(InstallErrorText(isArchiveMissing, 0), InstallErrorText(isStepFailed, 0));
  EXPECT_EQ(InstallErrorText(isStepFailed, 0).find(L'%'), std::wstring::npos);
  // The address is written once, in its own string, and every text that
  // names it shows it.
  const std::wstring address = LoadWideStr(IDS_SUPPORT_EMAIL);
  ASSERT_EQ(address, L"support@kestrum.ru");
  for (int id : {IDS_ERROR_NO_LIBRARY, IDS_ERROR_ARCHIVE, IDS_ERROR_UNPACK, IDS_ERROR_STEP, IDS_ERROR_TARGET_LINK,
                 IDS_PROGRAM_FAILED}) {
    EXPECT_NE(LoadWideStr(id).find(L"{support}"), std::wstring::npos) << id;
    EXPECT_NE(LoadText(id).find(L": " + address + L"."), std::wstring::npos) << id;
    EXPECT_EQ(LoadText(id).find(L"{support}"), std::wstring::npos) << id;
  }
}

// A test string outside code page 1251 (tests/wizard_tests.rc).
TEST(Texts, ComeAsUtf16WhateverTheAnsiCodePage) {
  EXPECT_EQ(LoadText(3999), L"\u03A9 \u0423\u0441\u0442\u0430\u043D\u043E\u0432\u043A\u0430: support@kestrum.ru");
  EXPECT_EQ(FillText(L"%d-%d, %s; %x", {L"2", L"12"}), L"2-12, %s; %x");
}

// The typed install folder: each kind of folder the install would not make
// where the text says is refused with its own message, naming the part at
// fault; any other is kept exactly as typed.
TEST(TargetFolderCheck, RefusesEachKindWithItsMessageAndKeepsTheRestAsTyped) {
  EXPECT_EQ(LoadText(IDS_TARGET_NOT_ABSOLUTE),
            L"Укажите папку полностью: с буквой диска, например C:\\Program Files\\Lumbrix 2008, "
            L"или сетевой путь, например \\\\Сервер\\Программы.");
  ScratchFolder scratch;
  const TElFString here = AnsiToWide(scratch.Path());
  const TElFString file = here + L"file.txt";
  CloseHandle(CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr));
  const struct {
    TElFString Typed;
    int Message;
    TElFString Detail;
  } refused[] = {
      {L"", IDS_TARGET_NOT_ABSOLUTE, L""},
      {L"Lumbrix", IDS_TARGET_NOT_ABSOLUTE, L""},
      {L"C:Lumbrix", IDS_TARGET_NOT_ABSOLUTE, L""},
      {L"\\Lumbrix", IDS_TARGET_NOT_ABSOLUTE, L""},
      {L"C:", IDS_TARGET_DRIVE_ROOT, L"C:"},
      {L"\\\\Сервер\\Программы\\", IDS_TARGET_DRIVE_ROOT, L"\\\\Сервер\\Программы"},
      {L"1:\\Lumbrix", IDS_TARGET_NOT_ABSOLUTE, L""},
      {L"\\\\server\\", IDS_TARGET_NOT_ABSOLUTE, L""},
      {L"\\\\\\share", IDS_TARGET_NOT_ABSOLUTE, L""},
      {L"\\\\?\\C:\\Lumbrix", IDS_TARGET_NOT_ABSOLUTE, L""},
      {L"\\\\.\\C:\\Lumbrix", IDS_TARGET_NOT_ABSOLUTE, L""},
      {L"C:\\Что?", IDS_TARGET_BAD_CHARACTERS, L""},
      {L"C:\\a*", IDS_TARGET_BAD_CHARACTERS, L""},
      {L"C:\\a|b\\c", IDS_TARGET_BAD_CHARACTERS, L""},
      {L"C:\\<a>", IDS_TARGET_BAD_CHARACTERS, L""},
      {L"C:\\\"a\"", IDS_TARGET_BAD_CHARACTERS, L""},
      {L"C:\\a/b", IDS_TARGET_BAD_CHARACTERS, L""},
      {L"C:\\a\tb", IDS_TARGET_BAD_CHARACTERS, L""},
      {TElFString(L"C:\\a\0b", 6), IDS_TARGET_BAD_CHARACTERS, L""},
      {L"C:\\a:b", IDS_TARGET_BAD_CHARACTERS, L""},
      {L"C:\\a\\C:\\b", IDS_TARGET_BAD_CHARACTERS, L""},
      {L"\\\\server:80\\share", IDS_TARGET_BAD_CHARACTERS, L""},
      {L"d:\\program files\\ lumbrix ", IDS_TARGET_NAME_TRAILING, L" lumbrix "},
      {L"C:\\Игры.\\Лумбрикс", IDS_TARGET_NAME_TRAILING, L"Игры."},
      {L"C:\\Program Files\\..\\Windows", IDS_TARGET_NAME_TRAILING, L".."},
      {L"\\\\Сервер\\Программы\\Лумбрикс .\\", IDS_TARGET_NAME_TRAILING, L"Лумбрикс ."},
      {L"C:\\CON", IDS_TARGET_DEVICE_NAME, L"CON"},
      {L"C:\\Игры\\nul.txt\\Лумбрикс", IDS_TARGET_DEVICE_NAME, L"nul.txt"},
      {L"C:\\com1 .log", IDS_TARGET_DEVICE_NAME, L"com1 .log"},
      {L"C:\\LPT9\\", IDS_TARGET_DEVICE_NAME, L"LPT9"},
      {L"C:\\Aux.Лумбрикс\\2008", IDS_TARGET_DEVICE_NAME, L"Aux.Лумбрикс"},
      // Not in code page 1251 (Greek, a character beyond the BMP), or in it
      // but turned into another name in 866 (the dash, the quotes).
      {L"C:\\\u03A9", IDS_TARGET_NAME_UNSUPPORTED, L""},
      {L"C:\\a\U0001F600", IDS_TARGET_NAME_UNSUPPORTED, L""},
      {L"C:\\a\u2014b", IDS_TARGET_NAME_UNSUPPORTED, L""},
      {L"C:\\\u00ABёлочки\u00BB", IDS_TARGET_NAME_UNSUPPORTED, L""},
      {L"C:\\a\u2026b", IDS_TARGET_NAME_UNSUPPORTED, L""},
      // The folder itself, or a folder on its way, is a file.
      {file, IDS_TARGET_IS_FILE, file},
      {file + L"\\Lumbrix 2008\\", IDS_TARGET_IS_FILE, file},
  };
  for (const auto& [typed, message, detail] : refused) {
    SCOPED_TRACE(WideToAnsi(typed));
    const TTargetFolderCheck check = CheckTargetFolder(typed, {20, 20});
    EXPECT_EQ(check.MessageId, message);
    EXPECT_EQ(check.Detail, detail);
    EXPECT_TRUE(check.Folder.empty());
    EXPECT_FALSE(LoadText(message).empty());
  }
  const std::pair<TElFString, const char*> accepted[] = {
      {L"c:\\program files\\ lumbrix", "c:\\program files\\ lumbrix"},
      {L"C:\\CONSOLE\\my con.txt\\COM10\\x..y", "C:\\CONSOLE\\my con.txt\\COM10\\x..y"},
      {L"C:\\Мои программы\\", "C:\\\xCC\xEE\xE8 \xEF\xF0\xEE\xE3\xF0\xE0\xEC\xEC\xFB\\"},
      {here + L"Лумбрикс 2008", nullptr}};
  for (const auto& [typed, ansi] : accepted) {
    SCOPED_TRACE(WideToAnsi(typed));
    const TTargetFolderCheck check = CheckTargetFolder(typed, {20, 20});
    EXPECT_EQ(check.MessageId, 0);
    EXPECT_EQ(check.Folder, ansi ? AnsiString(ansi) : WideToAnsi(typed));
  }
  // The longest paths the install makes fit: a file's backup name within
  // MAX_PATH with its zero, the list's, or a folder within MAX_PATH - 12.
  for (const auto& [names, room] : {std::pair{TNameLengths{20, 20}, 218}, {{5, 5}, 225}, {{5, 100}, 146}}) {
    SCOPED_TRACE(room);
    const TElFString fits = L"C:\\" + TElFString(size_t(room - 3), L'a');
    EXPECT_EQ(CheckTargetFolder(fits, names).MessageId, 0);
    EXPECT_EQ(CheckTargetFolder(fits + L"\\", names).MessageId, 0);
    const TTargetFolderCheck check = CheckTargetFolder(fits + L"a", names);
    EXPECT_EQ(check.MessageId, IDS_TARGET_TOO_LONG);
    EXPECT_EQ(check.Detail, std::to_wstring(room));
  }
}

// A server that does not answer holds the system's calls for half a minute and more: given up after seconds.
TEST(TargetFolderCheck, AServerThatDoesNotAnswerIsRefusedWithinSeconds) {
  WizardTestSeams::RootQueryProc = [](const TElFString&) { return Sleep(20000), true; };
  const DWORD start = GetTickCount();
  EXPECT_EQ(CheckTargetFolder(L"\\\\Сервер\\Программы\\Лумбрикс", {20, 20}).MessageId, IDS_TARGET_ROOT_MISSING);
  EXPECT_LT(GetTickCount() - start, 5000u);
  WizardTestSeams::RootQueryProc = nullptr;
}

// Windows 10 and later may run with UTF-8 as the ANSI and OEM code pages,
// which take neither the "no best fit" flag nor the report of a default
// character: every folder must not be refused for it.
TEST(TargetFolderCheck, TakesFoldersWithUtf8AsTheCodePages) {
  enginetest::TUtf8CodePages utf8(true);
  const TTargetFolderCheck plain = CheckTargetFolder(L"C:\\Program Files\\Lumbrix 2008", {20, 20});
  const TTargetFolderCheck greek = CheckTargetFolder(L"C:\\\u03A9\\Лумбрикс", {20, 20});
  const TTargetFolderCheck broken = CheckTargetFolder(L"C:\\a\xD800", {20, 20});
  EXPECT_EQ(plain.MessageId, 0);
  EXPECT_EQ(plain.Folder, "C:\\Program Files\\Lumbrix 2008");
  EXPECT_EQ(greek.MessageId, 0);
  EXPECT_EQ(greek.Folder, "C:\\\xCE\xA9\\\xD0\x9B\xD1\x83\xD0\xBC\xD0\xB1\xD1\x80\xD0\xB8\xD0\xBA\xD1\x81");
  EXPECT_EQ(broken.MessageId, IDS_TARGET_NAME_UNSUPPORTED) << "half a surrogate pair has no UTF-8 form";
  // Lengths count its bytes: two a Cyrillic letter.
  EXPECT_EQ(CheckTargetFolder(L"C:\\" + TElFString(120, L'z'), {20, 20}).MessageId, 0);
  EXPECT_EQ(CheckTargetFolder(L"C:\\" + TElFString(120, L'Ж'), {20, 20}).MessageId, IDS_TARGET_TOO_LONG);
}

// The folder page opened from Ready, with its message boxes and the opening
// of the Installing page caught by the program's seams.
class FolderPage : public Pages {
 protected:
  struct TBox {
    HWND Owner;
    std::wstring Text, Caption;
  };
  struct TInstallStarted {
    AnsiString Target;
  };
  void SetUp() override {
    Pages::SetUp();
    boxes.clear();
    WizardTestSeams::MessageBoxProc = [](HWND owner, const TElFString& text, const TElFString& caption, UINT) {
      boxes.push_back({owner, text, caption});
      return IDOK;
    };
    // The install is not run: its page's opening reports the target.
    WizardTestSeams::PageOpeningProc = [](TBasePanel* page) {
      if (dynamic_cast<TStep7_InstallPanel*>(page)) throw TInstallStarted{InstallSettings->TargetFolder};
    };
  }
  void TearDown() override {
    WizardTestSeams::MessageBoxProc = nullptr;
    WizardTestSeams::PageOpeningProc = nullptr;
    Pages::TearDown();
  }
  TStep5_SelectFolderPanel* OpenFromReady() {
    TStep5_ReadyPanel* ready = ShowReadyPage();
    EXPECT_TRUE(ready->select_folder_button->Enabled());
    PostClick(ready->select_folder_button);
    EXPECT_EQ(DockedPage<TStep5_ReadyPanel>(), nullptr) << "the Ready page is released";
    return DockedPage<TStep5_SelectFolderPanel>();
  }
  // Forward with the text typed: the target the install starts with, or
  // "" when a message refused it (the page staying, the target unchanged).
  AnsiString Forward(TStep5_SelectFolderPanel* page, const TElFString& typed) {
    const AnsiString before = InstallSettings->TargetFolder;
    const size_t shown = boxes.size();
    page->storage_folder_edit->SetText(typed);
    try {
      page->ForwardClick(page->forward_button);
    } catch (const TInstallStarted& started) {
      EXPECT_EQ(boxes.size(), shown);
      return started.Target;
    }
    EXPECT_EQ(boxes.size(), shown + 1) << WideToAnsi(typed);
    EXPECT_EQ(InstallSettings->TargetFolder, before);
    EXPECT_EQ(MainPanel->Page(), page);
    return "";
  }
  static inline std::vector<TBox> boxes;
};

TEST_F(FolderPage, OpensOnTheTargetAndFollowsTheSelection) {
  // A folder whose name code page 1251 cannot hold, there before C:\ is
  // listed; gone again however the test ends.
  const std::wstring greek = L"C:\\\u03A9\u03BC\u03AD\u03B3\u03B1";
  ASSERT_TRUE(CreateDirectoryW(greek.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
  struct TRemove {
    std::wstring Path;
    ~TRemove() { RemoveDirectoryW(Path.c_str()); }
  } removeGreek{greek};
  // A target not made yet: its nearest folder is selected, the edit shows it.
  InstallSettings->TargetFolder = "c:\\windows\\system32\\Lumbrix 2008";
  TStep5_SelectFolderPanel* page = OpenFromReady();
  ASSERT_NE(page, nullptr);
  TElTree* tree = page->storage_tree;
  TElTreeItem* desktop = tree->Items()->GetFirstItem();
  ASSERT_NE(desktop, nullptr);
  TElTreeItem* opened = tree->ItemFocused();
  ASSERT_NE(opened, nullptr);
  EXPECT_EQ(_wcsicmp(ItemPath(opened).c_str(), L"C:\\windows\\system32"), 0) << WideToAnsi(ItemPath(opened));
  EXPECT_EQ(opened->ImageIndex(), fkOther + 1) << "selected: the open picture";
  EXPECT_EQ(tree->BackgroundType(), bgtTileBitmap);
  EXPECT_FALSE(tree->Background()->Empty());
  TElEdit* edit = page->storage_folder_edit;
  EXPECT_EQ(edit->Text(), L"c:\\windows\\system32\\Lumbrix 2008");
  EXPECT_EQ(edit->GetSelStart(), int(edit->Text().size()));
  EXPECT_EQ(edit->FirstColumn(), 0) << "the folder is in sight, not scrolled past";
  EXPECT_EQ(InstallSettings->TargetFolder, "c:\\windows\\system32\\Lumbrix 2008") << "opening chooses nothing";

  // The computer has no folder: the edit empties, and forward says why.
  TElTreeItem* computer = desktop->GetFirstChild();
  ASSERT_NE(computer, nullptr);
  ASSERT_EQ(computer->ImageIndex(), fkComputer);
  tree->SetFocusedItem(computer);
  EXPECT_EQ(edit->Text(), L"");
  EXPECT_EQ(Forward(page, edit->Text()), "");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].Owner, MainPanel->Handle()) << "the host owns the message";
  EXPECT_EQ(boxes[0].Text, LoadText(IDS_TARGET_NOT_ABSOLUTE));
  EXPECT_EQ(boxes[0].Caption, LoadText(IDS_APPLICATION_TITLE));

  // A drive root: no doubled backslash.
  computer->SetExpanded(true);
  TElTreeItem* drive = nullptr;
  for (TElTreeItem* child = computer->GetFirstChild(); child; child = computer->GetNextChild(child))
    if (ItemPath(child) == L"C:\\") drive = child;
  ASSERT_NE(drive, nullptr);
  tree->SetFocusedItem(drive);
  EXPECT_EQ(edit->Text(), L"C:\\Lumbrix 2008");
  EXPECT_EQ(Forward(page, edit->Text()), "C:\\Lumbrix 2008");

  // The folder code page 1251 cannot name: its row and the edit show its
  // own name, forward refuses it as the target, and the row stays.
  auto greekRow = [&] {
    for (TElTreeItem* child = drive->GetFirstChild(); child; child = drive->GetNextChild(child))
      if (ItemPath(child) == greek) return child;
    return static_cast<TElTreeItem*>(nullptr);
  };
  TElTreeItem* row = greekRow();
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->Text(), greek.substr(3));
  tree->SetFocusedItem(row);
  EXPECT_EQ(edit->Text(), greek + L"\\Lumbrix 2008");
  EXPECT_EQ(Forward(page, edit->Text()), "");
  EXPECT_EQ(boxes.back().Text, LoadText(IDS_TARGET_NAME_UNSUPPORTED));
  PumpMessages();
  EXPECT_EQ(greekRow(), row) << "not taken for a vanished folder";
  EXPECT_EQ(tree->ItemFocused(), row);

  tree->SetFocusedItem(desktop);
  EXPECT_EQ(edit->Text(), AnsiToWide(AddTrailingBackslash(DesktopFolder) + "Lumbrix 2008"));
}

TEST_F(FolderPage, TypedFoldersAreRefusedWithTheirMessageOrKeptExactlyAsTyped) {
  TStep5_SelectFolderPanel* page = OpenFromReady();
  ASSERT_NE(page, nullptr);
  for (const wchar_t* typed : {L"", L"Lumbrix", L"C:Lumbrix", L"\\Lumbrix", L"Мои программы"}) {
    EXPECT_EQ(Forward(page, typed), "");
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().Text, LoadText(IDS_TARGET_NOT_ABSOLUTE)) << WideToAnsi(typed);
  }
  EXPECT_EQ(Forward(page, L"C:\\Игры \u2014 2008"), "");
  EXPECT_EQ(boxes.back().Text, LoadText(IDS_TARGET_NAME_UNSUPPORTED));
  // Accepted: exactly as typed, without the product's folder added.
  WizardTestSeams::RootQueryProc = [](const TElFString&) { return true; };
  EXPECT_EQ(Forward(page, L"\\\\Сервер\\Программы\\Лумбрикс"), Ansi("\\\\Сервер\\Программы\\Лумбрикс"));
  WizardTestSeams::RootQueryProc = nullptr;
  EXPECT_EQ(Forward(page, L"c:\\Мои программы\\ свой"), Ansi("c:\\Мои программы\\ свой"));
}

TEST_F(FolderPage, AnErrorIsToldInTheWizardsWords) {
  TellErrorsInTheWizardsWords();
  try { throw Exception("A component named Step2_LicensePanel already exists"); }
  catch (...) { Application->HandleException(nullptr); }
  Application->OnException = nullptr;
  EXPECT_EQ(boxes.at(0).Text, LoadText(IDS_PROGRAM_FAILED));
  EXPECT_EQ(std::exchange(WizardExitCode, wecCancelled), wecProgramFailed);
}

// A real install of the demo payload into a scratch folder. It writes and
// then removes the product's keys and shortcuts: never where a product is
// installed already (a developer's own prefix).
class Install : public Pages {
 protected:
  void SetUp() override {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Kestrum\\Lumbrix 2008", 0, KEY_READ, &key) == ERROR_SUCCESS) {
      RegCloseKey(key);
      GTEST_SKIP() << "the product is installed in this prefix";
    }
    Pages::SetUp();
    InstallSettings->TargetFolder = folder.Path() + "Lumbrix 2008";
    ArchivePath = WIZARD_TEST_PAYLOAD;
    LoadUnRarLibrary(WIZARD_TEST_UNRAR);
    ASSERT_TRUE(UnRarLoaded);
  }
  void TearDown() override {
    if (!InstallSettings) return;
    MainPanel->WaitWhileBusy(InstallEndBound);
    QuitPosted();
    Pages::TearDown();
  }
  TStep7_InstallPanel* Start() {
    ShowInstallRunningPage();
    auto* page = dynamic_cast<TStep7_InstallPanel*>(MainPanel->Page());
    EXPECT_NE(page, nullptr);
    EXPECT_TRUE(MainPanel->Busy());
    return page;
  }
  ScratchFolder folder;
};

// Alt+F4, or the taskbar's Close through the application's window.
TEST_F(Install, ClosingTheWindowCancelsAndRollsBack) {
  TStep7_InstallPanel* page = Start();
  ASSERT_NE(page, nullptr);
  EXPECT_FALSE(page->forward_button->Visible());
  SendMessageA(MainPanel->Handle(), WM_CLOSE, 0, 0);
  EXPECT_TRUE(MainPanel->Visible()) << "the window stays while the worker runs";
  EXPECT_FALSE(QuitPosted());
  EXPECT_EQ(page->action_label->Caption(), L"Установка прервана.\r\nПодождите, пожалуйста...");
  EXPECT_TRUE(MainPanel->WaitWhileBusy(InstallEndBound));
  EXPECT_FALSE(DirectoryExists(InstallSettings->TargetFolder)) << "the rollback removed the install";
  EXPECT_TRUE(DirectoryExists(folder.Path())) << "the folder that was there stays";
  EXPECT_EQ(WizardExitCode, wecCancelled);
  EXPECT_TRUE(QuitPosted());
}

// The session's end is refused while the install runs; when it comes all
// the same, the answer waits for the rollback, since the process may go
// as soon as it is given.
TEST_F(Install, TheEndOfTheSessionWaitsForTheRollback) {
  ASSERT_NE(Start(), nullptr);
  EXPECT_EQ(SendMessageA(MainPanel->Handle(), WM_QUERYENDSESSION, 0, 0), 0);
  EXPECT_FALSE(QuitPosted()) << "a refused end of the session cancels nothing";
  SendMessageA(MainPanel->Handle(), WM_ENDSESSION, TRUE, 0);
  EXPECT_FALSE(MainPanel->Busy()) << "the worker has ended and its outcome is handled";
  EXPECT_FALSE(DirectoryExists(InstallSettings->TargetFolder));
  EXPECT_NE(SendMessageA(MainPanel->Handle(), WM_QUERYENDSESSION, 0, 0), 0);
}

// The message loop ended by a quit message from outside while the worker
// runs: the settings it reads are freed only after it has ended.
TEST_F(Install, TheSettingsOutliveTheWorker) {
  const AnsiString target = InstallSettings->TargetFolder;
  ASSERT_NE(Start(), nullptr);
  ReleaseInstallSettings();
  EXPECT_FALSE(MainPanel->Busy());
  EXPECT_EQ(InstallSettings, nullptr);
  EXPECT_FALSE(DirectoryExists(target)) << "cancelled and rolled back";
  InstallSettings = new TInstallData();
}

// The page goes while its worker runs (the program's end after a failure):
// the worker is cancelled and never calls back into the freed page.
TEST_F(Install, APageFreedUnderItsWorkerIsNotCalledBack) {
  TStep7_InstallPanel* page = Start();
  ASSERT_NE(page, nullptr);
  HANDLE worker = nullptr;
  ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), page->Thread->Handle(), GetCurrentProcess(), &worker, SYNCHRONIZE,
                              FALSE, 0));
  const int forms = Screen->FormCount();
  page->Free();
  EXPECT_TRUE(WaitServingQueue(nullptr, 60000, worker)) << "the worker stopped";
  CloseHandle(worker);
  PumpMessages();
  EXPECT_EQ(Screen->FormCount(), forms - 1) << "no Finish or Error page";
  EXPECT_FALSE(QuitPosted());
}

// A worker that never runs, and so never ends.
TEST_F(Pages, WaitingForTheInstallsEndIsBounded) {
  TStep7_InstallPanel* page = nullptr;
  Application->CreateForm(page);
  page->InitPage();
  DockPage(page, THostUpdate::Update);
  InstallThread stuck(true);
  page->Thread = &stuck;
  const DWORD start = GetTickCount();
  EXPECT_FALSE(MainPanel->WaitWhileBusy(300));
  EXPECT_LT(GetTickCount() - start, 5000u);
  page->Thread = nullptr;
}

// The worker's end dispatched on its status, with a worker that never ran;
// the rollback is recorded, never done.
std::vector<std::vector<AnsiString>> g_rollbacks;
void RecordRollback(const std::vector<AnsiString>& created) { g_rollbacks.push_back(created); }

class WorkerEnd : public Pages {
 protected:
  void SetUp() override {
    Pages::SetUp();
    g_rollbacks.clear();
    WizardTestSeams::RollbackProc = &RecordRollback;
    WizardExitCode = wecCancelled;
  }
  // The Installing page, docked, with its finished worker.
  TStep7_InstallPanel* Running(TInstallStatus status, std::int32_t rarError) {
    TStep7_InstallPanel* page = nullptr;
    Application->CreateForm(page);
    page->InitPage();
    DockPage(page, THostUpdate::Update);
    worker = new InstallThread(true);
    worker->Status = status;
    worker->RarError = rarError;
    page->Thread = worker;
    return page;
  }
  TBasePanel* End(TInstallStatus status, std::int32_t rarError) {
    TStep7_InstallPanel* page = Running(status, rarError);
    page->ThreadTerminated(worker);
    EXPECT_EQ(page->Thread, nullptr);
    ended = QuitPosted();
    PumpMessages();
    return MainPanel->Page();
  }
  void TearDown() override {
    WizardTestSeams::RollbackProc = nullptr;
    WizardTestSeams::PageOpeningProc = nullptr;
    WizardTestSeams::ShellOpenProc = nullptr;
    delete worker;
    QuitPosted();
    Pages::TearDown();
  }
  InstallThread* worker = nullptr;
  // The worker's end ended the program.
  bool ended = false;
};

TEST_F(WorkerEnd, AFailureShowsTheErrorPageThenRollsBack) {
  auto* error = dynamic_cast<TErrorPanel*>(End(isExtractFailed, 12));
  ASSERT_NE(error, nullptr);
  EXPECT_NE(error->message_text->Caption().find(L"Код ошибки: 2-12."), std::wstring::npos);
  EXPECT_EQ(DockedPage<TStep7_InstallPanel>(), nullptr) << "the installing page is released";
  EXPECT_EQ(g_rollbacks.size(), 1u);
  EXPECT_EQ(WizardExitCode, wecInstallFailed);
  EXPECT_FALSE(ended) << "the Error page stays";
  SendClick(error->close_button);
  EXPECT_TRUE(QuitPosted());
}

TEST_F(WorkerEnd, ACancelRollsBackAndEndsWithoutAPage) {
  TBasePanel* shown = End(isCancelled, 0);
  EXPECT_NE(dynamic_cast<TStep7_InstallPanel*>(shown), nullptr);
  EXPECT_EQ(g_rollbacks.size(), 1u);
  EXPECT_EQ(WizardExitCode, wecCancelled);
  EXPECT_TRUE(ended);
}

TEST_F(WorkerEnd, SuccessOpensTheFinishPageWhoseButtonsEndTheProgram) {
  auto* finish = dynamic_cast<TStep7_FinishPanel*>(End(isSuccess, 0));
  ASSERT_NE(finish, nullptr);
  EXPECT_TRUE(g_rollbacks.empty());
  EXPECT_EQ(WizardExitCode, wecInstalled);
  EXPECT_FALSE(ended);
  SendClick(finish->forward_button);
  EXPECT_TRUE(QuitPosted());
  SendClick(finish->close_button);
  EXPECT_TRUE(QuitPosted());
}

// The links are clicked where the label shows them, and go to the shell.
std::set<AnsiString> g_opened;
void RecordOpen(const AnsiString& file) { g_opened.insert(file); }

TEST_F(WorkerEnd, TheFinishPagesLinksOpenThroughTheShell) {
  auto* finish = dynamic_cast<TStep7_FinishPanel*>(End(isSuccess, 0));
  ASSERT_NE(finish, nullptr);
  WizardTestSeams::ShellOpenProc = &RecordOpen;
  g_opened.clear();
  TElHTMLLabel* label = finish->link_text;
  for (int y = 2; y < label->Height(); y += 4) {
    for (int x = 2; x < label->Width(); x += 6) {
      label->Perform(WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
      if (static_cast<TControl*>(label)->Cursor() != crURLCursor) continue;
      POINT screen = label->ClientToScreen(POINT{x, y});
      SetCursorPos(screen.x, screen.y);
      label->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
      label->Perform(WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    }
  }
  EXPECT_EQ(g_opened, (std::set<AnsiString>{"http://www.kestrum.ru/", "mailto:support@kestrum.ru"}));
}

// A cancel that comes after the worker has ended changes nothing: its
// outcome follows as it is.
TEST_F(WorkerEnd, ACancelAfterTheWorkerEndedIsNoCancel) {
  TStep7_InstallPanel* page = Running(isSuccess, 0);
  page->Thread = nullptr;
  delete worker;
  worker = nullptr;
  // A worker that really ran and ended, its termination step still queued.
  ArchivePath = "Z:\\no such archive.z";
  auto* ended = new InstallThread(true);
  ended->OnTerminate = TNotifyEvent(page, &TStep7_InstallPanel::ThreadTerminated);
  ended->SetFreeOnTerminate(true);
  page->Thread = ended;
  const std::wstring before = page->action_label->Caption();
  ended->Resume();
  ASSERT_TRUE(WaitUntil([&] { return ended->Finished(); }));
  page->CancelClick(page->close_button);
  EXPECT_EQ(page->action_label->Caption(), before);
  SendMessageA(MainPanel->Handle(), WM_CLOSE, 0, 0);
  EXPECT_EQ(page->action_label->Caption(), before);
  EXPECT_FALSE(QuitPosted());
  ASSERT_TRUE(WaitServingQueue([] { return !MainPanel->Busy(); }, 10000));
  auto* error = dynamic_cast<TErrorPanel*>(MainPanel->Page());
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(error->message_text->Caption(), InstallErrorText(isArchiveMissing, 0));
}

// Opening the next page fails: the rollback runs all the same, the failure
// is passed on, and the page left on screen can still be closed.
void RefuseErrorPage(TBasePanel* page) {
  if (dynamic_cast<TErrorPanel*>(page)) throw EOutOfResources("Out of system resources");
}
void RefuseFinishPage(TBasePanel* page) {
  if (dynamic_cast<TStep7_FinishPanel*>(page)) throw EOutOfResources("Out of system resources");
}

TEST_F(WorkerEnd, AFailingNextPageStillEndsInAPageThatCloses) {
  for (TInstallStatus status : {isStepFailed, isSuccess}) {
    SCOPED_TRACE(int(status));
    g_rollbacks.clear();
    WizardTestSeams::PageOpeningProc = status == isSuccess ? &RefuseFinishPage : &RefuseErrorPage;
    TStep7_InstallPanel* page = Running(status, 0);
    EXPECT_THROW(page->ThreadTerminated(worker), EOutOfResources);
    WizardTestSeams::PageOpeningProc = nullptr;
    delete worker;
    worker = nullptr;
    PumpMessages();
    EXPECT_EQ(g_rollbacks.size(), status == isSuccess ? 0u : 1u);
    EXPECT_EQ(MainPanel->Page(), page) << "the installing page stays shown";
    EXPECT_FALSE(MainPanel->Busy());
    EXPECT_FALSE(QuitPosted());
    SendClick(page->close_button);
    EXPECT_TRUE(QuitPosted()) << "its close tab ends the program";
    page->Free();
  }
}

}  // namespace
