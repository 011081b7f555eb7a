// Leaving the project (New, Open, closing the window through the window
// manager) with a name typed into a property row, or a field of the
// Interface page typed into, and not confirmed: the edit belongs to the
// project, so the unsaved-changes question comes and its Save writes it.
#include <X11/keysym.h>

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <functional>

#include "editing/uEEChoices.h"
#include "editing/uQXControls.h"
#include "editing/uSheet.h"
#include "shell/uInterfaceSheet.h"
#include "shell/uPortBox.h"
#include "widgets/IconButton.h"
#include "widgets/uTabBar.h"
#include "xserver/XFixture.h"

namespace qx::test {
namespace {

const char* const kProject =
    "QXUDPPORT\r\nip \"127.0.0.1\"\r\nport \"15005\"\r\nclientIp \"127.0.0.1\"\r\n"
    "clientPort \"15006\"\r\n"
    "QXSHEET\r\nname \"A\"\r\n"
    "QXBUTTON\r\ndenom \"Tippen\"\r\nsource \"#6\"\r\nposition x=30 y=30\r\n";

// Every unsaved-changes question is answered "Save".
class TSavingDialogs final : public TScriptedDialogs {
 public:
  int Asked = 0;
  TSaveChoice SaveQuestion(QWidget*, const QString&) override {
    ++Asked;
    return TSaveChoice::Save;
  }
};

class LeavingAProjectKeepsEdits : public XAppFixture {
 protected:
  void TearDown() override {
    SetDialogProvider(&dialogs);
    XAppFixture::TearDown();
  }
  // The file as it was, opened; every question from now on answered Save.
  void Reopen() {
    file = TempFile("leaving.qxproj", kProject);
    SetDialogProvider(&dialogs);
    ASSERT_NO_FATAL_FAILURE(OpenProject(file));
    SetDialogProvider(&saving);
    saving.Asked = 0;
  }
  std::string Saved() const {
    QFile f(QString::fromStdString(file));
    return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string();
  }
  // "Q" typed at the end of the push button's name, not confirmed.
  void TypeIntoNameRow() {
    Click(form->TabBar->Tabs[1]);
    ASSERT_EQ(CurrentSheet->ElementList.size(), 1u);
    Click(CurrentSheet->ElementList.front(), QPoint(10, 10));
    auto* name = Row<TEEEZeichenUAuswahl>("Name");
    ASSERT_TRUE(name);
    Click(name->Edit);
    Key(XK_End);
    Type("Q");
    ASSERT_EQ(name->Edit->text(), "TippenQ");
  }
  // "7" typed at the end of the UDP port's own port, not confirmed.
  void TypeIntoPortField() {
    OpenInterfacePage();
    ASSERT_EQ(TPortBox::PortBoxList.size(), 1u);
    TPortBox* box = TPortBox::PortBoxList.front();
    Click(box, QPoint(box->width() / 2, 10));
    QLineEdit* edit = InterfaceSheet->EditUDPLocalPort;
    Click(edit);
    Key(XK_End);
    Type("7");
    ASSERT_EQ(edit->text(), "150057");
  }

  struct TCase {
    const char* name;
    std::function<void(LeavingAProjectKeepsEdits&)> type;
    const char* saved;  // what the file holds afterwards
  };
  std::vector<TCase> Cases() const {
    return {
        {"property row", &LeavingAProjectKeepsEdits::TypeIntoNameRow, "denom \"TippenQ\""},
        {"Interface page", &LeavingAProjectKeepsEdits::TypeIntoPortField, "port \"150057\""},
    };
  }

  void ClosingAsksAndSaves(const TCase& c) {
    SCOPED_TRACE(c.name);
    ASSERT_NO_FATAL_FAILURE(Reopen());
    ASSERT_NO_FATAL_FAILURE(c.type(*this));
    WindowManagerKey(XK_F4, ModAlt);
    ASSERT_TRUE(ProcessUntil([this] { return saving.Asked > 0; })) << "no question";
    EXPECT_EQ(saving.Asked, 1);
    EXPECT_NE(Saved().find(c.saved), std::string::npos) << Saved();
    EXPECT_FALSE(form->isVisible());
  }

  std::string file;
  TSavingDialogs saving;
};

TEST_F(LeavingAProjectKeepsEdits, NewAndOpenAskAndSaveTheEdit) {
  const std::pair<const char*, TIconButton*> leaves[] = {
      {"New", form->IconButtonNeu},
      {"Open", form->IconButtonOeffnen},  // its file dialog then cancelled
  };
  for (const auto& [leave, icon] : leaves) {
    for (const TCase& c : Cases()) {
      SCOPED_TRACE(std::string(leave) + ", " + c.name);
      ASSERT_NO_FATAL_FAILURE(Reopen());
      ASSERT_NO_FATAL_FAILURE(c.type(*this));
      Click(icon);
      EXPECT_EQ(saving.Asked, 1) << "left without a question";
      EXPECT_NE(Saved().find(c.saved), std::string::npos) << Saved();
    }
  }
}

using LeavingUnderAWindowManager = UnderAWindowManager<LeavingAProjectKeepsEdits>;

// Alt+F4 is the window manager's: it asks the window to close. A closed
// window ends the program, so each edit is a test of its own.
TEST_F(LeavingUnderAWindowManager, ClosingTheWindowAsksAndSavesARowEdit) {
  ASSERT_NO_FATAL_FAILURE(ClosingAsksAndSaves(Cases().at(0)));
}

TEST_F(LeavingUnderAWindowManager, ClosingTheWindowAsksAndSavesAPortEdit) {
  ASSERT_NO_FATAL_FAILURE(ClosingAsksAndSaves(Cases().at(1)));
}

}  // namespace
}  // namespace qx::test
