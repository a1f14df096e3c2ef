// The drag loop between controls, driven by posted messages as the mouse and
// keyboard would drive it: the capture window gets the moves and the release.
#include <gtest/gtest.h>

#include <memory>

#include "ControlsDrag.hpp"
#include "ControlsTestSupport.hpp"

namespace {

std::string NameOf(TObject* o) {
  // Handlers can get a null sender or target, and drag objects that are not components; these are
  // logged as "none" and "object".
  if (!o) return "none";
  auto* c = dynamic_cast<TComponent*>(o);
  return c ? c->Name() : "object";
}

// Formats a point as " x,y" for the log lines.
std::string At(int x, int y) { return " " + std::to_string(x) + "," + std::to_string(y); }

// Records one line per drag event. accept answers OnDragOver, throwOnMove makes a move raise,
// freeOnDrop is freed by the drop handler, and supply is handed out by OnStartDrag.
struct DragLog {
  std::vector<std::string> lines;
  bool accept = true;
  bool throwOnMove = false;
  TControl* freeOnDrop = nullptr;
  TDragObject* supply = nullptr;
  void Over(TObject* sender, TObject* source, int x, int y, TDragState state, bool& accepted) {
    // The array is indexed by the state's value, so its order must match TDragState: enter, leave,
    // move.
    static const char* const kStates[] = {"enter", "leave", "move"};
    // A move repeated at the same point (the system's own after a capture
    // change) says nothing new.
    std::string line = NameOf(sender) + " " + kStates[state] + At(x, y) + " from " + NameOf(source);
    if (lines.empty() || lines.back() != line) lines.push_back(line);
    // The move is logged before the throw, so the failing move still appears in the log.
    if (throwOnMove && state == dsDragMove) throw Exception("over failed");
    accepted = accept;
  }
  void Drop(TObject* sender, TObject* source, int x, int y) {
    lines.push_back(NameOf(sender) + " drop" + At(x, y) + " from " + NameOf(source));
    if (freeOnDrop) freeOnDrop->Free();
  }
  void Start(TObject* sender, TDragObject*& object) {
    lines.push_back(NameOf(sender) + " start");
    // With supply null, the handler leaves the drag object null.
    object = supply;
  }
  void End(TObject* sender, TObject* target, int x, int y) {
    lines.push_back(NameOf(sender) + " end " + NameOf(target) + At(x, y));
  }
  void StartDock(TObject* sender, TDragDockObject*&) { lines.push_back(NameOf(sender) + " start dock"); }
  void EndDock(TObject* sender, TObject* target, int x, int y) {
    lines.push_back(NameOf(sender) + " end dock " + NameOf(target) + At(x, y));
  }
  void Click(TObject* sender) { lines.push_back(NameOf(sender) + " click"); }
  // BeginDrag(false) only arms the drag; the test below shows it starting at a move of five
  // pixels.
  void Press(TObject* sender, TMouseButton, TShiftState, int, int) { static_cast<TControl*>(sender)->BeginDrag(false); }
  // Receives the exceptions that Application->OnException passes on, after the drag has ended.
  void Failure(TObject*, Exception* e) { lines.push_back("exception " + e->Message()); }
};

// A drag object of the program's own: how often it is finished and asked
// for a cursor, and whether it still lives.
class TCountingObject : public TDragObject {
 public:
  // The flag is set here and cleared by the destructor, so a test can tell whether anything
  // deleted the object.
  explicit TCountingObject(bool* alive) : alive_(alive) { *alive_ = true; }
  ~TCountingObject() override { *alive_ = false; }
  int finished = 0, cursorAsks = 0;
  TObject* finishedOn = nullptr;
  TCursor GetDragCursor(bool accepted, int x, int y) override {
    ++cursorAsks;
    return TDragObject::GetDragCursor(accepted, x, y);
  }
  // Counts the calls and keeps the target of the last one.
  void Finished(TObject* target, int, int, bool) override {
    ++finished;
    finishedOn = target;
  }

 private:
  bool* alive_;
};

// A source whose images follow the cursor.
class TImageSource : public TGreenControl {
 public:
  // An 8x8 lime square masked with fuchsia becomes image 0 of the list; SetDragImage puts its hot
  // spot at 2,2.
  explicit TImageSource(TComponent* owner) : TGreenControl(owner), images(nullptr, 8, 8) {
    TBitmap picture;
    picture.SetPixelFormat(pf24bit);
    picture.SetSize(8, 8);
    picture.Canvas()->Brush()->SetColor(clLime);
    picture.Canvas()->FillRect(TRect{0, 0, 8, 8});
    images.AddMasked(&picture, clFuchsia);
    images.SetDragImage(0, 2, 2);
  }
  TDragImageList images;

 protected:
  // Returning this list lets the drag show the source's image under the cursor.
  TDragImageList* GetDragImages() override { return &images; }
};

class DragTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A borderless form at 100,100 holds the three 100x80 controls that Add places.
    form = new TForm(Application, 0);
    form->SetBorderStyle(bsNone);
    form->SetBounds(100, 100, 400, 200);
    source = Add(new TImageSource(form), "Source", 10, 10);
    target = Add(new TGreenControl(form), "Target", 200, 10);
    label = Add(new TLabel(form), "Label", 10, 120);
    source->OnStartDrag = TStartDragEvent(&log, &DragLog::Start);
    source->OnEndDrag = TEndDragEvent(&log, &DragLog::End);
    // Only the target and the label handle drag-over and drop; the source does not.
    for (TControl* c : std::initializer_list<TControl*>{target, label}) {
      c->OnDragOver = TDragOverEvent(&log, &DragLog::Over);
      c->OnDragDrop = TDragDropEvent(&log, &DragLog::Drop);
    }
    Application->OnException = TExceptionEvent(&log, &DragLog::Failure);
    form->Show();
    Application->ProcessMessages();
  }
  void TearDown() override {
    // The drag and the capture are ended before the form and its controls are freed, so nothing
    // left over from a test reaches freed controls.
    CancelDrag();
    ReleaseCapture();
    form->Free();
    Application->OnException = nullptr;
    // Runs the messages the test left posted before the next test starts.
    Application->ProcessMessages();
  }
  template <class T>
  T* Add(T* control, const char* name, int x, int y) {
    control->SetName(name);
    control->SetBounds(x, y, 100, 80);
    control->SetParent(form);
    return control;
  }
  POINT On(TControl* c, int x, int y) const { return c->ClientToScreen(POINT{x, y}); }
  void Post(TControl* c, UINT msg, int x, int y) {
    // The left button is reported held (MK_LBUTTON) in every message except its release.
    PostMessageA(static_cast<TWinControl*>(c)->Handle(), msg, msg == WM_LBUTTONUP ? 0 : MK_LBUTTON, MAKELPARAM(x, y));
    Application->ProcessMessages();
  }
  // The mouse as the drag's capture window sees it. The cursor is put there
  // too, so that a move the system makes up (after a capture change) is one
  // more at the same point.
  void Drag(UINT msg, POINT screen) {
    SetCursorPos(screen.x, screen.y);
    // During a drag the mouse goes to the capture window, so one must exist; its client
    // coordinates are computed from the screen point.
    HWND capture = GetCapture();
    ASSERT_NE(capture, nullptr);
    ScreenToClient(capture, &screen);
    PostMessageA(capture, msg, msg == WM_LBUTTONUP ? 0 : MK_LBUTTON, MAKELPARAM(screen.x, screen.y));
    Application->ProcessMessages();
  }
  void StartOverTarget() {
    SetCursorPos(On(source, 20, 20).x, On(source, 20, 20).y);
    // BeginDrag(true) starts at once. After the move, the log holds the start and then the enter
    // and move at 30,40 on the target.
    source->BeginDrag(true);
    ASSERT_TRUE(source->Dragging());
    Drag(WM_MOUSEMOVE, On(target, 30, 40));
  }
  TForm* form = nullptr;
  TImageSource* source = nullptr;
  TGreenControl* target = nullptr;
  TLabel* label = nullptr;
  DragLog log;
};

TEST_F(DragTest, ADragPastTheThresholdGoesFromControlToControlAndAnEarlierReleaseIsAClick) {
  source->OnMouseDown = TMouseEvent(&log, &DragLog::Press);
  source->OnClick = TNotifyEvent(&log, &DragLog::Click);
  SetCursorPos(On(source, 20, 20).x, On(source, 20, 20).y);
  // A move of 4 and 3 pixels stays below the threshold, so the release is a click and no drag
  // starts.
  Post(source, WM_LBUTTONDOWN, 20, 20);
  Post(source, WM_MOUSEMOVE, 24, 23);
  Post(source, WM_LBUTTONUP, 24, 23);
  EXPECT_EQ(log.lines, (std::vector<std::string>{"Source click"}));
  EXPECT_FALSE(source->Dragging());

  log.lines.clear();
  Post(source, WM_LBUTTONDOWN, 20, 20);
  Post(source, WM_MOUSEMOVE, 24, 24);
  EXPECT_FALSE(source->Dragging()) << "four pixels are below the threshold";
  // Five pixels along one axis start the drag.
  Post(source, WM_MOUSEMOVE, 25, 20);
  ASSERT_TRUE(source->Dragging());
  // Once dragging, the capture is held by a window other than the source.
  EXPECT_NE(GetCapture(), source->Handle());
  Drag(WM_MOUSEMOVE, On(target, 30, 40));
  // The target accepts the drop, so the drag cursor shows.
  EXPECT_EQ(GetCursor(), Screen->Cursors(crDrag));
  Drag(WM_MOUSEMOVE, On(target, 31, 42));
  Drag(WM_LBUTTONUP, On(target, 31, 42));
  // On the release the target is left, then dropped on, then the source gets OnEndDrag with the
  // target and the point.
  EXPECT_EQ(log.lines, (std::vector<std::string>{
                           "Source start", "Target enter 30,40 from Source", "Target move 30,40 from Source",
                           "Target move 31,42 from Source", "Target leave 31,42 from Source",
                           "Target drop 31,42 from Source", "Source end Target 31,42"}));
  EXPECT_FALSE(source->Dragging());
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(DragTest, ARefusedDropShowsTheNoDropCursorAndEndsWithoutATarget) {
  log.accept = false;
  StartOverTarget();
  // A refusing target shows the no-drop cursor.
  EXPECT_EQ(GetCursor(), Screen->Cursors(crNoDrop));
  Drag(WM_LBUTTONUP, On(target, 30, 40));
  // Without an accepting target, OnEndDrag gets no target and 0,0, and no drop is logged.
  EXPECT_EQ(log.lines.back(), "Source end none 0,0");
  for (const std::string& line : log.lines) EXPECT_EQ(line.find("drop"), std::string::npos) << line;
}

TEST_F(DragTest, EscapeARightPressCancelModeAndALostCaptureCancel) {
  const char* const kWays[] = {"escape", "right press", "cancel mode", "lost capture"};
  for (const char* way : kWays) {
    log.lines.clear();
    StartOverTarget();
    std::string w = way;
    // Each way ends the drag the same way: the target is left where it was and the source ends
    // without a target.
    if (w == "escape") PostMessageA(form->Handle(), WM_KEYDOWN, VK_ESCAPE, 1);
    else if (w == "right press") PostMessageA(GetCapture(), WM_RBUTTONDOWN, MK_RBUTTON, 0);
    else if (w == "cancel mode") SendMessageA(form->Handle(), WM_CANCELMODE, 0, 0);
    else SetCapture(form->Handle());
    Application->ProcessMessages();
    // Releases any capture left over (such as the form's in "lost capture") before the next round.
    ReleaseCapture();
    EXPECT_FALSE(source->Dragging()) << way;
    EXPECT_EQ(log.lines, (std::vector<std::string>{"Source start", "Target enter 30,40 from Source",
                                                   "Target move 30,40 from Source",
                                                   "Target leave 30,40 from Source", "Source end none 0,0"}))
        << way;
  }
}

TEST_F(DragTest, AGraphicControlIsATargetAndAForeignWindowIsNone) {
  // A topmost popup outside the form (which spans x 100 to 500) stands for a window of no control.
  HWND foreign = CreateWindowExA(WS_EX_TOPMOST, "STATIC", "", WS_POPUP | WS_VISIBLE, 600, 100, 50, 50,
                                 nullptr, nullptr, nullptr, nullptr);
  StartOverTarget();
  Drag(WM_MOUSEMOVE, On(label, 5, 6));
  // The point 620,120 lies in the foreign window, where the no-drop cursor shows and the drag ends
  // without a target.
  Drag(WM_MOUSEMOVE, POINT{620, 120});
  EXPECT_EQ(GetCursor(), Screen->Cursors(crNoDrop));
  Drag(WM_LBUTTONUP, POINT{620, 120});
  DestroyWindow(foreign);
  // A target is left at the last point it saw.
  EXPECT_EQ(log.lines, (std::vector<std::string>{
                           "Source start", "Target enter 30,40 from Source", "Target move 30,40 from Source",
                           "Target leave 30,40 from Source", "Label enter 5,6 from Source",
                           "Label move 5,6 from Source", "Label leave 5,6 from Source", "Source end none 0,0"}));
}

TEST_F(DragTest, TheImageShowsOnlyOverControlsThatDisplayDragImages) {
  // Only the target gets csDisplayDragImage; the label does not.
  target->SetControlStyle(target->ControlStyle() + TControlStyle{csDisplayDragImage});
  StartOverTarget();
  EXPECT_TRUE(source->images.Dragging());
  // The source's image list is the one being dragged while the target is under the cursor.
  EXPECT_EQ(TDragImageList::CurrentDrag(), &source->images);
  Drag(WM_MOUSEMOVE, On(label, 5, 6));
  EXPECT_FALSE(source->images.Dragging());
  Drag(WM_MOUSEMOVE, On(target, 10, 10));
  EXPECT_TRUE(source->images.Dragging());
  Drag(WM_LBUTTONUP, On(target, 10, 10));
  EXPECT_FALSE(source->images.Dragging());
  EXPECT_EQ(TDragImageList::CurrentDrag(), nullptr);
}

TEST_F(DragTest, ASourceFreedByTheDropOrDuringTheDragIsForgotten) {
  // The drop handler frees the source, so after the drop there is no OnEndDrag line.
  log.freeOnDrop = source;
  StartOverTarget();
  Drag(WM_LBUTTONUP, On(target, 30, 40));
  EXPECT_EQ(log.lines.back(), "Target drop 30,40 from Source") << "no end for a source that is gone";
  EXPECT_EQ(GetCapture(), nullptr);

  // The new source gets only OnEndDrag, so the expected lines hold no "Source start".
  source = Add(new TImageSource(form), "Source", 10, 10);
  source->OnEndDrag = TEndDragEvent(&log, &DragLog::End);
  log.lines.clear();
  log.freeOnDrop = nullptr;
  StartOverTarget();
  // Freeing the source while it drags cancels the drag: the target is left, and no end line
  // follows.
  source->Free();
  source = nullptr;
  Application->ProcessMessages();
  EXPECT_EQ(log.lines, (std::vector<std::string>{"Target enter 30,40 from Source", "Target move 30,40 from Source",
                                                 "Target leave 30,40 from object"}))
      << "a drag whose source goes is cancelled";
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_FALSE(target->Dragging());
}

TEST_F(DragTest, AnExceptionInADragHandlerEndsTheDragCleanly) {
  log.throwOnMove = true;
  StartOverTarget();
  // The exception raised during the first move ends the drag before StartOverTarget returns.
  EXPECT_FALSE(source->Dragging());
  EXPECT_EQ(GetCapture(), nullptr);
  // The target's leave and the source's end come before the exception report.
  EXPECT_EQ(log.lines, (std::vector<std::string>{"Source start", "Target enter 30,40 from Source",
                                                 "Target move 30,40 from Source", "Target leave 30,40 from Source",
                                                 "Source end none 0,0", "exception over failed"}));
}

TEST_F(DragTest, ASuppliedObjectIsFinishedOnceAndLeftToItsSupplier) {
  bool alive = false;
  auto* object = new TCountingObject(&alive);
  log.supply = object;
  StartOverTarget();
  int asks = object->cursorAsks;
  // Pressing Ctrl during the drag makes the drag object give the cursor again.
  PostMessageA(form->Handle(), WM_KEYDOWN, VK_CONTROL, 1);
  Application->ProcessMessages();
  EXPECT_GT(object->cursorAsks, asks) << "Ctrl asks for the cursor again";
  Drag(WM_LBUTTONUP, On(target, 30, 40));
  EXPECT_EQ(object->finished, 1);
  EXPECT_EQ(object->finishedOn, target);
  EXPECT_TRUE(alive);
  // Index 1 is the first enter; handlers get the supplied object, not the source, as the drag's
  // source.
  EXPECT_EQ(log.lines[1], "Target enter 30,40 from object") << "handlers see the object itself";
  // The library left the object alive, so the test deletes it.
  delete object;
}

TEST_F(DragTest, AnAutomaticDragStartsAtTheLeftPress) {
  // With dmAutomatic the left press starts the drag without the threshold.
  source->SetDragMode(dmAutomatic);
  Post(source, WM_LBUTTONDOWN, 20, 20);
  EXPECT_TRUE(source->Dragging());
  Drag(WM_LBUTTONUP, On(source, 20, 20));
  EXPECT_EQ(log.lines, (std::vector<std::string>{"Source start", "Source end none 0,0"}));
}

// A dock drag runs through the same loop, but no control under it is a dock
// site: none is told of it, and it ends without a target.
TEST_F(DragTest, ADockDragFiresTheDockEventsAndMeetsNoTarget) {
  source->SetDragKind(dkDock);
  source->SetDragMode(dmAutomatic);
  source->SetDockOrientation(doVertical);
  source->OnStartDock = TStartDockEvent(&log, &DragLog::StartDock);
  source->OnEndDock = TEndDragEvent(&log, &DragLog::EndDock);
  SetCursorPos(On(source, 20, 20).x, On(source, 20, 20).y);
  Post(source, WM_LBUTTONDOWN, 20, 20);
  ASSERT_TRUE(source->Dragging());
  Drag(WM_MOUSEMOVE, On(target, 30, 40));
  // Over a control that is no dock site, a dock drag shows the default cursor.
  EXPECT_EQ(GetCursor(), Screen->Cursors(crDefault));
  Drag(WM_MOUSEMOVE, On(label, 5, 6));
  Drag(WM_LBUTTONUP, On(target, 31, 42));
  EXPECT_EQ(log.lines, (std::vector<std::string>{"Source start dock", "Source end dock none 0,0"}))
      << "neither the drag events nor a target under the drag";
  EXPECT_FALSE(source->Dragging());
  EXPECT_EQ(GetCapture(), nullptr);
  // A dock drag ending without a target leaves the control docked, with its orientation unchanged.
  EXPECT_FALSE(source->Floating());
  EXPECT_EQ(source->DockOrientation(), doVertical);
}

TEST(DragCursors, DragCursorsAreTheLibrarysOwn) {
  HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
  HCURSOR single = Screen->Cursors(crDrag), multi = Screen->Cursors(crMultiDrag);
  EXPECT_NE(single, arrow);
  EXPECT_NE(multi, arrow);
  EXPECT_NE(single, multi);
  // Below the arrow, where an arrow cursor is transparent, the page is drawn.
  ICONINFO info{};
  // GetIconInfo gives bitmaps the caller must delete: the colour one is deleted at once, and the
  // mask is held for reading.
  ASSERT_TRUE(GetIconInfo(single, &info));
  if (info.hbmColor) DeleteObject(info.hbmColor);
  ScopedGdiObject<HBITMAP> mask(info.hbmMask);
  ScopedMemoryDC dc(mask.Get());
  // Black in the AND mask at 4,18 is the drawn page; white at 30,30 is transparent.
  EXPECT_EQ(GetPixel(dc.Get(), 4, 18), RGB(0, 0, 0)) << "opaque in the AND mask";
  EXPECT_EQ(GetPixel(dc.Get(), 30, 30), RGB(255, 255, 255));
}

}  // namespace
