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

const char* const kDockLines = "    DragKind = dkDock\n    OnEndDock = DockEnd\n    OnStartDock = DockStart\n";
const char* const kButtonLines =
    "    Action = next_action\n    BiDiMode = bdRightToLeft\n    DragKind = dkDock\n"
    "    ParentBiDiMode = False\n    OnEndDock = DockEnd\n    OnStartDock = DockStart\n";

std::string PageText() {
  return std::string(
             "object page: TSkinFormsPage\n"
             "  object actions: TActionList\n"
             "    object next_action: TAction\n"
             "      Caption = 'Next'\n      Checked = True\n      Enabled = False\n      Hint = 'Goes on'\n"
             "      ShortCut = 116\n      Visible = False\n      OnExecute = Run\n      OnUpdate = Run\n"
             "    end\n"
             "  end\n"
             "  object picture: TSBCImage\n") +
         kDockLines + "  end\n  object bar: TSBTripleCImage\n" + kDockLines +
         "  end\n  object forward_button: TSBImgBtn\n" + kButtonLines +
         "  end\n  object sizable_button: TSBHorzSizableImgBtn\n" + kButtonLines +
         "  end\n  object plain_button: TSBImgBtn\n  end\nend\n";
}

void ExpectPage(TSkinFormsPage* page) {
  auto* action = dynamic_cast<TAction*>(page->FindComponent("next_action"));
  ASSERT_NE(action, nullptr);
  EXPECT_EQ(action->ActionList(), page->FindComponent("actions"));
  EXPECT_EQ(action->Caption(), "Next");
  EXPECT_TRUE(action->Checked());
  EXPECT_FALSE(action->Enabled());
  EXPECT_EQ(action->Hint(), "Goes on");
  EXPECT_EQ(action->ShortCut(), VK_F5);
  EXPECT_FALSE(action->Visible());
  EXPECT_EQ(action->OnExecute, TNotifyEvent(page, &TSkinFormsPage::Run));
  EXPECT_EQ(action->OnUpdate, TNotifyEvent(page, &TSkinFormsPage::Run));
  for (const char* name : {"picture", "bar", "forward_button", "sizable_button"}) {
    SCOPED_TRACE(name);
    auto* control = dynamic_cast<TControl*>(page->FindComponent(name));
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->DragKind(), dkDock);
    EXPECT_EQ(control->OnEndDock, TEndDragEvent(page, &TSkinFormsPage::DockEnd));
    EXPECT_EQ(control->OnStartDock, TStartDockEvent(page, &TSkinFormsPage::DockStart));
  }
  for (const char* name : {"forward_button", "sizable_button"}) {
    SCOPED_TRACE(name);
    auto* button = dynamic_cast<TControl*>(page->FindComponent(name));
    EXPECT_EQ(button->Action(), action);
    // The control takes what the action has, as the action is read.
    EXPECT_EQ(button->Caption(), "Next");
    EXPECT_FALSE(button->Enabled());
    EXPECT_FALSE(button->Visible());
    EXPECT_EQ(button->BiDiMode(), bdRightToLeft);
    EXPECT_FALSE(button->ParentBiDiMode());
  }
}

TEST(SkinForms, ActionsReadingOrderAndDockDragsComeBackFromTheForm) {
  Publish<TSkinFormsPage, TForm>()
      .Method("Run", &TSkinFormsPage::Run)
      .Method("DockStart", &TSkinFormsPage::DockStart)
      .Method("DockEnd", &TSkinFormsPage::DockEnd);
  auto* page = new TSkinFormsPage(Application);
  ReadComponentText(PageText(), page, "kit page");
  ExpectPage(page);
  const std::string text = ComponentToText(page);
  page->Free();

  for (const char* name : {"picture", "bar"})
    EXPECT_TRUE(WrittenInOrder(text, name, {"DragKind = dkDock", "OnEndDock = DockEnd", "OnStartDock = DockStart"}))
        << name;
  for (const char* name : {"forward_button", "sizable_button"})
    EXPECT_TRUE(WrittenInOrder(text, name,
                               {"Action = next_action", "BiDiMode = bdRightToLeft", "DragKind = dkDock",
                                "ParentBiDiMode = False", "OnEndDock = DockEnd", "OnStartDock = DockStart"}))
        << name;
  EXPECT_TRUE(WrittenInOrder(text, "next_action",
                             {"Caption = 'Next'", "Checked = True", "Enabled = False", "Hint = 'Goes on'",
                              "ShortCut = 116", "Visible = False", "OnExecute = Run", "OnUpdate = Run"}));
  // Defaults are left out.
  const std::string plain = ObjectText(text, "plain_button");
  for (const char* name : {"Action", "BiDiMode", "DragKind", "ParentBiDiMode", "Dock"})
    EXPECT_EQ(plain.find(name), std::string::npos) << name << " in\n" << plain;

  auto* copy = new TSkinFormsPage(Application);
  ReadComponentText(text, copy, "written kit page");
  ExpectPage(copy);
  copy->Free();
}

}  // namespace
