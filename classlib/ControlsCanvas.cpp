// The control canvas with its contexts on demand, the canvas binding, and the
// two painted control kinds: TGraphicControl and TCustomControl.
#include <algorithm>
#include <vector>

#include "Controls.hpp"

namespace {

// Canvases holding a context taken on demand, oldest first. Windows keeps
// few common contexts (five on Windows 9x), so only a few are held at once.
constexpr size_t kMaxHeldContexts = 4;

// Canvases holding an on-demand context, oldest first: CreateHandle appends at the back, and the
// front entry is the one evicted when the list is full.
std::vector<TControlCanvas*>& HeldCanvases() {
  static std::vector<TControlCanvas*> canvases;
  return canvases;
}

}  // namespace

// ---------------------------------------------------------------------------
// TControlCanvas

TControlCanvas::~TControlCanvas() { FreeHandle(); }

void TControlCanvas::SetControl(TControl* control) {
  if (control_ == control) return;
  FreeHandle();
  control_ = control;
}

void TControlCanvas::CreateHandle() {
  if (!control_ || ownDC_) return;
  auto& held = HeldCanvases();
  // With four contexts held, the oldest canvas gives its context back before a new one is taken.
  // Its FreeHandle also removes it from the list.
  if (held.size() >= kMaxHeldContexts) held.front()->FreeHandle();
  HWND wnd = nullptr;
  bool graphic = false;
  if (auto* win = dynamic_cast<TWinControl*>(control_)) {
    if (win->HandleAllocated()) wnd = win->Handle();
  } else if (control_->Parent() && control_->Parent()->HandleAllocated()) {
    wnd = control_->Parent()->Handle();
    graphic = true;
  }
  // Without a window, a memory context compatible with the screen is made. FreeHandle deletes it
  // rather than releasing it.
  HDC dc = wnd ? GetDCEx(wnd, nullptr, DCX_CACHE | DCX_CLIPSIBLINGS | DCX_CLIPCHILDREN)
               : CreateCompatibleDC(nullptr);
  if (!dc) return;  // RequiredState reports that the canvas cannot draw
  if (graphic) {
    SetViewportOrgEx(dc, control_->Left(), control_->Top(), nullptr);
    IntersectClipRect(dc, 0, 0, control_->Width(), control_->Height());
  }
  ownDC_ = dc;
  ownWnd_ = wnd;
  held.push_back(this);
  SetHandle(dc);
}

void TControlCanvas::FreeHandle() {
  if (!ownDC_) return;
  HDC dc = ownDC_;
  HWND wnd = ownWnd_;
  // The fields are cleared before the steps below, so a nested FreeHandle returns at once.
  ownDC_ = nullptr;
  ownWnd_ = nullptr;
  auto& held = HeldCanvases();
  held.erase(std::remove(held.begin(), held.end(), this), held.end());
  Lock();
  SetHandle(nullptr);
  Unlock();
  if (wnd) ReleaseDC(wnd, dc);
  else DeleteDC(dc);
}

// Each FreeHandle erases the last entry, so the loop ends when the list is empty.
void TControlCanvas::FreeAllHandles() {
  while (!HeldCanvases().empty()) HeldCanvases().back()->FreeHandle();
}

void TControlCanvas::FreeHandlesOf(HWND wnd) {
  // The list is copied because FreeHandle erases entries while the loop walks them.
  std::vector<TControlCanvas*> copy = HeldCanvases();
  for (TControlCanvas* canvas : copy)
    if (canvas->ownWnd_ == wnd) canvas->FreeHandle();
}

// ---------------------------------------------------------------------------
// TCanvasBinding

TCanvasBinding::TCanvasBinding(TCanvas* canvas, HDC dc, const TComponentWatch* owner)
    : canvas_(canvas), owner_(owner) {
  // The canvas's own context is dropped first, so FreeHandle never releases the caller's dc bound
  // here.
  if (auto* control = dynamic_cast<TControlCanvas*>(canvas)) control->FreeHandle();
  canvas_->Lock();
  previous_ = canvas_->HandleAllocated() ? canvas_->Handle() : nullptr;
  canvas_->SetHandle(dc);
}

TCanvasBinding::~TCanvasBinding() {
  // If the watched control was freed during painting, its canvas went with it, so nothing is
  // restored or unlocked.
  if (owner_ && !owner_->Component()) return;
  canvas_->SetHandle(previous_);
  canvas_->Unlock();
}

// ---------------------------------------------------------------------------
// TGraphicControl and TCustomControl

TGraphicControl::TGraphicControl(TComponent* owner)
    : TControl(owner), canvas_(std::make_unique<TControlCanvas>()) {
  canvas_->SetControl(this);
}

TGraphicControl::~TGraphicControl() = default;

void TGraphicControl::Dispatch(TMessage& m) {
  if (m.Msg == WM_PAINT) {
    WMPaint(MessageAs<TWMPaint>(m));
    return;
  }
  TControl::Dispatch(m);
}

void TGraphicControl::WMPaint(TWMPaint& m) {
  if (!m.DC()) return;
  TComponentWatch self(this);
  // The binding lasts until the method returns, so the previous handle comes back after Paint.
  TCanvasBinding binding(canvas_.get(), m.DC(), &self);
  canvas_->Font()->Assign(font_.get());
  Paint();
}

TCustomControl::TCustomControl(TComponent* owner)
    : TWinControl(owner), canvas_(std::make_unique<TControlCanvas>()) {
  canvas_->SetControl(this);
}

TCustomControl::~TCustomControl() = default;

void TCustomControl::Dispatch(TMessage& m) { TWinControl::Dispatch(m); }

void TCustomControl::PaintWindow(HDC dc) {
  TComponentWatch self(this);
  TCanvasBinding binding(canvas_.get(), dc, &self);
  canvas_->Font()->Assign(font_.get());
  canvas_->Brush()->SetColor(color_);
  Paint();
}
