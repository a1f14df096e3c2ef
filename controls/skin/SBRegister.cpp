/*
 * Publishes the skin controls' properties for streaming. Each Register function names one class
 * with its base class and chains its properties, each with a getter, an optional setter and
 * sometimes a default. Picture properties get no setter, and HasOwnPictures decides whether they
 * are stored. The two button classes share PublishButtonPictures and PublishButtonCaption, called
 * on a held publisher between their own chains. InitControls runs every Register function and is
 * the start-up step of SBControlsUnit.
 */
#include "SBRegister.hpp"

#include "Forms.hpp"
#include "SBCImage.hpp"
#include "SBImgBtn.hpp"
#include "SBScrollbaredElEdit.hpp"
#include "SBSizableImgBtn.hpp"
#include "SBTripleCImage.hpp"
#include "Streaming.hpp"

namespace {

// The buttons' look pictures after the class's own, then (after the class's
// own settings) the action, reading order, drag kind, the dock events and
// the caption.
template <class T>
void PublishButtonPictures(TPublisher<T>& p) {
  // PicIcon and PicIconDown pass nullptr as the setter, as the class's own picture properties do,
  // but they have no Stored condition.
  p.Property("PicResource", &T::PicResource, &T::SetPicResource, std::string())
      .Property("PicIcon", &T::PicIcon, nullptr)
      .Property("PicIconDown", &T::PicIconDown, nullptr)
      .Property("PicIconH", &T::PicIconH, &T::SetPicIconH)
      .Property("PicIconV", &T::PicIconV, &T::SetPicIconV)
      .Property("PicIconLayout", &T::PicIconLayout, &T::SetPicIconLayout)
      .Property("PicIconAlignment", &T::PicIconAlignment, &T::SetPicIconAlignment)
      .Property("Transparent", &T::Transparent, &T::SetTransparent, false)
      .Property("Cropped", &T::Cropped, &T::SetCropped)
      .Property("TransparentCrop", &T::TransparentCrop, &T::SetTransparentCrop);
}

template <class T>
void PublishButtonCaption(TPublisher<T>& p) {
  // The named control properties are added before the button-specific ones.
  p.Add(ControlProperties({"Action", "BiDiMode", "DragKind", "ParentBiDiMode", "OnEndDock", "OnStartDock"}))
      .Property("Alignment", &T::Alignment, &T::SetAlignment, taCenter)
      .Property("Layout", &T::Layout, &T::SetLayout, tlCenter)
      .Property("TextOffset", &T::TextOffset, &T::SetTextOffset)
      .Property("WordWrap", &T::WordWrap, &T::SetWordWrap)
      .Property("AllowAllUp", &T::AllowAllUp, &T::SetAllowAllUp, false)
      .Property("GroupIndex", &T::GroupIndex, &T::SetGroupIndex, 0)
      .Property("Down", &T::Down, &T::SetDown)
      .Property("OnMouseEnter", [](T* c) { return c->OnMouseEnter; },
                [](T* c, const TOnMouseEvent& e) { c->OnMouseEnter = e; })
      .Property("OnMouseLeave", [](T* c) { return c->OnMouseLeave; },
                [](T* c, const TOnMouseEvent& e) { c->OnMouseLeave = e; });
}

void RegisterImage() {
  // Picture's storing depends on HasOwnPictures; the other properties use plain getter and setter
  // pairs.
  Publish<TSBCImage, TCustomControl>()
      .Property("Picture", &TSBCImage::Picture, nullptr).Stored(&TSBCImage::HasOwnPictures)
      .Property("PicResource", &TSBCImage::PicResource, &TSBCImage::SetPicResource, std::string())
      .Property("Stretch", &TSBCImage::Stretch, &TSBCImage::SetStretch, false)
      .Property("Transparent", &TSBCImage::Transparent, &TSBCImage::SetTransparent, false)
      .Property("Tile", &TSBCImage::Tile, &TSBCImage::SetTile, false)
      .Property("Cropped", &TSBCImage::Cropped, &TSBCImage::SetCropped)
      .Property("TransparentCrop", &TSBCImage::TransparentCrop, &TSBCImage::SetTransparentCrop, false)
      .Add(ControlProperties({"DragKind", "OnEndDock", "OnStartDock"}));
}

void RegisterBar() {
  using T = TSBTripleCImage;
  // All three pictures share the one HasOwnPictures condition.
  Publish<T, TCustomControl>()
      .Property("PictureLeft", &T::PictureLeft, nullptr).Stored(&T::HasOwnPictures)
      .Property("PictureRight", &T::PictureRight, nullptr).Stored(&T::HasOwnPictures)
      .Property("PictureTile", &T::PictureTile, nullptr).Stored(&T::HasOwnPictures)
      .Property("PicResource", &T::PicResource, &T::SetPicResource, std::string())
      .Property("Transparent", &T::Transparent, &T::SetTransparent, false)
      .Property("Cropped", &T::Cropped, &T::SetCropped)
      .Add(ControlProperties({"DragKind", "OnEndDock", "OnStartDock"}));
}

void RegisterImageButton() {
  using T = TSBImgBtn;
  // The publisher is kept in a variable so the shared helpers can run between the class's own
  // chains.
  auto p = Publish<T, TCustomControl>();
  p.Property("Pic", &T::Pic, nullptr).Stored(&T::HasOwnPictures)
      .Property("PicDown", &T::PicDown, nullptr).Stored(&T::HasOwnPictures)
      .Property("PicUp", &T::PicUp, nullptr).Stored(&T::HasOwnPictures)
      .Property("PicIconUp", &T::PicIconUp, nullptr);
  // Runs after the up and down pictures and before NeedBG, which places the shared pictures
  // between the class's own properties.
  PublishButtonPictures(p);
  p.Property("NeedBG", &T::NeedBG, &T::SetNeedBG, false);
  // Runs last, so the caption and control properties follow NeedBG.
  PublishButtonCaption(p);
}

void RegisterSizableButton() {
  using T = TSBHorzSizableImgBtn;
  auto p = Publish<T, TCustomControl>();
  // Nine pictures: left, right and tile for the normal, up and down states, each stored by
  // HasOwnPictures.
  p.Property("PicLeft", &T::PicLeft, nullptr).Stored(&T::HasOwnPictures)
      .Property("PicRight", &T::PicRight, nullptr).Stored(&T::HasOwnPictures)
      .Property("PicTile", &T::PicTile, nullptr).Stored(&T::HasOwnPictures)
      .Property("PicLeftUp", &T::PicLeftUp, nullptr).Stored(&T::HasOwnPictures)
      .Property("PicRightUp", &T::PicRightUp, nullptr).Stored(&T::HasOwnPictures)
      .Property("PicTileUp", &T::PicTileUp, nullptr).Stored(&T::HasOwnPictures)
      .Property("PicLeftDown", &T::PicLeftDown, nullptr).Stored(&T::HasOwnPictures)
      .Property("PicRightDown", &T::PicRightDown, nullptr).Stored(&T::HasOwnPictures)
      .Property("PicTileDown", &T::PicTileDown, nullptr).Stored(&T::HasOwnPictures);
  PublishButtonPictures(p);
  // The text margins sit between the shared pictures and the caption, as NeedBG does for the plain
  // button.
  p.Property("TextUseMargins", &T::TextUseMargins, &T::SetTextUseMargins)
      .Property("TextLeftMargin", &T::TextLeftMargin, &T::SetTextLeftMargin)
      .Property("TextRightMargin", &T::TextRightMargin, &T::SetTextRightMargin)
      .Property("TextTopMargin", &T::TextTopMargin, &T::SetTextTopMargin)
      .Property("TextBottomMargin", &T::TextBottomMargin, &T::SetTextBottomMargin);
  PublishButtonCaption(p);
}

// The edit with the owner-drawn bar publishes nothing beyond the edit.
void RegisterScrollbaredEdit() { Publish<TSBScrollbaredElEdit, TElEdit>(); }

// Calls each Register function once.
void InitControls() {
  RegisterScrollbaredEdit();
  RegisterImage();
  RegisterBar();
  RegisterImageButton();
  RegisterSizableButton();
}

}  // namespace

// The unit's start-up runs InitControls; nullptr is passed where the shut-down step goes.
const TUnitInfo SBControlsUnit{"SBControls", &InitControls, nullptr};
