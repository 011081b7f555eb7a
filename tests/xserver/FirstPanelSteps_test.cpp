// The first panel as the README walks a new user through it, on a serial
// line through a pseudo-terminal pair: the "Available ports" list leaves the
// pseudo-terminal out and "Port" takes its typed path; the compile state's
// green and red frames show when the Run page is entered while disconnected,
// and "Connect" clears them.
#include <QTableWidget>
#include <climits>
#include <cstdlib>

#include "channels/support/PtyPair.h"
#include "channels/uComPort.h"
#include "channels/uSerialIO.h"
#include "channels/uTerminal.h"
#include "editing/uEEChoices.h"
#include "editing/uSheet.h"
#include "instruments/uQXNumericDisp.h"
#include "shell/uInterfaceSheet.h"
#include "widgets/uRibbonButton.h"
#include "widgets/uTabBar.h"
#include "xserver/XFixture.h"

namespace qx::test {
namespace {

class FirstPanelSteps : public XAppFixture {
 protected:
  void ShowPage(int page) { Click(form->TabBar->Tabs[static_cast<size_t>(page)]); }
  void TypeFormula(TQXElement* e, const std::string& formula) {
    ShowPage(1);
    Click(e);
    auto* input = Row<TEEEEingangUAuswahl>("Eingang");
    ASSERT_TRUE(input);
    TypeInto(input->Edit, formula);
  }
};

TEST_F(FirstPanelSteps, APseudoTerminalByItsPathAndTheCompileFramesBeforeConnect) {
  TPtyPair pty;
  std::string error;
  ASSERT_TRUE(pty.Start(error)) << error;
  char real[PATH_MAX];
  ASSERT_TRUE(realpath(pty.A().c_str(), real));
  const std::string device = real;
  ASSERT_EQ(device.rfind("/dev/pts/", 0), 0u) << device;

  // Step 1: the list does not offer it; typed into "Port", it is the port's.
  TComPort* port = ShowSerialPort();
  ASSERT_TRUE(port);
  const QTableWidget* list = InterfaceSheet->StringGridPorts;
  for (int r = 0; r < list->rowCount(); ++r) {
    if (const QTableWidgetItem* item = list->item(r, 0)) {
      EXPECT_FALSE(item->text().startsWith("/dev/pts/")) << item->text().toStdString();
    }
  }
  TypeInto(InterfaceSheet->ComboBoxPort, device);
  EXPECT_EQ(port->PortName, device);

  // Steps 2 and 3: a numeric display whose formula does not compile yet.
  ShowPage(1);
  Click(form->InstrumentButtons[0]);
  ClickMenuItem(form->InstrumentMenus[0], "Numerische Anzeige");
  auto* display = dynamic_cast<TQXNumericDisp*>(CurrentSheet->ElementList.back());
  ASSERT_TRUE(display);
  ASSERT_NO_FATAL_FAILURE(TypeFormula(display, "#1+"));

  // Step 4: entered while disconnected, the Run page shows red, then green.
  ShowPage(0);
  EXPECT_EQ(display->ShownFrameColor(), kFailedColor);
  ASSERT_NO_FATAL_FAILURE(TypeFormula(display, "#1"));
  ShowPage(0);
  EXPECT_EQ(display->ShownFrameColor(), kCompiledColor);

  // "Connect" clears them; frames from the far end reach the display.
  Click(form->ButtonConnect);
  ASSERT_TRUE(ProcessUntil([] { return Terminal->Connected.load(); })) << port->LastErrorText;
  EXPECT_EQ(display->ShownFrameColor(), display->FrameColor);
  TSerialDevice far;
  ASSERT_TRUE(far.Open(pty.B(), {})) << far.LastErrorText();
  ASSERT_EQ(far.Write("#1F12;", 5000), TSerialStatus::Ok);
  EXPECT_TRUE(ProcessUntil([display] { return display->ValueLabel()->text() == "12"; }));

  // Disconnected, "Compile state" unticked and ticked shows them again.
  Click(form->ButtonDisconnect);
  ASSERT_FALSE(Terminal->Connected.load());
  EXPECT_EQ(display->ShownFrameColor(), display->FrameColor);
  Click(form->CheckBoxCompileState);
  Click(form->CheckBoxCompileState);
  EXPECT_EQ(display->ShownFrameColor(), kCompiledColor);
}

}  // namespace
}  // namespace qx::test
