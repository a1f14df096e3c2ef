// The kit's controls in form files: what they publish beyond their own
// pictures (actions, reading order, dock drags) is read, written only where
// it differs from its default, in the order the controls list it, and read
// back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FormTextTestSupport.hpp"
#include "SBCImage.hpp"
#include "SBImgBtn.hpp"
#include "SBSizableImgBtn.hpp"
#include "SBTripleCImage.hpp"
#include "SkinTestSupport.hpp"
#include "Streaming.hpp"

namespace {

class TSkinFormsPage : public TForm {
 public:
  explicit TSkinFormsPage(TComponent* owner) : TForm(owner, 0) {}
  void Run(TObject*) {}
  void DockStart(TObject*, TDragDockObject*&) {}
  void DockEnd(TObject*, TObject*, int, int) {}
};

using TLines = std::vector<std::string>;
const TLines kActionLines = {"Caption = 'Next'", "Checked = True", "Enabled = False", "Hint = 'Goes on'",
                             "ShortCut = 116",   "Visible = False", "OnExecute = Run", "OnUpdate = Run"};
const TLines kDockLines = {"DragKind = dkDock", "OnEndDock = DockEnd", "OnStartDock = DockStart"};
const TLines kButtonLines = {"Action = next_action", "BiDiMode = bdRightToLeft", "DragKind = dkDock",
                             "ParentBiDiMode = False", "OnEndDock = DockEnd",    "OnStartDock = DockStart"};

std::string Lines(const TLines& lines, const std::string& indent) {
  std::string text;
  for (const std::string& line : lines) text += indent + line + "\n";
  return text;
}

std::string Object(const std::string& name, const std::string& type, const std::string& lines) {
  return "  object " + name + ": " + type + "\n" + lines + "  end\n";
}

// What the page's form text names is in the written text, in the same
// order: each value was read, and each differs from its default. A button
// shows it followed the action by its caption, state and visibility.
void ExpectWritten(const std::string& text) {
  EXPECT_TRUE(WrittenInOrder(text, "next_action", kActionLines));
  for (const char* name : {"picture", "bar"}) EXPECT_TRUE(WrittenInOrder(text, name, kDockLines)) << name;
  for (const char* name : {"forward_button", "sizable_button"}) {
    EXPECT_TRUE(WrittenInOrder(text, name, {"Caption = 'Next'", "Enabled = False", "Visible = False"})) << name;
    EXPECT_TRUE(WrittenInOrder(text, name, kButtonLines)) << name;
  }
  // Defaults are left out.
  const std::string plain = ObjectText(text, "plain_button");
  for (const char* name : {"Action", "BiDiMode", "DragKind", "ParentBiDiMode", "Dock"})
    EXPECT_EQ(plain.find(name), std::string::npos) << name << " in\n" << plain;
}

TEST(SkinForms, ActionsReadingOrderAndDockDragsComeBackFromTheForm) {
  Publish<TSkinFormsPage, TForm>()
      .Method("Run", &TSkinFormsPage::Run)
      .Method("DockStart", &TSkinFormsPage::DockStart)
      .Method("DockEnd", &TSkinFormsPage::DockEnd);
  const std::string form = "object page: TSkinFormsPage\n  object actions: TActionList\n  " +
                           Object("next_action", "TAction", Lines(kActionLines, "      ")) + "  end\n" +
                           Object("picture", "TSBCImage", Lines(kDockLines, "    ")) +
                           Object("bar", "TSBTripleCImage", Lines(kDockLines, "    ")) +
                           Object("forward_button", "TSBImgBtn", Lines(kButtonLines, "    ")) +
                           Object("sizable_button", "TSBHorzSizableImgBtn", Lines(kButtonLines, "    ")) +
                           Object("plain_button", "TSBImgBtn", "") + "end\n";
  auto* page = new TSkinFormsPage(Application);
  ReadComponentText(form, page, "kit page");
  auto* action = static_cast<TCustomAction*>(page->FindComponent("next_action"));
  EXPECT_EQ(action->ActionList(), page->FindComponent("actions"));
  const std::string text = ComponentToText(page);
  page->Free();
  ExpectWritten(text);

  auto* copy = new TSkinFormsPage(Application);
  ReadComponentText(text, copy, "written kit page");
  ExpectWritten(ComponentToText(copy));
  copy->Free();
}

}  // namespace
