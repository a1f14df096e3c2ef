// The published properties of the window classes, for form files.
#include "ExtCtrls.hpp"
#include "Forms.hpp"
#include "ImgList.hpp"
#include "Menus.hpp"
#include "StdCtrls.hpp"
#include "WinApi.hpp"
#include "Streaming.hpp"

// Used by every colour property below through .Idents. The first function turns a name into a
// value through IdentToColor and returns false for an unknown name, leaving value untouched. The
// second narrows the 64-bit value to TColor and asks ColorToIdent for a name, so a colour without
// a name gives false.
const TIdentMapper ColorIdents{
    [](const std::string& ident, Int64& value) {
      // Kept local so that value is written only after IdentToColor has succeeded.
      TColor c;
      if (!IdentToColor(ident, c)) return false;
      value = c;
      return true;
    },
    [](Int64 value, std::string& ident) { return ColorToIdent(static_cast<TColor>(value), ident); }};

namespace {

// Both directions of kCursorIdents scan this one table from front to back, so adding a pair here
// makes a cursor both readable and writable by name. If two constants had the same value, writing
// would pick the earlier name.
const std::pair<TCursor, const char*> kCursorNames[] = {
    {crDefault, "crDefault"}, {crNone, "crNone"}, {crArrow, "crArrow"}, {crCross, "crCross"},
    {crIBeam, "crIBeam"}, {crSizeNESW, "crSizeNESW"}, {crSizeNS, "crSizeNS"},
    {crSizeNWSE, "crSizeNWSE"}, {crSizeWE, "crSizeWE"}, {crUpArrow, "crUpArrow"},
    {crHourGlass, "crHourGlass"}, {crDrag, "crDrag"}, {crNoDrop, "crNoDrop"},
    {crHSplit, "crHSplit"}, {crVSplit, "crVSplit"}, {crMultiDrag, "crMultiDrag"},
    {crSQLWait, "crSQLWait"}, {crNo, "crNo"}, {crAppStart, "crAppStart"}, {crHelp, "crHelp"},
    {crHandPoint, "crHandPoint"}, {crSizeAll, "crSizeAll"}};

// Reading compares names with SameText, so case does not matter: "CRARROW" finds crArrow. Writing
// needs an exact value match. Both functions return false without touching their output when
// nothing matches, for example a cursor value that is not in kCursorNames.
const TIdentMapper kCursorIdents{
    [](const std::string& ident, Int64& value) {
      for (auto& [id, name] : kCursorNames)
        if (SameText(ident, name)) {
          value = id;
          return true;
        }
      return false;
    },
    [](Int64 value, std::string& ident) {
      for (auto& [id, name] : kCursorNames)
        if (id == value) {
          ident = name;
          return true;
        }
      return false;
    }};

// Identifier lists for the enumerations used by the properties published below. The set properties
// are built from these element types, as TAnchors{akLeft, akTop}, TBevelEdges{beLeft, ...} and
// TBorderIcons{biSystemMenu, ...} show further down.
void RegisterEnums() {
  RegisterEnumNames<TAlign>({"alNone", "alTop", "alBottom", "alLeft", "alRight", "alClient", "alCustom"});
  RegisterEnumNames<TAnchorKind>({"akLeft", "akTop", "akRight", "akBottom"});
  RegisterEnumNames<TBevelCut>({"bvNone", "bvLowered", "bvRaised", "bvSpace"});
  RegisterEnumNames<TBevelEdge>({"beLeft", "beTop", "beRight", "beBottom"});
  RegisterEnumNames<TBevelKind>({"bkNone", "bkTile", "bkSoft", "bkFlat"});
  RegisterEnumNames<TDragMode>({"dmManual", "dmAutomatic"});
  RegisterEnumNames<TDragKind>({"dkDrag", "dkDock"});
  RegisterEnumNames<TDockOrientation>({"doNoOrient", "doHorizontal", "doVertical"});
  // TBiDiMode is named here, although BiDiMode is not in TControl's table; it is only reachable
  // through OptionalControlProperties.
  RegisterEnumNames<TBiDiMode>({"bdLeftToRight", "bdRightToLeft", "bdRightToLeftNoAlign", "bdRightToLeftReadingOnly"});
  RegisterEnumNames<TFontStyle>({"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"});
  RegisterEnumNames<TFormBorderStyle>({"bsNone", "bsSingle", "bsSizeable", "bsDialog", "bsToolWindow", "bsSizeToolWin"});
  RegisterEnumNames<TBorderIcon>({"biSystemMenu", "biMinimize", "biMaximize", "biHelp"});
  RegisterEnumNames<TPosition>({"poDesigned", "poDefault", "poDefaultPosOnly", "poDefaultSizeOnly",
                                "poScreenCenter", "poDesktopCenter", "poMainFormCenter", "poOwnerFormCenter"});
  RegisterEnumNames<TFormStyle>({"fsNormal", "fsMDIChild", "fsMDIForm", "fsStayOnTop"});
  RegisterEnumNames<TWindowState>({"wsNormal", "wsMinimized", "wsMaximized"});
  RegisterEnumNames<TAlignment>({"taLeftJustify", "taRightJustify", "taCenter"});
  RegisterEnumNames<TTextLayout>({"tlTop", "tlCenter", "tlBottom"});
  RegisterEnumNames<TScrollStyle>({"ssNone", "ssHorizontal", "ssVertical", "ssBoth"});
  RegisterEnumNames<TScrollBarKind>({"sbHorizontal", "sbVertical"});
  RegisterEnumNames<TShapeType>({"stRectangle", "stSquare", "stRoundRect", "stRoundSquare", "stEllipse", "stCircle"});
  RegisterEnumNames<TPenStyle>({"psSolid", "psDash", "psDot", "psDashDot", "psDashDotDot", "psClear", "psInsideFrame"});
  RegisterEnumNames<TPenMode>({"pmBlack", "pmWhite", "pmNop", "pmNot", "pmCopy", "pmNotCopy", "pmMergePenNot",
                               "pmMaskPenNot", "pmMergeNotPen", "pmMaskNotPen", "pmMerge", "pmNotMerge",
                               "pmMask", "pmNotMask", "pmXor", "pmNotXor"});
  RegisterEnumNames<TDrawingStyle>({"dsFocus", "dsSelected", "dsNormal", "dsTransparent"});
  RegisterEnumNames<TImageType>({"itImage", "itMask"});
  RegisterEnumNames<TBrushStyle>({"bsSolid", "bsClear", "bsHorizontal", "bsVertical", "bsFDiagonal",
                                  "bsBDiagonal", "bsCross", "bsDiagCross"});
}

// Sub-objects a form sets in place (Font.Name = ..., Pen.Color = ...).
void RegisterGraphicsObjects() {
  // The Font, Pen, Brush and Constraints objects are published with null setters further down, so
  // a form file sets these sub-properties on the existing object. TFont gives no value after its
  // setters, while TPen and TBrush do. For TPen and TBrush that value is the property's default:
  // clBlack, pmCopy, psSolid, width 1; clWhite, bsSolid.
  Publish<TFont, TPersistent>()
      .Property("Charset", &TFont::Charset, &TFont::SetCharset)
      .Property("Color", &TFont::Color, &TFont::SetColor).Idents(&ColorIdents)
      .Property("Height", &TFont::Height, &TFont::SetHeight)
      .Property("Name", &TFont::Name, &TFont::SetName)
      .Property("Style", &TFont::Style, &TFont::SetStyle);
  Publish<TPen, TPersistent>()
      .Property("Color", &TPen::Color, &TPen::SetColor, clBlack).Idents(&ColorIdents)
      .Property("Mode", &TPen::Mode, &TPen::SetMode, pmCopy)
      .Property("Style", &TPen::Style, &TPen::SetStyle, psSolid)
      .Property("Width", &TPen::Width, &TPen::SetWidth, 1);
  Publish<TBrush, TPersistent>()
      .Property("Color", &TBrush::Color, &TBrush::SetColor, clWhite).Idents(&ColorIdents)
      .Property("Style", &TBrush::Style, &TBrush::SetStyle, bsSolid);
  // All four limits default to 0.
  Publish<TSizeConstraints, TPersistent>()
      .Property("MaxHeight", &TSizeConstraints::MaxHeight, &TSizeConstraints::SetMaxHeight, 0)
      .Property("MaxWidth", &TSizeConstraints::MaxWidth, &TSizeConstraints::SetMaxWidth, 0)
      .Property("MinHeight", &TSizeConstraints::MinHeight, &TSizeConstraints::SetMinHeight, 0)
      .Property("MinWidth", &TSizeConstraints::MinWidth, &TSizeConstraints::SetMinWidth, 0);
}

// Every control, graphic or windowed. A class the library or a program
// derives from any of the control classes publishes its own additions on top
// of these tables: Publish<TMyControl, TCustomControl>().Property(...).
void RegisterControls() {
  // The base table for every control, built on TComponent's. Constraints and Font have no setter,
  // so they are filled in place through the tables above. Events have no accessor functions here:
  // each lambda pair reads or assigns the public event field. Cursor and DragCursor read and write
  // names through kCursorIdents, and Color through ColorIdents.
  Publish<TControl, TComponent>()
      .Property("Left", &TControl::Left, &TControl::SetLeft)
      .Property("Top", &TControl::Top, &TControl::SetTop)
      .Property("Width", &TControl::Width, &TControl::SetWidth)
      .Property("Height", &TControl::Height, &TControl::SetHeight)
      .Property("Align", &TControl::Align, &TControl::SetAlign, alNone)
      .Property("Anchors", &TControl::Anchors, &TControl::SetAnchors, TAnchors{akLeft, akTop})
      .Property("AutoSize", &TControl::AutoSize, &TControl::SetAutoSize)
      .Property("Caption", &TControl::Caption, &TControl::SetCaption)
      .Property("Color", &TControl::Color, &TControl::SetColor).Idents(&ColorIdents)
      .Property("Constraints", &TControl::Constraints, nullptr)
      .Property("Cursor", &TControl::Cursor, &TControl::SetCursor, crDefault).Idents(&kCursorIdents)
      .Property("DragCursor", &TControl::DragCursor, &TControl::SetDragCursor, crDrag).Idents(&kCursorIdents)
      .Property("DragMode", &TControl::DragMode, &TControl::SetDragMode, dmManual)
      .Property("Enabled", &TControl::Enabled, &TControl::SetEnabled, true)
      .Property("Font", &TControl::Font, nullptr)
      .Property("Hint", &TControl::Hint, &TControl::SetHint)
      .Property("ParentColor", &TControl::ParentColor, &TControl::SetParentColor)
      .Property("ParentFont", &TControl::ParentFont, &TControl::SetParentFont)
      .Property("ParentShowHint", &TControl::ParentShowHint, &TControl::SetParentShowHint, true)
      .Property("PopupMenu", &TControl::PopupMenu, &TControl::SetPopupMenu)
      .Property("ShowHint", &TControl::ShowHint, &TControl::SetShowHint)
      .Property("Visible", &TControl::Visible, &TControl::SetVisible, true)
      .Property("OnClick", [](TControl* c) { return c->OnClick; }, [](TControl* c, const TNotifyEvent& e) { c->OnClick = e; })
      .Property("OnContextPopup", [](TControl* c) { return c->OnContextPopup; },
                [](TControl* c, const TContextPopupEvent& e) { c->OnContextPopup = e; })
      .Property("OnDblClick", [](TControl* c) { return c->OnDblClick; }, [](TControl* c, const TNotifyEvent& e) { c->OnDblClick = e; })
      .Property("OnDragDrop", [](TControl* c) { return c->OnDragDrop; }, [](TControl* c, const TDragDropEvent& e) { c->OnDragDrop = e; })
      .Property("OnDragOver", [](TControl* c) { return c->OnDragOver; }, [](TControl* c, const TDragOverEvent& e) { c->OnDragOver = e; })
      .Property("OnEndDrag", [](TControl* c) { return c->OnEndDrag; }, [](TControl* c, const TEndDragEvent& e) { c->OnEndDrag = e; })
      .Property("OnMouseDown", [](TControl* c) { return c->OnMouseDown; }, [](TControl* c, const TMouseEvent& e) { c->OnMouseDown = e; })
      .Property("OnMouseUp", [](TControl* c) { return c->OnMouseUp; }, [](TControl* c, const TMouseEvent& e) { c->OnMouseUp = e; })
      .Property("OnMouseMove", [](TControl* c) { return c->OnMouseMove; }, [](TControl* c, const TMouseMoveEvent& e) { c->OnMouseMove = e; })
      .Property("OnResize", [](TControl* c) { return c->OnResize; }, [](TControl* c, const TNotifyEvent& e) { c->OnResize = e; })
      .Property("OnStartDrag", [](TControl* c) { return c->OnStartDrag; }, [](TControl* c, const TStartDragEvent& e) { c->OnStartDrag = e; });
  // Adds to TControl's table. SetBorderWidth and the Bevel setters reframe the window when it
  // exists and then realign. SetBevelWidth stores 1 for 0 or a negative value, so a form file that
  // says BevelWidth = 0 loads as 1. While the component is being read, SetParentCtl3D sends
  // nothing to the control; Loaded then copies the parent's Ctl3D.
  Publish<TWinControl, TControl>()
      .Property("BorderWidth", &TWinControl::BorderWidth, &TWinControl::SetBorderWidth, 0)
      .Property("BevelEdges", &TWinControl::BevelEdges, &TWinControl::SetBevelEdges,
                TBevelEdges{beLeft, beTop, beRight, beBottom})
      .Property("BevelInner", &TWinControl::BevelInner, &TWinControl::SetBevelInner, bvRaised)
      .Property("BevelOuter", &TWinControl::BevelOuter, &TWinControl::SetBevelOuter, bvLowered)
      .Property("BevelKind", &TWinControl::BevelKind, &TWinControl::SetBevelKind, bkNone)
      .Property("BevelWidth", &TWinControl::BevelWidth, &TWinControl::SetBevelWidth, 1)
      .Property("Ctl3D", &TWinControl::Ctl3D, &TWinControl::SetCtl3D, true)
      .Property("ParentCtl3D", &TWinControl::ParentCtl3D, &TWinControl::SetParentCtl3D, true)
      .Property("DoubleBuffered", &TWinControl::DoubleBuffered, &TWinControl::SetDoubleBuffered, false)
      .Property("TabOrder", &TWinControl::TabOrder, &TWinControl::SetTabOrder)
      .Property("TabStop", &TWinControl::TabStop, &TWinControl::SetTabStop)
      .Property("OnEnter", [](TWinControl* c) { return c->OnEnter; }, [](TWinControl* c, const TNotifyEvent& e) { c->OnEnter = e; })
      .Property("OnExit", [](TWinControl* c) { return c->OnExit; }, [](TWinControl* c, const TNotifyEvent& e) { c->OnExit = e; })
      .Property("OnKeyDown", [](TWinControl* c) { return c->OnKeyDown; }, [](TWinControl* c, const TKeyEvent& e) { c->OnKeyDown = e; })
      .Property("OnKeyPress", [](TWinControl* c) { return c->OnKeyPress; }, [](TWinControl* c, const TKeyPressEvent& e) { c->OnKeyPress = e; })
      .Property("OnKeyUp", [](TWinControl* c) { return c->OnKeyUp; }, [](TWinControl* c, const TKeyEvent& e) { c->OnKeyUp = e; })
      .Property("OnMouseWheel", [](TWinControl* c) { return c->OnMouseWheel; },
                [](TWinControl* c, const TMouseWheelEvent& e) { c->OnMouseWheel = e; })
      .Property("OnMouseWheelDown", [](TWinControl* c) { return c->OnMouseWheelDown; },
                [](TWinControl* c, const TMouseWheelUpDownEvent& e) { c->OnMouseWheelDown = e; })
      .Property("OnMouseWheelUp", [](TWinControl* c) { return c->OnMouseWheelUp; },
                [](TWinControl* c, const TMouseWheelUpDownEvent& e) { c->OnMouseWheelUp = e; });
  // Graphic and custom controls add nothing of their own. Their tables carry what TControl and
  // TWinControl publish, and derived classes publish their additions on top of them.
  Publish<TGraphicControl, TControl>();
  Publish<TCustomControl, TWinControl>();
}

void RegisterForms() {
  // Forms build on TWinControl's table. ClientWidth and ClientHeight are published next to the
  // Width and Height inherited from TControl. The On* events are fields reached through lambda
  // pairs, as for controls.
  Publish<TCustomForm, TWinControl>()
      .Property("BorderStyle", &TCustomForm::BorderStyle, &TCustomForm::SetBorderStyle, bsSizeable)
      .Property("BorderIcons", &TCustomForm::BorderIcons, &TCustomForm::SetBorderIcons,
                TBorderIcons{biSystemMenu, biMinimize, biMaximize})
      .Property("ClientWidth", &TCustomForm::ClientWidth, &TCustomForm::SetClientWidth)
      .Property("ClientHeight", &TCustomForm::ClientHeight, &TCustomForm::SetClientHeight)
      .Property("FormStyle", &TCustomForm::FormStyle, &TCustomForm::SetFormStyle, fsNormal)
      .Property("KeyPreview", &TCustomForm::KeyPreview, &TCustomForm::SetKeyPreview, false)
      .Property("OldCreateOrder", &TCustomForm::OldCreateOrder, &TCustomForm::SetOldCreateOrder)
      .Property("PixelsPerInch", &TCustomForm::PixelsPerInch, &TCustomForm::SetPixelsPerInch)
      .Property("Position", &TCustomForm::Position, &TCustomForm::SetPosition, poDesigned)
      .Property("Scaled", &TCustomForm::Scaled, &TCustomForm::SetScaled, true)
      .Property("TextHeight", &TCustomForm::TextHeight, &TCustomForm::SetTextHeight)
      .Property("WindowState", &TCustomForm::WindowState, &TCustomForm::SetWindowState, wsNormal)
      .Property("ActiveControl", &TCustomForm::ActiveControl, &TCustomForm::SetActiveControl)
      .Property("OnCreate", [](TCustomForm* c) { return c->OnCreate; }, [](TCustomForm* c, const TNotifyEvent& e) { c->OnCreate = e; })
      .Property("OnDestroy", [](TCustomForm* c) { return c->OnDestroy; }, [](TCustomForm* c, const TNotifyEvent& e) { c->OnDestroy = e; })
      .Property("OnShow", [](TCustomForm* c) { return c->OnShow; }, [](TCustomForm* c, const TNotifyEvent& e) { c->OnShow = e; })
      .Property("OnClose", [](TCustomForm* c) { return c->OnClose; }, [](TCustomForm* c, const TCloseEvent& e) { c->OnClose = e; });
  Publish<TForm, TCustomForm>();
}

void RegisterStandard() {
  // The label's own properties, with taLeftJustify, tlTop and ShowAccelChar true as values after
  // the setters. TLabel below reuses this table unchanged.
  Publish<TCustomLabel, TGraphicControl>()
      .Property("Alignment", &TCustomLabel::Alignment, &TCustomLabel::SetAlignment, taLeftJustify)
      .Property("Layout", &TCustomLabel::Layout, &TCustomLabel::SetLayout, tlTop)
      .Property("WordWrap", &TCustomLabel::WordWrap, &TCustomLabel::SetWordWrap, false)
      .Property("ShowAccelChar", &TCustomLabel::ShowAccelChar, &TCustomLabel::SetShowAccelChar, true)
      .Property("Transparent", &TCustomLabel::Transparent, &TCustomLabel::SetTransparent, false)
      .Property("FocusControl", &TCustomLabel::FocusControl, &TCustomLabel::SetFocusControl);
  Publish<TLabel, TCustomLabel>();
  // Picture has a null setter, like Pen and Brush of TShape below. The form file fills these
  // existing objects through their own tables.
  Publish<TImage, TGraphicControl>()
      .Property("Picture", &TImage::Picture, nullptr)
      .Property("Stretch", &TImage::Stretch, &TImage::SetStretch, false)
      .Property("Center", &TImage::Center, &TImage::SetCenter, false)
      .Property("Transparent", &TImage::Transparent, &TImage::SetTransparent, false);
  Publish<TShape, TGraphicControl>()
      .Property("Shape", &TShape::Shape, &TShape::SetShape, stRectangle)
      .Property("Pen", &TShape::Pen, nullptr)
      .Property("Brush", &TShape::Brush, nullptr);
  // Lines has no setter and is filled in place. Unlike TCustomLabel's WordWrap, which is given
  // false, the memo's WordWrap is given true.
  Publish<TCustomMemo, TWinControl>()
      .Property("Lines", &TCustomMemo::Lines, nullptr)
      .Property("ReadOnly", &TCustomMemo::ReadOnly, &TCustomMemo::SetReadOnly, false)
      .Property("WordWrap", &TCustomMemo::WordWrap, &TCustomMemo::SetWordWrap, true)
      .Property("ScrollBars", &TCustomMemo::ScrollBars, &TCustomMemo::SetScrollBars, ssNone)
      .Property("Alignment", &TCustomMemo::Alignment, &TCustomMemo::SetAlignment, taLeftJustify)
      .Property("MaxLength", &TCustomMemo::MaxLength, &TCustomMemo::SetMaxLength, 0);
  Publish<TMemo, TCustomMemo>();
  // The default interval is written as Cardinal(1000) rather than a plain int literal. OnTimer
  // goes through member functions, not through lambdas over a field.
  Publish<TTimer, TComponent>()
      .Property("Enabled", &TTimer::Enabled, &TTimer::SetEnabled, true)
      .Property("Interval", &TTimer::Interval, &TTimer::SetInterval, Cardinal(1000))
      .Property("OnTimer", &TTimer::GetOnTimer, &TTimer::SetOnTimer);
  // Image sizes are given as 16 by 16. Both colours are given as clNone and are read and written
  // by name through ColorIdents.
  Publish<TImageList, TComponent>()
      .Property("BkColor", &TImageList::BkColor, &TImageList::SetBkColor, clNone).Idents(&ColorIdents)
      .Property("BlendColor", &TImageList::BlendColor, &TImageList::SetBlendColor, clNone).Idents(&ColorIdents)
      .Property("DrawingStyle", &TImageList::DrawingStyle, &TImageList::SetDrawingStyle, dsNormal)
      .Property("ImageType", &TImageList::ImageType, &TImageList::SetImageType, itImage)
      .Property("Masked", &TImageList::Masked, &TImageList::SetMasked, true)
      .Property("Height", &TImageList::Height, &TImageList::SetHeight, 16)
      .Property("Width", &TImageList::Width, &TImageList::SetWidth, 16);
  // Only AutoPopup is published, on top of TComponent's table.
  Publish<TPopupMenu, TComponent>()
      .Property("AutoPopup", &TPopupMenu::AutoPopup, &TPopupMenu::SetAutoPopup, true);
}

// Built for TControl once, so that the classes that publish them share one
// set of accessors.
const TClassInfo& OptionalControlProperties() {
  // A function-local static, so the lambda runs once, on the first call. Its TClassInfo is given
  // nullptr in place of a base table and is not handed to Publish. Classes take its entries by
  // name through ControlProperties, and they all share these accessors.
  static const TClassInfo table = [] {
    TClassInfo info(ClassOf<TControl>(), nullptr);
    TPublisher<TControl>(&info)
        .Property("Action", &TControl::Action, &TControl::SetAction)
        .Property("BiDiMode", &TControl::BiDiMode, &TControl::SetBiDiMode).Stored(&TControl::IsBiDiModeStored)
        .Property("DockOrientation", &TControl::DockOrientation, &TControl::SetDockOrientation, doNoOrient)
        .Property("DragKind", &TControl::DragKind, &TControl::SetDragKind, dkDrag)
        .Property("Floating", &TControl::Floating, nullptr, false)
        .Property("ParentBiDiMode", &TControl::ParentBiDiMode, &TControl::SetParentBiDiMode, true)
        .Property("OnEndDock", EventGetter(&TControl::OnEndDock), EventSetter(&TControl::OnEndDock))
        .Property("OnStartDock", EventGetter(&TControl::OnStartDock), EventSetter(&TControl::OnStartDock));
    // The table built here becomes the static table that every later call returns.
    return info;
  }();
  return table;
}

void RegisterActions() {
  using A = TCustomAction;
  // The accessors belong to TCustomAction (A) and TBasicAction, so TAction's table reaches the
  // members of those classes directly.
  Publish<TAction, TComponent>()
      .Property("Caption", &A::Caption, &A::SetCaption)
      .Property("Checked", &A::Checked, &A::SetChecked, false)
      .Property("Enabled", &A::Enabled, &A::SetEnabled, true)
      .Property("Hint", &A::Hint, &A::SetHint)
      .Property("ShortCut", &A::ShortCut, &A::SetShortCut, TShortCut(0))
      .Property("Visible", &A::Visible, &A::SetVisible, true)
      .Property("OnExecute", EventGetter(&TBasicAction::OnExecute), EventSetter(&TBasicAction::OnExecute))
      .Property("OnUpdate", EventGetter(&TBasicAction::OnUpdate), EventSetter(&TBasicAction::OnUpdate));
  Publish<TActionList, TComponent>();
}
}  // namespace

// Looks each name up in the shared optional table and returns the entries in the order asked. An
// empty list gives an empty vector, and a repeated name gives the same entry twice. The first call
// also builds the table.
std::vector<const TPropInfo*> ControlProperties(std::initializer_list<const char*> names) {
  std::vector<const TPropInfo*> result;
  for (const char* name : names) {
    const TPropInfo* p = OptionalControlProperties().FindProperty(name);
    // The first unknown name stops the lookup with an exception that carries the name, so no
    // partial list is returned.
    if (!p) throw EInvalidOperation(std::string("Unknown control property ") + name);
    result.push_back(p);
  }
  return result;
}

// Registers everything at most once. done is set before the steps run, so a call made while they
// are running, or after one of them threw, returns at once.
void RegisterControlClasses() {
  static bool done = false;
  if (done) return;
  done = true;
  // Enumeration names and the graphics sub-objects come first, then the tables for controls,
  // forms, the standard classes and actions.
  RegisterEnums();
  RegisterGraphicsObjects();
  RegisterControls();
  RegisterForms();
  RegisterStandard();
  RegisterActions();
}
