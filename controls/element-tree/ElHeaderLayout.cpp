/*
 * The window-free core of the column header: it turns the sections' widths into rectangles, finds
 * the section, grip or button under a point, measures sections and the header's height, and
 * spreads width over "sticky" sections. Geometry comes from the sections, and the header's size,
 * repaints and handler calls go through the host; text and image sizes come from the measurer. For
 * sticky sections, ComputeShares records each resizable section's share of the width left by the
 * others, HeaderResized turns the shares back into widths, and FitSections then trims or pads the
 * row to the client width. Those adjustments run inside an AdjustScope, which keeps StickyActive
 * false while they last.
 */
#include "ElHeaderLayout.hpp"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// width × numerator / denominator to the nearest integer, ties to the even
// one, never below 0. The product is formed first, so a true half stays an
// exact half and rounds the same on every machine.
int Rescaled(int width, double numerator, double denominator) {
  // Under the default rounding mode a tie goes to the even integer: 5 × 1 / 2 = 2.5 gives 2, while
  // 7 × 1 / 2 = 3.5 gives 4.
  const double value = std::nearbyint(static_cast<double>(width) * numerator / denominator);
  // The negated test also turns NaN into 0, as well as zero and negative results.
  if (!(value > 0)) return 0;
  // Clamping before the cast keeps an over-large or infinite quotient from overflowing the int.
  return value >= static_cast<double>(INT_MAX) ? INT_MAX : static_cast<int>(value);
}

bool StartsWithHtml(const TElFString& text) {
  static const TElFString kTag = L"<html>";
  // The prefix is compared without regard to case, so "<HTML>x" counts; text shorter than six
  // characters never does.
  return text.size() >= kTag.size() && WideSameText(text.substr(0, kTag.size()), kTag);
}

// The fixed room of a section besides its text and image: the margins, the
// sort mark and, with an expand sign, lookup or filter button, that button.
constexpr int kBaseRoom = 10;
constexpr int kButtonRoom = 8;
constexpr int kSortMarkRoom = 12;
constexpr int kLeftMargin = 5;
constexpr int kButtonHeight = 17;
constexpr int kGrip = 5;
// A section 14 pixels wide or narrower offers no resize grip and no buttons.
constexpr int kMinGripWidth = 14;

}  // namespace

// Marks the layout as inside its own sticky adjustment, so that widths it
// sets are not taken as a user's change; nests.
class TElHeaderLayout::AdjustScope {
 public:
  // The previous flag is saved so that a nested scope's end restores the outer scope's true and
  // not false.
  explicit AdjustScope(TElHeaderLayout& layout) : layout_(layout), saved_(layout.stickyAdjusting_) {
    layout_.stickyAdjusting_ = true;
  }
  ~AdjustScope() { layout_.stickyAdjusting_ = saved_; }
  AdjustScope(const AdjustScope&) = delete;
  AdjustScope& operator=(const AdjustScope&) = delete;

 private:
  TElHeaderLayout& layout_;
  bool saved_;
};

TElHeaderLayout::TWatch::TWatch(TElHeaderLayout& layout, TElHeaderSection* section)
    : layout_(layout), section_(section) {
  // The address of this watch's own pointer is registered, so that ForgetSection can clear it in
  // place.
  layout_.watches_.push_back(&section_);
}

TElHeaderLayout::TWatch::~TWatch() {
  // Watches end in the reverse order of their start, as a rule.
  auto& watches = layout_.watches_;
  // The search runs from the end because the latest watch is normally the one ending; base() - 1
  // turns the reverse iterator back into the found element.
  watches.erase(std::find(watches.rbegin(), watches.rend(), &section_).base() - 1);
}

void TElHeaderLayout::ForgetSection(TElHeaderSection* section) {
  // Every watch holding the section is cleared, including several that watch the same one.
  for (TElHeaderSection** watched : watches_)
    if (*watched == section) *watched = nullptr;
}

// A layout with no sections object counts as empty.
int TElHeaderLayout::Count() const { return sections_ ? sections_->Count() : 0; }

// Nothing is checked here; callers keep the position within 0..Count() - 1.
TElHeaderSection* TElHeaderLayout::At(int position) const { return sections_->GetSectionAt(position); }

// ---------------------------------------------------------------- updates

void TElHeaderLayout::EndUpdate() {
  // An EndUpdate without a matching BeginUpdate is ignored.
  if (updateCount_ == 0) return;
  // Only the outermost EndUpdate fires the pending event and repaints.
  if (--updateCount_ > 0) return;
  FirePending();
  host_.UpdateEnded();
}

void TElHeaderLayout::FirePending() {
  // The flag is cleared before the host is called, so a handler that begins and ends an update
  // does not fire it again.
  const bool created = createPending_;
  createPending_ = false;
  if (created && !host_.HeaderLoading() && !host_.HeaderDestroying()) host_.SectionsCreated();
}

// ---------------------------------------------------------------- geometry

TRect TElHeaderLayout::SectionClientRect(const TElHeaderSection* section) const {
  const int left = section->Left();
  const int right = section->Right();
  // The left-fixed section stays put while the others scroll: Left 100, Right 180 at offset 30
  // gives 70..150.
  const int shift = section == leftFixedSection_ ? 0 : leftOffset_;
  return TRect{left - shift, 0, right - shift, host_.HeaderHeight()};
}

TRect TElHeaderLayout::SectionRect(int position) const {
  if (position < 0 || position >= Count()) throw EElHeaderError("Index out of bounds");
  const TElHeaderSection* section = At(position);
  TRect r = SectionClientRect(section);
  // Adding the offset back gives a scrolled section its place in the unscrolled strip.
  r.left += leftOffset_;
  r.right += leftOffset_;
  return r;
}

int TElHeaderLayout::SectionsWidth() const {
  // The width is the right edge of the last visible section, not counting the left-fixed one
  // unless it is the only section.
  for (int i = Count() - 1; i >= 0; --i) {
    const TElHeaderSection* s = At(i);
    if (!s->Visible()) continue;
    if (s == leftFixedSection_ && Count() > 1) continue;
    return s->Right();
  }
  return 0;
}

TElHeaderSection* TElHeaderLayout::SectionAtPoint(int x, int y) const {
  // A y equal to the height still counts as inside.
  if (y < 0 || y > host_.HeaderHeight()) return nullptr;
  TElHeaderSection* fixed = leftFixedSection_;
  // The fixed section is tested in client coordinates first, since it covers the left edge
  // whatever the offset.
  if (fixed && fixed->Visible() && x >= 0 && x < fixed->Width()) return fixed;
  int sum = 0;
  for (int i = 0; i < Count(); ++i) {
    TElHeaderSection* s = At(i);
    if (!s->Visible()) continue;
    sum += s->Width();
    // Widths 50 and 80 with x 60 and offset 0: the sum 50 is not past 60, but 130 is, so the
    // second section is found.
    if (sum > x + leftOffset_) return s;
  }
  return nullptr;
}

TElHeaderSection* TElHeaderLayout::IsOnResizeGrip(int x) const {
  auto wideEnough = [](const TElHeaderSection* s) { return s && s->Width() > kMinGripWidth; };
  TElHeaderSection* s = SectionAtPoint(x, 0);
  if (s) {
    if (!wideEnough(s)) return nullptr;
    const TRect r = SectionClientRect(s);
    // The right five pixels of a section resize that section; the left five resize the visible one
    // before it.
    if (x >= r.right - kGrip) return s;
    if (x < r.left + kGrip) {
      TElHeaderSection* previous = sections_->PrevVisible(s);
      return wideEnough(previous) ? previous : nullptr;
    }
    return nullptr;
  }
  // Past the sections, the five pixels right of the last visible one still resize it.
  TElHeaderSection* last = sections_ ? sections_->LastVisible() : nullptr;
  if (!wideEnough(last)) return nullptr;
  const TRect r = SectionClientRect(last);
  return x >= r.right && x < r.right + kGrip ? last : nullptr;
}

TElHeaderHitKind TElHeaderLayout::ButtonAt(const TElHeaderSection* section, int x, int y) const {
  const TRect rect = SectionClientRect(section);
  // Sections of this width or narrower show no buttons, so everything in them is the body.
  if (rect.right - rect.left <= kMinGripWidth) return hhkBody;
  const int r = rect.right - 4;
  auto within = [](int value, int lo, int hi) { return value >= lo && value <= hi; };
  // The buttons share the column r - 7..r; the expand sign takes rows 2..9 and is tested first,
  // lookup and filter take rows 12..16, and the left-fixed section never offers a lookup.
  if (section->Expandable() && within(x, r - 7, r) && within(y, 2, 9)) return hhkExpandSign;
  if (section->LookupEnabled() && section != leftFixedSection_ && within(x, r - 7, r) && within(y, 12, 16))
    return hhkLookupButton;
  if (section->FilterEnabled() && within(x, r - 6, r) && within(y, 12, 16)) return hhkFilterButton;
  return hhkBody;
}

TElHeaderSection* TElHeaderLayout::HitTest(int x, int y, TElHeaderHitKind& kind) const {
  // A grip takes precedence over a button; when no section is found, kind is left as the caller
  // set it.
  if (TElHeaderSection* grip = IsOnResizeGrip(x)) {
    kind = hhkResizeGrip;
    return grip;
  }
  TElHeaderSection* s = SectionAtPoint(x, y);
  if (s) kind = ButtonAt(s, x, y);
  return s;
}

bool TElHeaderLayout::DragThresholdReached(POINT press, POINT pointer) {
  const long dx = pointer.x - press.x, dy = pointer.y - press.y;
  // The drag starts at a distance of 5 pixels: a move of (3, 4) gives 25.
  return dx * dx + dy * dy >= 25;
}

bool TElHeaderLayout::HasImages() const {
  const SIZE size = measurer_.ImageSize();
  // An image list counts only when both of its dimensions are positive.
  return size.cx > 0 && size.cy > 0;
}

int TElHeaderLayout::ShownImage(TElHeaderSection* section) const {
  int index = section->ImageIndex();
  // Only -1 asks the handler, which may leave it so; a negative result means no image.
  if (index == -1) host_.PictureNeeded(section, index);
  return index;
}

// What the section says is read before the handlers of the picture and of
// the owner drawing run, which may delete it.
TElSectionMeasure TElHeaderLayout::MeasureSection(TElHeaderSection* section) const {
  TElSectionMeasure m;
  // An expandable text section with a caption 40 wide and no images: 10 + 8 + 12 + 5 + 40 = 75,
  // then raised to MinWidth if that is larger.
  int width = kBaseRoom;
  if (section->Expandable() || section->LookupEnabled() || section->FilterEnabled()) width += kButtonRoom;
  width += kSortMarkRoom + kLeftMargin;
  const TElSectionStyle style = section->Style();
  const int minWidth = section->MinWidth(), sectionWidth = section->Width();
  const TElFString caption = section->Text();
  if (style == ElhsOwnerDraw) {
    int size = 0;
    host_.MeasureOwnerDrawn(section, size);
    width += size;
  } else {
    if (HasImages() && ShownImage(section) >= 0) width += measurer_.ImageSize().cx;
    if (style != ElhsPictureOnly) {
      // Wrapping measures within the width left after the fixed room, at least 1; a wrap width of
      // 0 means no wrapping.
      const int wrapWidth = wrapCaptions_ ? std::max(sectionWidth - width, 1) : 0;
      const SIZE text = measurer_.SectionTextSize(caption, StartsWithHtml(caption), wrapWidth);
      m.TextWidth = text.cx;
      m.TextHeight = text.cy;
      width += text.cx;
    }
  }
  // For owner-drawn and picture-only sections, TextWidth and TextHeight keep their defaults.
  m.Width = std::max(width, minWidth);
  return m;
}

int TElHeaderLayout::IdealHeight() const {
  int textHeight = 0;
  for (int i = 0; i < Count(); ++i) {
    TElHeaderSection* s = At(i);
    // Only text-style sections count, and measuring each one can run the picture handler.
    if (s->Visible() && s->Style() == ElhsText) textHeight = std::max(textHeight, MeasureSection(s).TextHeight);
  }
  // The height is at least 17 so that the buttons fit, plus 4 around the text or image and 2 more
  // for a raised frame.
  int height = std::max(kButtonHeight, textHeight + 4);
  if (HasImages()) height = std::max(height, static_cast<int>(measurer_.ImageSize().cy) + 4);
  if (!flat_) height += 2;
  return height;
}

void TElHeaderLayout::UpdateHeight() {
  if (lockHeight_ || host_.HeaderLoading()) return;
  const int ideal = IdealHeight();
  if (ideal != host_.HeaderHeight()) host_.SetHeaderHeight(ideal);
}

void TElHeaderLayout::RaiseForButtons() {
  const int height = host_.HeaderHeight();
  // A height of 0 is left as it is; only a header between 1 and 16 pixels high is raised.
  if (height > 0 && height < kButtonHeight) host_.SetHeaderHeight(kButtonHeight);
}

// ---------------------------------------------------------------- sticky sections

void TElHeaderLayout::SetStickySections(bool value) {
  if (stickySections_ == value) return;
  stickySections_ = value;
  // Turning sticky mode on records the present proportions as the shares.
  if (value && !host_.HeaderLoading() && !Restoring()) ComputeShares();
}

bool TElHeaderLayout::StickyActive() const {
  return stickySections_ && !stickyAdjusting_ && !Restoring() && !host_.HeaderLoading();
}

int TElHeaderLayout::FixedSectionsWidth() const {
  int width = 0;
  for (int i = 0; i < Count(); ++i) {
    const TElHeaderSection* s = At(i);
    // Fixed here means visible but not resizable.
    if (s->Visible() && !s->Resizable()) width += s->Width();
  }
  return width;
}

void TElHeaderLayout::ComputeShares() {
  int available = host_.HeaderWidth() - FixedSectionsWidth();
  // A header taken up by fixed sections gives its others no room at all;
  // their shares are then their widths.
  if (available <= 0) available = 1;
  // A section 200 wide in 800 pixels of room gets a share of 0.25.
  for (int i = 0; i < Count(); ++i) {
    TElHeaderSection* s = At(i);
    if (s->Visible() && s->Resizable()) s->widthShare_ = static_cast<float>(s->Width()) / static_cast<float>(available);
  }
}

void TElHeaderLayout::HeaderResized() {
  const int clientWidth = host_.HeaderClientWidth();
  // The first call, before any width has been seen, counts as no growth; shrinking never gives
  // anything back here.
  const bool grew = lastClientWidth_ >= 0 && clientWidth > lastClientWidth_;
  const int growth = grew ? clientWidth - lastClientWidth_ : 0;
  lastClientWidth_ = clientWidth;
  if (!stickySections_ || host_.HeaderLoading() || Restoring()) return;
  AdjustScope scope(*this);
  int room = growth;
  for (int i = 0; i < Count() && room > 0; ++i) {
    TElHeaderSection* s = At(i);
    // A fixedWidth_ of -1 means the section was not shrunk; the growth goes back to shrunk fixed
    // sections from left to right, up to their remembered widths.
    if (!s->Visible() || s->Resizable() || s->fixedWidth_ < 0) continue;
    const int take = std::min(room, s->fixedWidth_ - s->width_);
    if (take > 0) {
      s->width_ += take;
      room -= take;
    }
    if (s->width_ >= s->fixedWidth_) s->fixedWidth_ = -1;
  }
  const int available = host_.HeaderWidth() - FixedSectionsWidth();
  for (int i = 0; i < Count(); ++i) {
    TElHeaderSection* s = At(i);
    // Share 0.25 with 800 pixels left after the fixed sections gives 200.
    if (s->Visible() && s->Resizable()) s->width_ = Rescaled(available, s->widthShare_, 1.0);
  }
  FitSections(nullptr);
}

void TElHeaderLayout::FitSections(TElHeaderSection* except) {
  const int clientWidth = host_.HeaderClientWidth();
  if (clientWidth <= 0 || Count() == 0) return;
  AdjustScope scope(*this);
  // Too wide: the resizable sections give way from the right, then the
  // others, which remember the width they had.
  for (bool resizable : {true, false}) {
    // Each section gives up the overflow plus one pixel, down to 0: client 500 and total 520 take
    // 21 from the rightmost, leaving 499.
    for (int i = Count() - 1; i >= 0 && SectionsWidth() >= clientWidth; --i) {
      TElHeaderSection* s = At(i);
      if (s == except || !s->Visible() || s->Resizable() != resizable || s->width_ <= 0) continue;
      // The width is remembered only on the first shrink, so that later shrinks keep the original.
      if (!resizable && s->fixedWidth_ < 0) s->fixedWidth_ = s->width_;
      s->width_ = std::max(0, s->width_ - (SectionsWidth() - clientWidth + 1));
    }
  }
  // Room to spare: shrunk fixed sections grow back first.
  for (int i = 0; i < Count() && SectionsWidth() < clientWidth - 1; ++i) {
    TElHeaderSection* s = At(i);
    if (s == except || !s->Visible() || s->Resizable() || s->fixedWidth_ < 0) continue;
    s->width_ += std::max(0, std::min(s->fixedWidth_ - s->width_, clientWidth - 1 - SectionsWidth()));
    if (s->width_ >= s->fixedWidth_) s->fixedWidth_ = -1;
  }
  // Whatever is left over, or still too much, goes to the rightmost visible resizable section
  // other than except, so the total ends at clientWidth - 1 unless that section reaches 0.
  for (int i = Count() - 1; i >= 0; --i) {
    TElHeaderSection* s = At(i);
    if (s == except || !s->Visible() || !s->Resizable()) continue;
    s->width_ = std::max(0, s->width_ + clientWidth - 1 - SectionsWidth());
    break;
  }
}

bool TElHeaderLayout::IsLastVisible(const TElHeaderSection* section) const {
  return sections_->LastVisible() == section;
}

void TElHeaderLayout::StickyWidth(TElHeaderSection* section, int width) {
  {
    AdjustScope scope(*this);
    if (!IsLastVisible(section)) {
      const int h = host_.HeaderWidth(), l = section->Left();
      // The sections after this one scale from the room they had to the room they will have: h
      // 600, l 100, an old width of 200 and a new one of 300 turn a following 150 into 100.
      int divisor = h - l - section->width_;
      TElHeaderSection* lastRescaled = nullptr;
      // A section reaching past the header's edge leaves the others alone;
      // one ending exactly at it divides by 1.
      if (divisor >= 0) {
        if (divisor == 0) divisor = 1;
        for (int i = section->Position() + 1; i < Count(); ++i) {
          TElHeaderSection* s = At(i);
          if (!s->Resizable() || !s->Visible()) continue;
          s->width_ = Rescaled(s->width_, h - l - width, divisor);
          lastRescaled = s;
        }
      }
      section->width_ = width;
      const int gap = h - SectionsWidth();
      // Rounding can leave a gap before the header's edge; the last rescaled section takes it.
      if (lastRescaled && gap > 0) lastRescaled->width_ += gap;
      FitSections(section);
    }
    // Shares are recomputed even for the last section, whose new width is left to the caller.
    ComputeShares();
  }
  // The repaint comes after the scope ends, so the flag is already restored when it runs.
  host_.RepaintFrom(section);
}

void TElHeaderLayout::StickyVisible(TElHeaderSection* section, bool visible) {
  AdjustScope scope(*this);
  const int position = section->Position();
  bool anyAfter = false;
  for (int i = position + 1; i < Count() && !anyAfter; ++i) anyAfter = At(i)->Visible();
  // The sections after the section make or take its room; after the last
  // one, the sections before it do, over the span from the left edge.
  const int h = host_.HeaderWidth(), w = section->width_;
  const int l = anyAfter ? section->Left() : 0;
  // Showing a section scales the others from h - l to h - l - w, and hiding does the reverse: with
  // h 600, l 0 and w 100, showing multiplies them by 500/600.
  const int numerator = visible ? h - l - w : h - l;
  const int divisor = visible ? h - l : h - l - w;
  if (divisor > 0) {
    const int from = anyAfter ? position + 1 : 0, to = anyAfter ? Count() : position;
    for (int i = from; i < to; ++i) {
      TElHeaderSection* s = At(i);
      if (s->Resizable() && s->Visible()) s->width_ = Rescaled(s->width_, numerator, divisor);
    }
  }
  // The visible flag is set directly, inside the scope, so the change is not taken as a user's
  // width change.
  section->storedVisible_ = visible;
  FitSections(section);
  ComputeShares();
}
