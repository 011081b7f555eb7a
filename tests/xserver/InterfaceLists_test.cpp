// The lists of the Interface page as a user works them through the X
// server: text typed into an editable list sets the port's value and adds
// no item, and every own address offered can be bound by the port.
#include <X11/keysym.h>

#include <QAbstractItemView>
#include <QClipboard>
#include <QComboBox>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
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
#include "shell/uLangUpdate.h"
#include "shell/uPortBox.h"
#include "shell/uStatusFrame.h"
#include "widgets/IconButton.h"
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

// One settings page serves every serial port: a wheel notch in a clicked
// box steps from the value shown for the port whose box was clicked last,
// never from where another port left the list, and a value the list does
// not hold is neither shown for another port nor overwritten.
TEST_F(InterfaceLists, AWheelNotchStepsFromTheValueShownForThisPort) {
  OpenProject(TempFile("two-serial.qxproj",
                       "QXCOMPORT\r\nport \"/dev/ttyS1\"\r\nbaudrate 115200\r\n"
                       "databit 8\r\nparity \"E\"\r\nstopbit 2\r\n"
                       "QXCOMPORT\r\nport \"/dev/ttyS2\"\r\nbaudrate 9600\r\n"
                       "databit 6\r\nparity \"N\"\r\nstopbit 1\r\n"
                       "QXSHEET\r\nname \"A\"\r\n"));
  OpenInterfacePage();
  TInterfaceSheet* page = InterfaceSheet;
  ASSERT_EQ(TPortBox::PortBoxList.size(), 2u);
  TPortBox* boxes[] = {TPortBox::PortBoxList[0], TPortBox::PortBoxList[1]};
  auto rate = [&](int i) { return dynamic_cast<TComPort&>(*boxes[i]->Port).BaudRate; };
  struct Step {
    const char* name;
    int box;
    const char* typed;  // typed and confirmed first, or nullptr
    int notch;          // X button: 5 down the list, 4 up
    int32_t want;
  };
  const Step steps[] = {
      {"first port, down", 0, nullptr, 5, 230400},
      {"second port, down", 1, nullptr, 5, 14400},
      {"first port again, up", 0, nullptr, 4, 115200},
      {"second port, up", 1, nullptr, 4, 9600},
      {"a typed rate not listed, up", 1, "100000", 4, 57600},
      {"a typed rate not listed, down", 1, "100000", 5, 115200},
      {"above the list, up", 0, "2000000", 4, 921600},
      {"below the list, down", 0, "100", 5, 300},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    TPortBox* box = boxes[s.box];
    Click(box, QPoint(box->width() / 2, 10));
    ASSERT_EQ(TPortBox::SelectedBox, box);
    if (s.typed) {
      TypeInto(page->ComboBoxBaudrate, s.typed);
    } else {
      Click(page->ComboBoxBaudrate);
    }
    ASSERT_TRUE(page->ComboBoxBaudrate->hasFocus());
    Wheel(s.notch);
    EXPECT_EQ(rate(s.box), s.want);
    EXPECT_EQ(page->ComboBoxBaudrate->currentText().toStdString(), std::to_string(s.want));
    EXPECT_EQ(box->InfoLabel->text().toStdString(),
              dynamic_cast<TComPort&>(*box->Port).PortName + " | " + std::to_string(s.want) + " |");
  }
  Shot("wheel-baud-rates");

  // The second port's 6 data bits and 1.5 stop bits are not in the lists:
  // the boxes show no choice, rather than the first port's, and an edit of
  // the rate keeps them.
  auto& second = dynamic_cast<TComPort&>(*boxes[1]->Port);
  auto& first = dynamic_cast<TComPort&>(*boxes[0]->Port);
  Click(boxes[0], QPoint(boxes[0]->width() / 2, 10));
  Click(boxes[1], QPoint(boxes[1]->width() / 2, 10));
  EXPECT_EQ(page->ComboBoxDatenbit->currentIndex(), -1);
  EXPECT_EQ(page->ComboBoxStoppbit->currentIndex(), -1);
  EXPECT_EQ(page->ComboBoxParity->currentIndex(), 0);
  TypeInto(page->ComboBoxBaudrate, "19200");
  EXPECT_EQ(second.BaudRate, 19200);
  EXPECT_EQ(second.DataBits, 6);
  EXPECT_EQ(second.StopBits, 1);
  EXPECT_EQ(second.Parity, 'N');
  Click(boxes[0], QPoint(boxes[0]->width() / 2, 10));
  EXPECT_EQ(page->ComboBoxDatenbit->currentText(), "8");
  EXPECT_EQ(page->ComboBoxStoppbit->currentText(), "2");
  EXPECT_EQ(page->ComboBoxParity->currentIndex(), 1);
  EXPECT_EQ(first.StopBits, 2);
}

// A rate typed but not confirmed steps as it would once confirmed: a
// negative one from its positive value. The arrow and page keys step as
// the wheel does, and a list opened over a typed rate marks that rate.
TEST_F(InterfaceLists, AnUnconfirmedRateStepsFromTheRateItWillBe) {
  TComPort* port = ShowSerialPort();
  ASSERT_TRUE(port);
  TInterfaceSheet* page = InterfaceSheet;
  QComboBox* box = page->ComboBoxBaudrate;
  struct Step {
    const char* name;
    const char* typed;
    std::function<void()> step;
    int32_t want;
  };
  const Step steps[] = {
      {"negative, wheel down", "-9600", [&] { Wheel(5); }, 14400},
      {"negative, wheel up", "-9600", [&] { Wheel(4); }, 7200},
      {"negative, arrow down", "-9600", [&] { Key(XK_Down); }, 14400},
      {"not listed, arrow up", "100000", [&] { Key(XK_Up); }, 57600},
      {"not listed, page down", "250000", [&] { Key(XK_Next); }, 460800},
      {"negative, page up", "-9600", [&] { Key(XK_Prior); }, 7200},
      {"negative, Shift+arrow up", "-9600", [&] { Key(XK_Up, ModShift); }, 7200},
      {"listed, arrow down", "300", [&] { Key(XK_Down); }, 600},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    Click(box->lineEdit());
    Key(XK_a, ModCtrl);
    Type(s.typed);
    ASSERT_TRUE(box->hasFocus());
    s.step();
    EXPECT_EQ(port->BaudRate, s.want);
    EXPECT_EQ(box->currentText().toStdString(), std::to_string(s.want));
  }

  // The arrow left the list at 600; a rate typed over it, and the list
  // opened by its arrow or F4: the rate it will be is marked (a negative
  // one's positive value, which the box then shows); an unlisted one marks
  // no item of its own (the list marks where the pointer is), but never
  // the earlier 600.
  const int earlier = box->findText("600");
  struct Open {
    const char* typed;
    bool byKey;          // F4, else a click on the arrow
    const char* marked;  // nullptr: not listed
  };
  const Open opens[] = {
      {"9600", false, "9600"},
      {"250000", false, nullptr},
      {"-9600", false, "9600"},
      {"-9600", true, "9600"},
  };
  for (const Open& o : opens) {
    SCOPED_TRACE(std::string(o.typed) + (o.byKey ? ", F4" : ", arrow"));
    Click(box->lineEdit());
    Key(XK_a, ModCtrl);
    Type(o.typed);
    if (o.byKey)
      Key(XK_F4);
    else
      Click(box, QPoint(box->width() - 8, box->height() / 2));
    ASSERT_TRUE(ProcessUntil([box] { return box->view()->isVisible(); })) << "no list";
    if (o.marked)
      EXPECT_EQ(box->view()->currentIndex().row(), box->findText(o.marked));
    else
      EXPECT_NE(box->view()->currentIndex().row(), earlier);
    EXPECT_EQ(box->currentText(), o.marked ? o.marked : o.typed);
    Key(XK_Escape);
    ASSERT_TRUE(ProcessUntil([box] { return !box->view()->isVisible(); }));
  }
}

// The time-out list steps from the text shown as the rate list does.
TEST_F(InterfaceLists, TheTimeOutStepsFromTheTextShown) {
  OpenInterfacePage();
  TPortBox* box = SelectBox(form->BitBtnURL);
  ASSERT_TRUE(box && box->Port);
  auto& port = dynamic_cast<TURLPort&>(*box->Port);
  QComboBox* list = InterfaceSheet->ComboBoxTimeout;
  TypeInto(list, "30000");
  ASSERT_EQ(port.Timeout, 30000);
  struct Step {
    const char* typed;
    unsigned long key;
    const char* shown;  // afterwards
    int32_t want;
  };
  const Step steps[] = {
      {"-5000", XK_Next, "60000", 60000},
      {"90000", XK_Prior, "60000", 60000},
      {"90000", XK_Next, "90000", 60000},  // nothing listed above it: unchanged
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(std::string(s.typed) + (s.key == XK_Next ? ", Page Down" : ", Page Up"));
    Click(list->lineEdit());
    Key(XK_a, ModCtrl);
    Type(s.typed);
    Key(s.key);
    EXPECT_EQ(list->currentText().toStdString(), s.shown);
    EXPECT_EQ(port.Timeout, s.want);
  }
}

// A range edit takes only digits as typed characters; the keys that move
// the caret, select or delete act as in any field.
TEST_F(InterfaceLists, RangeEditsTypeDigitsAndMoveTheCaret) {
  TComPort* port = ShowSerialPort();
  ASSERT_TRUE(port);
  const auto& com = InterfaceSheet->Pages[PortKindCom - 1];
  Click(com.Filter, QPoint(8, 10));
  ASSERT_TRUE(port->FilterActive);
  QLineEdit* edit = com.EditA;
  Click(edit);
  QGuiApplication::clipboard()->setText("x9");
  struct Step {
    const char* name;
    std::function<void()> keys;
    const char* text;
  };
  const Step steps[] = {
      {"Ctrl+A, digits", [&] { Key(XK_a, ModCtrl), Type("123"); }, "123"},
      {"Home", [&] { Key(XK_Home), Type("4"); }, "4123"},
      {"End, Left", [&] { Key(XK_End), Key(XK_Left), Type("5"); }, "41253"},
      {"Home, Delete", [&] { Key(XK_Home), Key(XK_Delete); }, "1253"},
      {"Right, Shift+End, Backspace",
       [&] { Key(XK_Right), Key(XK_End, ModShift), Key(XK_BackSpace); }, "1"},
      {"letters, blank, minus", [&] { Type("a -b"); }, "1"},
      {"paste", [&] { Key(XK_v, ModCtrl); }, "1"},
      {"digit after all", [&] { Type("7"); }, "17"},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    s.keys();
    EXPECT_EQ(edit->text().toStdString(), s.text);
  }
  Key(XK_Return);
  EXPECT_EQ(port->FilterLow, 17);
}

// No way of pasting puts text into a range edit, digits or not: only typed
// digits reach it. A paste changes nothing, neither the text selected in
// the edit nor the field a text was dragged from.
TEST_F(InterfaceLists, NoWayOfPastingPutsTextIntoARangeEdit) {
  OpenInterfacePage();
  TInterfaceSheet* page = InterfaceSheet;
  TPortBox* box = SelectBox(form->BitBtnURL);
  ASSERT_TRUE(box && box->Port);
  auto& port = dynamic_cast<TURLPort&>(*box->Port);
  Click(page->CheckBoxURLFilter, QPoint(8, 10));
  ASSERT_TRUE(port.FilterActive);
  QLineEdit* edit = page->EditURLA;
  // The user name field stands for any field whose text can be dragged.
  QLineEdit* source = page->EditBoxUser;
  source->setDragEnabled(true);
  QClipboard* clipboard = QGuiApplication::clipboard();
  // The menu item that shows these keys.
  auto menuItem = [](QMenu* menu, QKeySequence::StandardKey keys) -> QAction* {
    const QString shown = QKeySequence(keys).toString(QKeySequence::NativeText);
    for (QAction* a : menu->actions())
      if (a->text().endsWith('\t' + shown)) return a;
    return nullptr;
  };
  auto openMenu = [&]() -> QPointer<QMenu> {
    QMenu* menu = nullptr;
    ProcessUntil([&] {
      for (QMenu* m : edit->findChildren<QMenu*>())
        if (m->isVisible()) menu = m;
      return menu != nullptr;
    });
    return menu;
  };
  auto dragFrom = [&](QLineEdit* from, QWidget* to) {
    Click(from);
    Key(XK_a, ModCtrl);
    const int first = QFontMetrics(from->font()).horizontalAdvance(from->text().left(1));
    DragAndDrop(from, QPoint(5 + first / 2, from->height() / 2), to, to->rect().center());
  };
  struct Way {
    const char* name;
    std::function<void()> paste;
  };
  const Way ways[] = {
      {"Ctrl+V", [&] { Key(XK_v, ModCtrl); }},
      {"Shift+Insert", [&] { Key(XK_Insert, ModShift); }},
      {"context menu",
       [&] {
         Click(edit, std::nullopt, 3);
         const QPointer<QMenu> menu = openMenu();  // it may go once used
         ASSERT_TRUE(menu) << "no menu";
         QAction* paste = menuItem(menu, QKeySequence::Paste);
         ASSERT_TRUE(paste) << "the menu has no paste";
         Click(menu, menu->actionGeometry(paste).center());
         if (menu && menu->isVisible()) CloseMenuByKey(menu);  // a grey item keeps it open
       }},
      {"middle click (the X selection)",
       [&] {
         Click(page->EditBoxURL);  // away from the range edit first
         Click(edit, std::nullopt, 2);
       }},
      {"drop", [&] { dragFrom(source, edit); }},
  };
  for (const char* text : {"34", "ab-1.5x"}) {
    TypeInto(source, text);
    ASSERT_EQ(port.UserName, text);
    for (const Way& w : ways) {
      SCOPED_TRACE(std::string(text) + ", " + w.name);
      TypeInto(edit, "72");
      ASSERT_EQ(port.FilterLow, 72);
      Key(XK_a, ModCtrl);  // selected: a paste would replace it
      clipboard->setText(QString::fromLatin1(text));
      clipboard->setText(QString::fromLatin1(text), QClipboard::Selection);
      w.paste();
      EXPECT_EQ(edit->text().toStdString(), edit->hasFocus() ? "72" : "#72");
      Click(edit);
      Key(XK_Return);
      EXPECT_EQ(port.FilterLow, 72);
      EXPECT_EQ(edit->text(), "72");
      EXPECT_EQ(source->text().toStdString(), text);
    }
    // The same drop into the password field beside it does arrive there.
    Click(page->EditBoxPasswort);
    Key(XK_a, ModCtrl);
    Key(XK_BackSpace);
    dragFrom(source, page->EditBoxPasswort);
    EXPECT_EQ(page->EditBoxPasswort->text().toStdString(), text);
  }
  Shot("range-edit-pasting");

  // The menu's other items act on the edit as in any field: its cut takes
  // the selected number.
  TypeInto(edit, "72");
  Key(XK_a, ModCtrl);
  Click(edit, std::nullopt, 3);
  const QPointer<QMenu> menu = openMenu();
  ASSERT_TRUE(menu);
  QAction* cut = menuItem(menu, QKeySequence::Cut);
  ASSERT_TRUE(cut);
  EXPECT_TRUE(cut->isEnabled());
  Click(menu, menu->actionGeometry(cut).center());
  ASSERT_TRUE(ProcessUntil([&] { return !menu || !menu->isVisible(); }));
  EXPECT_EQ(edit->text(), "");
  EXPECT_EQ(clipboard->text(), "72");
}

// A parity, data bit count or stop bit code the lists do not hold stays
// unchosen after the language switch refills the lists, and is kept when
// another setting is edited.
TEST_F(InterfaceLists, AValueNotListedStaysAfterALanguageSwitch) {
  OpenProject(TempFile("odd-serial.qxproj",
                       "QXCOMPORT\r\nport \"/dev/ttyS1\"\r\nbaudrate 9600\r\n"
                       "databit 6\r\nparity \"X\"\r\nstopbit 1\r\n"
                       "QXSHEET\r\nname \"A\"\r\n"));
  OpenInterfacePage();
  TInterfaceSheet* page = InterfaceSheet;
  ASSERT_EQ(TPortBox::PortBoxList.size(), 1u);
  TPortBox* box = TPortBox::PortBoxList.front();
  Click(box, QPoint(box->width() / 2, 10));
  auto& port = dynamic_cast<TComPort&>(*box->Port);
  QComboBox* lists[] = {page->ComboBoxDatenbit, page->ComboBoxParity, page->ComboBoxStoppbit};
  for (QComboBox* c : lists) EXPECT_EQ(c->currentIndex(), -1);
  // "Extras" > "Sprache" > English, then Chinese.
  for (int language : {1, 2}) {
    SCOPED_TRACE(language);
    Click(form->IconButtonExtras);
    QMenu* languages = form->Popup_Extras->actions().front()->menu();
    ASSERT_TRUE(languages);
    ClickMenuItem(form->Popup_Extras, languages->menuAction()->text());
    ClickMenuItem(languages, languages->actions().at(language)->text());
    ASSERT_EQ(page->ComboBoxParity->itemText(0),
              language == 1 ? QString("None") : QString::fromUtf8("无"));
    for (QComboBox* c : lists) {
      EXPECT_EQ(c->currentIndex(), -1) << c->currentText().toStdString();
      EXPECT_EQ(c->currentText(), "");
    }
    TypeInto(page->ComboBoxBaudrate, language == 1 ? "19200" : "38400");
    EXPECT_EQ(port.BaudRate, language == 1 ? 19200 : 38400);
    EXPECT_EQ(port.Parity, 'X');
    EXPECT_EQ(port.DataBits, 6);
    EXPECT_EQ(port.StopBits, 1);
  }
  TLanguage::SetLanguage("de");
}

// The "Port" list offers the machine's serial devices, as the list beside
// it does, and a typed path stays what was typed under the wheel.
TEST_F(InterfaceLists, PortListHoldsTheMachinesDevicesAndATypedPathStays) {
  TComPort* port = ShowSerialPort();
  ASSERT_TRUE(port);
  TInterfaceSheet* page = InterfaceSheet;
  QStringList devices;
  for (const std::string& n : TComPort::ListPortNames())
    if (n != "-") devices << QString::fromStdString(n);
  EXPECT_EQ(Items(page->ComboBoxPort), devices.join(", ").toStdString());
  ASSERT_EQ(page->StringGridPorts->rowCount(), std::max<int>(1, devices.size()));
  for (int i = 0; i < devices.size(); ++i)
    EXPECT_EQ(page->StringGridPorts->item(i, 0)->text(), devices[i]);

  TypeInto(page->ComboBoxPort, "/dev/pts/3");
  ASSERT_EQ(port->PortName, "/dev/pts/3");
  ASSERT_TRUE(page->ComboBoxPort->hasFocus());
  for (int notch : {5, 4, 4}) {
    Wheel(notch);
    EXPECT_EQ(port->PortName, "/dev/pts/3");
    EXPECT_EQ(page->ComboBoxPort->currentText(), "/dev/pts/3");
  }
  // A device of the list, where the machine has two: the wheel goes on to
  // the next one.
  if (devices.size() >= 2) {
    Click(page->StringGridPorts->viewport(),
          page->StringGridPorts->visualItemRect(page->StringGridPorts->item(0, 0)).center());
    ASSERT_EQ(QString::fromStdString(port->PortName), devices[0]);
    Click(page->ComboBoxPort);
    Wheel(5);
    EXPECT_EQ(QString::fromStdString(port->PortName), devices[1]);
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
