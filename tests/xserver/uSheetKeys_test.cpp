// The sheet area's keys through real input: wherever a click on the ribbon,
// the menu strip or an icon button, or a removed instrument, leaves the
// keyboard focus, Ctrl+S, Ctrl+O and (on the Edit page) Ctrl+V still reach
// the run page; keys typed into a field stay with that field.
#include <X11/keysym.h>

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>

#include "editing/uEEChoices.h"
#include "editing/uEEFields.h"
#include "editing/uEditPanel.h"
#include "editing/uPropertyEditor.h"
#include "editing/uQXControls.h"
#include "editing/uSheet.h"
#include "editing/uSheetTabs.h"
#include "instruments/uQXNumericOut.h"
#include "shell/uRunSheet.h"
#include "widgets/IconButton.h"
#include "widgets/uRibbonButton.h"
#include "widgets/uTabBar.h"
#include "xserver/XFixture.h"

namespace qx::test {
namespace {

// A numeric display, a numeric sender (a field of its own) and a second
// display on one sheet.
const char* const kProject =
    "QXSHEET\r\nname \"A\"\r\n"
    "QXNUMERICDISP\r\nposition x=30 y=30\r\nsize x=200 y=50\r\n"
    "QXNUMERICOUT\r\nposition x=30 y=120\r\nsize x=260 y=40\r\n"
    "QXNUMERICDISP\r\nposition x=30 y=200\r\nsize x=200 y=50\r\n";

class SheetKeys : public XAppFixture {
 protected:
  void SetUp() override {
    XAppFixture::SetUp();
    ASSERT_NO_FATAL_FAILURE(OpenProject(TempFile("keys.qxproj", kProject)));
    ASSERT_EQ(SheetList.size(), 1u);
    ASSERT_EQ(CurrentSheet->ElementList.size(), 3u);
    // Counted instead of run: a real save or open drops its key's release.
    RunSheet->OnSave = [this] { ++saves; };
    RunSheet->OnOpen = [this] { ++opens; };
  }
  void ShowPage(int page) {
    Click(form->TabBar->Tabs[static_cast<size_t>(page)]);
    ASSERT_EQ(form->TabBar->ItemIndex, page);
  }
  // An instrument that is never copied, so it can be removed.
  TQXElement* Removable() const { return CurrentSheet->ElementList.back(); }
  static QString FocusName() {
    QWidget* f = QApplication::focusWidget();
    return f ? QString(f->metaObject()->className()) + " " + f->objectName() : "no focus";
  }
  int saves = 0;
  int opens = 0;
};

TEST_F(SheetKeys, FileShortcutsAndPasteWhereverAClickOrADeletionLeftTheFocus) {
  // The first instrument on the clipboard, then nothing selected.
  ShowPage(1);
  Click(CurrentSheet->ElementList.front());
  Key(XK_c, ModCtrl);
  Click(CurrentSheet, QPoint(500, 400));
  ASSERT_EQ(TEditPanel::SelectionCount(), 0);

  struct Case {
    const char* name;
    int page;
    std::function<void()> leave;
  };
  const std::vector<Case> cases = {
      {"Werte loeschen", 0, [&] { Click(form->ButtonValReset); }},
      {"Trennen", 0, [&] { Click(form->ButtonDisconnect); }},
      {"Kompilierstatus", 0,
       [&] {
         Click(form->CheckBoxCompileState);
         Click(form->CheckBoxCompileState);
       }},
      {"ribbon background", 0,
       [&] { Click(form->PageRun, QPoint(form->PageRun->width() - 20, 40)); }},
      {"Extras menu", 0,
       [&] {
         Click(form->IconButtonExtras);
         CloseMenuByKey(form->Popup_Extras);
       }},
      {"Vollfenster and back", 0,
       [&] {
         Click(form->ButtonFullWindow);
         Click(form->ButtonFWBack);
       }},
      {"Entfernen", 1,
       [&] {
         Click(Removable());
         Click(form->ButtonDelete);
       }},
      {"Delete key", 1,
       [&] {
         Click(Removable());
         Key(XK_Delete);
       }},
      {"Instrumente Hinzufuegen", 1,
       [&] {
         Click(form->InstrumentButtons[0]);
         ClickMenuItem(form->InstrumentMenus[0], "Numerische Anzeige");
       }},
      {"Kanalliste", 1, [&] { Click(form->ButtonKanalliste); }},
      {"Hintergrund", 1, [&] { Click(form->ButtonHintergrund); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShowPage(c.page);
    c.leave();
    const size_t left = CurrentSheet->ElementList.size();
    EXPECT_EQ(TEditPanel::SelectionCount(), 0);
    const int s = saves, o = opens;
    Key(XK_s, ModCtrl);
    EXPECT_EQ(saves, s + 1) << "focus on " << FocusName().toStdString();
    Key(XK_o, ModCtrl);
    EXPECT_EQ(opens, o + 1) << "focus on " << FocusName().toStdString();
    if (c.page == 1) {
      Key(XK_v, ModCtrl);
      EXPECT_EQ(CurrentSheet->ElementList.size(), left + 1)
          << "focus on " << FocusName().toStdString();
      // The pasted copy is selected: it goes again with the next case's click.
      Click(CurrentSheet, QPoint(500, 400));
    }
  }
}

// What is typed into a field reaches the field, on either page: the Delete
// key takes a character, not the selected instrument; Ctrl+V pastes text,
// not an instrument.
TEST_F(SheetKeys, KeysTypedIntoAFieldStayWithTheField) {
  auto typeInto = [&](QLineEdit* edit) {
    Click(edit);
    Key(XK_End);
    Type("78");
    Key(XK_Left);
    Key(XK_Delete);
  };
  struct Case {
    const char* name;
    int page;
    std::function<QLineEdit*()> field;
  };
  const std::vector<Case> cases = {
      {"Manuelle Befehle", 0, [&] { return form->EditSimulateRecv; }},
      {"the numeric sender's field", 0,
       [&]() -> QLineEdit* {
         auto* n = dynamic_cast<TQXNumericOut*>(CurrentSheet->ElementList.at(1));
         return n ? n->Edit() : nullptr;
       }},
      {"property panel", 1,
       [&]() -> QLineEdit* {
         Click(CurrentSheet->ElementList.front());
         EXPECT_EQ(TEditPanel::SelectionCount(), 1);
         TEEListing* l = TPropertyEditor::CurrentListing();
         if (!l) return nullptr;
         for (TEEEintrag* e : l->Entries) {
           if (auto* r = dynamic_cast<TEEEZeichenUAuswahl*>(e)) return r->Edit;
         }
         return nullptr;
       }},
      {"tab rename", 1,
       [&]() -> QLineEdit* {
         Click(SheetTabs->Tabs.at(0), std::nullopt, 3);
         ClickMenuItem(SheetTabs->PopupMenu(), "Umbenennen");
         return SheetTabs->RenameEdit()->isVisible() ? SheetTabs->RenameEdit() : nullptr;
       }},
  };
  QApplication::clipboard()->setText("9");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShowPage(c.page);
    QLineEdit* edit = c.field();
    ASSERT_TRUE(edit);
    const QString before = edit->text();
    const size_t count = CurrentSheet->ElementList.size();
    const int selected = TEditPanel::SelectionCount();
    typeInto(edit);
    EXPECT_EQ(edit->text(), before + "7");
    Key(XK_v, ModCtrl);
    EXPECT_EQ(edit->text(), before + "79");
    EXPECT_EQ(CurrentSheet->ElementList.size(), count);
    EXPECT_EQ(TEditPanel::SelectionCount(), selected);
    Key(XK_Escape);
    Click(CurrentSheet, QPoint(500, 400));
  }
}

}  // namespace
}  // namespace qx::test
