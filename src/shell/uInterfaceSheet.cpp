/*
 * The page where the user picks ports and edits their settings. A left column holds the port
 * boxes, stacked inside Frame in a scroll area, and a right column (NotebookPorts) holds one
 * settings page per port kind, built on first need by EnsurePages. Selecting a box fills its
 * kind's page from the port through the *SettingUpdate methods, with signals blocked. Finishing an
 * edit calls the kind's *EditingDone, which writes every field of the page back into
 * TPortBox::SelectedBox's port between BeforeWriteBack and AfterWriteBack. The filter checkbox and
 * the range edits store into the port directly. An event filter gives editable lists wheel and
 * arrow stepping from the shown text, limits the range edits to digits, and turns presses on the
 * empty background into a deselect.
 */
#include "shell/uInterfaceSheet.h"

#include <QContextMenuEvent>
#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QSignalBlocker>
#include <QStyle>
#include <QWheelEvent>
#include <algorithm>
#include <cstdlib>

#include "channels/uComPort.h"
#include "channels/uTCPConnectionPort.h"
#include "channels/uTCPServerPort.h"
#include "channels/uUDPPort.h"
#include "channels/uURLPort.h"
#include "foundation/drawing/uGraphicsUtilQt.h"
#include "foundation/uNumText.h"
#include "shell/uPortBox.h"
#include "shell/uStatusFrame.h"
#include "widgets/uDialogs.h"
#include "widgets/uFocusHandOver.h"
#include "widgets/uLangStrings.h"

namespace qx {

// Set by the constructor and cleared by the destructor, so code outside the page reaches the one
// live sheet through it.
TInterfaceSheet* InterfaceSheet = nullptr;

namespace {

// The height of a settings panel while its filter range rows are hidden. The TCP client panel is
// 40 px taller to fit its reconnect row.
constexpr int kBaseHeight = 270;
constexpr int kBaseHeightTCPConn = 310;
// Added to the base height while the filter is on. The range labels sit at base+6 and base+38 and
// the edits at base+36, so both rows fit inside it.
constexpr int kRangeRowsHeight = 74;
// The right column starts at kColumnMargin + kColumnWidth + 8 = 376, the x given to NotebookPorts
// and ConnectMessage.
constexpr int kColumnWidth = 352;
constexpr int kColumnMargin = 16;
// Index i of ComboBoxParity stands for kParities[i]. The order must match the items added in
// FillParityItems.
constexpr const char kParities[] = {'N', 'E', 'O', 'M', 'S'};

// Auto-fill makes the widget paint its palette's Window colour; without it the colour set here
// would not show.
void FillColor(QWidget* w, uint32_t c) {
  w->setAutoFillBackground(true);
  QPalette pal = w->palette();
  pal.setColor(QPalette::Window, ColorToQColor(c));
  w->setPalette(pal);
}

// A plain label keeps its text as given and is not changed by the language switch. It is used for
// the fixed texts "#0", "#49" and "ms".
QLabel* Label(QWidget* parent, int x, int y, int w, const QString& text) {
  auto* l = new QLabel(text, parent);
  l->setGeometry(x, y, w, 20);
  return l;
}

// A caption from the catalogue; it keeps its key for the language switch.
QLabel* Label(QWidget* parent, int x, int y, int w, const char* key, const char* german) {
  auto* l = NewKeyed<QLabel>(parent, key, german);
  l->setGeometry(x, y, w, 20);
  return l;
}

// With items given, the box starts at the first one.
QComboBox* Combo(QWidget* parent, int x, int y, int w, bool editable,
                 const QStringList& items = {}) {
  auto* c = new QComboBox(parent);
  c->setEditable(editable);
  // Typed text sets the port's value; it is no new item of the choices.
  c->setInsertPolicy(QComboBox::NoInsert);
  c->addItems(items);
  c->setGeometry(x, y, w, 24);
  return c;
}

QLineEdit* Edit(QWidget* parent, int x, int y, int w, const QString& text = {}) {
  auto* e = new QLineEdit(text, parent);
  e->setGeometry(x, y, w, 24);
  return e;
}

// Conversion between std::string and QString in UTF-8, used at every point where the page meets
// port fields.
QString Q(const std::string& s) {
  return QString::fromStdString(s);
}

std::string S(const QString& s) {
  return s.toStdString();
}

// "#" and the number (appended: GCC 12 warns falsely on "#" + text).
std::string HashNumber(int32_t v) {
  // For example, 49 gives "#49", the form the range edits show while they lack focus.
  std::string s = "#";
  s += std::to_string(v);
  return s;
}

// Baud rate and time-out: what the text becomes once confirmed, a negative
// number taken positive.
QString PositiveText(const QString& text) {
  bool ok = false;
  const int32_t v = TextToInt(S(text), ok);
  if (!ok || v >= 0) return text;
  // Negation is done in 64 bits so that INT32_MIN does not overflow; its absolute value 2147483648
  // is capped to 2147483647. For example, "-9600" gives "9600", while "abc" and "300" are returned
  // unchanged.
  const int64_t abs = -static_cast<int64_t>(v);
  return QString::number(abs > INT32_MAX ? INT32_MAX : abs);
}

// A negative number is taken positive (and shown so), an unreadable text
// leaves the value unchanged.
void ReadPositive(QComboBox* box, int32_t& value) {
  // Signals are blocked while the text is corrected, so showing "9600" for a typed "-9600" does
  // not start another write-back.
  const QString text = PositiveText(box->currentText());
  bool ok = false;
  const int32_t v = TextToInt(S(text), ok);
  if (!ok) return;
  value = v;
  if (text != box->currentText()) {
    const QSignalBlocker block(box);
    box->setEditText(text);
  }
}

// The list position follows the text: one page serves every port of a kind,
// and the wheel steps from the position, so a stale one would step from
// another port's value.
void SetComboText(QComboBox* box, const std::string& text) {
  // An unlisted text gives index -1, and setEditText still shows it. The signals are blocked
  // because filling from a port must not write the port back.
  const QSignalBlocker block(box);
  box->setCurrentIndex(box->findText(Q(text)));
  box->setEditText(Q(text));
}

// The list position follows a text typed but not confirmed, as text will
// be once confirmed; the cursor stays.
void FollowText(QComboBox* box, const QString& text) {
  // Nothing happens when text and list position already agree. SetComboText puts the caret at the
  // end, so the caret is saved first and then clamped to the new text's length.
  if (text == box->currentText() && box->findText(text) == box->currentIndex()) return;
  const int cursor = box->lineEdit()->cursorPosition();
  SetComboText(box, S(text));
  box->lineEdit()->setCursorPosition(std::min<int>(cursor, static_cast<int>(text.size())));
}

void SetEditText(QLineEdit* edit, const std::string& text) {
  const QSignalBlocker block(edit);
  edit->setText(Q(text));
}

void SetChecked(QCheckBox* box, bool checked) {
  const QSignalBlocker block(box);
  box->setChecked(checked);
}

// -1 for a value the list does not hold: the box shows nothing rather than
// the previous port's choice, and writing the page back keeps the value.
void SetIndex(QComboBox* box, int index) {
  const QSignalBlocker block(box);
  box->setCurrentIndex(index);
}

// A single column with one row per entry. clearContents deletes the old items, and the signals are
// blocked so that refilling does not count as a click.
void FillGrid(QTableWidget* grid, const std::vector<std::string>& rows) {
  const QSignalBlocker block(grid);
  grid->clearContents();
  grid->setRowCount(static_cast<int>(rows.size()));
  for (size_t i = 0; i < rows.size(); ++i)
    grid->setItem(static_cast<int>(i), 0, new QTableWidgetItem(Q(rows[i])));
}

}  // namespace

// Builds the two columns and the failure message. The settings pages themselves are left to
// EnsurePages.
TInterfaceSheet::TInterfaceSheet(QWidget* parent) : QWidget(parent) {
  InterfaceSheet = this;
  FillColor(this, 0xC2D9FE);
  // Tab keeps to the port list and its settings, away from the ribbon's
  // "Entfernen".
  SetTabRing(this);

  Background = new QScrollArea(this);
  Background->setFrameShape(QFrame::NoFrame);
  // The scroll areas are no tab stops: they show no focus and take no keys
  // the user would miss.
  Background->setFocusPolicy(Qt::ClickFocus);
  // The scroll area fills the page; resizeEvent keeps it that way.
  Background->setGeometry(rect());  // and at every resize: it fills the page
  auto* content = new QWidget;
  FillColor(content, 0xD2EAEC);
  // 376 + 504 + 16 is the right column's x, its width and the margin, giving 896. 16 + 470 + 16
  // gives 502. A smaller page scrolls instead of squeezing the columns.
  content->setMinimumSize(376 + 504 + 16, 16 + 470 + 16);
  Background->setWidget(content);
  Background->setWidgetResizable(true);

  PanelPB = new QWidget(content);
  // The height 470 holds only until the content's first Resize event, which the event filter turns
  // into the content height less two margins.
  PanelPB->setGeometry(kColumnMargin, kColumnMargin, kColumnWidth, 470);
  boxWidth_ = kColumnWidth;
  ScrollBoxPB = new QScrollArea(PanelPB);
  ScrollBoxPB->setFrameShape(QFrame::NoFrame);
  ScrollBoxPB->setFocusPolicy(Qt::ClickFocus);
  ScrollBoxPB->setGeometry(PanelPB->rect());
  ScrollBoxPB->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  ScrollBoxPB->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);  // FitBoxColumn decides
  BoxContainer = new QWidget;
  FillColor(BoxContainer, 0xD2EAEC);
  // ScrollBarRoom and FitBoxColumn decide the bar by comparing Frame's height with the scroll
  // area's, not by the container's size.
  BoxContainer->setMinimumHeight(1);
  ScrollBoxPB->setWidget(BoxContainer);
  ScrollBoxPB->setWidgetResizable(true);
  Frame = new TShapeFrame(BoxContainer);
  Frame->SetBrushColor(0x808080);
  Frame->SetPenColor(0x808080);
  Frame->setGeometry(0, 0, kColumnWidth, 1);
  Frame->hide();  // until the first box

  // The five settings pages are stacked here once built. A Show or Hide of this widget moves the
  // failure message (see eventFilter).
  NotebookPorts = new QStackedWidget(content);
  NotebookPorts->setGeometry(376, 16, 504, 392);
  NotebookPorts->hide();

  // At the top of the right column, below the settings while they are open.
  ConnectMessage = new QLabel(content);
  ConnectMessage->setGeometry(376, 16, 504, 60);
  ConnectMessage->setWordWrap(true);
  ConnectMessage->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  ConnectMessage->setMargin(6);
  ConnectMessage->setTextFormat(Qt::PlainText);
  FillColor(ConnectMessage, 0xF4F4F4);
  QPalette red = ConnectMessage->palette();
  red.setColor(QPalette::WindowText, ColorToQColor(0x0000B0));
  ConnectMessage->setPalette(red);
  ShowWarningIcon(ConnectMessage, 16);
  ConnectMessage->hide();
  // The filter on the notebook lets its Show and Hide events re-place ConnectMessage below the
  // visible panel.
  NotebookPorts->installEventFilter(this);

  // These widgets form the background. The filter turns a press on them into a deselect and
  // follows the content's resizes.
  for (QWidget* w : {content, PanelPB, BoxContainer, static_cast<QWidget*>(Frame)})
    w->installEventFilter(this);
}

TInterfaceSheet::~TInterfaceSheet() {
  // Boxes still alive (their ports outlive this page) must not reach it.
  if (InterfaceSheet == this) InterfaceSheet = nullptr;
}

// pagesBuilt_ is set before BuildPages runs, and it also gates SelectedPage, PlaceConnectMessage
// and LangUpdate, so none of them touch a page that does not yet exist.
void TInterfaceSheet::EnsurePages() {
  if (pagesBuilt_) return;
  pagesBuilt_ = true;
  BuildPages();
}

// Pages are added to NotebookPorts in the order of the makePage calls, and Pages[kind - 1] holds
// each one. PlaceConnectMessage reads Pages[currentIndex()], so the calls must come in kind order.
void TInterfaceSheet::BuildPages() {
  // Builds one page: the left panel with title, enabled checkbox, filter checkbox and the hidden
  // range rows. It fills Pages[kind - 1] and returns it so that the kind-specific fields can be
  // added.
  auto makePage = [this](int kind, int baseHeight, const char* titleKey, const char* title,
                         QWidget*& page, QWidget*& panel, QCheckBox*& enabled, QCheckBox*& filter,
                         QLineEdit*& a, QLineEdit*& b) -> TSettingsPage& {
    page = new QWidget;
    NotebookPorts->addWidget(page);
    panel = new QWidget(page);
    FillColor(panel, 0xF4F4F4);
    panel->setGeometry(8, 0, 240, baseHeight);
    auto* t = Label(panel, 8, 4, 224, titleKey, title);
    QFont f = t->font();
    f.setBold(true);
    t->setFont(f);
    enabled = NewKeyed<QCheckBox>(panel, "uinterfacesheet.checkboxenabled", "aktiv");
    enabled->setGeometry(8, 30, 224, 22);
    // A new page shows enabled until a port's Disabled flag is filled in.
    enabled->setChecked(true);
    Label(panel, 8, baseHeight - 34, 100, "uinterfacesheet.labelfilter", "Kanalfilter");
    filter = NewKeyed<QCheckBox>(panel, "uinterfacesheet.checkboxfilter", "aktiv");
    filter->setGeometry(110, baseHeight - 34, 120, 22);
    // Kind must lie in 1..Pages.size(); no check is made here.
    TSettingsPage& p = Pages[static_cast<size_t>(kind - 1)];
    // Six labels and then the two edits make the eight widgets of RangeRow. The first range's
    // bounds are fixed labels; only the second range can be edited.
    p.RangeRow = {Label(panel, 8, baseHeight + 6, 80, "uinterfacesheet.labelrange1", "Bereich 1"),
                  Label(panel, 96, baseHeight + 6, 50, "#0"),
                  Label(panel, 150, baseHeight + 6, 30, "uinterfacesheet.labelto", "bis"),
                  Label(panel, 184, baseHeight + 6, 50, "#49"),
                  Label(panel, 8, baseHeight + 38, 80, "uinterfacesheet.labelrange2", "Bereich 2"),
                  Label(panel, 150, baseHeight + 38, 30, "uinterfacesheet.labelto", "bis")};
    a = Edit(panel, 96, baseHeight + 36, 50, "#1");
    b = Edit(panel, 184, baseHeight + 36, 50, "#999");
    p.RangeRow.push_back(a);
    p.RangeRow.push_back(b);
    // The filter starts off, so the range rows start hidden; CheckBoxFilterChange shows them.
    for (QWidget* w : p.RangeRow) w->hide();
    for (QLineEdit* e : {a, b}) {
      // The filter gives these two edits their rules: digits only, Return applies, and focus adds
      // or removes the "#".
      e->installEventFilter(this);
      e->setAcceptDrops(false);  // a drop is a paste, and nothing is pasted here
    }
    p.Page = page;
    p.Panel = panel;
    // AddrPanel stays null for the URL page, which never gets an address panel. SetPanelHeight
    // checks for that.
    p.AddrPanel = nullptr;
    p.Enabled = enabled;
    p.Filter = filter;
    p.EditA = a;
    p.EditB = b;
    p.BaseHeight = baseHeight;
    // clicked fires only on a user click, never on setChecked, so filling a page from a port does
    // not run these handlers.
    connect(enabled, &QCheckBox::clicked, this,
            [this, enabled] { CheckBoxEnabledChange(enabled); });
    connect(filter, &QCheckBox::clicked, this, [this, filter] { CheckBoxFilterChange(filter); });
    return p;
  };

  // Serial.
  TSettingsPage& com =
      makePage(PortKindCom, kBaseHeight, "uinterfacesheet.titlecom", "Serielle Schnittstelle",
               PageComPort, PanelCOM, CheckBoxEnabledCom, CheckBoxComFilter, EditComA, EditComB);
  Label(PanelCOM, 8, 62, 84, "uinterfacesheet.labelport", "Port");
  // Its items are the machine's devices (UpdateCOMDevices).
  ComboBoxPort = Combo(PanelCOM, 96, 60, 136, true);
  // A typed path is taken as typed: completing "/dev/ttyS1" to a listed
  // "/dev/ttyS10" would open another device.
  ComboBoxPort->setCompleter(nullptr);
  Label(PanelCOM, 8, 92, 84, "uinterfacesheet.labelbaud", "Baudrate");
  ComboBoxBaudrate = Combo(PanelCOM, 96, 90, 136, true,
                           {"300", "600", "1200", "2400", "4800", "7200", "9600", "14400", "19200",
                            "38400", "57600", "115200", "230400", "460800", "921600"});
  Label(PanelCOM, 8, 122, 84, "uinterfacesheet.labeldatabits", "Datenbit");
  ComboBoxDatenbit = Combo(PanelCOM, 96, 120, 136, false, {"7", "8"});
  Label(PanelCOM, 8, 152, 84, "uinterfacesheet.labelparity", "Parit\xC3\xA4t");
  ComboBoxParity = Combo(PanelCOM, 96, 150, 136, false);
  FillParityItems();
  Label(PanelCOM, 8, 182, 84, "uinterfacesheet.labelstopbits", "Stoppbit");
  ComboBoxStoppbit = Combo(PanelCOM, 96, 180, 136, false, {"1", "2"});
  BuildAddressPanel(com, "uinterfacesheet.labelports",
                    "Verf\xC3\xBC"
                    "gbare Schnittstellen",
                    StringGridPorts, ButtonRefresh);
  // Panel2 names the COM page's address panel.
  Panel2 = com.AddrPanel;
  // Typed text in these two boxes is written back when editing finishes. Picking an item in any of
  // the five boxes writes back too. Either way the whole COM page goes into the port.
  for (QComboBox* c : {ComboBoxPort, ComboBoxBaudrate}) {
    connect(c->lineEdit(), &QLineEdit::editingFinished, this,
            [this] { ComboBoxPortEditingDone(); });
  }
  for (QComboBox* c :
       {ComboBoxPort, ComboBoxBaudrate, ComboBoxDatenbit, ComboBoxParity, ComboBoxStoppbit})
    connect(c, &QComboBox::activated, this, [this] { ComboBoxPortEditingDone(); });
  // Clicking a device name puts it into the port box and writes it back.
  connect(StringGridPorts, &QTableWidget::cellClicked, this,
          [this](int r, int c) { StringGridPortsClick(r, c); });
  connect(ButtonRefresh, &QPushButton::clicked, this, [this] { UpdateCOMDevices(); });

  // An address row: an IP combo and a port edit under a caption.
  auto addressRow = [](QWidget* panel, int y, const char* key, const char* caption,
                       const QString& ip, QComboBox*& combo, QLineEdit*& port) {
    Label(panel, 8, y, 224, key, caption);
    combo = Combo(panel, 8, y + 20, 150, true, {ip});
    port = Edit(panel, 164, y + 20, 68, "15005");
  };
  // Routes each control's finishing signal to the kind's write-back member. Editable lists answer
  // both to a finished edit and to a picked item, fixed lists to a pick only, and checkboxes to a
  // click.
  auto connectEdits = [this](std::initializer_list<QWidget*> controls,
                             void (TInterfaceSheet::*done)()) {
    for (QWidget* w : controls) {
      if (auto* c = qobject_cast<QComboBox*>(w)) {
        if (c->isEditable())
          connect(c->lineEdit(), &QLineEdit::editingFinished, this,
                  [this, done] { (this->*done)(); });
        connect(c, &QComboBox::activated, this, [this, done] { (this->*done)(); });
      } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
        connect(e, &QLineEdit::editingFinished, this, [this, done] { (this->*done)(); });
      } else if (auto* b = qobject_cast<QCheckBox*>(w)) {
        connect(b, &QCheckBox::clicked, this, [this, done] { (this->*done)(); });
      }
    }
  };

  // UDP.
  TSettingsPage& udp =
      makePage(PortKindUDP, kBaseHeight, "uinterfacesheet.titleudp", "UDP Socket", PageUDPPort,
               UDPPanel, CheckBoxEnabledUDP, CheckBoxUDPFilter, EditUDPA, EditUDPB);
  addressRow(UDPPanel, 60, "uinterfacesheet.labelownaddr", "Eigene Adresse", "192.168.0.100",
             ComboBoxUDPLocalIP, EditUDPLocalPort);
  addressRow(UDPPanel, 112, "uinterfacesheet.labelremote", "Gegenstelle", "192.168.0.101",
             ComboBoxUDPClientIP, EditUDPClientPort);
  BuildAddressPanel(udp, "uinterfacesheet.labelownaddrs", "Eigene Adressen", StringGridUDP,
                    ButtonRefreshUDP);
  PanelUDPAddresses = udp.AddrPanel;
  connectEdits({ComboBoxUDPLocalIP, EditUDPLocalPort, ComboBoxUDPClientIP, EditUDPClientPort},
               &TInterfaceSheet::ParamsUDPPortEditingDone);

  // URL.
  makePage(PortKindURL, kBaseHeight, "uinterfacesheet.titleurl", "URL Anfrage (kein SSL)",
           PageURLRequest, PanelURL, CheckBoxEnabledURL, CheckBoxURLFilter, EditURLA, EditURLB);
  Label(PanelURL, 8, 60, 224, "uinterfacesheet.labelurl", "URL");
  EditBoxURL = Edit(PanelURL, 8, 80, 224);
  Label(PanelURL, 8, 112, 84, "uinterfacesheet.labeltimeout", "Timeout");
  ComboBoxTimeout = Combo(PanelURL, 96, 110, 100, true, {"60000"});
  Label(PanelURL, 200, 112, 32, "ms");
  Label(PanelURL, 8, 144, 224, "uinterfacesheet.labellogin", "Benutzerkennung (optional)");
  Label(PanelURL, 8, 168, 84, "uinterfacesheet.labeluser", "Benutzer");
  EditBoxUser = Edit(PanelURL, 96, 166, 136);
  Label(PanelURL, 8, 198, 84, "uinterfacesheet.labelpassword", "Passwort");
  EditBoxPasswort = Edit(PanelURL, 96, 196, 136);  // shown in plain text
  connectEdits({EditBoxURL, ComboBoxTimeout, EditBoxUser, EditBoxPasswort},
               &TInterfaceSheet::ParamsURLPortEditingDone);

  // TCP server.
  TSettingsPage& srv =
      makePage(PortKindTCPServer, kBaseHeight, "uinterfacesheet.titletcpserver", "TCP Server",
               PageTCPServer, TCPServerPanel, CheckBoxEnabledTCPServer, CheckBoxTCPServerFilter,
               EditTCPServerA, EditTCPServerB);
  addressRow(TCPServerPanel, 60, "uinterfacesheet.labelownaddr", "Eigene Adresse", "0.0.0.0",
             ComboBoxTCPServerLocalIP, EditTCPServerLocalPort);
  BuildAddressPanel(srv, "uinterfacesheet.labelownaddrs", "Eigene Adressen", StringGridTCPServer,
                    ButtonRefreshTCPServer);
  PanelTCPServerAddresses = srv.AddrPanel;
  connectEdits({ComboBoxTCPServerLocalIP, EditTCPServerLocalPort},
               &TInterfaceSheet::ParamsTCPServerEditingDone);

  // TCP client.
  TSettingsPage& conn =
      makePage(PortKindTCPConn, kBaseHeightTCPConn, "uinterfacesheet.titletcpconn",
               "TCP Verbindung", PageTCPConn, TCPConnPanel, CheckBoxEnabledTCPConn,
               CheckBoxTCPConnFilter, EditTCPConnA, EditTCPConnB);
  addressRow(TCPConnPanel, 60, "uinterfacesheet.labelownaddr", "Eigene Adresse", "127.0.0.1",
             ComboBoxTCPConnLocalIP, EditTCPConnLocalPort);
  addressRow(TCPConnPanel, 112, "uinterfacesheet.labelremote", "Gegenstelle", "",
             ComboBoxTCPConnClientIP, EditTCPConnClientPort);
  Label(TCPConnPanel, 8, 170, 224, "uinterfacesheet.labelreconnect", "Mehrfaches Verbinden");
  CheckBoxAutoReconnect =
      NewKeyed<QCheckBox>(TCPConnPanel, "uinterfacesheet.checkboxreconnect", "aktiv");
  CheckBoxAutoReconnect->setGeometry(8, 192, 224, 22);
  BuildAddressPanel(conn, "uinterfacesheet.labelownaddrs", "Eigene Adressen", StringGridTCPConn,
                    ButtonRefreshTCPConn);
  PanelTCPConnAddresses = conn.AddrPanel;
  connectEdits({ComboBoxTCPConnLocalIP, EditTCPConnLocalPort, ComboBoxTCPConnClientIP,
                EditTCPConnClientPort, CheckBoxAutoReconnect},
               &TInterfaceSheet::ParamsTCPConnEditingDone);

  // A click on an address puts it into that page's own-address field, and the page is written
  // back.
  for (QTableWidget* g : {StringGridUDP, StringGridTCPServer, StringGridTCPConn})
    connect(g, &QTableWidget::cellClicked, this,
            [this, g](int r, int c) { StringGridIPClick(g, r, c); });
  for (QPushButton* b : {ButtonRefreshUDP, ButtonRefreshTCPServer, ButtonRefreshTCPConn})
    connect(b, &QPushButton::clicked, this, [this] { UpdateIPAdresses(); });

  // A field that takes typing, line edit or editable list alike, marks its
  // page typed into until the page is written back: closing or leaving the
  // project then writes it back first (CommitPending). The range edits
  // apply a rule of their own.
  const std::array<void (TInterfaceSheet::*)(), 5> writeBack = {
      &TInterfaceSheet::ComboBoxPortEditingDone, &TInterfaceSheet::ParamsUDPPortEditingDone,
      &TInterfaceSheet::ParamsURLPortEditingDone, &TInterfaceSheet::ParamsTCPServerEditingDone,
      &TInterfaceSheet::ParamsTCPConnEditingDone};
  // writeBack[k] pairs with Pages[k], the page of kind k + 1, so the array must follow the kinds'
  // numbering. findChildren also finds the line edits inside editable lists. textEdited fires only
  // on typing, not on setText, so filling never marks a page.
  for (size_t k = 0; k < Pages.size(); ++k) {
    TSettingsPage& p = Pages[k];
    p.WriteBack = writeBack[k];
    p.Typed = false;
    for (QLineEdit* e : p.Page->findChildren<QLineEdit*>()) {
      if (e != p.EditA && e != p.EditB)
        connect(e, &QLineEdit::textEdited, this, [&p] { p.Typed = true; });
    }
  }

  // The wheel and the arrow keys in an editable list step from the text shown.
  for (QComboBox* c : NotebookPorts->findChildren<QComboBox*>())
    if (c->isEditable()) c->installEventFilter(this);

  // The form's heights: every panel as with an active filter.
  for (TSettingsPage& p : Pages) SetPanelHeight(p, p.BaseHeight + kRangeRowsHeight);
}

// The address panel sits at x 264, right of the 240 px settings panel. Its grid and refresh button
// are placed by SetPanelHeight, which keeps them in step with the panel's height.
void TInterfaceSheet::BuildAddressPanel(TSettingsPage& page, const char* key, const char* caption,
                                        QTableWidget*& grid, QPushButton*& refresh) {
  auto* panel = new QWidget(page.Page);
  FillColor(panel, 0xF4F4F4);
  panel->setGeometry(264, 0, 232, page.Panel->height());
  Label(panel, 8, 4, 216, key, caption);
  grid = new QTableWidget(0, 1, panel);
  grid->horizontalHeader()->hide();
  grid->verticalHeader()->hide();
  grid->horizontalHeader()->setStretchLastSection(true);
  grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid->setSelectionMode(QAbstractItemView::SingleSelection);
  refresh = NewKeyed<QPushButton>(panel, "uinterfacesheet.buttonrefresh", "Aktualisieren");
  page.AddrPanel = panel;
}

void TInterfaceSheet::SetPanelHeight(TSettingsPage& page, int height) {
  // Moving the failure message matters because it sits below the visible panel.
  page.Panel->resize(page.Panel->width(), height);
  if (ConnectMessage) PlaceConnectMessage();
  // The address panel follows its settings panel.
  if (QWidget* a = page.AddrPanel) {
    a->resize(a->width(), height);
    const auto grids = a->findChildren<QTableWidget*>();
    const auto buttons = a->findChildren<QPushButton*>();
    // The grid takes the height less 70, but at least 20 px. At 270 that is a 200 px grid, and the
    // button sits at y 234.
    if (!grids.isEmpty()) grids.front()->setGeometry(8, 28, 216, std::max(20, height - 70));
    if (!buttons.isEmpty()) buttons.front()->setGeometry(8, height - 36, 216, 28);
  }
}

void TInterfaceSheet::FillParityItems() {
  const QSignalBlocker block(ComboBoxParity);
  // Refilled on a language switch: the port's parity stays chosen, and a
  // parity the list does not hold stays unchosen (the list would choose its
  // first entry, which the next edit would write into the port).
  const int index = ComboBoxParity->currentIndex();
  ComboBoxParity->clear();
  ComboBoxParity->addItems({Tr("uinterfacesheet.sintfparnone", "Keine"),
                            Tr("uinterfacesheet.sintfpareven", "Gerade"),
                            Tr("uinterfacesheet.sintfparodd", "Ungerade"),
                            Tr("uinterfacesheet.sintfparmark", "Markierung"),
                            Tr("uinterfacesheet.sintfparspace", "Leerzeichen")});
  // An index of -1 restores the unchosen state.
  ComboBoxParity->setCurrentIndex(index);
}

// ---- address lists ------------------------------------------------------------

void TInterfaceSheet::UpdateAdresses() {
  // Refreshes the device list and the address lists, building the pages first if needed.
  EnsurePages();
  UpdateCOMDevices();
  UpdateIPAdresses();
}

void TInterfaceSheet::UpdateCOMDevices() {
  EnsurePages();
  // Every name goes into the grid, including "-". A click on that one is ignored in
  // StringGridPortsClick.
  const std::vector<std::string> names = TComPort::ListPortNames();
  FillGrid(StringGridPorts, names);
  // The same devices to choose from in the box, "-" (none) left out; the
  // name shown stays as it is.
  const QSignalBlocker block(ComboBoxPort);
  const QString shown = ComboBoxPort->currentText();
  ComboBoxPort->clear();
  for (const std::string& n : names)
    if (n != "-") ComboBoxPort->addItem(Q(n));
  // The clear empties the edit text, so the earlier text is put back; its list position is found
  // anew, or -1.
  ComboBoxPort->setCurrentIndex(ComboBoxPort->findText(shown));
  ComboBoxPort->setEditText(shown);
}

// The same local address list fills the grids of all three IP pages.
void TInterfaceSheet::UpdateIPAdresses() {
  EnsurePages();
  const std::vector<std::string> addresses = TUDPPort::ListLocalAddresses();
  for (QTableWidget* g : {StringGridUDP, StringGridTCPServer, StringGridTCPConn})
    FillGrid(g, addresses);
}

// Clicks outside column 0, on empty cells or on "-" do nothing. The text is set with signals
// blocked, and the write-back is then called once directly.
void TInterfaceSheet::StringGridPortsClick(int row, int col) {
  const QTableWidgetItem* item = StringGridPorts->item(row, col);
  if (col != 0 || !item || item->text() == "-") return;
  {
    const QSignalBlocker block(ComboBoxPort);
    ComboBoxPort->setEditText(item->text());
  }
  ComboBoxPortEditingDone();
}

void TInterfaceSheet::StringGridIPClick(QTableWidget* grid, int row, int col) {
  const QTableWidgetItem* item = grid ? grid->item(row, col) : nullptr;
  if (!item) return;
  // Any grid that is neither the UDP nor the server grid is taken as the TCP client grid.
  QComboBox* target = grid == StringGridUDP         ? ComboBoxUDPLocalIP
                      : grid == StringGridTCPServer ? ComboBoxTCPServerLocalIP
                                                    : ComboBoxTCPConnLocalIP;
  {
    const QSignalBlocker block(target);
    target->setEditText(item->text());
  }
  if (grid == StringGridUDP)
    ParamsUDPPortEditingDone();
  else if (grid == StringGridTCPServer)
    ParamsTCPServerEditingDone();
  else
    ParamsTCPConnEditingDone();
}

// ---- filling a page from the selected port ----------------------------------

TQXPort* TInterfaceSheet::SelectedPort() const {
  // Null while no box is selected. The callers then do nothing, or show without storing.
  return TPortBox::SelectedBox ? TPortBox::SelectedBox->Port : nullptr;
}

TInterfaceSheet::TSettingsPage* TInterfaceSheet::SelectedPage() {
  const TPortBox* box = TPortBox::SelectedBox;
  // Null before the pages exist, without a selection, or for a kind outside 1..Pages.size().
  if (!pagesBuilt_ || !box || box->Kind < 1 || box->Kind > static_cast<int>(Pages.size()))
    return nullptr;
  return &Pages[static_cast<size_t>(box->Kind - 1)];
}

void TInterfaceSheet::FillCommon(TSettingsPage& page, TQXPort& port) {
  // The page now matches the port, so there is nothing left for CommitPending to write. Calling
  // CheckBoxFilterChange directly applies the panel height and range-row visibility that the
  // blocked setChecked would not.
  page.Typed = false;
  SetChecked(page.Filter, port.FilterActive.load());
  CheckBoxFilterChange(page.Filter);
  SetEditText(page.EditA, HashNumber(port.FilterLow.load()));
  SetEditText(page.EditB, HashNumber(port.FilterHigh.load()));
}

// Requires the pages to be built, since Pages is indexed without a check. It does nothing unless
// the selected port is a TComPort.
void TInterfaceSheet::ComPortSettingUpdate() {
  auto* p = dynamic_cast<TComPort*>(SelectedPort());
  if (!p) return;
  TSettingsPage& page = Pages[PortKindCom - 1];
  SetChecked(page.Enabled, !p->Disabled);
  SetPortPropertiesEnabledDisabled(page.Enabled, !p->Disabled);
  SetComboText(ComboBoxPort, p->PortName);
  SetComboText(ComboBoxBaudrate, std::to_string(p->BaudRate));
  // 7 data bits show item 0 and 8 show item 1; any other value shows nothing and is kept on
  // write-back.
  SetIndex(ComboBoxDatenbit, p->DataBits == 7 || p->DataBits == 8 ? p->DataBits - 7 : -1);
  int parity = -1;
  // A parity character not in kParities leaves the index at -1.
  for (int i = 0; i < 5; ++i) {
    if (p->Parity == kParities[i]) parity = i;
  }
  SetIndex(ComboBoxParity, parity);
  // A stored 0 shows the first item ("1") and a stored 2 the second ("2"). Other values leave the
  // box empty.
  SetIndex(ComboBoxStoppbit, p->StopBits == 0 || p->StopBits == 2 ? p->StopBits / 2 : -1);
  FillCommon(page, *p);
}

// Fills the UDP page, the same way as the other kinds: enabled state first, then the fields, then
// the filter range.
void TInterfaceSheet::UDPSettingUpdate() {
  auto* p = dynamic_cast<TUDPPort*>(SelectedPort());
  if (!p) return;
  TSettingsPage& page = Pages[PortKindUDP - 1];
  SetChecked(page.Enabled, !p->Disabled);
  SetPortPropertiesEnabledDisabled(page.Enabled, !p->Disabled);
  SetComboText(ComboBoxUDPLocalIP, p->LocalIp);
  SetEditText(EditUDPLocalPort, p->LocalPort);
  SetComboText(ComboBoxUDPClientIP, p->ClientIp);
  SetEditText(EditUDPClientPort, p->ClientPort);
  FillCommon(page, *p);
}

void TInterfaceSheet::URLSettingUpdate() {
  auto* p = dynamic_cast<TURLPort*>(SelectedPort());
  if (!p) return;
  TSettingsPage& page = Pages[PortKindURL - 1];
  SetChecked(page.Enabled, !p->Disabled);
  SetPortPropertiesEnabledDisabled(page.Enabled, !p->Disabled);
  SetEditText(EditBoxURL, p->Url);
  SetComboText(ComboBoxTimeout, std::to_string(p->Timeout));
  SetEditText(EditBoxUser, p->UserName);
  SetEditText(EditBoxPasswort, p->Password);
  FillCommon(page, *p);
}

void TInterfaceSheet::TCPServerSettingUpdate() {
  auto* p = dynamic_cast<TTCPServer*>(SelectedPort());
  if (!p) return;
  TSettingsPage& page = Pages[PortKindTCPServer - 1];
  SetChecked(page.Enabled, !p->Disabled);
  SetPortPropertiesEnabledDisabled(page.Enabled, !p->Disabled);
  SetComboText(ComboBoxTCPServerLocalIP, p->ListenIp);
  SetEditText(EditTCPServerLocalPort, p->ListenPort);
  FillCommon(page, *p);
}

// The TCP client page adds the reconnect checkbox to the address fields.
void TInterfaceSheet::TCPConnSettingUpdate() {
  auto* p = dynamic_cast<TTCPConnection*>(SelectedPort());
  if (!p) return;
  TSettingsPage& page = Pages[PortKindTCPConn - 1];
  SetChecked(page.Enabled, !p->Disabled);
  SetPortPropertiesEnabledDisabled(page.Enabled, !p->Disabled);
  SetComboText(ComboBoxTCPConnLocalIP, p->LocalIp);
  SetEditText(EditTCPConnLocalPort, p->LocalPort);
  SetComboText(ComboBoxTCPConnClientIP, p->ClientIp);
  SetEditText(EditTCPConnClientPort, p->ClientPort);
  SetChecked(CheckBoxAutoReconnect, p->AutoReconnect);
  FillCommon(page, *p);
}

// ---- writing a page back ------------------------------------------------------

void TInterfaceSheet::BeforeWriteBack(TQXPort& port) {
  if (TSettingsPage* page = SelectedPage()) page->Typed = false;
  port.HideStatusLight();
  ForgetConnectFailure(TPortBox::SelectedBox);
}

// The selected box redraws its text so that it shows the values just stored.
void TInterfaceSheet::AfterWriteBack() {
  if (TPortBox::SelectedBox) TPortBox::SelectedBox->UpdateText();
}

// Writes every COM field at once, whichever field finished. The port name is taken exactly as
// typed.
void TInterfaceSheet::ComboBoxPortEditingDone() {
  auto* p = dynamic_cast<TComPort*>(SelectedPort());
  if (!p) return;
  BeforeWriteBack(*p);
  p->PortName = S(ComboBoxPort->currentText());
  // An unreadable baud text keeps the old rate, and a negative one is stored positive.
  ReadPositive(ComboBoxBaudrate, p->BaudRate);
  // Index -1 (an unlisted value) leaves the field unchanged. For example, picking the parity item
  // at index 1 stores kParities[1].
  if (const int i = ComboBoxDatenbit->currentIndex(); i >= 0) p->DataBits = i == 0 ? 7 : 8;
  if (const int i = ComboBoxParity->currentIndex(); i >= 0 && i < 5) p->Parity = kParities[i];
  if (const int i = ComboBoxStoppbit->currentIndex(); i >= 0) p->StopBits = i == 0 ? 0 : 2;
  AfterWriteBack();
}

void TInterfaceSheet::ParamsUDPPortEditingDone() {
  auto* p = dynamic_cast<TUDPPort*>(SelectedPort());
  if (!p) return;
  BeforeWriteBack(*p);
  p->LocalIp = S(ComboBoxUDPLocalIP->currentText());
  p->LocalPort = S(EditUDPLocalPort->text());
  p->ClientIp = S(ComboBoxUDPClientIP->currentText());
  p->ClientPort = S(EditUDPClientPort->text());
  AfterWriteBack();
}

void TInterfaceSheet::ParamsURLPortEditingDone() {
  auto* p = dynamic_cast<TURLPort*>(SelectedPort());
  if (!p) return;
  BeforeWriteBack(*p);
  p->Url = S(EditBoxURL->text());
  ReadPositive(ComboBoxTimeout, p->Timeout);
  p->UserName = S(EditBoxUser->text());
  p->Password = S(EditBoxPasswort->text());
  AfterWriteBack();
}

void TInterfaceSheet::ParamsTCPServerEditingDone() {
  auto* p = dynamic_cast<TTCPServer*>(SelectedPort());
  if (!p) return;
  BeforeWriteBack(*p);
  p->ListenIp = S(ComboBoxTCPServerLocalIP->currentText());
  p->ListenPort = S(EditTCPServerLocalPort->text());
  AfterWriteBack();
}

void TInterfaceSheet::ParamsTCPConnEditingDone() {
  auto* p = dynamic_cast<TTCPConnection*>(SelectedPort());
  if (!p) return;
  BeforeWriteBack(*p);
  p->LocalIp = S(ComboBoxTCPConnLocalIP->currentText());
  p->LocalPort = S(EditTCPConnLocalPort->text());
  p->ClientIp = S(ComboBoxTCPConnClientIP->currentText());
  p->ClientPort = S(EditTCPConnClientPort->text());
  p->AutoReconnect = CheckBoxAutoReconnect->isChecked();
  AfterWriteBack();
}

// ---- enable, filter and range ---------------------------------------------------

TInterfaceSheet::TSettingsPage* TInterfaceSheet::PageOf(const QWidget* control) {
  for (TSettingsPage& p : Pages) {
    if (control == p.Enabled || control == p.Filter || control == p.EditA || control == p.EditB)
      return &p;
  }
  return nullptr;
}

void TInterfaceSheet::CheckBoxEnabledChange(QCheckBox* sender) {
  // Without a selected port only the page's controls change.
  if (TQXPort* p = SelectedPort()) p->SetDisabled(!sender->isChecked());
  SetPortPropertiesEnabledDisabled(sender, sender->isChecked());
}

// Enables or disables the selected box's children and every sibling of the checkbox in its panel,
// which includes the fields, the filter and the range rows. The checkbox itself stays usable so
// the port can be turned back on. The address panel has another parent and is not touched.
void TInterfaceSheet::SetPortPropertiesEnabledDisabled(QCheckBox* sender, bool enabled) {
  SetChildrenEnabled(TPortBox::SelectedBox, enabled);
  if (!sender || !sender->parentWidget()) return;
  for (QObject* o : sender->parentWidget()->children()) {
    auto* w = qobject_cast<QWidget*>(o);
    if (w && w != sender) w->setEnabled(enabled);
  }
}

// Stores the filter flag, sets the panel to base height plus 74 while on or to base height while
// off, and shows or hides the range rows to match.
void TInterfaceSheet::CheckBoxFilterChange(QCheckBox* sender) {
  TSettingsPage* page = PageOf(sender);
  if (!page) return;
  const bool on = sender->isChecked();
  if (TQXPort* p = SelectedPort()) p->FilterActive.store(on);
  SetPanelHeight(*page, page->BaseHeight + (on ? kRangeRowsHeight : 0));
  for (QWidget* w : page->RangeRow) w->setVisible(on);
  AfterWriteBack();
}

// Unreadable text gives 1, and values are clamped to 1..999. For example, "1200" becomes 999.
int32_t TInterfaceSheet::RangeBound(const QString& text) {
  bool ok = false;
  int32_t v = TextToInt(S(text), ok);
  if (!ok) return 1;
  if (v < 1) v = 1;  // only digits can be typed: 0 is the only value below 1
  if (v > 999) v = 999;
  return v;
}

namespace {
// Any edit other than EditA sets the upper bound. Without a port nothing is stored, though the
// edit still shows the clamped value.
void StoreRange(TInterfaceSheet::TSettingsPage& page, QLineEdit* edit, int32_t v, TQXPort* port) {
  if (!port) return;
  if (edit == page.EditA)
    port->FilterLow.store(v);
  else
    port->FilterHigh.store(v);
}
}  // namespace

// On Return the edit keeps its focus, so the number is shown bare. EditExit adds the "#" later.
void TInterfaceSheet::EditEditingDone(QLineEdit* edit) {
  TSettingsPage* page = PageOf(edit);
  if (!page) return;
  const int32_t v = RangeBound(edit->text());
  SetEditText(edit, std::to_string(v));
  StoreRange(*page, edit, v, SelectedPort());
  AfterWriteBack();
}

// On leaving, the edit shows the clamped value with "#". For example, a typed "0" becomes "#1" and
// is stored as 1.
void TInterfaceSheet::EditExit(QLineEdit* edit) {
  TSettingsPage* page = PageOf(edit);
  if (!page) return;
  const int32_t v = RangeBound(edit->text());
  SetEditText(edit, HashNumber(v));
  StoreRange(*page, edit, v, SelectedPort());
  AfterWriteBack();
}

// Strips the "#" when focus comes in, so only digits are edited: "#999" becomes "999".
void TInterfaceSheet::EditEnter(QLineEdit* edit) {
  if (edit->text().startsWith('#')) {
    const QSignalBlocker block(edit);
    edit->setText(edit->text().mid(1));
  }
}

// Returns the list index to step to, or -1 for no step. "Down" means the next index or the next
// larger number. From listed "9600" (index 6) down goes to index 7; from index 0 up gives -1. An
// unlisted "10000" steps down to "14400" or up to "9600", the nearest listed value on that side.
// "-5000" counts as 5000, and any item that is not a number ends the search.
int TInterfaceSheet::WheelStepTarget(const QStringList& items, const QString& shown, bool down) {
  const int n = static_cast<int>(items.size());
  if (const int i = static_cast<int>(items.indexOf(shown)); i >= 0) {
    const int next = down ? i + 1 : i - 1;
    return next >= 0 && next < n ? next : -1;
  }
  // A number between listed numbers: the neighbour on that side.
  bool ok = false;
  int64_t value = TextToInt(S(shown.trimmed()), ok);
  if (!ok) return -1;
  value = value < 0 ? -value : value;
  int target = -1;
  int64_t best = 0;
  for (int i = 0; i < n; ++i) {
    bool itemOk = false;
    const int64_t v = TextToInt(S(items[i]), itemOk);
    if (!itemOk) return -1;  // not a list of numbers
    const bool beyond = down ? v > value : v < value;
    if (beyond && (target < 0 || (down ? v < best : v > best))) {
      target = i;
      best = v;
    }
  }
  return target;
}

// The baud and time-out lists show a negative number as positive once confirmed, so stepping and
// the list's mark start from that value.
QString TInterfaceSheet::ConfirmedText(const QComboBox* box) const {
  const QString text = box->currentText();
  return box == ComboBoxBaudrate || box == ComboBoxTimeout ? PositiveText(text) : text;
}

// The item list is copied so that WheelStepTarget can work on plain strings. An unreadable or
// end-of-list text leaves the box as it is.
void TInterfaceSheet::StepList(QComboBox* box, bool down) {
  QStringList items;
  for (int i = 0; i < box->count(); ++i) items << box->itemText(i);
  const int target = WheelStepTarget(items, box->currentText(), down);
  if (target < 0) return;  // nothing to step to: the text stays
  {
    const QSignalBlocker block(box);
    box->setCurrentIndex(target);
    box->setEditText(items[target]);
  }
  // Emitted after the blocker's scope has ended, so the connected write-back runs exactly as for
  // an item the user picked.
  emit box->activated(target);  // written back as a picked item is
}

bool TInterfaceSheet::eventFilter(QObject* watched, QEvent* event) {
  if (auto* box = qobject_cast<QComboBox*>(watched)) {
    switch (event->type()) {
      case QEvent::Wheel: {
        // Wheels without focus pass on, so the page scrolls as usual. A negative delta (toward the
        // user) steps down the list.
        const int delta = static_cast<QWheelEvent*>(event)->angleDelta().y();
        if (!box->hasFocus() || delta == 0) return false;
        StepList(box, delta < 0);
        event->accept();
        return true;
      }
      case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        const int k = key->key();
        const Qt::KeyboardModifiers mods = key->modifiers();
        if (k == Qt::Key_F4 || (k == Qt::Key_Down && (mods & Qt::AltModifier))) {
          // The list about to open marks the value shown, not an earlier one.
          FollowText(box, ConfirmedText(box));
          // Returning false lets the box open its popup after the position has been corrected.
          return false;
        }
        // The keys with which the box steps through its list (Ctrl+arrow is
        // the edit's) step as the wheel does, from the text shown.
        const bool arrow = (k == Qt::Key_Up || k == Qt::Key_Down) && !(mods & Qt::ControlModifier);
        if (arrow || k == Qt::Key_PageUp || k == Qt::Key_PageDown) {
          StepList(box, k == Qt::Key_Down || k == Qt::Key_PageDown);
          // Consuming the key keeps the box's own stepping, which would start from the stale list
          // position.
          return true;
        }
        return false;
      }
      case QEvent::MouseButtonPress:
        FollowText(box, ConfirmedText(box));
        return false;
      default:
        return false;
    }
  }
  // From here on, only the range edits of a page are handled; other line edits pass through.
  auto* edit = qobject_cast<QLineEdit*>(watched);
  if (edit && PageOf(edit)) {
    switch (event->type()) {
      case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
          // Return and Enter apply the value, and the key is consumed so it goes no further.
          EditEditingDone(edit);
          return true;
        }
        // Only digits are typed (and Backspace erases); keys that move the
        // caret, select or delete act as in any field. Pasting would type
        // what the filter keeps out: no way of pasting puts anything in
        // (the keys here, the menu, the middle button and drops below).
        if (key->matches(QKeySequence::Paste)) return true;
        const QString t = key->text();
        // Keys without printable text, such as Backspace and the arrows, pass on, so editing and
        // caret moves still work.
        const bool typed = !t.isEmpty() && t.at(0).isPrint();
        if (!typed) return false;
        const bool digit = t.size() == 1 && t[0] >= '0' && t[0] <= '9';
        // "7" passes, while "a", "-" and longer input texts are dropped.
        return !digit;  // every other character is dropped
      }
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
        // The middle button pastes the X selection.
        return static_cast<QMouseEvent*>(event)->button() == Qt::MiddleButton;
      case QEvent::ContextMenu: {
        // The edit's own menu, its paste grey (the item's text is the
        // toolkit's own, in the toolkit's language, its keys after a tab).
        QMenu* menu = edit->createStandardContextMenu();
        // The toolkit's own translation of the entry is used, so the greying works in any
        // language. Text after a tab (the shortcut) is left out of the comparison.
        const QString paste = QLineEdit::tr("&Paste");
        for (QAction* a : menu->actions()) {
          if (a->text().section('\t', 0, 0) == paste) a->setEnabled(false);
        }
        // The menu deletes itself when closed, so no owner is needed after popup.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(static_cast<QContextMenuEvent*>(event)->globalPos());
        return true;
      }
      case QEvent::FocusIn:
        EditEnter(edit);
        break;
      case QEvent::FocusOut:
        // A menu over the edit (its own) does not leave it: its items act
        // on the text and selection as they are.
        if (static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) EditExit(edit);
        break;
      default:
        break;
    }
    return false;
  }
  // The content's height, less a margin at top and bottom, becomes the box column's height. The
  // scroll area follows, and the boxes are refitted to the new height.
  if (watched == Background->widget() && event->type() == QEvent::Resize) {
    // The column keeps its margin to the page's bottom edge.
    PanelPB->resize(PanelPB->width(),
                    std::max(0, Background->widget()->height() - 2 * kColumnMargin));
    ScrollBoxPB->setGeometry(PanelPB->rect());
    FitBoxColumn();
    return false;
  }
  if (watched == NotebookPorts) {
    if (event->type() == QEvent::Show || event->type() == QEvent::Hide) PlaceConnectMessage();
    return false;
  }
  // Only a press on the background itself deselects: one that a label, a
  // settings panel or a box passed on to its parent does not.
  if (event->type() == QEvent::MouseButtonPress) {
    auto* w = static_cast<QWidget*>(watched);
    const QPoint pos = static_cast<QMouseEvent*>(event)->position().toPoint();
    QWidget* hit = w->childAt(pos);
    // A press on Frame itself, between or below the boxes, also counts as background.
    if (!hit || hit == Frame) BackgroundClick();
  }
  return false;
}

// Keeps Background filling the whole page, since it is a plain child and not in a layout.
void TInterfaceSheet::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  Background->setGeometry(rect());
}

// The width a vertical bar takes: the style's bar extent, plus its spacing where the style frames
// only the contents.
int TInterfaceSheet::ScrollBarRoom() const {
  const QStyle* style = ScrollBoxPB->style();
  int room = style->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, ScrollBoxPB);
  if (style->styleHint(QStyle::SH_ScrollView_FrameOnlyAroundContents, nullptr, ScrollBoxPB))
    room += style->pixelMetric(QStyle::PM_ScrollView_ScrollBarSpacing, nullptr, ScrollBoxPB);
  return room;
}

// fitting_ makes a nested call return at once. For a style whose bar takes 15 px, a column of 352
// gives boxes 337 px wide while the bar shows.
void TInterfaceSheet::FitBoxColumn() {
  if (fitting_) return;
  fitting_ = true;
  // The bar is ours to show rather than the scroll area's: the boxes must
  // know their width before they are laid out. A second round covers
  // reasons that wrap into more lines in narrower boxes.
  for (int round = 0; round < 2; ++round) {
    // The bar shows only when the stacked boxes are taller than the visible area.
    const bool bar = Frame->height() > ScrollBoxPB->height();
    ScrollBoxPB->setVerticalScrollBarPolicy(bar ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    boxWidth_ = PanelPB->width() - (bar ? ScrollBarRoom() : 0);
    Frame->resize(boxWidth_, Frame->height());
    bool changed = false;
    // Each box is fitted even after one has changed; the || keeps FitWidth's call from being
    // skipped.
    for (TPortBox* box : TPortBox::PortBoxList) changed = box->FitWidth(boxWidth_) || changed;
    if (!changed) break;
    // Restacking after a width change may change Frame's height, which the second round checks
    // against the bar again.
    TPortBox::StackBoxes();
  }
  fitting_ = false;
}

// Before the project is closed or left, applies what was typed but not yet confirmed on the
// selected page. The range edits come first, and then the whole page if it is marked as typed.
void TInterfaceSheet::CommitPending() {
  TSettingsPage* page = SelectedPage();
  if (!page || !SelectedPort()) return;
  for (QLineEdit* range : {page->EditA, page->EditB}) {
    // isModified is set only by typing, so untouched range edits are skipped.
    if (!range->isModified()) continue;
    if (range->hasFocus())
      EditEditingDone(range);  // as Return: the bare number while it is edited
    else
      EditExit(range);
  }
  if (page->Typed) (this->*page->WriteBack)();
}

// A press on the empty background deselects the selected box.
void TInterfaceSheet::BackgroundClick() {
  TPortBox::Deselect();
}

// Lists every enabled, unconnected port that has an error text. Each line is title, info and
// error, joined by two spaces. The list replaces any earlier one.
void TInterfaceSheet::ShowConnectFailed() {
  failedPorts_.clear();
  for (const TPortBox* box : TPortBox::PortBoxList) {
    const TQXPort* p = box->Port;
    if (!p || p->Disabled || p->Connected.load() || p->LastErrorText.empty()) continue;
    failedPorts_.push_back({box, box->TitleLabel->text() + "  " + box->InfoLabel->text() + "  " +
                                     Q(p->LastErrorText)});
  }
  ShowFailedPorts();
}

// Removes the first line for the box. A box with no line leaves the message unchanged, so nothing
// is redrawn.
void TInterfaceSheet::ForgetConnectFailure(const TPortBox* box) {
  const auto it = std::find_if(failedPorts_.begin(), failedPorts_.end(),
                               [box](const TFailedPort& f) { return f.Box == box; });
  if (it == failedPorts_.end()) return;
  failedPorts_.erase(it);
  ShowFailedPorts();
}

// With no lines left, the message is hidden and cleared. Otherwise its height follows the wrapped
// text, at least 40 px.
void TInterfaceSheet::ShowFailedPorts() {
  if (failedPorts_.empty()) {
    HideConnectMessage();
    return;
  }
  QString text = Tr("uinterfacesheet.sconnectfailed",
                    "Verbindung fehlgeschlagen. Diese Schnittstellen lie\xC3\x9F"
                    "en sich nicht \xC3\xB6"
                    "ffnen:");
  for (const TFailedPort& f : failedPorts_) text += "\n" + f.Line;
  ConnectMessage->setText(text);
  const int h = ConnectMessage->heightForWidth(ConnectMessage->width());
  ConnectMessage->resize(ConnectMessage->width(), std::max(h, 40));
  PlaceConnectMessage();
  ConnectMessage->show();
  ConnectMessage->raise();
}

// Below the visible settings panel with an 8 px gap, or at the notebook's top while the notebook
// is hidden or the pages are not built. For example, the COM page with its filter off gives 16 +
// 270 + 8 = 294.
void TInterfaceSheet::PlaceConnectMessage() {
  int top = NotebookPorts->y();
  const int page = NotebookPorts->currentIndex();
  if (pagesBuilt_ && !NotebookPorts->isHidden() && page >= 0 &&
      page < static_cast<int>(Pages.size()))
    top += Pages[static_cast<size_t>(page)].Panel->height() + 8;
  ConnectMessage->move(ConnectMessage->x(), top);
}

// Clearing the list too means a later ForgetConnectFailure finds nothing and the message stays
// hidden.
void TInterfaceSheet::HideConnectMessage() {
  failedPorts_.clear();
  ConnectMessage->hide();
  ConnectMessage->clear();
}

void TInterfaceSheet::InterfDeleteMarked() {
  TPortBox::DeleteSelected();
}

// Keyed captions are retranslated. The parity items are not keyed and are refilled with their
// choice kept, and the boxes redraw in the new language.
void TInterfaceSheet::LangUpdate() {
  RetranslateKeyed(this);
  if (pagesBuilt_) FillParityItems();
  TPortBox::LangUpdateAll();
}

}  // namespace qx
