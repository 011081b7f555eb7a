// The lists of the Interface page as a user works them through the X
// server: text typed into an editable list sets the port's value and adds
// no item, and every own address offered can be bound by the port.
#include <X11/keysym.h>

#include <QComboBox>
#include <QStringList>
#include <QTableWidget>
#include <functional>

#include "channels/uComPort.h"
#include "channels/uQXPorts.h"
#include "channels/uTCPConnectionPort.h"
#include "channels/uTCPServerPort.h"
#include "channels/uUDPPort.h"
#include "channels/uURLPort.h"
#include "foundation/drawing/uGraphicsUtilQt.h"
#include "shell/uInterfaceSheet.h"
#include "shell/uPortBox.h"
#include "shell/uStatusFrame.h"
#include "widgets/uRibbonButton.h"
#include "widgets/uTabBar.h"
#include "xserver/XFixture.h"

namespace qx::test {
namespace {

class InterfaceLists : public XAppFixture {
 protected:
  // The box of a new port of that kind (nullptr: the first box, the new
  // project's serial port), clicked so its settings show.
  TPortBox* SelectBox(TRibbonButton* add) {
    if (add) Click(add);
    TPortBox* box = add ? TPortBox::PortBoxList.back() : TPortBox::PortBoxList.front();
    Click(box, QPoint(box->width() / 2, 10));
    EXPECT_EQ(TPortBox::HighlightedBox, box);
    return box;
  }
  static std::string Items(const QComboBox* c) {
    QStringList items;
    for (int i = 0; i < c->count(); ++i) items << c->itemText(i);
    return items.join(", ").toStdString();
  }
};

TEST_F(InterfaceLists, TypedTextSetsTheValueAndLeavesTheListsAsTheyAre) {
  OpenInterfacePage();
  TInterfaceSheet* page = InterfaceSheet;
  struct Case {
    const char* name;
    TRibbonButton* add;  // nullptr: the serial port of the new project
    QComboBox* combo;
    std::string typed;
    QString shown;  // the box's text afterwards
    std::function<std::string(TQXPort&)> value;
    std::string want;
  };
  const Case cases[] = {
      {"device", nullptr, page->ComboBoxPort, "/dev/ttyS7", "/dev/ttyS7",
       [](TQXPort& p) { return dynamic_cast<TComPort&>(p).PortName; }, "/dev/ttyS7"},
      {"negative rate", nullptr, page->ComboBoxBaudrate, "-9600", "9600",
       [](TQXPort& p) { return std::to_string(dynamic_cast<TComPort&>(p).BaudRate); }, "9600"},
      {"rate not listed", nullptr, page->ComboBoxBaudrate, "250000", "250000",
       [](TQXPort& p) { return std::to_string(dynamic_cast<TComPort&>(p).BaudRate); }, "250000"},
      {"udp own address", form->BitBtnUDP, page->ComboBoxUDPLocalIP, "127.0.0.2", "127.0.0.2",
       [](TQXPort& p) { return dynamic_cast<TUDPPort&>(p).LocalIp; }, "127.0.0.2"},
      {"udp remote address", form->BitBtnUDP, page->ComboBoxUDPClientIP, "::1", "::1",
       [](TQXPort& p) { return dynamic_cast<TUDPPort&>(p).ClientIp; }, "::1"},
      {"url time-out", form->BitBtnURL, page->ComboBoxTimeout, "-5000", "5000",
       [](TQXPort& p) { return std::to_string(dynamic_cast<TURLPort&>(p).Timeout); }, "5000"},
      {"server address", form->BitBtnTCPServ, page->ComboBoxTCPServerLocalIP, "127.0.0.1",
       "127.0.0.1", [](TQXPort& p) { return dynamic_cast<TTCPServer&>(p).ListenIp; }, "127.0.0.1"},
      {"client remote address", form->BitBtnTCPConn, page->ComboBoxTCPConnClientIP, "10.1.2.3",
       "10.1.2.3", [](TQXPort& p) { return dynamic_cast<TTCPConnection&>(p).ClientIp; },
       "10.1.2.3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TPortBox* box = SelectBox(c.add);
    ASSERT_TRUE(box && box->Port);
    ASSERT_TRUE(c.combo->isVisible());
    const std::string before = Items(c.combo);
    TypeInto(c.combo, c.typed);
    EXPECT_EQ(c.value(*box->Port), c.want);
    EXPECT_EQ(c.combo->currentText(), c.shown);
    EXPECT_EQ(Items(c.combo), before);
    // Typed again and left with Tab: still no new item.
    TypeInto(c.combo, c.typed);
    Key(XK_Tab);
    EXPECT_EQ(Items(c.combo), before);
  }
}

TEST_F(InterfaceLists, EveryOwnAddressOfferedOpensThePort) {
  OpenInterfacePage();
  TInterfaceSheet* page = InterfaceSheet;
  // The serial port of the new project stays out of the connection test.
  SelectBox(nullptr);
  Click(page->CheckBoxEnabledCom, QPoint(8, page->CheckBoxEnabledCom->height() / 2));
  ASSERT_TRUE(PortList->At(0)->Disabled);
  struct Kind {
    const char* name;
    TRibbonButton* add;
    QTableWidget* list;
    QLineEdit* ownPort;
    std::function<std::string(TQXPort&)> ownAddress;
  };
  const Kind kinds[] = {
      {"udp", form->BitBtnUDP, page->StringGridUDP, page->EditUDPLocalPort,
       [](TQXPort& p) { return dynamic_cast<TUDPPort&>(p).LocalIp; }},
      {"tcp server", form->BitBtnTCPServ, page->StringGridTCPServer, page->EditTCPServerLocalPort,
       [](TQXPort& p) { return dynamic_cast<TTCPServer&>(p).ListenIp; }},
  };
  for (const Kind& k : kinds) {
    SCOPED_TRACE(k.name);
    TPortBox* box = SelectBox(k.add);
    ASSERT_TRUE(box && box->Port);
    TypeInto(k.ownPort, "0");  // any free port number
    ASSERT_TRUE(k.list->isVisible());
    ASSERT_GT(k.list->rowCount(), 0);
    for (int r = 0; r < k.list->rowCount(); ++r) {
      QTableWidgetItem* item = k.list->item(r, 0);
      ASSERT_TRUE(item);
      SCOPED_TRACE(item->text().toStdString());
      k.list->scrollToItem(item);
      ProcessFor(20);
      Click(k.list->viewport(), k.list->visualItemRect(item).center());
      ASSERT_EQ(k.ownAddress(*box->Port), item->text().toStdString());
      Click(form->ButtonTest);
      EXPECT_TRUE(box->Port->LastErrorText.empty()) << box->Port->LastErrorText;
      ASSERT_TRUE(box->StatusLight->isVisible());
      EXPECT_EQ(OnScreen(box->StatusLight).pixelColor(3, 20), ColorToQColor(kLightGreen));
      // Back to the box: the test may have shown another page part.
      Click(box, QPoint(box->width() / 2, 10));
    }
    Shot(std::string("own-addresses-") + k.name);
  }
}

}  // namespace
}  // namespace qx::test
