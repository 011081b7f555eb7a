// The Interface page as a user works it: real clicks and keys through the X
// server, checked on the program's state and on the screen.
#include <X11/keysym.h>

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolTip>

#include "channels/uComPort.h"
#include "channels/uQXPorts.h"
#include "channels/uSocketIO.h"
#include "channels/uTerminal.h"
#include "channels/uUDPPort.h"
#include "foundation/drawing/uGraphicsUtilQt.h"
#include "instruments/uElementLabels.h"
#include "shell/uInterfaceSheet.h"
#include "shell/uPortBox.h"
#include "shell/uStatusFrame.h"
#include "widgets/IconButton.h"
#include "widgets/uRibbonButton.h"
#include "widgets/uTabBar.h"
#include "xserver/XFixture.h"

namespace qx::test {
namespace {

class InterfacePage : public XAppFixture {
 protected:
  TPortBox* AddUdpPort() {
    const size_t before = TPortBox::PortBoxList.size();
    Click(form->BitBtnUDP);
    EXPECT_EQ(TPortBox::PortBoxList.size(), before + 1);
    return TPortBox::PortBoxList.empty() ? nullptr : TPortBox::PortBoxList.back();
  }
  static QColor Pixel(const QWidget* w, QPoint p) { return OnScreen(w).pixelColor(p); }
};

TEST_F(InterfacePage, BackgroundFillsThePageAndShowsTheBoxes) {
  OpenInterfacePage();
  Shot("interface-empty");
  TInterfaceSheet* page = InterfaceSheet;
  EXPECT_EQ(page->Background->geometry(), page->rect());
  // The box column and its first box are on the screen in the box colour.
  ASSERT_FALSE(TPortBox::PortBoxList.empty());
  TPortBox* box = TPortBox::PortBoxList.front();
  EXPECT_TRUE(box->isVisible());
  EXPECT_FALSE(box->visibleRegion().isEmpty());
  EXPECT_EQ(Pixel(box, QPoint(box->width() / 2, 2)), ColorToQColor(kPortBoxColor));
  // Far from the column the page shows its background colour.
  EXPECT_EQ(Pixel(page, QPoint(page->width() - 30, page->height() - 30)), ColorToQColor(0xD2EAEC));
  // After a resize the page still fills.
  form->resize(1000, 700);
  ProcessFor(50);
  EXPECT_EQ(page->Background->geometry(), page->rect());
}

TEST_F(InterfacePage, UdpPortAddedConfiguredTestedAndRemoved) {
  OpenInterfacePage();
  TPortBox* box = AddUdpPort();
  ASSERT_TRUE(box);
  auto* port = dynamic_cast<TUDPPort*>(box->Port);
  ASSERT_TRUE(port);

  // A click highlights the box and opens the UDP settings.
  Click(box, QPoint(box->width() / 2, 10));
  EXPECT_EQ(TPortBox::HighlightedBox, box);
  EXPECT_EQ(box->Color(), kPortBoxHighlightColor);
  ASSERT_TRUE(InterfaceSheet->NotebookPorts->isVisible());
  EXPECT_EQ(InterfaceSheet->NotebookPorts->currentIndex(), PortKindUDP - 1);
  EXPECT_EQ(Pixel(box, QPoint(box->width() / 2, 2)), ColorToQColor(kPortBoxHighlightColor));
  Shot("interface-udp-selected");

  // A free port number, typed into the settings.
  TUdpSocket probe;
  std::string err;
  ASSERT_TRUE(probe.Bind("127.0.0.1", "0", err)) << err;
  const std::string free = std::to_string(probe.LocalPort());
  probe.Close();
  TypeInto(InterfaceSheet->ComboBoxUDPLocalIP, "127.0.0.1");
  TypeInto(InterfaceSheet->EditUDPLocalPort, free);
  TypeInto(InterfaceSheet->ComboBoxUDPClientIP, "127.0.0.1");
  EXPECT_EQ(port->LocalIp, "127.0.0.1");
  EXPECT_EQ(port->LocalPort, free);
  EXPECT_EQ(port->ClientIp, "127.0.0.1");
  EXPECT_TRUE(box->InfoLabel->text().contains(QString::fromStdString(free)));
  // A click on a label or an empty spot of the settings keeps them open.
  Click(InterfaceSheet->UDPPanel, QPoint(30, 10));
  EXPECT_TRUE(InterfaceSheet->NotebookPorts->isVisible());
  Click(InterfaceSheet->UDPPanel, QPoint(200, 250));
  EXPECT_TRUE(InterfaceSheet->NotebookPorts->isVisible());
  EXPECT_EQ(TPortBox::HighlightedBox, box);

  // The connection test lights the box green (the serial default port fails
  // beside it, which does not matter here).
  Click(form->ButtonTest);
  EXPECT_FALSE(Terminal->Connected.load());
  ASSERT_TRUE(box->StatusLight->isVisible());
  EXPECT_EQ(Pixel(box->StatusLight, QPoint(3, 20)), ColorToQColor(kLightGreen));
  Shot("interface-udp-tested");

  // "Entfernen" deletes the highlighted box's port.
  const int32_t ports = PortList->Count();
  Click(form->BitBtnEntf);
  EXPECT_EQ(PortList->Count(), ports - 1);
  EXPECT_EQ(PortList->IndexOf(*port), -1);
  EXPECT_FALSE(InterfaceSheet->NotebookPorts->isVisible());
}

TEST_F(InterfacePage, DeleteKeyRemovesTheClickedBox) {
  OpenInterfacePage();
  TPortBox* box = AddUdpPort();
  ASSERT_TRUE(box);
  const int32_t ports = PortList->Count();
  Click(box, QPoint(20, 40));
  ASSERT_EQ(TPortBox::HighlightedBox, box);
  Key(XK_Delete);
  EXPECT_EQ(PortList->Count(), ports - 1);
  EXPECT_EQ(TPortBox::PortBoxList.size(), static_cast<size_t>(ports - 1));
}

TEST_F(InterfacePage, ClickOnTheBackgroundDeselects) {
  OpenInterfacePage();
  TPortBox* box = TPortBox::PortBoxList.front();
  Click(box);
  ASSERT_TRUE(InterfaceSheet->NotebookPorts->isVisible());
  // Below the boxes in the column, then far right on the page.
  Click(InterfaceSheet->PanelPB, QPoint(100, 400));
  EXPECT_FALSE(InterfaceSheet->NotebookPorts->isVisible());
  EXPECT_EQ(TPortBox::HighlightedBox, nullptr);
  Click(box);
  ASSERT_TRUE(InterfaceSheet->NotebookPorts->isVisible());
  Click(InterfaceSheet, QPoint(InterfaceSheet->width() - 30, InterfaceSheet->height() - 30));
  EXPECT_FALSE(InterfaceSheet->NotebookPorts->isVisible());
  EXPECT_EQ(box->Color(), kPortBoxColor);
}

// More ports than the column holds: after a connection test every light is
// on the screen beside the scroll bar, scrolled to or not; a taller window
// gives the column more room.
TEST_F(InterfacePage, LightsOfManyPortsShowBesideTheScrollBar) {
  OpenInterfacePage();
  TInterfaceSheet* page = InterfaceSheet;
  QScrollArea* column = page->ScrollBoxPB;
  QScrollBar* bar = column->verticalScrollBar();
  while (TPortBox::PortBoxList.size() < 9 || !bar->isVisible()) {
    ASSERT_LT(TPortBox::PortBoxList.size(), 40u);
    ASSERT_TRUE(AddUdpPort());
    ProcessFor(20);
  }
  Click(form->ButtonTest);  // the default addresses are not this machine's: all red
  auto lightsShown = [&](const char* when) {
    int seen = 0;
    for (TPortBox* box : TPortBox::PortBoxList) {
      ASSERT_TRUE(box->StatusLight->isVisible()) << when;
      const QPoint at = box->StatusLight->mapTo(column->viewport(), QPoint(3, 20));
      if (at.y() < 0 || at.y() >= column->viewport()->height()) continue;  // scrolled away
      EXPECT_LE(box->mapTo(column, QPoint(box->width(), 0)).x(),
                bar->mapTo(column, QPoint(0, 0)).x())
          << when;
      EXPECT_EQ(Pixel(box->StatusLight, QPoint(3, 20)), ColorToQColor(kLightRed)) << when;
      ++seen;
    }
    EXPECT_GE(seen, 3) << when;
  };
  lightsShown("top");
  Shot("interface-many-tested");
  bar->setValue(bar->maximum());
  ProcessFor(50);
  lightsShown("scrolled");

  // A taller window: the column grows with the page.
  const int before = page->PanelPB->height();
  form->resize(1200, 1000);
  ASSERT_TRUE(ProcessUntil([&] { return page->PanelPB->height() == before + 200; }))
      << page->PanelPB->height();
  ProcessFor(100);  // painted
  EXPECT_EQ(column->height(), page->PanelPB->height());
  lightsShown("tall");
  Shot("interface-many-tall");
}

// One port opens, the serial port's device is missing: the run starts and
// the serial box shows its red light and reason on the page throughout.
TEST_F(InterfacePage, PartlyFailedConnectShowsTheFailedBoxDuringTheRun) {
  OpenInterfacePage();
  TPortBox* serial = TPortBox::PortBoxList.front();
  auto* com = dynamic_cast<TComPort*>(serial->Port);
  ASSERT_TRUE(com);
  com->PortName = "/dev/qx-no-such-tty";
  TPortBox* box = AddUdpPort();
  ASSERT_TRUE(box);
  auto* udp = dynamic_cast<TUDPPort*>(box->Port);
  TUdpSocket peer;
  std::string err;
  ASSERT_TRUE(peer.Bind("127.0.0.1", "0", err)) << err;
  udp->LocalIp = udp->ClientIp = "127.0.0.1";
  udp->LocalPort = "0";
  udp->ClientPort = std::to_string(peer.LocalPort());

  Click(form->TabBar->Tabs[0]);
  Click(form->ButtonConnect);
  ASSERT_TRUE(Terminal->Connected.load()) << udp->LastErrorText;
  ASSERT_FALSE(com->Connected.load());
  for (int via : {4, 0, 3}) {  // straight there, from the Run and Terminal pages
    const int round = via;
    Click(form->TabBar->Tabs[via]);
    Click(form->TabBar->Tabs[4]);
    ASSERT_TRUE(serial->StatusLight->isVisible()) << round;
    EXPECT_EQ(Pixel(serial->StatusLight, QPoint(3, 20)), ColorToQColor(kLightRed)) << round;
    ASSERT_TRUE(serial->ErrorLabel->isVisible()) << round;
    EXPECT_EQ(serial->ErrorLabel->text().toStdString(), com->LastErrorText);
    EXPECT_FALSE(box->StatusLight->isVisible()) << round;
  }
  Shot("interface-partly-connected");
  Click(form->TabBar->Tabs[0]);
  Click(form->ButtonDisconnect);
  EXPECT_FALSE(Terminal->Connected.load());
}

// The report of a failed connect names the ports that did not open; a port
// whose settings are changed or that is removed leaves it, and with no port
// left in it the report goes.
TEST_F(InterfacePage, ConnectReportLeavesPortsThatAreChangedOrRemoved) {
  OpenInterfacePage();
  TInterfaceSheet* page = InterfaceSheet;
  ASSERT_EQ(TPortBox::PortBoxList.size(), 1u);
  Click(form->BitBtnCom);
  ASSERT_EQ(TPortBox::PortBoxList.size(), 2u);
  TPortBox* boxes[] = {TPortBox::PortBoxList[0], TPortBox::PortBoxList[1]};
  const std::string devices[] = {"/dev/qx-no-such-tty-a", "/dev/qx-no-such-tty-b"};
  for (int i : {0, 1}) dynamic_cast<TComPort&>(*boxes[i]->Port).PortName = devices[i];
  TPortBox::UpdateTextAll();
  Click(form->TabBar->Tabs[0]);
  Click(form->ButtonConnect);
  ASSERT_FALSE(Terminal->Connected.load());
  QLabel* msg = page->ConnectMessage;
  ASSERT_TRUE(ProcessUntil([msg] { return msg->isVisible(); }));
  auto names = [msg](const std::string& device) {
    return msg->text().contains(QString::fromStdString(device));
  };
  EXPECT_TRUE(names(devices[0]) && names(devices[1])) << msg->text().toStdString();

  // The first port's device changed: the report names only the second.
  Click(boxes[0], QPoint(boxes[0]->width() / 2, 10));
  TypeInto(page->ComboBoxPort, "/dev/null");
  EXPECT_FALSE(names(devices[0])) << msg->text().toStdString();
  EXPECT_TRUE(names(devices[1])) << msg->text().toStdString();
  EXPECT_TRUE(msg->isVisible());
  Shot("interface-report-one-left");

  // The second port removed: nothing left to report.
  Click(boxes[1], QPoint(boxes[1]->width() / 2, 10));
  Click(form->BitBtnEntf);
  ASSERT_EQ(TPortBox::PortBoxList.size(), 1u);
  EXPECT_FALSE(msg->isVisible());
  EXPECT_FALSE(names(devices[1])) << msg->text().toStdString();

  // The same once the one port named is edited.
  dynamic_cast<TComPort&>(*boxes[0]->Port).PortName = devices[0];
  Click(form->TabBar->Tabs[0]);
  Click(form->ButtonConnect);
  ASSERT_TRUE(ProcessUntil([msg] { return msg->isVisible(); }));
  Click(boxes[0], QPoint(boxes[0]->width() / 2, 10));
  TypeInto(page->ComboBoxBaudrate, "9600");
  EXPECT_FALSE(msg->isVisible());
}

// A page without ports shows no box column at all: no line where the
// boxes would be.
TEST_F(InterfacePage, APageWithoutPortsShowsNothingWhereTheBoxesWouldBe) {
  Click(form->IconButtonNeu);
  ASSERT_TRUE(dialogs.Messages.empty());
  OpenInterfacePage();
  ASSERT_TRUE(TPortBox::PortBoxList.empty());
  // Pixels of the column not in the page's background colour (the page
  // shown before it counts as well, until the column is painted).
  auto others = [] {
    const QImage column = OnScreen(InterfaceSheet->PanelPB);
    const QColor background = ColorToQColor(0xD2EAEC);
    int n = 0;
    for (int y = 0; y < column.height(); ++y)
      for (int x = 0; x < column.width(); ++x) n += column.pixelColor(x, y) != background;
    return n;
  };
  EXPECT_TRUE(ProcessUntil([&] { return others() == 0; }, 3000)) << others();
  Shot("interface-no-ports");
  // A port added shows its box on the column's frame as before.
  Click(form->BitBtnUDP);
  ASSERT_EQ(TPortBox::PortBoxList.size(), 1u);
  TPortBox* box = TPortBox::PortBoxList.front();
  EXPECT_TRUE(ProcessUntil([box] {
    return Pixel(InterfaceSheet->BoxContainer, QPoint(100, 0)) == ColorToQColor(0x808080) &&
           Pixel(box, QPoint(100, 2)) == ColorToQColor(kPortBoxColor);
  }));
}

// An address too long for its box (a link-local one with its zone) ends in
// "…" instead of being cut mid-character at the box's edge; resting the
// pointer on the box shows the whole line. A short one shows whole, and the
// box has no tooltip.
TEST_F(InterfacePage, ALongAddressEndsInAnEllipsisAndItsTooltipShowsItWhole) {
  OpenInterfacePage();
  TPortBox* box = AddUdpPort();
  ASSERT_TRUE(box);
  Click(box, QPoint(box->width() / 2, 10));
  ASSERT_TRUE(InterfaceSheet->NotebookPorts->isVisible());
  TypeInto(InterfaceSheet->ComboBoxUDPLocalIP, "fe80::fc:ff:fe00:1%eth0");
  TypeInto(InterfaceSheet->ComboBoxUDPClientIP, "fe80::fc:ff:fe00:2%eth0");
  const QString whole = box->InfoLabel->text();
  ASSERT_TRUE(whole.startsWith("[fe80::fc:ff:fe00:1%eth0] /")) << whole.toStdString();
  ASSERT_TRUE(whole.contains("[fe80::fc:ff:fe00:2%eth0] /")) << whole.toStdString();
  const QString shown = ShownLabelText(box->InfoLabel);
  EXPECT_TRUE(shown.endsWith(QStringLiteral("\u2026"))) << shown.toStdString();
  EXPECT_TRUE(whole.startsWith(shown.chopped(1)));
  EXPECT_LE(TextWidthOf(shown, box->InfoLabel->font()), box->InfoLabel->contentsRect().width());
  Shot("interface-long-address");

  MoveTo(box, QPoint(box->width() / 3, 40));
  ASSERT_TRUE(ProcessUntil([] { return QToolTip::isVisible(); }, 5000)) << "no tooltip";
  EXPECT_EQ(QToolTip::text(), whole);

  TypeInto(InterfaceSheet->ComboBoxUDPLocalIP, "127.0.0.1");
  TypeInto(InterfaceSheet->ComboBoxUDPClientIP, "127.0.0.1");
  EXPECT_EQ(ShownLabelText(box->InfoLabel), box->InfoLabel->text());
  EXPECT_TRUE(box->CutTexts().isEmpty());
}

}  // namespace
}  // namespace qx::test
