// When the property panel hides while the user types in one of its rows (a
// save, Save as, a page switch, a drag, the channel list, the background, a
// sheet tab), the keyboard focus goes to the sheet, not on along the tab
// chain to a ribbon button: a reflex Enter or Space after Ctrl+S must never
// click "Entfernen" and remove the selected instrument.
#include <X11/keysym.h>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QTimer>

#include "editing/uEEChoices.h"
#include "editing/uEditPanel.h"
#include "editing/uPropertyEditor.h"
#include "editing/uQXControls.h"
#include "editing/uSheet.h"
#include "editing/uSheetTabs.h"
#include "shell/uFileHandling.h"
#include "shell/uInterfaceSheet.h"
#include "shell/uPortBox.h"
#include "shell/uRunSheet.h"
#include "widgets/IconButton.h"
#include "widgets/uRibbonButton.h"
#include "widgets/uTabBar.h"
#include "xserver/XFixture.h"

namespace qx::test {
namespace {

// Two displays on the first sheet, an empty second sheet.
const char* const kProject =
    "QXSHEET\r\nname \"A\"\r\n"
    "QXNUMERICDISP\r\ndenom \"Druck\"\r\nposition x=30 y=30\r\nsize x=200 y=50\r\n"
    "QXNUMERICDISP\r\ndenom \"Temperatur\"\r\nposition x=30 y=120\r\nsize x=200 y=50\r\n"
    "QXSHEET\r\nname \"B\"\r\n";

// The file dialog as a window of its own: it takes the keyboard from the
// main window while it is up, as the toolkit's dialog does.
class TWindowedFileDialog final : public TScriptedDialogs {
 public:
  bool Active = false;  // the dialog had the keyboard
  std::optional<std::string> ChooseFile(QWidget* parent, const TFileDialogRequest& r) override {
    QDialog window(parent);
    window.resize(300, 200);
    window.show();
    window.activateWindow();
    QElapsedTimer t;
    t.start();
    while (QApplication::activeWindow() != &window && t.elapsed() < 3000)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    Active = QApplication::activeWindow() == &window;
    window.hide();
    QCoreApplication::processEvents();
    return TScriptedDialogs::ChooseFile(parent, r);
  }
};

class FocusWhenPanelsHide : public XAppFixture {
 protected:
  void SetUp() override {
    XAppFixture::SetUp();
    file = TempFile("focus.qxproj", kProject);
    ASSERT_NO_FATAL_FAILURE(OpenProject(file));
    ASSERT_EQ(SheetList.size(), 2u);
    // Counted, and run a moment later: a save run inside the key's own
    // handler holds back the key's release, which the fixture waits for.
    RunSheet->OnSave = [this] {
      ++saves;
      QTimer::singleShot(50, [] { FileHandling->Save(); });
    };
    RunSheet->OnOpen = [this] { ++opens; };
  }
  void ShowPage(int page) {
    Click(form->TabBar->Tabs[static_cast<size_t>(page)]);
    ASSERT_EQ(form->TabBar->ItemIndex, page);
  }
  static QString FocusName() {
    QWidget* f = QApplication::focusWidget();
    return f ? QString(f->metaObject()->className()) + " " + f->objectName() : "no focus";
  }
  // What the project file on disk holds.
  std::string Saved() const {
    QFile f(QString::fromStdString(file));
    return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string();
  }
  static int Count(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  }
  // The first display selected, its name row clicked and typed into.
  void TypeIntoNameRow(const std::string& text) {
    if (SheetTabs->ActiveIndex != 0) Click(SheetTabs->Tabs.at(0));
    Click(SheetList[0]->ElementList.front());
    ASSERT_EQ(TEditPanel::SelectionCount(), 1);
    auto* name = Row<TEEEZeichenUAuswahl>("Name");
    ASSERT_TRUE(name);
    Click(name->Edit);
    Key(XK_End);
    Type(text);
    ASSERT_TRUE(form->PanelProperties->isVisible());
    ASSERT_EQ(QApplication::focusWidget(), name->Edit);
  }

  std::string file;
  int saves = 0;
  int opens = 0;
};

TEST_F(FocusWhenPanelsHide, EnterOrSpaceAfterwardsRemovesNothing) {
  ShowPage(1);
  Click(SheetList[0]->ElementList.front());
  Key(XK_c, ModCtrl);  // for Ctrl+V

  struct Case {
    const char* name;
    std::function<void()> hide;
    std::function<QWidget*()> focus;  // where the focus belongs afterwards
    bool saves;                       // the case itself saves the project
  };
  const auto sheet = [] { return static_cast<QWidget*>(CurrentSheet); };
  const std::vector<Case> cases = {
      {"Ctrl+S", [&] { Key(XK_s, ModCtrl); }, sheet, true},
      {"Save icon", [&] { Click(form->IconButtonSave); }, sheet, true},
      {"Save as icon",
       [&] {
         dialogs.Files.push_back(file);
         Click(form->IconButtonSaveAs);
       },
       sheet, true},
      {"Save as in a dialog window",
       [&] {
         TWindowedFileDialog windowed;
         windowed.Files.push_back(file);
         SetDialogProvider(&windowed);
         Click(form->IconButtonSaveAs);
         SetDialogProvider(&dialogs);
         EXPECT_TRUE(windowed.Active);
         // The keyboard back to the main window, as a window manager gives it.
         Activate();
       },
       sheet, true},
      {"Run page", [&] { ShowPage(0); }, sheet, false},
      {"Interface page", [&] { ShowPage(4); }, [] { return static_cast<QWidget*>(InterfaceSheet); },
       false},
      {"drag",
       [&] {
         QWidget* e = SheetList[0]->ElementList.front();
         Drag(e, QPoint(20, 20), QPoint(40, 30));
       },
       sheet, false},
      {"Kanalliste", [&] { Click(form->ButtonKanalliste); },
       [&] { return static_cast<QWidget*>(form->ButtonKanalliste); }, false},
      {"Hintergrund", [&] { Click(form->ButtonHintergrund); },
       [&] { return static_cast<QWidget*>(form->ButtonHintergrund); }, false},
      {"other sheet's tab", [&] { Click(SheetTabs->Tabs.at(1)); }, sheet, false},
  };
  int round = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShowPage(1);
    std::string typed = std::to_string(++round);  // GCC 12 warns falsely on "x" + ...
    typed.insert(typed.begin(), 'x');
    TQXElement* typedInto = SheetList[0]->ElementList.front();
    const std::string named = typedInto->Denom + typed;
    ASSERT_NO_FATAL_FAILURE(TypeIntoNameRow(typed));

    c.hide();
    if (c.saves) {
      ASSERT_TRUE(ProcessUntil([&] { return Count(Saved(), '"' + named + '"') == 1; }))
          << "not saved";
    }
    const bool panelShown = form->PanelProperties->isVisible();
    if (std::string(c.name) != "Hintergrund") {
      EXPECT_FALSE(panelShown);
    }
    // What was typed belongs to the instrument.
    EXPECT_EQ(typedInto->Denom, named);
    EXPECT_EQ(QApplication::focusWidget(), c.focus()) << "focus on " << FocusName().toStdString();

    const int page = form->TabBar->ItemIndex;
    const int selected = TEditPanel::SelectionCount();
    const size_t count = SheetList[0]->ElementList.size();
    Key(XK_Return);
    Key(XK_space);
    EXPECT_EQ(SheetList[0]->ElementList.size(), count) << "focus on " << FocusName().toStdString();
    EXPECT_EQ(TEditPanel::SelectionCount(), selected);
    EXPECT_EQ(form->TabBar->ItemIndex, page);
    if (c.saves) {
      // The instrument the save kept selected stays, and so does the file.
      EXPECT_EQ(selected, 1);
      EXPECT_EQ(Count(Saved(), "QXNUMERICDISP"), 2);
    }

    // The file shortcuts belong to the Run and Edit pages; there a selection
    // takes them, as it takes every key of the sheet.
    const bool shortcuts = page == 0 || (page == 1 && selected == 0);
    const int s = saves, o = opens;
    Key(XK_s, ModCtrl);
    Key(XK_o, ModCtrl);
    EXPECT_EQ(saves, s + (shortcuts ? 1 : 0)) << "focus on " << FocusName().toStdString();
    EXPECT_EQ(opens, o + (shortcuts ? 1 : 0)) << "focus on " << FocusName().toStdString();
    ProcessFor(150);  // the save
    if (page == 1) {
      // Ctrl+V pastes onto the current sheet; the copy goes again.
      const size_t here = CurrentSheet->ElementList.size();
      Key(XK_v, ModCtrl);
      ASSERT_EQ(CurrentSheet->ElementList.size(), here + 1)
          << "focus on " << FocusName().toStdString();
      Click(CurrentSheet->ElementList.back(), QPoint(10, 10));
      Key(XK_Delete);
      EXPECT_EQ(CurrentSheet->ElementList.size(), here);
    }
    EXPECT_EQ(SheetList[0]->ElementList.size(), 2u);
  }
}

// A page switch takes the focus away from the ribbon it hides: a clicked
// ribbon button's focus goes to the page shown, not to the first button of
// the new ribbon ("Entfernen" on the Interface and Edit pages).
TEST_F(FocusWhenPanelsHide, APageSwitchLeavesNoRibbonButtonWithTheFocus) {
  ASSERT_NO_FATAL_FAILURE(OpenProject(TempFile("port.qxproj",
                                               "QXCOMPORT\r\nport \"/dev/qx-no-such-tty\"\r\n"
                                               "QXSHEET\r\nname \"A\"\r\n"
                                               "QXNUMERICDISP\r\nposition x=30 y=30\r\n")));
  ASSERT_EQ(TPortBox::PortBoxList.size(), 1u);
  struct Case {
    const char* name;
    std::function<void()> leave;
    int page;
    std::function<QWidget*()> focus;
  };
  const std::vector<Case> cases = {
      {"Connect fails",
       [&] {
         ShowPage(0);
         Click(form->ButtonConnect);
       },
       4, [] { return static_cast<QWidget*>(InterfaceSheet); }},
      {"Clear values, then Edit",
       [&] {
         ShowPage(0);
         Click(form->ButtonValReset);
         ShowPage(1);
       },
       1, [] { return static_cast<QWidget*>(CurrentSheet); }},
      {"Clear values, then Interface",
       [&] {
         ShowPage(0);
         Click(form->ButtonValReset);
         ShowPage(4);
       },
       4, [] { return static_cast<QWidget*>(InterfaceSheet); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.leave();
    ASSERT_EQ(form->TabBar->ItemIndex, c.page);
    EXPECT_EQ(QApplication::focusWidget(), c.focus()) << "focus on " << FocusName().toStdString();
    Key(XK_Return);
    Key(XK_space);
    EXPECT_EQ(TPortBox::PortBoxList.size(), 1u);
    EXPECT_EQ(SheetList[0]->ElementList.size(), 1u);
  }
}

}  // namespace
}  // namespace qx::test
