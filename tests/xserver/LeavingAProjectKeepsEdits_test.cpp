// Leaving the project (New, Open, closing the window through the window
// manager) with a name typed into a property row, or a field of the
// Interface page typed into, and not confirmed: the edit belongs to the
// project, so the unsaved-changes question comes and its Save writes it.
#include <X11/keysym.h>

#include <QApplication>
#include <QComboBox>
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

// A port of every kind, so that every field of the Interface page can be
// typed into.
const char* const kProject =
    "QXUDPPORT\r\nip \"127.0.0.1\"\r\nport \"15005\"\r\nclientIp \"127.0.0.1\"\r\n"
    "clientPort \"15006\"\r\n"
    "QXCOMPORT\r\nport \"/dev/ttyS7\"\r\nbaudrate 19200\r\n"
    "QXURLPORT\r\nurl \"http://127.0.0.1:8080/\"\r\ntimeout 60000\r\n"
    "QXTCPSERVER\r\nip \"0.0.0.0\"\r\nport \"15007\"\r\n"
    "QXTCPCONNECTION\r\nip \"127.0.0.1\"\r\nport \"15008\"\r\nclientIp \"127.0.0.1\"\r\n"
    "clientPort \"15009\"\r\n"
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
  // The settings of the port of this kind shown on the Interface page.
  void ShowPort(int kind) {
    OpenInterfacePage();
    ASSERT_EQ(TPortBox::PortBoxList.size(), 5u);
    for (TPortBox* box : TPortBox::PortBoxList) {
      if (box->Kind != kind) continue;
      Click(box, QPoint(box->width() / 2, 10));
      ASSERT_EQ(TPortBox::SelectedBox, box);
      return;
    }
    FAIL() << "no port of kind " << kind;
  }
  // "7" typed at the end of the UDP port's own port, not confirmed.
  void TypeIntoPortField() {
    ASSERT_NO_FATAL_FAILURE(ShowPort(PortKindUDP));
    QLineEdit* edit = InterfaceSheet->EditUDPLocalPort;
    Click(edit);
    Key(XK_End);
    Type("7");
    ASSERT_EQ(edit->text(), "150057");
  }
  // A text typed over what an editable list of the port's page shows, not
  // confirmed (no Return, no item picked).
  void TypeIntoList(int kind, QComboBox* TInterfaceSheet::*list, const std::string& text) {
    ASSERT_NO_FATAL_FAILURE(ShowPort(kind));
    QComboBox* box = InterfaceSheet->*list;
    ASSERT_TRUE(box && box->isEditable() && box->isVisible());
    Click(box, QPoint(20, box->height() / 2));  // into its text, not onto its arrow
    Key(XK_a, ModCtrl);
    Type(text);
    ASSERT_EQ(box->currentText().toStdString(), text);
  }

  struct TCase {
    const char* name;
    std::function<void(LeavingAProjectKeepsEdits&)> type;
    const char* saved;  // what the file holds afterwards
  };
  // Every field of the Interface page that takes typing, on every port
  // kind: the line edits and the editable lists.
  static TCase List(const char* name, int kind, QComboBox* TInterfaceSheet::*box, const char* text,
                    const char* saved) {
    return {name, [=](LeavingAProjectKeepsEdits& t) { t.TypeIntoList(kind, box, text); }, saved};
  }
  std::vector<TCase> Cases() const {
    return {
        {"property row", &LeavingAProjectKeepsEdits::TypeIntoNameRow, "denom \"TippenQ\""},
        {"Interface page", &LeavingAProjectKeepsEdits::TypeIntoPortField, "port \"150057\""},
        List("UDP remote address", PortKindUDP, &TInterfaceSheet::ComboBoxUDPClientIP, "10.1.2.3",
             "clientIp \"10.1.2.3\""),
        List("UDP own address", PortKindUDP, &TInterfaceSheet::ComboBoxUDPLocalIP, "10.1.2.4",
             "ip \"10.1.2.4\""),
        List("serial port name", PortKindCom, &TInterfaceSheet::ComboBoxPort, "/dev/ttyS9",
             "port \"/dev/ttyS9\""),
        List("baud rate", PortKindCom, &TInterfaceSheet::ComboBoxBaudrate, "9600",
             "baudrate 9600\r\n"),
        List("URL time-out", PortKindURL, &TInterfaceSheet::ComboBoxTimeout, "5000",
             "timeout 5000\r\n"),
        List("TCP server own address", PortKindTCPServer,
             &TInterfaceSheet::ComboBoxTCPServerLocalIP, "10.1.2.5", "ip \"10.1.2.5\""),
        List("TCP client own address", PortKindTCPConn, &TInterfaceSheet::ComboBoxTCPConnLocalIP,
             "10.1.2.6", "ip \"10.1.2.6\""),
        List("TCP client remote address", PortKindTCPConn,
             &TInterfaceSheet::ComboBoxTCPConnClientIP, "10.1.2.7", "clientIp \"10.1.2.7\""),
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

TEST_F(LeavingUnderAWindowManager, ClosingTheWindowAsksAndSavesAnAddressTypedIntoItsList) {
  ASSERT_NO_FATAL_FAILURE(ClosingAsksAndSaves(Cases().at(2)));
}

}  // namespace
}  // namespace qx::test
