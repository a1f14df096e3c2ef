// The tree in a form file: its defaults are not written, changed settings
// and the items come back, and the parts are there from construction.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "../../element/tests/ElWindowTestSupport.hpp"
#include "ElImgFrm.hpp"
#include "ElIni.hpp"
#include "ElTree.hpp"
#include "ElTreeInplace.hpp"
#include "FormTextTestSupport.hpp"
#include "Forms.hpp"
#include "Menus.hpp"
#include "Streaming.hpp"

// A form that hands the tree and its editor event handlers by name.
class TTreeHostForm : public TForm {
 public:
  explicit TTreeHostForm(TComponent* owner) : TForm(owner, 0) {}
  void SortBegan(TObject*) { ++sortBegins; }
  void EditBegins(TObject*, bool& defaultConversion) { calls.push_back(defaultConversion ? "before" : "before?"); }
  void EditEnds(TObject*, bool& accepted, bool&) { calls.push_back(accepted ? "after accepted" : "after"); }
  void EditChecked(TObject*, bool& valid) {
    valid = false;
    calls.push_back("validate");
  }
  void DockStarted(TObject*, TDragDockObject*&) {}
  void DockEnded(TObject*, TObject*, int, int) {}
  int sortBegins = 0;
  std::vector<std::string> calls;
};

// The smallest editor a form can hold.
class TTextCellEditor : public TElTreeInplaceEditor {
 public:
  using TElTreeInplaceEditor::TElTreeInplaceEditor;
  bool GetVisible() override { return false; }
  void DoStartOperation() override {}
};

namespace {

TTreeHostForm* NewHostForm(TComponent* owner) {
  static const bool published = [] {
    Publish<TTreeHostForm, TForm>()
        .Method("SortBegan", &TTreeHostForm::SortBegan)
        .Method("EditBegins", &TTreeHostForm::EditBegins)
        .Method("EditEnds", &TTreeHostForm::EditEnds)
        .Method("EditChecked", &TTreeHostForm::EditChecked)
        .Method("DockStarted", &TTreeHostForm::DockStarted)
        .Method("DockEnded", &TTreeHostForm::DockEnded);
    Publish<TTextCellEditor, TElTreeInplaceEditor>();
    return true;
  }();
  (void)published;
  return new TTreeHostForm(owner);
}

class TreeForm : public eltest::WindowTest {};

// Writes a plain tree before changing anything, so the defaults can be checked as absent. It then
// changes settings, adds two items, writes the form again and reads that text into a second form.
TEST_F(TreeForm, DefaultsStayOutOfTheFormAndChangedSettingsComeBack) {
  // The holder is owned by the fixture's Owner(). The copy made later is a separate form, so the
  // name "storage_tree" is looked up only among the copy's components.
  auto* holder = new TForm(Owner(), 0);
  auto* tree = TObject::Create<TElTree>(holder);
  tree->SetName("storage_tree");
  tree->SetParent(holder);
  // The parts the frame owns from the start.
  ASSERT_NE(tree->Header(), nullptr);
  ASSERT_NE(tree->HScrollBar(), nullptr);
  ASSERT_NE(tree->VScrollBar(), nullptr);
  EXPECT_EQ(tree->VScrollBar()->Kind(), sbVertical);
  EXPECT_TRUE(tree->DoubleBuffered());
  // Each listed property still has its default here, so the text must hold no "Name =" line for
  // any of them.
  const std::string plain = ComponentToText(holder);
  for (const char* name : {"ItemIndent", "ChangeDelay", "MultiSelect", "ShowButtons", "LineHintMode", "BkColor"})
    EXPECT_EQ(plain.find(std::string(name) + " ="), std::string::npos) << name;

  // Auto line height is turned off first. Once the text is read back, the explicit height of 41 is
  // checked against AutoLineHeight() being false.
  tree->SetAutoLineHeight(false);
  tree->SetLineHeight(41);
  tree->SetMultiSelect(false);
  tree->SetShowLines(false);
  tree->SetItemIndent(23);
  tree->SetLineHintMode(shmAll);
  tree->SetBkColor(clBtnFace);
  tree->SetOwnerDrawMask(L"*owner*");
  // A Cyrillic caption checks that wide text survives the write and the read, not only ASCII.
  TElTreeItem* top = tree->Items()->AddLastChild(nullptr, L"Папка");
  tree->Items()->AddLastChild(top, L"child");
  const std::string text = ComponentToText(holder);

  auto* copy = new TForm(Owner(), 0);
  ReadComponentText(text, copy, "tree form");
  auto* read = dynamic_cast<TElTree*>(copy->FindComponent("storage_tree"));
  ASSERT_NE(read, nullptr);
  EXPECT_FALSE(read->AutoLineHeight());
  EXPECT_EQ(read->LineHeight(), 41) << "a streamed height without the rule stays";
  EXPECT_FALSE(read->MultiSelect());
  EXPECT_FALSE(read->ShowLines());
  EXPECT_EQ(read->ItemIndent(), 23);
  EXPECT_EQ(read->LineHintMode(), shmAll);
  EXPECT_EQ(read->BkColor(), clBtnFace);
  EXPECT_EQ(read->OwnerDrawMask(), L"*owner*");
  // ChangeDelay was never set and stays unwritten, yet the read tree reports 500.
  EXPECT_EQ(read->ChangeDelay(), 500);
  // Items are indexed in flat order: index 0 is the top item and index 1 its child, so item 1's
  // Parent() must be item 0.
  ASSERT_EQ(read->Items()->Count(), 2);
  EXPECT_EQ(read->Items()->GetItem(0)->Text(), L"Папка");
  EXPECT_EQ(read->Items()->GetItem(1)->Parent(), read->Items()->GetItem(0));
}

// Every setting below is written, read back, and reaches the part that
// holds it; none of them is written while it has its default.
TEST_F(TreeForm, HeaderFramePicturesSortingAndEventsComeBackFromTheForm) {
  // NewHostForm publishes the handler names first, so both the original and the copy can name the
  // handlers in text.
  TTreeHostForm* holder = NewHostForm(Owner());
  // The menu, ini, image form and action are components of the form, not of the tree. References
  // to them are written by name and must resolve to the copy's own components on read.
  auto* menu = new TPopupMenu(holder);
  menu->SetName("menu");
  (new TElIniFile(holder))->SetName("ini");
  (new TElImageForm(holder))->SetName("imageForm");
  auto* action = new TAction(holder);
  action->SetName("action");
  auto* tree = TObject::Create<TElTree>(holder);
  tree->SetName("tree");
  tree->SetParent(holder);
  // This text is captured before any row applies its change. The first loop uses it to decide
  // which properties are written while still at their defaults.
  const std::string plain = ComponentToText(holder);

  // Fills a size-by-size bitmap with one colour. The checks look only at the width, e.g. 4 for
  // Background and 9 for PlusPicture.
  auto picture = [](TBitmap* b, int size, TColor color) {
    b->SetSize(size, size);
    b->Canvas()->Brush()->SetColor(color);
    b->Canvas()->FillRect(TRect{0, 0, size, size});
  };
  // The name is both the test label and the property searched for in the text. Change is applied
  // to the original tree. Check runs on the read tree, with the copy form, so component lookups
  // hit the copy.
  struct Row {
    const char* name;
    std::function<void(TElTree*, TForm*)> change;
    std::function<bool(TElTree*, TForm*)> check;
  };
  const std::vector<Row> rows = {
      {"HeaderSections",
       [&](TElTree* t, TForm*) {
         for (const wchar_t* text : {L"Имя", L"Размер"}) t->HeaderSections()->AddSection()->SetText(text);
         t->HeaderSections()->GetSectionAt(0)->SetPopupMenu(menu);
         t->SetShowColumns(true);
       },
       [](TElTree* t, TForm* f) {
         // The header's own Loaded finds the section's menu on the new form.
         return t->HeaderSections()->Count() == 2 && t->ShowColumns() &&
                t->HeaderSections()->GetSectionAt(1)->Text() == L"Размер" &&
                t->HeaderSections()->GetSectionAt(0)->PopupMenu() == f->FindComponent("menu");
       }},
      {"HeaderHeight",
       [](TElTree* t, TForm*) {
         // The lock is set together with the height, and the check expects both HeaderHeight() 31
         // and the header's LockHeight() on the read tree.
         t->SetLockHeaderHeight(true);
         t->SetHeaderHeight(31);
       },
       [](TElTree* t, TForm*) { return t->HeaderHeight() == 31 && t->Header()->LockHeight(); }},
      {"HeaderFont",
       [](TElTree* t, TForm*) {
         t->SetHeaderUseTreeFont(false);
         // A negative height is kept as given. The check expects -15 both on HeaderFont and on the
         // header's own Font.
         t->HeaderFont()->SetHeight(-15);
       },
       [](TElTree* t, TForm*) {
         return !t->HeaderUseTreeFont() && t->HeaderFont()->Height() == -15 && t->Header()->Font()->Height() == -15;
       }},
      {"HeaderColor", [](TElTree* t, TForm*) { t->SetHeaderColor(clInfoBk); },
       [](TElTree* t, TForm*) { return t->Header()->Color() == clInfoBk; }},
      {"HeaderHotTrack", [](TElTree* t, TForm*) { t->SetHeaderHotTrack(false); },
       [](TElTree* t, TForm*) { return !t->HeaderHotTrack() && !t->Header()->Tracking(); }},
      {"HeaderPopupMenu", [&](TElTree* t, TForm*) { t->SetHeaderPopupMenu(menu); },
       [](TElTree* t, TForm* f) { return t->Header()->PopupMenu() == f->FindComponent("menu"); }},
      // A picture type read before its picture keeps its type.
      {"Background",
       [&](TElTree* t, TForm*) {
         // The picture is filled before the type is set. The check expects both the 4-pixel
         // picture and bgtTileBitmap after reading.
         picture(t->Background(), 4, clRed);
         t->SetBackgroundType(bgtTileBitmap);
       },
       [](TElTree* t, TForm*) { return t->Background()->Width() == 4 && t->BackgroundType() == bgtTileBitmap; }},
      {"PlusPicture", [&](TElTree* t, TForm*) { picture(t->PlusPicture(), 9, clBlue); },
       [](TElTree* t, TForm*) { return t->PlusPicture()->Width() == 9; }},
      {"BorderStyle", [](TElTree* t, TForm*) { t->SetBorderStyle(bsNone); },
       [](TElTree* t, TForm*) { return t->BorderStyle() == bsNone; }},
      {"BorderSides", [](TElTree* t, TForm*) { t->SetBorderSides(TElBorderSides{ebsLeft, ebsTop}); },
       [](TElTree* t, TForm*) { return t->BorderSides() == TElBorderSides{ebsLeft, ebsTop}; }},
      {"RightAlignedText", [](TElTree* t, TForm*) { t->SetRightAlignedText(true); },
       [](TElTree* t, TForm*) { return t->RightAlignedText(); }},
      {"ImageForm", [](TElTree* t, TForm* f) { t->SetImageForm(static_cast<TElImageForm*>(f->FindComponent("imageForm"))); },
       [](TElTree* t, TForm* f) { return t->ImageForm() == f->FindComponent("imageForm"); }},
      {"Storage", [](TElTree* t, TForm* f) { t->SetStorage(static_cast<TElIniFile*>(f->FindComponent("ini"))); },
       [](TElTree* t, TForm* f) { return t->Storage() == f->FindComponent("ini"); }},
      {"MainTextType", [](TElTree* t, TForm*) { t->SetMainTextType(sftNumber); },
       [](TElTree* t, TForm*) { return t->MainTextType() == sftNumber; }},
      {"SortMode", [](TElTree* t, TForm*) { t->SetSortMode(smClick); },
       [](TElTree* t, TForm*) { return t->SortMode() == smClick; }},
      {"SortType", [](TElTree* t, TForm*) { t->SetSortType(stNumber); },
       [](TElTree* t, TForm*) { return t->SortType() == stNumber; }},
      {"StripedOddColor",
       [](TElTree* t, TForm*) {
         t->SetStripedItems(true);
         t->SetStripedOddColor(clYellow);
       },
       [](TElTree* t, TForm*) { return t->StripedItems() && t->StripedOddColor() == clYellow; }},
      {"LinkStyle", [](TElTree* t, TForm*) { t->SetLinkStyle(TFontStyles{fsBold}); },
       [](TElTree* t, TForm*) { return t->LinkStyle() == TFontStyles{fsBold}; }},
      {"UseXPThemes", [](TElTree* t, TForm*) { t->SetUseXPThemes(false); },
       [](TElTree* t, TForm*) { return !t->UseXPThemes() && !t->VScrollBar()->UseXPThemes(); }},
      {"DoubleBuffered", [](TElTree* t, TForm*) { t->SetDoubleBuffered(false); },
       [](TElTree* t, TForm*) { return !t->DoubleBuffered(); }},
      // The rows are the view's: the tree's cursor is its cursor.
      {"Cursor", [](TElTree* t, TForm*) { t->SetCursor(crHandPoint); },
       [](TElTree* t, TForm*) { return t->Cursor() == crHandPoint && t->View()->Cursor() == crHandPoint; }},
      {"Hint", [](TElTree* t, TForm*) { t->SetHint(L"Дерево папок"); },
       [](TElTree* t, TForm*) { return t->Hint() == L"Дерево папок"; }},
      {"OnSortBegin", [](TElTree* t, TForm* f) { t->OnSortBegin = TNotifyEvent(static_cast<TTreeHostForm*>(f), &TTreeHostForm::SortBegan); },
       [](TElTree* t, TForm* f) {
         // The read tree's handler is bound to the copy form, whose sortBegins starts at 0. One
         // Sort call must therefore give exactly 1.
         t->Sort(false);
         return static_cast<TTreeHostForm*>(f)->sortBegins == 1;
       }},
      {"Action", [&](TElTree* t, TForm*) {
         // The action gets the same text the Hint row sets, so the Hint check holds whichever of
         // the two the tree ends up showing.
         action->SetHint(WideToAnsi(L"Дерево папок"));  // linked, the tree takes it as its own
         t->SetAction(action);
       },
       [](TElTree* t, TForm* f) { return t->Action() == f->FindComponent("action"); }},
      {"DockOrientation", [](TElTree* t, TForm*) { t->SetDockOrientation(doHorizontal); },
       [](TElTree* t, TForm*) { return t->DockOrientation() == doHorizontal; }},
      {"DragKind", [](TElTree* t, TForm*) { t->SetDragKind(dkDock); },
       [](TElTree* t, TForm*) { return t->DragKind() == dkDock; }},
      {"OnStartDock", [](TElTree* t, TForm* f) { t->OnStartDock = TStartDockEvent(static_cast<TTreeHostForm*>(f), &TTreeHostForm::DockStarted); },
       [](TElTree* t, TForm* f) { return t->OnStartDock == TStartDockEvent(static_cast<TTreeHostForm*>(f), &TTreeHostForm::DockStarted); }},
      {"OnEndDock", [](TElTree* t, TForm* f) { t->OnEndDock = TEndDragEvent(static_cast<TTreeHostForm*>(f), &TTreeHostForm::DockEnded); },
       [](TElTree* t, TForm* f) { return t->OnEndDock == TEndDragEvent(static_cast<TTreeHostForm*>(f), &TTreeHostForm::DockEnded); }},
  };
  // A property's line, or its sub-properties' lines.
  auto written = [](const std::string& form, const char* name) {
    // The leading space stops a longer name from matching. For example, "LockHeaderHeight =" does
    // not count as " HeaderHeight =". The "." form catches sub-property lines such as
    // "HeaderFont.Height = ...".
    return form.find(std::string(" ") + name + " =") != std::string::npos ||
           form.find(std::string(" ") + name + ".") != std::string::npos;
  };
  // The rows run in vector order on the same tree. HeaderSections therefore adds sections before
  // later rows, and each row's default is checked against the untouched text, not against earlier
  // changes.
  for (const Row& row : rows) {
    // The sections' data and the header height have no default.
    const bool always = std::string(row.name) == "HeaderSections" || std::string(row.name) == "HeaderHeight";
    EXPECT_EQ(written(plain, row.name), always) << row.name;
    row.change(tree, holder);
  }
  const std::string text = ComponentToText(holder);
  // MinusPicture was never read or set, so writing must not make it appear.
  EXPECT_FALSE(written(text, "MinusPicture")) << "a picture never read is not made by writing";
  // WrittenInOrder checks that these lines of the object "tree" come in the listed order.
  EXPECT_TRUE(WrittenInOrder(text, "tree",
                             {"Action = action", "DockOrientation = doHorizontal", "DragKind = dkDock",
                              "OnStartDock = DockStarted", "OnEndDock = DockEnded"}));
  // Floating is published but never stored: the library has no dock sites to
  // float a control, and a form naming it still reads.
  EXPECT_FALSE(written(text, "Floating"));
  // Hand-written text naming Floating = True must still read without failing. The read tree
  // reports false.
  TTreeHostForm* floating = NewHostForm(Owner());
  ReadComponentText("object host: TTreeHostForm\n  object tree: TElTree\n    Floating = True\n  end\nend\n", floating,
                    "floating tree");
  EXPECT_FALSE(static_cast<TElTree*>(floating->FindComponent("tree"))->Floating());

  // A fresh host form, with the same published names, reads the full text.
  TTreeHostForm* copy = NewHostForm(Owner());
  ReadComponentText(text, copy, "tree form");
  auto* read = dynamic_cast<TElTree*>(copy->FindComponent("tree"));
  ASSERT_NE(read, nullptr);
  // A row passes only if its property was written and its check holds on the read tree.
  for (const Row& row : rows) {
    EXPECT_TRUE(written(text, row.name)) << row.name << " not written";
    EXPECT_TRUE(row.check(read, copy)) << row.name;
  }
}

// An editor on a form names its tree, its types, its default text and its
// handlers, and joins the tree read with it.
TEST_F(TreeForm, AnInplaceEditorComesBackWithItsTreeAndHandlers) {
  TTreeHostForm* holder = NewHostForm(Owner());
  auto* tree = TObject::Create<TElTree>(holder);
  tree->SetName("tree");
  tree->SetParent(holder);
  // The editor belongs to the form, not to the tree. SetTree is the only link between them, and
  // that link is written by the tree's name.
  auto* editor = new TTextCellEditor(holder);
  editor->SetName("numbers");
  editor->SetTree(tree);
  editor->SetTypes(TElFieldTypes{sftNumber, sftFloating});
  editor->SetDefaultValueAsText(L"ноль");
  // The handlers are the holder's methods, written by name. After reading they must bind to the
  // copy, which is why the holder's log must stay empty.
  editor->OnBeforeOperation = TInplaceOperationEvent(holder, &TTreeHostForm::EditBegins);
  editor->OnAfterOperation = TInplaceAfterOperationEvent(holder, &TTreeHostForm::EditEnds);
  editor->OnValidateResult = TInplaceValidationEvent(holder, &TTreeHostForm::EditChecked);
  // The text now holds the editor with its tree, types, default text and the three handler names.
  const std::string text = ComponentToText(holder);

  TTreeHostForm* copy = NewHostForm(Owner());
  ReadComponentText(text, copy, "editor form");
  auto* read = dynamic_cast<TTextCellEditor*>(copy->FindComponent("numbers"));
  ASSERT_NE(read, nullptr) << text;
  // The editor's Tree reference must point at the copy's tree, not the original one.
  EXPECT_EQ(read->Tree(), copy->FindComponent("tree"));
  EXPECT_EQ(read->Types(), (TElFieldTypes{sftNumber, sftFloating}));
  EXPECT_EQ(read->DefaultValueAsText(), L"ноль");
  ASSERT_NE(read->Tree(), nullptr);
  // Reading registers the editor with the read tree's manager. It is found for sftFloating, which
  // is in its types. For sftText, which is not, the lookup gives nullptr.
  EXPECT_EQ(read->Tree()->InplaceManager()->GetSuitableEditor(sftFloating), read);
  EXPECT_EQ(read->Tree()->InplaceManager()->GetSuitableEditor(sftText), nullptr);
  // DoStartOperation does nothing here, yet StartOperation still calls the before handler and
  // fills the empty value with the default text.
  read->StartOperation();
  EXPECT_EQ(read->ValueAsText(), L"ноль") << "the default value fills an empty one";
  // Both flags start true. Valid coming back false proves EditChecked ran. Accepted true makes
  // EditEnds log "after accepted".
  bool valid = true, accepted = true, conversion = true;
  read->TriggerValidateResult(valid);
  EXPECT_FALSE(valid);
  read->TriggerAfterOperation(accepted, conversion);
  // The log shows the handler order: before, then validate, then after.
  EXPECT_EQ(copy->calls, (std::vector<std::string>{"before", "validate", "after accepted"}));
  EXPECT_TRUE(holder->calls.empty());
  // The edit ends with the form's teardown, after the form's own fields.
  read->OnAfterOperation = nullptr;
}

// The bars' own Loaded runs too: a streamed width gives way to the system's
// while the bar follows the system's metrics.
TEST_F(TreeForm, TheBarsTakeTheSystemWidthAgainWhenTheFormIsRead) {
  auto* holder = new TForm(Owner(), 0);
  auto* tree = TObject::Create<TElTree>(holder);
  tree->SetName("tree");
  tree->SetParent(holder);
  // Outside a read the system's width wins at once.
  tree->VertScrollBarStyles()->SetWidth(40);
  const int system = tree->VScrollBar()->Width();
  ASSERT_NE(system, 40);
  // The written text carries the system width. It is patched so the form being read asks for 40
  // instead.
  std::string text = ComponentToText(holder);
  const std::string key = "VertScrollBarStyles.Width = ";
  const size_t at = text.find(key);
  ASSERT_NE(at, std::string::npos);
  // Replaces only the value after the key, up to the end of that line. On
  // "VertScrollBarStyles.Width = N\n", the count is the newline's position minus at minus the
  // key's length, exactly N's characters.
  text.replace(at + key.size(), text.find('\n', at) - at - key.size(), "40");

  auto* copy = new TForm(Owner(), 0);
  ReadComponentText(text, copy, "tree form");
  auto* read = dynamic_cast<TElTree*>(copy->FindComponent("tree"));
  ASSERT_NE(read, nullptr);
  // After loading, the bar has dropped the streamed 40 and shows the system width measured before.
  EXPECT_EQ(read->VScrollBar()->Width(), system);
}

}  // namespace
