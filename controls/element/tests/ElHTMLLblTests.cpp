// The HTML label: where its text lies, when it renders again, sizing and
// wrapping, links with the mouse (click, hand cursor, link menu), plain
// UTF-16 drawing, its packed hint and its form-file properties.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ElEdits.hpp"
#include "ElHTMLLbl.hpp"
#include "ElWindowTestSupport.hpp"
#include "FormTextTestSupport.hpp"
#include "HTMLRenderTestSupport.hpp"
#include "Streaming.hpp"

using namespace eltest;

namespace {

// The label is 100 by 50 and the text 40 by 20. Centring gives top (50 - 20) / 2 = 15 and bottom
// 15 + 20 - 1 = 34. Bottom alignment starts at 50 - 20 - 1 = 29. Right alignment starts at 100 -
// 40 = 60. Horizontal centring spans 30 to 70.
TEST(ElHTMLLabelTextRect, EachLayoutAndAlignment) {
  struct Case {
    TTextLayout Layout;
    TAlignment Alignment;
    TRect Expected;
  } cases[] = {
      {tlTop, taLeftJustify, {0, 0, 100, 50}},
      {tlCenter, taLeftJustify, {0, 15, 99, 34}},  // the centring keeps inclusive edges
      {tlBottom, taLeftJustify, {0, 29, 100, 50}},
      {tlTop, taRightJustify, {60, 0, 100, 50}},
      {tlTop, taCenter, {30, 0, 70, 50}},
      {tlBottom, taCenter, {30, 29, 70, 50}},
      {tlCenter, taRightJustify, {60, 15, 100, 34}},
  };
  for (const Case& c : cases) {
    TRect r = HTMLLabelTextRect(100, 50, 40, 20, c.Layout, c.Alignment);
    EXPECT_TRUE(EqualRect(&r, &c.Expected)) << c.Layout << "/" << c.Alignment << ": " << r.left << "," << r.top
                                            << "," << r.right << "," << r.bottom;
  }
  // A text wider than the label starts left of it when centred.
  TRect wide = HTMLLabelTextRect(30, 20, 41, 10, tlTop, taCenter);
  // Half of 30 - 41 is -5.5, and the expected -5 is that value taken toward zero, so the overhang
  // is split across both edges.
  EXPECT_EQ(wide.left, -5);
}

// Counts what the layout measures.
class CountingMeasurer : public FixedMeasurer {
 public:
  // Counts every width request before answering with the fixed measurer's width, so a test can
  // tell whether the label laid its text out again.
  int TextWidth(const TElHTMLFont& font, const TElFString& text) override {
    ++Calls;
    return FixedMeasurer::TextWidth(font, text);
  }
  int Calls = 0;
};

class TCountingLabel : public TElHTMLLabel {
 public:
  explicit TCountingLabel(TComponent* owner) : TElHTMLLabel(owner) {}
  int TextChanges = 0;
  // Only CM_TEXTCHANGED is counted, and the message still goes on to the label, so counting never
  // changes the label's behaviour.
  void Dispatch(TMessage& m) override {
    if (m.Msg == CM_TEXTCHANGED) ++TextChanges;
    TElHTMLLabel::Dispatch(m);
  }
};

class LabelModel : public ::testing::Test {
 protected:
  // The counting measurer goes into the renderer before any caption is set, so every layout is
  // counted. It is a fixture member, and TearDown frees the owner, and with it the label, before
  // the fixture is destroyed.
  void SetUp() override {
    owner = new TComponent(nullptr);
    label = new TCountingLabel(owner);
    label->Render()->SetMeasurer(&measurer);
  }
  void TearDown() override { owner->Free(); }
  TComponent* owner = nullptr;
  TCountingLabel* label = nullptr;
  CountingMeasurer measurer;
};

// Setting the same HTML caption a second time must send no text-change notice and must not measure
// anything.
TEST_F(LabelModel, TheSameCaptionAgainChangesNothing) {
  label->SetIsHTML(true);
  label->SetCaption(L"<b>bold</b> text");
  int changes = label->TextChanges, measured = measurer.Calls;
  label->SetCaption(L"<b>bold</b> text");
  EXPECT_EQ(label->TextChanges, changes);
  EXPECT_EQ(measurer.Calls, measured);
  // Another UTF-16 caption with the same 8-bit form still counts as new.
  label->SetCaption(L"\x4E00");
  label->SetCaption(L"\x4E01");
  // Each of the two differing UTF-16 captions raises its own notice, which gives exactly two more.
  EXPECT_EQ(label->TextChanges, changes + 2);
  EXPECT_EQ(label->Caption(), L"\x4E01");
  EXPECT_GT(measurer.Calls, measured);
}

// With AutoSize on, the label takes exactly the rendered text width and height. Left stays 5, so
// resizing does not move the label.
TEST_F(LabelModel, AutoSizeTakesExactlyTheRenderedSize) {
  label->SetBounds(5, 6, 300, 100);
  label->SetIsHTML(true);
  label->SetCaption(L"one <b>two</b>");
  const TElHTMLData* data = label->Render()->Data();
  ASSERT_GT(data->TextWidth, 0);
  EXPECT_EQ(label->Width(), data->TextWidth);
  EXPECT_EQ(label->Height(), data->TextHeight);
  EXPECT_EQ(label->Left(), 5);
  // Without auto size, and with word wrap, the bounds stay.
  label->SetAutoSize(false);
  label->SetWordWrap(true);
  label->SetBounds(5, 6, 300, 100);
  label->SetCaption(L"three four five");
  EXPECT_EQ(label->Width(), 300);
  EXPECT_EQ(label->Height(), 100);
  // Switched back on, the size follows the text again.
  label->SetWordWrap(false);
  label->SetAutoSize(true);
  // Turning AutoSize back on resizes at once, with no new caption needed.
  EXPECT_EQ(label->Width(), label->Render()->Data()->TextWidth);
}

// The label has a fixed width, so wrapping depends only on SetWidth. Narrowing must re-wrap, and
// widening must return to a single line.
TEST_F(LabelModel, AWrappedLabelWrapsAgainAtItsNewWidth) {
  label->SetAutoSize(false);
  label->SetWordWrap(true);
  label->SetBounds(0, 0, 400, 60);
  label->SetIsHTML(true);
  label->SetCaption(L"alpha beta gamma delta epsilon");
  int oneLine = label->Render()->Data()->TextHeight;
  int longest = label->Render()->Data()->TextWidth;
  label->SetWidth(60);
  // At width 60 the five words need at least three lines, and the widest line shrinks below half
  // of the single-line width.
  EXPECT_GE(label->Render()->Data()->TextHeight, 3 * oneLine);
  EXPECT_LT(label->Render()->Data()->TextWidth, longest / 2);
  label->SetWidth(400);
  EXPECT_EQ(label->Render()->Data()->TextHeight, oneLine);
}

TEST_F(LabelModel, ACaptionThatIsNotValidHtmlRaisesTheRenderersError) {
  label->SetIsHTML(true);
  // The fixed measurer is told to fail on '#'. The test expects that failure to surface from
  // SetCaption as an Exception carrying the renderer's error message.
  measurer.failOn = L'#';
  try {
    label->SetCaption(L"bad # text");
    FAIL() << "no error";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), ElHTMLErrorMessage);
  }
}

// While no caption has been set, renaming the label copies the name into the caption. Once a
// caption is set explicitly, later renames leave it alone.
TEST_F(LabelModel, TheCaptionFollowsTheNameLikeAnyLabel) {
  label->SetName("First");
  EXPECT_EQ(label->Caption(), L"First");
  label->SetCaption(L"Own");
  label->SetName("Second");
  EXPECT_EQ(label->Caption(), L"Own");
}

// The handler checks that the sender is the label and that the image reference starts as null,
// then records each requested src.
TEST_F(LabelModel, ImagesAreAskedForWithTheLabelAsSender) {
  std::vector<TElFString> asked;
  struct Handler {
    std::vector<TElFString>* Asked;
    TObject* Label;
    void Need(TObject* sender, const TElFString& src, TBitmap*& image) {
      EXPECT_EQ(sender, Label);
      EXPECT_EQ(image, nullptr);
      Asked->push_back(src);
    }
  } handler{&asked, label};
  // The event is bound before IsHTML and the caption are set, so the single img tag's request is
  // caught during layout.
  label->OnImageNeeded = TElHTMLImageNeededEvent(&handler, &Handler::Need);
  label->SetIsHTML(true);
  label->SetCaption(L"<img src=\"pic\">");
  EXPECT_EQ(asked, (std::vector<TElFString>{L"pic"}));
}

// The hint is stored packed in the inherited TControl hint, holding both an 8-bit form and a
// UTF-16 form.
TEST_F(LabelModel, TheHintTravelsPackedAndShowsItsShortPart) {
  label->SetHint(L"Open|Opens the file");
  std::string ansi;
  TElFString wide;
  ASSERT_TRUE(UnpackHint(label->TControl::Hint(), ansi, wide));
  EXPECT_EQ(wide, L"Open|Opens the file");
  THintInfo info;
  info.HintStr = GetShortHint(label->TControl::Hint());
  // HintStr still holds the plain short hint, so CM_HINTSHOW swaps in the packed short part,
  // "Open", in both forms.
  label->Perform(CM_HINTSHOW, 0, reinterpret_cast<LPARAM>(&info));
  ASSERT_TRUE(UnpackHint(info.HintStr, ansi, wide));
  EXPECT_EQ(ansi, "Open");
  EXPECT_EQ(wide, L"Open");
  // A handler that chose its own string gets the whole hint instead.
  info.HintStr = "changed";
  // HintStr no longer matches the short hint, so the label puts the packed full hint there
  // instead.
  label->Perform(CM_HINTSHOW, 0, reinterpret_cast<LPARAM>(&info));
  ASSERT_TRUE(UnpackHint(info.HintStr, ansi, wide));
  EXPECT_EQ(wide, L"Open|Opens the file");
  // No hint, no hint window.
  label->SetHint(L"");
  EXPECT_EQ(label->TControl::Hint(), "");  // the parent's hint may show instead
  info.HintStr = GetShortHint(label->TControl::Hint());
  label->Perform(CM_HINTSHOW, 0, reinterpret_cast<LPARAM>(&info));
  // An empty hint leaves HintStr empty rather than filling it with an empty packed string.
  EXPECT_TRUE(info.HintStr.empty());
}

// ---------------------------------------------------------------- plain drawing

class LabelPaint : public ::testing::Test {
 protected:
  void SetUp() override {
    form = new TForm(Application, 0);
    label = new TElHTMLLabel(form);
    label->SetParent(form);
    label->SetColor(clWhite);
    label->Font()->SetColor(clBlack);
  }
  void TearDown() override { form->Free(); }
  // Scans every pixel inside the label's current width and height and counts those exactly equal
  // to c.
  int Count(MemoryDC& dc, COLORREF c) {
    int n = 0;
    for (int y = 0; y < label->Height(); ++y)
      for (int x = 0; x < label->Width(); ++x)
        if (dc.Pixel(x, y) == c) ++n;
    return n;
  }
  TForm* form = nullptr;
  TElHTMLLabel* label = nullptr;
};

// The caption has no 8-bit form, so the label's width can only equal the screen's UTF-16 extent
// for the same font if it was measured as UTF-16.
TEST_F(LabelPaint, APlainCaptionIsDrawnAndMeasuredAsUtf16) {
  const TElFString text = L"\x03A9\x03A9\x03A9\x03A9\x03A9\x03A9";  // no 8-bit form in code page 1251
  label->SetCaption(text);
  HDC screen = GetDC(nullptr);
  HGDIOBJ old = SelectObject(screen, label->Font()->Handle());
  SIZE s{};
  GetTextExtentPoint32W(screen, text.c_str(), static_cast<int>(text.size()), &s);
  SelectObject(screen, old);
  ReleaseDC(nullptr, screen);
  EXPECT_EQ(label->Width(), s.cx);
  MemoryDC dc(label->Width(), label->Height());
  label->Perform(WM_PAINT, reinterpret_cast<WPARAM>(dc.Get()), 0);
  // Black is the font colour set in SetUp, so any black pixel shows the text was drawn.
  EXPECT_GT(Count(dc, RGB(0, 0, 0)), 0);
}

TEST_F(LabelPaint, ADisabledPlainLabelIsEmbossed) {
  // A yellow background replaces the white from SetUp, which could otherwise match the highlight
  // colour being counted.
  label->SetColor(clYellow);
  label->SetCaption(L"\x0416\x0416");
  label->SetEnabled(false);
  MemoryDC dc(label->Width(), label->Height());
  label->Perform(WM_PAINT, reinterpret_cast<WPARAM>(dc.Get()), 0);
  EXPECT_GT(Count(dc, static_cast<COLORREF>(ColorToRGB(clBtnHighlight))), 0);
  EXPECT_GT(Count(dc, static_cast<COLORREF>(ColorToRGB(clBtnShadow))), 0);
  // A disabled label draws in the highlight and shadow colours only, so no pixel is left in the
  // black font colour.
  EXPECT_EQ(Count(dc, RGB(0, 0, 0)), 0);
}

// An empty caption keeps the height of a one-character line and a width above zero, so an
// auto-sized label never collapses.
TEST_F(LabelPaint, AnEmptyCaptionStillMeasuresOneLine) {
  label->SetCaption(L"x");
  int lineHeight = label->Height();
  label->SetCaption(L"");
  EXPECT_EQ(label->Height(), lineHeight);
  EXPECT_GT(label->Width(), 0);
  // A caption that is a lone ampersand also keeps exactly one line's height.
  label->SetCaption(L"&");
  EXPECT_EQ(label->Height(), lineHeight);
}

// The label, and the hint window with its hint, read in the parent's order;
// right to left, the full stop of "ab." leads and, unless only the reading
// changes, the text moves to the right edge: the very pixels of ".ab" drawn
// left to right there.
TEST_F(LabelPaint, ARightToLeftLabelReadsAndAlignsFromTheRight) {
  // AutoSize is turned off so that the text has room in the 90-pixel label and the alignment can
  // move it.
  label->SetAutoSize(false);
  label->SetBounds(0, 0, 90, 20);
  auto pixels = [](TControl* control) {
    const int w = control->Width();
    MemoryDC dc(w, control->Height());
    control->Perform(WM_PAINT, reinterpret_cast<WPARAM>(dc.Get()), 0);
    std::vector<COLORREF> all;
    // Pixels are collected row by row. With w = 90, i = 95 reads column 5 of row 1.
    for (int i = 0; i < w * control->Height(); ++i) all.push_back(dc.Pixel(i % w, i / w));
    return all;
  };
  // The mode is set on the form, not on the label, so each case also checks that the label takes
  // the parent's mode.
  auto paint = [&](const wchar_t* caption, TBiDiMode mode, TAlignment alignment) {
    label->SetCaption(caption);
    label->SetAlignment(alignment);
    form->SetBiDiMode(mode);
    return pixels(label);
  };
  struct Case {
    TBiDiMode mode;
    TAlignment alignment;
    TAlignment seenAs;
  };
  // Plain right-to-left swaps left and right alignment. NoAlign keeps the alignment, ReadingOnly
  // keeps it too, and centring stays centred.
  const Case cases[] = {{bdRightToLeft, taLeftJustify, taRightJustify},
                        {bdRightToLeft, taRightJustify, taLeftJustify},
                        {bdRightToLeft, taCenter, taCenter},
                        {bdRightToLeftNoAlign, taLeftJustify, taLeftJustify},
                        {bdRightToLeftReadingOnly, taRightJustify, taRightJustify}};
  for (const Case& c : cases) {
    const auto rightToLeft = paint(L"ab.", c.mode, c.alignment);
    EXPECT_EQ(label->BiDiMode(), c.mode) << "the parent's mode";
    EXPECT_TRUE(rightToLeft == paint(L".ab", bdLeftToRight, c.seenAs)) << "mode " << c.mode << ", alignment "
                                                                        << c.alignment;
  }
  // Left to right, the two captions give different pixels, so the equalities above are not met
  // trivially.
  EXPECT_FALSE(paint(L"ab.", bdLeftToRight, taLeftJustify) == paint(L".ab", bdLeftToRight, taLeftJustify));
  // The hint window class is switched for this part and set back afterwards, so later tests use
  // the standard hint window.
  TApplication::HintWindowClass = ClassOf<TElHintWindow>();
  label->SetShowHint(true);
  form->SetBounds(300, 300, 200, 100);
  form->Show();
  auto hint = [&](const wchar_t* text, TBiDiMode mode) {
    label->SetHint(text);
    form->SetBiDiMode(mode);
    Application->ActivateHint(label->ClientToScreen(POINT{5, 5}));
    return pixels(Application->HintWindowForTest());
  };
  // ReadingOnly on the parent reverses the hint's reading order, so "ab." in the hint window
  // matches ".ab" drawn left to right.
  EXPECT_TRUE(hint(L"ab.", bdRightToLeftReadingOnly) == hint(L".ab", bdLeftToRight));
  EXPECT_FALSE(hint(L"ab.", bdLeftToRight) == hint(L".ab", bdLeftToRight));
  Application->CancelHint();
  TApplication::HintWindowClass = ClassOf<THintWindow>();
  // A mode of its own stays when the parent's changes.
  label->SetBiDiMode(bdRightToLeft);
  form->SetBiDiMode(bdLeftToRight);
  EXPECT_EQ(label->BiDiMode(), bdRightToLeft);
  // Setting the label's own mode clears ParentBiDiMode, which is why the parent's change does not
  // reach it. Setting ParentBiDiMode back on picks up the parent's mode again.
  EXPECT_FALSE(label->ParentBiDiMode());
  label->SetParentBiDiMode(true);
  EXPECT_EQ(label->BiDiMode(), bdLeftToRight);
}

// ---------------------------------------------------------------- the mouse

class TRecordingPopup : public TPopupMenu {
 public:
  explicit TRecordingPopup(TComponent* owner) : TPopupMenu(owner) {}
  std::vector<POINT> Shown;
  // Records the requested screen point instead of showing a menu, so the test can check which menu
  // was asked for and where.
  void Popup(int x, int y) override { Shown.push_back(POINT{x, y}); }
};

struct MouseLog {
  std::vector<std::wstring> Lines;
  bool HandlePopup = false;
  void Link(TObject*, const TElFString& href) { Lines.push_back(L"link " + href); }
  void Click(TObject*) { Lines.push_back(L"click"); }
  // Logs every context request and reports it handled only when HandlePopup is set.
  void Popup(TObject*, POINT, bool& handled) {
    Lines.push_back(L"context");
    handled = HandlePopup;
  }
};

class LabelMouse : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    label = new TElHTMLLabel(Owner());
    // The caption is set afterwards, so the label's final width follows its text. Beside() assumes
    // the plain text reaches to four pixels from the right edge.
    label->SetBounds(20, 30, 10, 10);
    label->SetParent(Form());
    label->SetIsHTML(true);
    label->SetCaption(L"<a href=\"first\">link</a> then plain text");
    label->OnLinkClick = TElHTMLLinkClickEvent(&log, &MouseLog::Link);
    label->OnClick = TNotifyEvent(&log, &MouseLog::Click);
    Flush();
  }
  // Client point of the label in screen coordinates.
  POINT ScreenPoint(int x, int y) { return label->ClientToScreen(POINT{x, y}); }
  // Moves the real cursor and sends a real press and release, then pumps messages until a new log
  // line appears, so every click in these tests must log something.
  void ClickAt(int x, int y) {
    POINT p = ScreenPoint(x, y);
    SetCursorPos(p.x, p.y);
    INPUT in[2] = {};
    in[0].type = in[1].type = INPUT_MOUSE;
    in[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    in[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    SendInput(2, in, sizeof(INPUT));
    size_t before = log.Lines.size();
    PumpUntil([&] { return log.Lines.size() > before; });
  }
  // Moves the mouse over the label's point: the form hears of the move.
  void MoveTo(int x, int y) {
    POINT p = ScreenPoint(x, y);
    SetCursorPos(p.x, p.y);
    POINT f = Form()->ScreenToClient(p);
    // The move goes to the form in its own client coordinates, so the label only learns of it
    // through the form's mouse handling.
    SendMessageA(Form()->Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(f.x, f.y));
  }
  void TearDown() override {
    // Parks the mouse before the base teardown, so the real cursor does not stay over a window
    // that is about to be destroyed.
    ParkMouse();
    WindowTest::TearDown();
  }
  // Reads the cursor through TControl, which is the one currently shown. label->Cursor() returns
  // the one that was set, and the two differ over a link.
  TCursor ShownCursor() { return static_cast<TControl*>(label)->Cursor(); }
  int Beside() { return label->Width() - 4; }
  TElHTMLLabel* label = nullptr;
  MouseLog log;
};

// A click on the link must log only the link event with its href. A click on the plain text must
// log only the ordinary click.
TEST_F(LabelMouse, ALinkClickReplacesTheClick) {
  ClickAt(3, 5);
  ClickAt(Beside(), 5);
  EXPECT_EQ(log.Lines, (std::vector<std::wstring>{L"link first", L"click"}));
}

TEST_F(LabelMouse, TheHandCursorShowsOverLinksOnly) {
  label->SetCursor(crIBeam);
  MoveTo(3, 5);
  EXPECT_EQ(ShownCursor(), crURLCursor);
  // The cursor the window shows is the hand from the program's resources.
  SendMessageA(Form()->Handle(), WM_SETCURSOR, reinterpret_cast<WPARAM>(Form()->Handle()),
               MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  // Over a link, the window's cursor must be the handle the screen holds for crURLCursor, and that
  // handle must differ from the system arrow.
  HCURSOR hand = ::Screen->Cursors(crURLCursor);
  EXPECT_EQ(GetCursor(), hand);
  EXPECT_NE(hand, LoadCursorA(nullptr, IDC_ARROW));
  // Setting the label's cursor over a link keeps the hand.
  label->SetCursor(crCross);
  EXPECT_EQ(ShownCursor(), crURLCursor);
  // A cursor set while over a link is stored but not shown. Leaving the link, or the mouse leaving
  // the label, brings back the stored cross.
  EXPECT_EQ(label->Cursor(), crCross);
  MoveTo(Beside(), 5);
  EXPECT_EQ(ShownCursor(), crCross);
  MoveTo(3, 5);
  label->Perform(CM_MOUSELEAVE, 0, 0);
  EXPECT_EQ(ShownCursor(), crCross);
}

// The link menu and the label's own menu are separate recording popups, so each request shows
// which of them the label chose.
TEST_F(LabelMouse, ARightClickOnALinkOpensTheLinkMenu) {
  auto* links = new TRecordingPopup(Owner());
  auto* own = new TRecordingPopup(Owner());
  label->SetLinkPopupMenu(links);
  label->SetPopupMenu(own);
  label->OnContextPopup = TContextPopupEvent(&log, &MouseLog::Popup);
  auto menuAt = [&](int x, int y) {
    POINT p = ScreenPoint(x, y);
    // WM_CONTEXTMENU carries screen coordinates, and a result of 1 means the request was handled.
    return SendMessageA(Form()->Handle(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(Form()->Handle()),
                        MAKELPARAM(p.x, p.y));
  };
  // Over the link, only the link menu opens, at the click's screen x, and with the label recorded
  // as its popup component.
  EXPECT_EQ(menuAt(3, 5), 1);
  ASSERT_EQ(links->Shown.size(), 1u);
  EXPECT_EQ(links->Shown[0].x, ScreenPoint(3, 5).x);
  EXPECT_EQ(links->PopupComponent(), label);
  EXPECT_TRUE(own->Shown.empty());
  // Beside the link the label's own menu.
  EXPECT_EQ(menuAt(Beside(), 5), 1);
  EXPECT_EQ(own->Shown.size(), 1u);
  EXPECT_EQ(links->Shown.size(), 1u);
  // The context-popup event comes first and may take it.
  log.HandlePopup = true;
  EXPECT_EQ(menuAt(3, 5), 1);
  EXPECT_EQ(links->Shown.size(), 1u);
  // Without AutoPopup no menu, but the click is still taken.
  log.HandlePopup = false;
  links->SetAutoPopup(false);
  EXPECT_EQ(menuAt(3, 5), 1);
  EXPECT_EQ(links->Shown.size(), 1u);
  // The context event fires on all four requests, including the one beside the link and the one
  // without AutoPopup, before any menu is chosen.
  EXPECT_EQ(log.Lines, (std::vector<std::wstring>{L"context", L"context", L"context", L"context"}));
  // A freed link menu is forgotten.
  links->Free();
  // Freeing the menu must clear the label's reference to it, so no dangling pointer remains.
  EXPECT_EQ(label->LinkPopupMenu(), nullptr);
}

// ---------------------------------------------------------------- form files

class TLabelTestForm : public TForm {
 public:
  explicit TLabelTestForm(TComponent* owner) : TForm(owner, 0) {}
  TElHTMLLabel* Info = nullptr;
  std::vector<TElFString> Links;
  void InfoLinkClick(TObject*, const TElFString& href) { Links.push_back(href); }
  void DockStart(TObject*, TDragDockObject*&) {}
  void DockEnd(TObject*, TObject*, int, int) {}
};

// The label's reading order and dock drags, and the edit's dock drags, are
// written back as read (each differs from its default), in the order the
// controls list them; a label left alone writes none of them.
void ExpectDockingWritten(const std::string& text) {
  // Checks that these properties appear under Info, in this order, in the written text.
  EXPECT_TRUE(WrittenInOrder(text, "Info",
                             {"BiDiMode = bdRightToLeftNoAlign", "DragKind = dkDock", "ParentBiDiMode = False",
                              "OnEndDock = DockEnd", "OnStartDock = DockStart"}))
      << text;
  EXPECT_TRUE(WrittenInOrder(text, "Folder", {"DragKind = dkDock", "OnStartDock = DockStart", "OnEndDock = DockEnd"}))
      << text;
  const std::string plain = ObjectText(text, "Plain");
  // A label with default properties must write no reading order, drag kind or docking event.
  for (const char* name : {"BiDiMode", "DragKind", "Dock"}) EXPECT_EQ(plain.find(name), std::string::npos) << name;
}

TEST(ElHTMLLabelStreaming, PropertiesComeFromTheFormText) {
  // Publishes the Info field and the three handlers by name, so the reader can bind the Info
  // object and the OnLinkClick and docking event names.
  Publish<TLabelTestForm, TForm>()
      .Field("Info", &TLabelTestForm::Info)
      .Method("InfoLinkClick", &TLabelTestForm::InfoLinkClick)
      .Method("DockStart", &TLabelTestForm::DockStart)
      .Method("DockEnd", &TLabelTestForm::DockEnd);
  // Each #n in the text is a UTF-16 code written in decimal, and quoted runs are joined with it,
  // which is how the caption and hint carry non-8-bit text.
  const std::string text =
      "object LabelTestForm: TLabelTestForm\n"
      "  Left = 0\n"
      "  Top = 0\n"
      "  object Info: TElHTMLLabel\n"
      "    Left = 8\n"
      "    Top = 8\n"
      "    Width = 200\n"
      "    Height = 40\n"
      "    AutoSize = False\n"
      "    Caption = '<a href=\"go\">'#1055#1088#1080#1074#1077#1090'</a>'\n"
      "    Cursor = crHandPoint\n"
      "    Hint = #1054#1082\n"
      "    IsHTML = True\n"
      "    LinkColor = clRed\n"
      "    LinkStyle = [fsBold, fsUnderline]\n"
      "    WordWrap = True\n"
      "    OnLinkClick = InfoLinkClick\n"
      "    BiDiMode = bdRightToLeftNoAlign\n"
      "    DragKind = dkDock\n"
      "    ParentBiDiMode = False\n"
      "    OnEndDock = DockEnd\n"
      "    OnStartDock = DockStart\n"
      "  end\n"
      "  object Folder: TElEdit\n"
      "    DragKind = dkDock\n"
      "    OnStartDock = DockStart\n"
      "    OnEndDock = DockEnd\n"
      "  end\n"
      "  object Plain: TElHTMLLabel\n"
      "  end\n"
      "end\n";
  auto* form = new TLabelTestForm(nullptr);
  // Reading fills the published Info field with the created label, so a null field means the name
  // was not bound.
  ReadComponentText(text, form, "label form");
  ASSERT_NE(form->Info, nullptr);
  TElHTMLLabel* info = form->Info;
  // The caption mixes quoted HTML with decimal character codes and must come back as one UTF-16
  // string.
  EXPECT_EQ(info->Caption(), L"<a href=\"go\">\x041F\x0440\x0438\x0432\x0435\x0442</a>");
  EXPECT_EQ(info->Hint(), L"\x041E\x043A");
  EXPECT_EQ(info->Cursor(), crHandPoint);
  EXPECT_TRUE(info->IsHTML());
  EXPECT_TRUE(info->WordWrap());
  EXPECT_EQ(info->LinkColor(), clRed);
  EXPECT_EQ(info->LinkStyle(), (TFontStyles{fsBold, fsUnderline}));
  EXPECT_EQ(info->Width(), 200);
  EXPECT_EQ(info->Height(), 40);
  // Loaded rendered the caption once, with the link colour and style.
  const TElHTMLData* data = info->Render()->Data();
  EXPECT_GT(data->TextWidth, 0);
  EXPECT_EQ(data->LinkColor, clRed);
  // Calls the event directly. This only reaches the form's list if OnLinkClick was bound to
  // InfoLinkClick when the text was read.
  info->OnLinkClick(info, L"go");
  EXPECT_EQ(form->Links, (std::vector<TElFString>{L"go"}));
  // The text is written before the form is freed, then read into a fresh form and written again,
  // so the docking properties must survive a full round trip.
  const std::string written = ComponentToText(form);
  form->Free();
  ExpectDockingWritten(written);
  auto* copy = new TLabelTestForm(nullptr);
  ReadComponentText(written, copy, "written label form");
  ExpectDockingWritten(ComponentToText(copy));
  copy->Free();
}

}  // namespace
