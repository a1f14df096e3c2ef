// The image, the shape and the timer.
#include "ExtCtrls.hpp"

#include <algorithm>

#include "Forms.hpp"

// ---------------------------------------------------------------------------
// TImage

TImage::TImage(TComponent* owner) : TGraphicControl(owner), picture_(std::make_unique<TPicture>()) {
  controlStyle_ += TControlStyle{csReplicatable};
  // Any change to the picture is routed through PictureChanged, which keeps the graphic's
  // transparency in step with this control, repaints it and applies AutoSize.
  picture_->OnChange = TNotifyEvent(this, &TImage::PictureChanged);
  width_ = 105;
  height_ = 105;
}

// The handler is cleared so that nothing picture_ does while it is torn down after this body can
// call back into this object.
TImage::~TImage() { picture_->OnChange = nullptr; }

// Each setter does nothing for an unchanged value and otherwise goes through PictureChanged to
// resync transparency and repaint.
void TImage::SetStretch(bool v) { if (stretch_ != v) { stretch_ = v; PictureChanged(this); } }
void TImage::SetCenter(bool v) { if (center_ != v) { center_ = v; PictureChanged(this); } }
void TImage::SetTransparent(bool v) { if (transparent_ != v) { transparent_ = v; PictureChanged(this); } }

void TImage::SetAutoSize(bool value) {
  autoSize_ = value;
  // Unlike the other setters, this stores the value even when it is unchanged, and turning it on
  // resizes at once.
  if (value) AdjustSize();
}

bool TImage::CanAutoSize(int& newWidth, int& newHeight) {
  // An empty picture yields false and leaves both sizes untouched; a 32x16 picture yields 32 by
  // 16.
  if (picture_->Width() <= 0 || picture_->Height() <= 0) return false;
  newWidth = picture_->Width();
  newHeight = picture_->Height();
  return true;
}

RECT TImage::DestRect() const {
  int w = picture_->Width(), h = picture_->Height();
  if (stretch_) return RECT{0, 0, width_, height_};
  RECT r{0, 0, w, h};
  // For a 105x105 control and a 32x16 picture the offset is (36, 44), giving the rect 36,44,68,60;
  // a picture larger than the control gets a negative offset and is clipped on both sides.
  if (center_) OffsetRect(&r, (width_ - w) / 2, (height_ - h) / 2);
  return r;
}

void TImage::PictureChanged(TObject*) {
  TGraphic* g = picture_->Graphic();
  if (g && !dynamic_cast<TIcon*>(g) && g->Transparent() != transparent_) {
    // Setting it fires OnChange again, which lands here once more.
    g->SetTransparent(transparent_);
    return;
  }
  // Resizing runs OnResize, which may free the image: it comes last.
  Invalidate();
  if (autoSize_ && picture_->Width() > 0 && picture_->Height() > 0) AdjustSize();
}

void TImage::Paint() {
  TGraphic* g = picture_->Graphic();
  if (!g || g->Empty()) return;
  RECT r = DestRect();
  // When not stretching, only the rect's top-left is used and the graphic is drawn at its own
  // size.
  if (stretch_) Canvas()->StretchDraw(r, g);
  else Canvas()->Draw(r.left, r.top, g);
}

// ---------------------------------------------------------------------------
// TShape

TShape::TShape(TComponent* owner)
    : TGraphicControl(owner), pen_(std::make_unique<TPen>()), brush_(std::make_unique<TBrush>()) {
  controlStyle_ += TControlStyle{csReplicatable};
  width_ = 65;
  height_ = 65;
  pen_->OnChange = TNotifyEvent(this, &TShape::StyleChanged);
  brush_->OnChange = TNotifyEvent(this, &TShape::StyleChanged);
}

TShape::~TShape() {
  pen_->OnChange = nullptr;
  brush_->OnChange = nullptr;
}

void TShape::SetShape(TShapeType v) {
  if (shape_ == v) return;
  shape_ = v;
  Invalidate();
}

// The outline lies inside the bounds whatever the pen width.
void TShape::Paint() {
  TCanvas* c = Canvas();
  c->SetPen(pen_.get());
  c->SetBrush(brush_.get());
  // For width 65 and pen width 3, x and y are 1 and w is 63, so the outline spans 1 to 64; a
  // zero-width pen gives 0 to 65.
  int pw = pen_->Width();
  int x = pw / 2, y = x;
  int w = width_ - pw + 1, h = height_ - pw + 1;
  if (pw == 0) {
    --w;
    --h;
  }
  int s = std::min(w, h);
  if (shape_ == stSquare || shape_ == stRoundSquare || shape_ == stCircle) {
    // For a 100x60 bounds with a 1-pixel pen, s is 60 and x moves right by 20.
    x += (w - s) / 2;
    y += (h - s) / 2;
    w = h = s;
  }
  switch (shape_) {
    case stRectangle: case stSquare: c->Rectangle(x, y, x + w, y + h); break;
    // The corner radius is a quarter of the shorter side.
    case stRoundRect: case stRoundSquare: c->RoundRect(x, y, x + w, y + h, s / 4, s / 4); break;
    case stEllipse: case stCircle: c->Ellipse(x, y, x + w, y + h); break;
  }
}

// ---------------------------------------------------------------------------
// TTimer

TTimer::TTimer(TComponent* owner) : TComponent(owner) {
  // The hidden window is the target for the WM_TIMER messages handled in WndProc.
  window_ = AllocateHWnd(TWndMethod(this, &TTimer::WndProc));
}

TTimer::~TTimer() {
  // The timer is killed before its window is freed.
  enabled_ = false;
  UpdateTimer();
  DeallocateHWnd(window_);
}

void TTimer::SetEnabled(bool v) {
  if (enabled_ == v) return;
  enabled_ = v;
  UpdateTimer();
}

void TTimer::SetInterval(Cardinal v) {
  if (interval_ == v) return;
  interval_ = v;
  UpdateTimer();
}

void TTimer::Loaded() {
  TComponent::Loaded();
  UpdateTimer();
}

void TTimer::UpdateTimer() {
  // Killing first means any change restarts the count from now.
  if (running_) KillTimer(window_, 1);
  running_ = false;
  // The timer runs only when enabled, with a nonzero interval and an OnTimer handler, and not
  // while loading; Loaded calls this again after loading.
  if (!enabled_ || interval_ == 0 || !OnTimer.Assigned() || ComponentState().Contains(csLoading)) return;
  // On failure running_ stays false.
  if (!SetTimer(window_, 1, interval_, nullptr)) throw EOutOfResources("Not enough timers available");
  running_ = true;
}

void TTimer::WndProc(TMessage& m) {
  if (m.Msg == WM_TIMER) {
    // OnTimer may free the timer; a failure is then reported without it.
    TComponentWatch self(this);
    try {
      Timer();
    } catch (...) {
      HandleCallbackException(self.Component());
    }
    return;
  }
  // Every message other than WM_TIMER goes to the default window procedure.
  m.Result = DefWindowProcA(window_, m.Msg, m.WParam, m.LParam);
}
