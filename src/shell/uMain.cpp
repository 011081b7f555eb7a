/*
 * Builds and lays out the program's main window: a menu strip with the file buttons, the tab strip
 * area and the connection state, a stack of five ribbon pages, and the two small bars shown in
 * full window and full screen. The constructor creates the widgets, then BuildRibbon, ShowState,
 * Arrange and UpdateMinimumSize; Arrange runs again on every resize and places everything from the
 * window's current width and height. Ribbon handlers forward to global objects (Terminal,
 * FileHandling, WindowMode, Cons, Term, PortList and others) and check each for null at click
 * time, so a click before start-up has created one does nothing. Keys no control took are routed
 * to the run sheet, and an event filter keeps the side panels stacked under a visible mode bar.
 */
#include "shell/uMain.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QPainter>

#include "channels/uComPort.h"
#include "channels/uQXPorts.h"
#include "channels/uTCPConnectionPort.h"
#include "channels/uTCPServerPort.h"
#include "channels/uUDPPort.h"
#include "channels/uURLPort.h"
#include "editing/uChannelTable.h"
#include "editing/uPropertyEditor.h"
#include "editing/uQXControls.h"
#include "editing/uSendAnim.h"
#include "editing/uSheet.h"
#include "editing/uSheetBckgnd.h"
#include "formula/UCalculate.h"
#include "formula/uMemFunctions.h"
#include "foundation/drawing/uGraphicsUtilQt.h"
#include "foundation/uSettingLoader.h"
#include "foundation/uStrSearch.h"
#include "shell/EmbeddedModalForm.h"
#include "shell/uAbout.h"
#include "shell/uConsoleSheet.h"
#include "shell/uFileHandling.h"
#include "shell/uGlobalSettingsForm.h"
#include "shell/uInterfaceSheet.h"
#include "shell/uLangUpdate.h"
#include "shell/uPortBox.h"
#include "shell/uRunSheet.h"
#include "shell/uStatusFrame.h"
#include "shell/uTerminalSheet.h"
#include "shell/uWindowMode.h"
#include "widgets/IconButton.h"
#include "widgets/uFocusHandOver.h"
#include "widgets/uLangStrings.h"
#include "widgets/uRibbonButton.h"
#include "widgets/uTabBar.h"

// The icon lives in this static library: registered explicitly.
static void InitIconResource() {
  // Kept outside namespace qx because Q_INIT_RESOURCE cannot be used inside a namespace.
  Q_INIT_RESOURCE(icons);
}

namespace qx {

// The one main window; the destructor clears it only while it still points at that instance.
TMainForm* MainForm = nullptr;

QIcon ProgramIcon() {
  // Registers the resource before any ":/icons" path below is read.
  InitIconResource();
  // The sizes a window's icon is drawn at (title bar, task bar, window
  // list); larger views take the installed icon of the desktop entry. Each
  // picture is read as it is added, so no more than these at start-up.
  QIcon icon;
  // For size 16 this adds ":/icons/quillex-16.png" as the 16 x 16 picture, and so on for each
  // listed size.
  for (const int size : {16, 22, 24, 32, 48, 64})
    icon.addFile(QStringLiteral(":/icons/quillex-%1.png").arg(size), QSize(size, size));
  return icon;
}

namespace {

constexpr TColor kRibbonColor = 0xF0E9E3;
constexpr TColor kRibbonPageColor = 0xFCF5EF;
// The strip's 30 pixel top row plus the 90 pixel ribbon stack that Arrange places at y 30, plus
// one row.
constexpr int kMenueHeight = 121;
// The menu strip's top row, right to left: the gear, the heartbeat 36
// pixels from the right edge, the connection state a few pixels left of it,
// then the tab strip from the file buttons up to the connection state.
constexpr int kAliveRight = 36;
constexpr int kStatusWidth = 100;
// 36 + 4 + 100 = 140: the status box's left edge lies 140 pixels from the window's right edge, its
// right edge 40 pixels from it, 4 pixels left of the heartbeat.
constexpr int kStatusRight = kAliveRight + 4 + kStatusWidth;
constexpr int kTabStripLeft = 120;
// 141 pixels: the tab strip ends one pixel left of the status box, whose left edge is 140 pixels
// from the right edge.
constexpr int kTabStripRightGap = kStatusRight + 1;
// Space kept right of the widest ribbon page when UpdateMinimumSize computes the minimum width.
constexpr int kRibbonMargin = 4;
// The window's minimum height; only the minimum width depends on content.
constexpr int kMinimumHeight = 400;

// Without auto fill the palette's Window colour is never painted and the parent shows through; the
// palette is copied, changed and set back.
void FillColor(QWidget* w, TColor c) {
  w->setAutoFillBackground(true);
  QPalette pal = w->palette();
  pal.setColor(QPalette::Window, ColorToQColor(c));
  w->setPalette(pal);
}

// A labelled group of the ribbon: a frame with its caption along the bottom.
QWidget* RibbonGroup(QWidget* page, int x, int width, const char* key, const char* german) {
  auto* g = new QWidget(page);
  g->setGeometry(x, 0, width, 88);
  auto* label = NewKeyed<QLabel>(g, key, german);
  label->setAlignment(Qt::AlignCenter);
  label->setGeometry(0, 70, width, 16);
  QPalette pal = label->palette();
  pal.setColor(QPalette::WindowText, ColorToQColor(0x606060));
  label->setPalette(pal);
  auto* line = new QWidget(page);  // separator after the group
  line->setGeometry(x + width + 2, 6, 1, 76);
  FillColor(line, 0xD0C8C0);
  return g;
}

// Plain caption, not looked up through Tr; used for fixed captions such as ">" and "...".
TRibbonButton* RibbonButton(QWidget* group, int x, int y, int w, int h, const QString& caption) {
  auto* b = new TRibbonButton(group);
  b->setGeometry(x, y, w, h);
  b->SetCustomColor(kRibbonColor);
  b->SetAlignHorz(true);
  b->SetTextCentreAligned(true);
  b->SetCaption(caption);
  return b;
}

// Keyed variant: the caption comes from Tr on key and german, and the key is kept on the button
// with KeepTextKey.
TRibbonButton* RibbonButton(QWidget* group, int x, int y, int w, int h, const char* key,
                            const char* german) {
  TRibbonButton* b = RibbonButton(group, x, y, w, h, Tr(key, german));
  KeepTextKey(b, key);
  return b;
}

// Declared here because the constructor uses it and its definition comes later in this file.
QImage MenuPicture(int kind);

// Labels of the ribbon groups are always 16 pixels high; only position and width vary.
QLabel* SmallLabel(QWidget* parent, int x, int y, int w, const char* key, const char* german) {
  auto* l = NewKeyed<QLabel>(parent, key, german);
  l->setGeometry(x, y, w, 16);
  return l;
}

}  // namespace

// Takes the part from the first '#' of the text cut by Utf8Left at 255; "#1F10;" gives frame
// "#1F10;" and evaluate true, "x/#1F10;" gives "#1F10;" with evaluate false because a '/' stands
// right before the '#', and text without '#' clears frame, sets evaluate false and returns false.
bool ReceiveTestFrame(std::string_view text, std::string& frame, bool& evaluate) {
  const std::string cut = Utf8Left(text, 255);
  const size_t hash = cut.find('#');
  if (hash == std::string::npos) {
    frame.clear();
    evaluate = false;
    return false;
  }
  // Everything from the '#' to the end of the cut text is kept, the '#' included.
  frame = cut.substr(hash);
  // A '#' at position 0 has no character before it, so the frame is always evaluated then.
  evaluate = !(hash > 0 && cut[hash - 1] == '/');
  return true;
}

TMainForm::TMainForm() {
  // Steps run in order: icon buttons and pages first, because BuildRibbon wires them; BuildRibbon
  // before ShowState, which enables the Settings and About actions it makes; the mode bars before
  // Arrange, which moves them.
  setWindowTitle("Quillex");
  // Every window of the program, dialogs too, shows it.
  QApplication::setWindowIcon(ProgramIcon());
  resize(1200, 800);
  FillColor(this, kRibbonPageColor);

  Menue = new QWidget(this);
  FillColor(Menue, 0xE8E0D8);
  // Each file button is a child of the menu strip; its caption is looked up with the given key and
  // the key kept for it.
  auto icon = [this](const char* key, const char* hint) {
    auto* b = new TIconButton(Menue);
    b->SetCaption(Tr(key, hint));
    KeepTextKey(b, key);
    return b;
  };
  IconButtonNeu = icon("umain.iconbuttonneu", "Neu");
  IconButtonOeffnen = icon("umain.iconbuttonoeffnen",
                           "\xC3\x96"
                           "ffnen");
  IconButtonSaveAs = icon("umain.iconbuttonsaveas", "Speichern unter...");
  IconButtonSave = icon("umain.iconbuttonsave", "Speichern");
  IconButtonExtras = icon("umain.iconbuttonextras", "Extras");
  // kind runs 0 to 4 in the order of the list, matching MenuPicture's cases new, open, save as,
  // save, extras.
  int kind = 0;
  for (TIconButton* b :
       {IconButtonNeu, IconButtonOeffnen, IconButtonSaveAs, IconButtonSave, IconButtonExtras})
    b->SetPicture(MenuPicture(kind++));

  // Stack order is Run, Edit, Console, Terminal, Interface, indices 0 to 4.
  MenueBar = new QStackedWidget(Menue);
  // Created without parent; addWidget on the stacked widget reparents each page.
  PageRun = new QWidget;
  PageEdit = new QWidget;
  PageConsole = new QWidget;
  PageTerm = new QWidget;
  PageInterface = new QWidget;
  for (QWidget* p : {PageRun, PageEdit, PageConsole, PageTerm, PageInterface}) {
    FillColor(p, kRibbonPageColor);
    MenueBar->addWidget(p);
  }

  ConnectStatus3 = new QWidget(Menue);
  StatusLabel = new QLabel(ConnectStatus3);
  StatusLabel->setAlignment(Qt::AlignCenter);
  // 100 x 22 matches kStatusWidth and the 22 pixel height Arrange gives the status box.
  StatusLabel->setGeometry(0, 0, 100, 22);
  // Stays hidden until ShowState shows it for StateConnected.
  Alive = new QWidget(Menue);
  Alive->hide();

  // Holds the sheet pages; Arrange stretches each of its widget children to its whole area.
  Panel1 = new QWidget(this);
  PanelProperties = new QWidget(this);
  PanelProperties->hide();
  // The listing's colour, where the bar of a mode keeps the listing off.
  FillColor(PanelProperties, 0xF0F0F0);
  // Tab keeps to the panel's rows: past its last row it would reach the
  // ribbon's "Entfernen", which the next Enter clicks.
  SetTabRing(PanelProperties);
  // Hidden until shown by the channel table's code; Arrange places it at the right edge, 400
  // pixels wide.
  PanelChannelArea = new QWidget(this);
  PanelChannelArea->setAutoFillBackground(true);
  PanelChannelArea->hide();

  BuildRibbon();
  ShowState(StateDisconnected);
  // Both panels report their restacking to eventFilter below.
  for (QWidget* panel : {PanelProperties, PanelChannelArea}) panel->installEventFilter(this);

  // Created stopped; only SetRunTimersEnabled starts them, and each tick reaches Terminal only
  // while it exists.
  DisplayTimer.setInterval(400);
  PollTimer.setInterval(100);
  connect(&DisplayTimer, &QTimer::timeout, this, [] {
    if (Terminal) Terminal->DisplayTimerTick();
  });
  connect(&PollTimer, &QTimer::timeout, this, [] {
    if (Terminal) Terminal->PollTimerTick();
  });
  Arrange();
  UpdateMinimumSize();
}

// Timers are stopped first so no tick reaches the terminal while the window is torn down.
TMainForm::~TMainForm() {
  DisplayTimer.stop();
  PollTimer.stop();
  TickSampler.stop();
  if (MainForm == this) MainForm = nullptr;
}

// The five pages are filled before BuildModeBars and the Extras menu; ShowState later needs
// MenuItem_Settings and MenuItem_About made here.
void TMainForm::BuildRibbon() {
  BuildRunRibbon();
  BuildEditRibbon();
  BuildConsoleRibbon();
  BuildTermRibbon();
  BuildInterfaceRibbon();
  BuildModeBars();
  Popup_Extras = new QMenu(this);
  // Right-aligns the menu under the button: x is the button's width minus the menu's size hint
  // width, y 2 pixels below its bottom.
  connect(IconButtonExtras, &TIconButton::clicked, this, [this] {
    Popup_Extras->popup(IconButtonExtras->mapToGlobal(
        QPoint(IconButtonExtras->width() - Popup_Extras->sizeHint().width(),
               IconButtonExtras->height() + 2)));
  });
  // Language names stay in their own language.
  QMenu* lang = Popup_Extras->addMenu(Tr("umain.menuitem_language", "Sprache"));
  KeepTextKey(lang, "umain.menuitem_language");
  // Each language entry passes its code to MenuItemLanguageClick, which sets the language and
  // saves the settings.
  lang->addAction("Deutsch", this, [] { MenuItemLanguageClick("de"); });
  lang->addAction("English", this, [] { MenuItemLanguageClick("en"); });
  lang->addAction("\xE4\xB8\xAD\xE6\x96\x87", this, [] { MenuItemLanguageClick("zh"); });
  // Kept as members so ShowState can enable both entries only while disconnected.
  MenuItem_Settings = Popup_Extras->addAction(Tr("umain.menuitem_settings", "Einstellungen"), this,
                                              [] { TFormGlobalSettings::ShowPage(); });
  MenuItem_About = Popup_Extras->addAction(Tr("umain.menuitem_about",
                                              "\xC3\x9C"
                                              "ber Quillex"),
                                           this, [] { TFormAbout::ShowPage(); });
  KeepTextKey(MenuItem_Settings, "umain.menuitem_settings");
  KeepTextKey(MenuItem_About, "umain.menuitem_about");
  // The file commands; FileHandling exists once start-up has run.
  connect(IconButtonNeu, &TIconButton::clicked, this, [] {
    if (FileHandling) FileHandling->New();
  });
  connect(IconButtonOeffnen, &TIconButton::clicked, this, [] {
    if (FileHandling) FileHandling->Open();
  });
  connect(IconButtonSaveAs, &TIconButton::clicked, this, [] {
    if (FileHandling) FileHandling->SaveAs();
  });
  connect(IconButtonSave, &TIconButton::clicked, this, [] {
    if (FileHandling) FileHandling->Save();
  });
}

// x is the left edge of the next group; each step is the group's width plus 6 (108 to 114, 250 to
// 256, 124 to 130).
void TMainForm::BuildRunRibbon() {
  int x = 4;
  QWidget* g = RibbonGroup(PageRun, x, 108, "umain.grpinterf", "Schnittstelle");
  ButtonConnect = RibbonButton(g, 4, 4, 100, 30, "umain.buttonconnect", "Verbinden");
  ButtonDisconnect = RibbonButton(g, 4, 37, 100, 30, "umain.buttondisconnect", "Trennen");
  connect(ButtonConnect, &TRibbonButton::clicked, this, [this] { ButtonConnectClick(); });
  connect(ButtonDisconnect, &TRibbonButton::clicked, this, [this] { ButtonDisconnectClick(); });
  x += 114;

  g = RibbonGroup(PageRun, x, 108, "umain.grpinstr", "Instrumente");
  ButtonValReset = RibbonButton(g, 4, 4, 100, 30, "umain.buttonvalreset",
                                "Werte l\xC3\xB6"
                                "schen");
  connect(ButtonValReset, &TRibbonButton::clicked, this, [this] { ButtonValResetClick(); });
  x += 114;

  g = RibbonGroup(PageRun, x, 250, "umain.grpmanual", "Manuelle Befehle");
  SmallLabel(g, 4, 8, 60, "umain.labelrecv", "Eingang");
  SmallLabel(g, 4, 40, 60, "umain.labelsend", "Ausgang");
  PanelRecvSimu = new QWidget(g);
  // A 4 pixel strip over the edit, the target of the animation BitBtnRecvSimuClick starts.
  PanelRecvSimu->setGeometry(64, 2, 150, 4);
  // Default test frames: one to receive, one to send.
  EditSimulateRecv = new QLineEdit("#1F10;", g);
  EditSimulateRecv->setGeometry(64, 6, 150, 24);
  // The send and receive buttons sit at x 218, right of the 150 pixel edits starting at 64.
  BitBtnRecvSimu = RibbonButton(g, 218, 4, 28, 28, ">");
  PanelSendSimu = new QWidget(g);
  PanelSendSimu->setGeometry(64, 34, 150, 4);
  EditSimulateSend = new QLineEdit("#25STest;", g);
  EditSimulateSend->setGeometry(64, 38, 150, 24);
  BitBtnSendSimu = RibbonButton(g, 218, 36, 28, 28, ">");
  connect(BitBtnRecvSimu, &TRibbonButton::clicked, this, [this] { BitBtnRecvSimuClick(); });
  connect(BitBtnSendSimu, &TRibbonButton::clicked, this, [this] { BitBtnSendSimuClick(); });
  // Enter in an edit runs its test and goes no further.
  connect(EditSimulateRecv, &QLineEdit::returnPressed, this, [this] { BitBtnRecvSimuClick(); });
  connect(EditSimulateSend, &QLineEdit::returnPressed, this, [this] { BitBtnSendSimuClick(); });
  x += 256;

  g = RibbonGroup(PageRun, x, 124, "umain.grpview", "Anzeige");
  CheckBoxCompileState = NewKeyed<QCheckBox>(g, "umain.checkboxcompilestate", "Kompilierstatus");
  CheckBoxCompileState->setGeometry(6, 10, 116, 22);
  // Checked at start, so compile states are shown until the user unticks it.
  CheckBoxCompileState->setChecked(true);
  connect(CheckBoxCompileState, &QCheckBox::toggled, this,
          [this] { CheckBoxCompileStateChange(); });
  x += 130;

  g = RibbonGroup(PageRun, x, 108, "umain.grpwindow", "Ansicht");
  // Both buttons do nothing while WindowMode is still null.
  ButtonFullWindow = RibbonButton(g, 4, 4, 100, 30, "umain.buttonfullwindow", "Vollfenster");
  ButtonFullScreen = RibbonButton(g, 4, 37, 100, 30, "umain.buttonfullscreen", "Vollbild");
  connect(ButtonFullWindow, &TRibbonButton::clicked, this, [] {
    if (WindowMode) WindowMode->FullWindowOn();
  });
  connect(ButtonFullScreen, &TRibbonButton::clicked, this, [] {
    if (WindowMode) WindowMode->FullScreenOn();
  });
  x += 114;

  g = RibbonGroup(PageRun, x, 180, "umain.grpmessages", "Meldungen");
  LabelNotifySendLoss = SmallLabel(g, 6, 6, 170, "umain.labelsendloss", "Paketverlust (Senden)");
  LabelNotifyRecvLoss = SmallLabel(g, 6, 26, 170, "umain.labelrecvloss", "Paketverlust (Empfang)");
  LabelNotifyConnLost = SmallLabel(g, 6, 46, 170, "umain.labelconnlost", "Verbindungsabbruch");
  // All three start greyed; SetLabelEnabled turns each on for its loss kind.
  for (QLabel* l : {LabelNotifySendLoss, LabelNotifyRecvLoss, LabelNotifyConnLost})
    l->setEnabled(false);
}

namespace {

// Pictures of the bar buttons, drawn for the 27 x 27 face of a 29 pixel icon
// button: connect, disconnect, back, close. Smoothed on a see-through
// ground, so their edges blend into the button's colour; on a transparent
// colour they would keep a fringe of it.
QImage BarPicture(int kind) {
  // Premultiplied ARGB cleared to transparent, so unpainted pixels stay see-through.
  QImage img(27, 27, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.scale(27.0 / 21.0, 27.0 / 21.0);  // drawn on a 21 pixel grid
  p.setPen(Qt::NoPen);
  switch (kind) {
    case 0:
      p.setBrush(ColorToQColor(0x3DA02E));
      p.drawPolygon(QPolygon({QPoint(5, 3), QPoint(17, 10), QPoint(5, 17)}));
      break;
    case 1:
      p.setBrush(ColorToQColor(0x2222BD));
      p.drawRect(5, 5, 11, 11);
      break;
    case 2:
      p.setPen(QPen(ColorToQColor(0x404040), 2));
      p.setBrush(Qt::NoBrush);
      p.drawRect(3, 5, 14, 11);
      p.drawLine(3, 8, 17, 8);
      break;
    default:
      p.setPen(QPen(ColorToQColor(0x404040), 2));
      p.drawLine(5, 5, 15, 15);
      p.drawLine(15, 5, 5, 15);
      break;
  }
  return img;
}

// Pictures of the menu strip's file buttons, drawn for the 27 x 27 face of a
// 29 pixel icon button: new, open, save as, save, extras. On a see-through
// ground, so no transparent colour can show anywhere.
QImage MenuPicture(int kind) {
  QImage img(27, 27, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  QPainter p(&img);
  const QColor outline = ColorToQColor(0x505050);
  // f is the fold size: page(5, 3, 16, 20) folds the corner between (15, 3) and (21, 9).
  auto page = [&](int x, int y, int w, int h) {
    // A sheet of paper with its top right corner folded.
    const int f = 6;
    p.setPen(outline);
    p.setBrush(Qt::white);
    p.drawPolygon(QPolygon({QPoint(x, y), QPoint(x + w - f, y), QPoint(x + w, y + f),
                            QPoint(x + w, y + h), QPoint(x, y + h)}));
    p.setBrush(ColorToQColor(0xD8D8D8));
    p.drawPolygon(QPolygon({QPoint(x + w - f, y), QPoint(x + w - f, y + f), QPoint(x + w, y + f)}));
  };
  auto disk = [&](int x, int y, int s) {
    // A floppy disk: blue body, white label, grey shutter.
    p.setPen(ColorToQColor(0x6E3A17));
    p.setBrush(ColorToQColor(0xB3702F));
    p.drawRect(x, y, s, s);
    p.setPen(Qt::NoPen);
    p.setBrush(ColorToQColor(0xC8C8C8));
    // The shutter spans the top third of the disk, 4 pixels in from each side.
    p.drawRect(x + 4, y + 1, s - 8, s / 3);
    p.setBrush(ColorToQColor(0xB3702F));
    p.drawRect(x + s - 8, y + 2, 2, s / 3 - 2);
    p.setBrush(Qt::white);
    p.drawRect(x + 3, y + s / 2 + 1, s - 5, s / 2 - 2);
    p.setPen(ColorToQColor(0xA0A0A0));
    // Label lines every 3 pixels, starting 4 below the label's top and stopping 2 above the disk's
    // bottom.
    for (int ly = y + s / 2 + 4; ly < y + s - 2; ly += 3) p.drawLine(x + 5, ly, x + s - 5, ly);
  };
  switch (kind) {
    case 0:  // new: a blank page with a star
      page(5, 3, 16, 20);
      p.setPen(ColorToQColor(0x00B4F0));
      p.drawLine(17, 14, 25, 22);
      p.drawLine(25, 14, 17, 22);
      p.drawLine(21, 13, 21, 23);
      p.drawLine(16, 18, 26, 18);
      break;
    case 1:  // open: a folder with its flap open
      p.setPen(ColorToQColor(0x1E6EA0));
      p.setBrush(ColorToQColor(0x3CAADC));
      p.drawPolygon(QPolygon({QPoint(2, 6), QPoint(9, 6), QPoint(11, 8), QPoint(22, 8),
                              QPoint(22, 22), QPoint(2, 22)}));
      p.setBrush(ColorToQColor(0x78D2F5));
      p.drawPolygon(QPolygon({QPoint(6, 12), QPoint(25, 12), QPoint(21, 22), QPoint(2, 22)}));
      break;
    case 2:  // save as: the disk with a pen
      disk(2, 2, 19);
      p.setPen(ColorToQColor(0x303030));
      p.setBrush(ColorToQColor(0x28A0F0));
      p.drawPolygon(QPolygon({QPoint(24, 12), QPoint(26, 14), QPoint(17, 23), QPoint(15, 21)}));
      p.setBrush(ColorToQColor(0x303030));
      p.drawPolygon(QPolygon({QPoint(15, 21), QPoint(17, 23), QPoint(13, 25)}));
      break;
    case 3:  // save: the disk
      disk(3, 3, 21);
      break;
    default: {  // extras: a gear
      p.setPen(Qt::NoPen);
      p.setBrush(ColorToQColor(0x606060));
      // Eight 5 x 6 teeth, each 6 to 12 pixels from the centre, turned 45 degrees apart about
      // (13.5, 13.5).
      p.translate(13.5, 13.5);
      for (int i = 0; i < 8; ++i) {
        p.drawRect(-2, -12, 5, 6);
        p.rotate(45);
      }
      // Undoes the rotation before the body, which is drawn in image coordinates.
      p.resetTransform();
      p.drawEllipse(QRect(5, 5, 18, 18));
      // Clear mode erases to transparent, which the alpha channel of the image keeps as a real
      // hole.
      p.setCompositionMode(QPainter::CompositionMode_Clear);  // the hole
      p.drawEllipse(QRect(10, 10, 8, 8));
      break;
    }
  }
  return img;
}

}  // namespace

// The bars are children of the window, not of the menu strip, so they can stay visible when the
// strip is hidden; 90 fits three 29 pixel buttons 30 apart, 119 fits four.
void TMainForm::BuildModeBars() {
  auto bar = [this](int width) {
    auto* w = new QWidget(this);
    w->resize(width, 29);
    FillColor(w, 0xE8E0D8);
    w->hide();
    return w;
  };
  auto button = [](QWidget* bar, int x, int kind, const char* key, const char* german) {
    auto* b = new TIconButton(bar);
    b->setGeometry(x, 0, 29, 29);
    b->SetPicture(BarPicture(kind));
    b->SetCaption(Tr(key, german));
    KeepTextKey(b, key);
    return b;
  };
  FullWindowMenu = bar(90);
  ButtonFWConnect = button(FullWindowMenu, 0, 0, "umain.buttonconnect", "Verbinden");
  ButtonFWDisconnect = button(FullWindowMenu, 30, 1, "umain.buttondisconnect", "Trennen");
  ButtonFWBack = button(FullWindowMenu, 60, 2, "umain.buttonnormalwindow", "Normale Ansicht");
  FullScreenMenu = bar(119);
  ButtonFSConnect = button(FullScreenMenu, 0, 0, "umain.buttonconnect", "Verbinden");
  ButtonFSDisconnect = button(FullScreenMenu, 30, 1, "umain.buttondisconnect", "Trennen");
  ButtonFSBack = button(FullScreenMenu, 60, 2, "umain.buttonnormalwindow", "Normale Ansicht");
  ButtonFSClose = button(FullScreenMenu, 90, 3, "ulangstrings.sschliessen",
                         "Schlie\xC3\x9F"
                         "en");
  for (TIconButton* b : {ButtonFWConnect, ButtonFSConnect}) {
    connect(b, &TIconButton::clicked, this, [this] {
      // With no TabBar yet the connect still runs, without the page change.
      if (TabBar) TabBar->SelectTab(0);  // the Run page compiles before the connect
      ButtonConnectClick();
    });
  }
  for (TIconButton* b : {ButtonFWDisconnect, ButtonFSDisconnect})
    connect(b, &TIconButton::clicked, this, [this] { ButtonDisconnectClick(); });
  connect(ButtonFWBack, &TIconButton::clicked, this, [] {
    if (WindowMode) WindowMode->FullWindowOff();
  });
  connect(ButtonFSBack, &TIconButton::clicked, this, [] {
    if (WindowMode) WindowMode->FullScreenOff();
  });
  // Goes through closeEvent, so OnCanClose can still keep the window open.
  connect(ButtonFSClose, &TIconButton::clicked, this, [this] { close(); });
}

// The add group is 4 x (150 + 4) + 4 = 620 wide: four button columns with 4 pixel gaps.
void TMainForm::BuildEditRibbon() {
  int x = 4;
  QWidget* g = RibbonGroup(PageEdit, x, 108, "umain.grpedit", "Bearbeiten");
  ButtonDelete = RibbonButton(g, 4, 4, 100, 30, "umain.buttondelete", "Entfernen");
  x += 114;

  // Wide enough for the longest caption in every language.
  constexpr int kInstrWidth = 150;
  g = RibbonGroup(PageEdit, x, 4 * (kInstrWidth + 4) + 4, "umain.grpaddinstr",
                  "Instrumente Hinzuf\xC3\xBCgen");
  // Button caption and the element classes of its menu (set name, caption).
  struct Item {
    const char* setName;
    const char* key;
    const char* caption;
  };
  struct Group {
    const char* key;
    const char* caption;
    std::vector<Item> items;
  };
  const std::vector<Group> groups = {
      {"umain.buttoninstad",
       "Analog/Digital",
       {{"QXNUMERICDISP", "umain.menuitem_qxnumeric", "Numerische Anzeige"},
        {"QXNUMERICOUT", "umain.menuitem_qxnumericout", "Numerische Ausgabe"},
        {"QXANALOGDISP", "umain.menuitem_qxanalogdisp", "Analoganzeige/-schieber"},
        {"QXBarGraph", "umain.menuitem_qxbargraph", "Balkenanzeige"}}},
      {"umain.buttoninstdiag",
       "Diagramme",
       {{"QXTIMECHART", "umain.menuitem_qxtimechart", "Zeitdiagramm"},
        {"QXXYCHART", "umain.menuitem_qxxychart", "XY-Diagramm"}}},
      {"umain.buttoninsttext",
       "Textinstrumente",
       {{"QXREMOTELABEL", "umain.menuitem_qxremotelabel", "Fernanzeige"},
        {"QXSTRINGSEND", "umain.menuitem_qxstringsend", "Zeichenausgabe"},
        {"QXCONSOLE", "umain.menuitem_qxconsole", "Konsole"}}},
      {"umain.buttoninstswitch",
       "Schaltinstrumente",
       {{"QXBUTTON", "umain.menuitem_qxbutton", "Taster"},
        {"QXSWITCH", "umain.menuitem_qxswitch", "Schaltleiste"}}},
      {"umain.buttoninstopt",
       "Optisch/Akustisch",
       {{"QXLED", "umain.menuitem_qxled", "LED-Anzeige"},
        {"QXBLINKLED", "umain.menuitem_qxblinkled", "Blink-LED"},
        {"QXMultiLED", "umain.menuitem_qxmultiled", "LED-Leiste"},
        {"QXPICTURE", "umain.menuitem_qxpicture", "Bildanzeige"},
        {"QXBEEP", "umain.menuitem_qxbeep", "Tongeber"}}},
      {"umain.buttoninstext",
       "Erweiterte Instr.",
       {{"QXINOUT", "umain.menuitem_qxinout", "E/A-Kanal"},
        {"QXFILEREC", "umain.menuitem_qxfilerec", "Dateirekorder"},
        {"QXCLOCK", "umain.menuitem_qxclock", "Getaktete Ausgabe"},
        {"QXLUT", "umain.menuitem_qxlut", "Lookup-Tabelle"},
        {"QXTrayIcon", "umain.menuitem_qxtrayicon", "Taskleistensymbol"}}},
      {"umain.buttoninstbmp",
       "Bitmap-Instr.",
       {{"QXBMPBUTTON", "umain.menuitem_qxbmpbutton", "Taster"},
        {"QXBmpSwitch", "umain.menuitem_qxbmpswitch", "Schalter"},
        {"QXBmpSlider", "umain.menuitem_qxbmpslider", "Schieberegler"}}},
  };
  // Four buttons per row, 33 pixels between rows: the seven groups fill row 0 with four and row 1
  // with three; i = 5 gives column 1, row 1, so x 158 and y 37.
  for (size_t i = 0; i < groups.size(); ++i) {
    const int col = static_cast<int>(i % 4), row = static_cast<int>(i / 4);
    TRibbonButton* b = RibbonButton(g, 4 + col * (kInstrWidth + 4), 4 + row * 33, kInstrWidth, 30,
                                    groups[i].key, groups[i].caption);
    // Menus belong to the window and are kept in InstrumentMenus beside their buttons.
    auto* menu = new QMenu(this);
    for (const Item& it : groups[i].items) {
      // Copied into the lambda, which owns it; groups is a local that is gone when this function
      // returns.
      const std::string setName = it.setName;
      QAction* a = menu->addAction(Tr(it.key, it.caption), this, [setName] {
        // An unknown set name or a failed creation does nothing; only a created element gets the
        // edit frame.
        if (const TElementClass* c = TQXElement::FindClass(setName)) {
          if (TQXElement* e = c->ElemCreate()) e->FollowEditFrame();
        }
      });
      KeepTextKey(a, it.key);
    }
    // Classes still to come leave their button without a menu.
    b->setEnabled(!menu->isEmpty());
    connect(b, &TRibbonButton::clicked, this,
            [b, menu] { menu->popup(b->mapToGlobal(QPoint(0, b->height() + 2))); });
    InstrumentButtons.push_back(b);
    InstrumentMenus.push_back(menu);
  }
  // 4 x 154 + 10 = 626, the group's width plus 6, as for the other groups.
  x += 4 * (kInstrWidth + 4) + 10;

  g = RibbonGroup(PageEdit, x, 108, "umain.grptools", "Hilfsmittel");
  ButtonKanalliste = RibbonButton(g, 4, 4, 100, 30, "umain.buttonkanalliste", "Kanalliste");
  ButtonHintergrund = RibbonButton(g, 4, 37, 100, 30, "umain.buttonhintergrund", "Hintergrund");
  connect(ButtonKanalliste, &TRibbonButton::clicked, this, [this] { ButtonKanallisteClick(); });
  connect(ButtonHintergrund, &TRibbonButton::clicked, this, [this] { ButtonHintergrundClick(); });
}

namespace {

// An indicator frame drawn around a check box (outline only).
TShapeFrame* IndicatorFrame(QWidget* parent, int x, int y, int w, int h) {
  auto* f = new TShapeFrame(parent);
  f->setGeometry(x, y, w, h);
  f->SetBrushVisible(false);
  f->SetPenWidth(2);
  f->SetPenColor(0xB4B4B4);
  return f;
}

// Nothing is shown while ModalManager is null.
void ShowHelp(const char* key, const char* german) {
  if (ModalManager) ModalManager->ShowText(Tr("ulangstrings.shelp", "Hilfe"), Tr(key, german));
}

// The Interface ribbon's port creation: only while not connected.
template <class P>
void CreatePort() {
  // No port is made without a PortList or while connected; a missing Terminal counts as not
  // connected.
  if (PortList && !(Terminal && Terminal->Connected.load())) P::CreateInstance(*PortList);
}

// "Verbinden" and "Trennen" of the Console and Terminal ribbons.
void ConnectButtons(TMainForm* form, QWidget* page, int x) {
  // Same handlers as the Run page's pair, so all three pages connect and disconnect alike.
  QWidget* g = RibbonGroup(page, x, 108, "umain.grpinterf", "Schnittstelle");
  auto* c = RibbonButton(g, 4, 4, 100, 30, "umain.buttonconnect", "Verbinden");
  auto* d = RibbonButton(g, 4, 37, 100, 30, "umain.buttondisconnect", "Trennen");
  QObject::connect(c, &TRibbonButton::clicked, form, [form] { form->ButtonConnectClick(); });
  QObject::connect(d, &TRibbonButton::clicked, form, [form] { form->ButtonDisconnectClick(); });
}

}  // namespace

void TMainForm::BuildConsoleRibbon() {
  int x = 4;
  QWidget* g = RibbonGroup(PageConsole, x, 150, "umain.grpaction", "Aktion");
  StatusFrame1 = IndicatorFrame(g, 2, 4, 146, 30);
  CheckBoxConsActive = NewKeyed<QCheckBox>(g, "umain.checkboxconsactive", "Konsole aktiv");
  CheckBoxConsActive->setGeometry(8, 8, 136, 22);
  ButtonClear1 = RibbonButton(g, 4, 37, 142, 30, "umain.buttonclear1",
                              "Anzeige L\xC3\xB6"
                              "schen");
  // The new check state is passed straight to the console; nothing happens while Cons is null.
  connect(CheckBoxConsActive, &QCheckBox::toggled, this, [](bool on) {
    if (Cons) Cons->SetActive(on);
  });
  connect(ButtonClear1, &TRibbonButton::clicked, this, [] {
    if (Cons) Cons->Clear();
  });
  x += 156;
  ConnectButtons(this, PageConsole, x);
  x += 114;

  // The recording box is as wide as its caption needs in this font; the
  // group widens with it.
  const int recWidth =
      std::max(130, QCheckBox(Tr("umain.checkboxconsrec", "Dateiaufzeichnung")).sizeHint().width());
  const int grow = recWidth - 130;
  g = RibbonGroup(PageConsole, x, 220 + grow, "umain.grpoptions", "Optionen");
  SmallLabel(g, 8, 10, 80, "umain.labelconsfont", "Schriftart");
  ConsFontColor = new TShapeFrame(g);
  ConsFontColor->setGeometry(92, 8, 22, 22);
  ConsFontColor->SetBrushColor(0xECFFFF);
  ConsBackColor = new TShapeFrame(g);
  ConsBackColor->setGeometry(118, 8, 22, 22);
  ConsBackColor->SetBrushColor(0x474747);
  for (TShapeFrame* s : {ConsFontColor, ConsBackColor}) {
    s->SetPenColor(0xB4B4B4);
    s->SetPenWidth(2);
    // Hovering a colour box colours its outline; leaving restores the grey it was given above.
    connect(s, &TShapeFrame::entered, this, [s] { s->SetPenColor(0xD0A886); });
    connect(s, &TShapeFrame::left, this, [s] { s->SetPenColor(0xB4B4B4); });
  }
  connect(ConsFontColor, &TShapeFrame::clicked, this, [] {
    if (Cons) Cons->ChooseFontColor();
  });
  connect(ConsBackColor, &TShapeFrame::clicked, this, [] {
    if (Cons) Cons->ChooseBackColor();
  });
  ButtonConsFont = RibbonButton(g, 146 + grow, 4, 70, 28, "...");
  connect(ButtonConsFont, &TRibbonButton::clicked, this, [] {
    if (Cons) Cons->ChooseFont();
  });
  StatusFrameConsRec = IndicatorFrame(g, 2, 36, 140 + grow, 30);
  CheckBoxConsRec = NewKeyed<QCheckBox>(g, "umain.checkboxconsrec", "Dateiaufzeichnung");
  CheckBoxConsRec->setGeometry(8, 40, recWidth, 22);
  connect(CheckBoxConsRec, &QCheckBox::toggled, this, [](bool on) {
    if (Cons) Cons->SetRecording(on);
  });
  ButtonConsFile = RibbonButton(g, 146 + grow, 37, 70, 28, "...");
  connect(ButtonConsFile, &TRibbonButton::clicked, this, [] {
    if (Cons) Cons->ChooseFile();
  });
  x += 226 + grow;

  g = RibbonGroup(PageConsole, x, 108, "umain.grphelp", "Hilfe");
  ButtonHelpCons = RibbonButton(g, 4, 4, 100, 30, "umain.buttonhelp", "Hilfe");
  connect(ButtonHelpCons, &TRibbonButton::clicked, this, [] {
    ShowHelp("ulangstrings.shelpcons",
             "Wenn aktiviert, zeigt die Konsole alle Werte und Zeichenketten an, die \xC3\xBC"
             "ber Kanal 0 eingehen. Kanal 0 ist reserviert f\xC3\xBCr die Konsole. "
             "Zeilenumbr\xC3\xBC"
             "che werden mit \"\\n\" erzeugt.\n"
             "Bsp: \"#0F12,3;\" (=\"12,3\") oder \"#0SEins\\n;\" (=\"Eins\" mit Umbruch).");
  });
}

void TMainForm::BuildTermRibbon() {
  int x = 4;
  QWidget* g = RibbonGroup(PageTerm, x, 150, "umain.grpaction", "Aktion");
  StatusFrame = IndicatorFrame(g, 2, 4, 146, 30);
  CheckBox1 = NewKeyed<QCheckBox>(g, "umain.checkbox1", "Terminal aktiv");
  CheckBox1->setGeometry(8, 8, 136, 22);
  ButtonClear = RibbonButton(g, 4, 37, 142, 30, "umain.buttonclear",
                             "Anzeige L\xC3\xB6"
                             "schen");
  connect(CheckBox1, &QCheckBox::toggled, this, [] {
    QCoreApplication::processEvents();
    if (Term) Term->SelectPort();
  });
  connect(ButtonClear, &TRibbonButton::clicked, this, [] {
    if (Term) Term->Clear();
  });
  x += 156;
  ConnectButtons(this, PageTerm, x);
  x += 114;

  g = RibbonGroup(PageTerm, x, 260, "umain.grpchoice", "Auswahl");
  SmallLabel(g, 6, 8, 248, "umain.labelportchoice", "Terminalschnittstelle:");
  ComboPortChoice = new QComboBox(g);
  ComboPortChoice->setGeometry(6, 30, 248, 26);
  // activated fires only on the user's choice, not when code changes the selection.
  connect(ComboPortChoice, &QComboBox::activated, this, [] {
    if (Term) Term->PortChoiceChanged();
  });
  x += 266;

  g = RibbonGroup(PageTerm, x, 108, "umain.grphelp", "Hilfe");
  ButtonHelpTerm = RibbonButton(g, 4, 4, 100, 30, "umain.buttonhelp", "Hilfe");
  connect(ButtonHelpTerm, &TRibbonButton::clicked, this, [] {
    ShowHelp("ulangstrings.shelpterm",
             "Wenn aktiviert, zeigt das Terminal alle eingehenden Zeichen der in "
             "\"Terminalschnittstelle\" ausgew\xC3\xA4hlten Schnittstelle an. G\xC3\xBCltige "
             "Befehle dieser Schnittstelle werden im rechten Fenster aufgelistet.\n"
             "Das 'x' zeigt an, dass der Befehl an ein Instrument weitergeleitet wurde.");
  });
}

void TMainForm::BuildInterfaceRibbon() {
  int x = 4;
  QWidget* g = RibbonGroup(PageInterface, x, 108, "umain.grpedit", "Bearbeiten");
  BitBtnEntf = RibbonButton(g, 4, 4, 100, 30, "umain.bitbtnentf", "Entfernen");
  connect(BitBtnEntf, &TRibbonButton::clicked, this, [this] { BitBtnEntfClick(); });
  x += 114;

  // 3 x 124 + 4 = 376: three 120 pixel columns at x 4, 128 and 252; x then advances by 382.
  g = RibbonGroup(PageInterface, x, 3 * 124 + 4, "umain.grpaddport",
                  "Schnittstelle Hinzuf\xC3\xBCgen");
  BitBtnCom = RibbonButton(g, 4, 4, 120, 30, "umain.bitbtncom", "Serielle");
  BitBtnUDP = RibbonButton(g, 128, 4, 120, 30, "umain.bitbtnudp", "UDP-Verbindung");
  BitBtnTCPServ = RibbonButton(g, 252, 4, 120, 30, "umain.bitbtntcpserv", "Server");
  BitBtnTCPConn = RibbonButton(g, 4, 37, 120, 30, "umain.bitbtntcpconn", "Client");
  BitBtnURL = RibbonButton(g, 128, 37, 120, 30, "umain.bitbtnurl", "URL-Anfrage");
  connect(BitBtnCom, &TRibbonButton::clicked, this, [] { CreatePort<TComPort>(); });
  connect(BitBtnUDP, &TRibbonButton::clicked, this, [] { CreatePort<TUDPPort>(); });
  connect(BitBtnTCPServ, &TRibbonButton::clicked, this, [] { CreatePort<TTCPServer>(); });
  connect(BitBtnTCPConn, &TRibbonButton::clicked, this, [] { CreatePort<TTCPConnection>(); });
  connect(BitBtnURL, &TRibbonButton::clicked, this, [] { CreatePort<TURLPort>(); });
  x += 3 * 124 + 10;

  g = RibbonGroup(PageInterface, x, 128, "umain.grptools", "Hilfsmittel");
  ButtonTest = RibbonButton(g, 4, 4, 120, 30, "umain.buttontest", "Verbindungstest");
  connect(ButtonTest, &TRibbonButton::clicked, this, [this] { ButtonTestClick(); });
  x += 134;

  g = RibbonGroup(PageInterface, x, 108, "umain.grphelp", "Hilfe");
  ButtonHelpInterf = RibbonButton(g, 4, 4, 100, 30, "umain.buttonhelp", "Hilfe");
  connect(ButtonHelpInterf, &TRibbonButton::clicked, this, [] {
    ShowHelp("ulangstrings.shelpinterf",
             "Es k\xC3\xB6nnen mehrere Schnittstellen eingerichtet werden. Bei aktiviertem "
             "Kanalfilter werden nur Befehle mit Kan\xC3\xA4len innerhalb der angegebenen "
             "Bereiche entgegengenommen (Eingang) und gesendet (Ausgang). Kanal #0 bis #49 "
             "sind Broadcast-Kan\xC3\xA4le (nicht filterbar).");
  });
}

// The language is set first, so the settings saved next hold the new choice.
void TMainForm::MenuItemLanguageClick(const std::string& code) {
  TLanguage::SetLanguage(code);
  TSettingLoad::SaveSettings();  // the choice survives a restart
}

void TMainForm::BitBtnEntfClick() {
  TPortBox::DeleteSelected();
}

// The last connect report is hidden before the new test runs.
void TMainForm::ButtonTestClick() {
  if (InterfaceSheet) InterfaceSheet->HideConnectMessage();
  if (PortList) PortList->TestConnection();
}

// Places everything from the current size; resizeEvent calls it each time, so no position here
// outlives a resize.
void TMainForm::Arrange() {
  const int w = width(), h = height();
  Menue->setGeometry(0, 0, w, kMenueHeight);
  int x = 0;
  // New, Open, Save as and Save at x 0, 30, 60 and 90, each 29 wide; Extras sits alone at the
  // right edge.
  for (TIconButton* b : {IconButtonNeu, IconButtonOeffnen, IconButtonSaveAs, IconButtonSave}) {
    b->setGeometry(x, 0, 29, 29);
    x += 30;
  }
  IconButtonExtras->setGeometry(w - 30, 0, 29, 29);
  // At width 1200 the strip runs from 120 and is 1200 - 120 - 141 = 939 wide; a very narrow window
  // gives width 0, not a negative one.
  if (TabBar)
    TabBar->setGeometry(kTabStripLeft, 0, std::max(0, w - kTabStripLeft - kTabStripRightGap), 30);
  MenueBar->setGeometry(0, 30, w, 90);
  ConnectStatus3->setGeometry(w - kStatusRight, 4, kStatusWidth, 22);
  // Positioned only while its parent is the menu strip; elsewhere it keeps its place.
  if (Alive->parentWidget() == Menue) Alive->setGeometry(w - kAliveRight, 6, 4, 4);
  FullWindowMenu->move(w - FullWindowMenu->width(), 0);
  FullScreenMenu->move(w - FullScreenMenu->width(), 0);
  // Full window and full screen hide the menu strip: the pages, the property
  // panel and the channel list then reach up to the window's top.
  // The pages keep the whole width: the property panel and the channel list
  // lie over their right edge, so closing them leaves no blank strip.
  const int top = Menue->isHidden() ? 0 : kMenueHeight;
  Panel1->setGeometry(0, top, w, std::max(0, h - top));
  // The panel lies on the side TPropertyEditor::PanelAtLeft picks; the resize after it sets its
  // final height.
  PanelProperties->setGeometry(TPropertyEditor::PanelAtLeft() ? 0 : w - 400, top, 400,
                               std::max(0, h - top));
  PanelPropertiesResize();
  PanelChannelArea->setGeometry(w - 400, top, 400, std::max(0, h - top));
  // Called after the geometry is set, because it tests the panel's final position.
  KeepClearOfModeBar(PanelChannelArea);
  for (QObject* o : Panel1->children()) {
    // Each page of the sheet area fills Panel1, including any added after the constructor.
    if (auto* page = qobject_cast<QWidget*>(o)) page->setGeometry(Panel1->rect());
  }
}

// Takes the largest of the ribbon pages' right edges plus the margin and each tab's need; for an
// inactive tab ending at 400 that is 120 + 400 + 1 + 2 + 141 = 664.
void TMainForm::UpdateMinimumSize() {
  // The widest ribbon page, and the tab strip between the file buttons and
  // the connection state (a selected tab is 2 pixels wider on each side).
  int w = 0;
  // childrenRect covers the groups and their separators, so the last separator is counted too.
  for (const QWidget* page : {PageRun, PageEdit, PageConsole, PageTerm, PageInterface})
    w = std::max(w, page->childrenRect().right() + 1 + kRibbonMargin);
  if (TabBar) {
    for (const TTabElement* tab : TabBar->Tabs)
      w = std::max(w, kTabStripLeft + tab->InactiveBounds.right() + 1 + 2 + kTabStripRightGap);
  }
  // Only the width depends on content; the height stays fixed at the minimum.
  setMinimumSize(w, kMinimumHeight);
}

// The base handler runs first, then everything is placed for the new size.
void TMainForm::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  Arrange();
}

// A key that no control took ends here: from a ribbon or menu strip button
// that kept the focus after a click, from where a removed instrument left
// it, or with no focus at all. On the Run and Edit pages it is the sheet
// area's key. Keys that passed the run page on their way are not seen
// twice; a field and the property panel and channel list beside the sheet
// give only the file shortcuts.
void TMainForm::keyPressEvent(QKeyEvent* event) {
  QWidget* focus = focusWidget();
  // Only when the run sheet is shown and the focus is not inside it: a key from inside has already
  // passed the sheet.
  if (RunSheet && RunSheet->isVisible() && !(focus && RunSheet->isAncestorOf(focus))) {
    // A widget taking text input, or any control on the two side panels, counts as a field.
    const bool field =
        focus && (focus->testAttribute(Qt::WA_InputMethodEnabled) ||
                  PanelProperties->isAncestorOf(focus) || PanelChannelArea->isAncestorOf(focus));
    if (field ? RunSheet->FileShortcut(event) : RunSheet->FormKeyDown(event)) {
      event->accept();
      return;
    }
  }
  // Unhandled keys and keys on other pages go to the base handler.
  QWidget::keyPressEvent(event);
}

// A panel brought to the front in full window or full screen stays under
// the bar of the mode, whose "Normale Ansicht" is the way back.
bool TMainForm::eventFilter(QObject* watched, QEvent* event) {
  // stackUnder sends the panel another ZOrderChange; restacking_ lets that nested event pass
  // without handling it again.
  if (event->type() == QEvent::ZOrderChange && !restacking_ &&
      (watched == PanelProperties || watched == PanelChannelArea)) {
    for (QWidget* bar : {FullWindowMenu, FullScreenMenu}) {
      // Only a visible bar keeps the panel under it; with both hidden nothing is restacked.
      if (bar->isHidden()) continue;
      restacking_ = true;
      static_cast<QWidget*>(watched)->stackUnder(bar);
      restacking_ = false;
    }
  }
  // The base result is returned in every case, so the panel still gets the event.
  return QWidget::eventFilter(watched, event);
}

// OnCanClose can refuse the first close; once accepted, closing_ makes every later close event
// pass without asking again and OnCloseQuery runs only once.
void TMainForm::closeEvent(QCloseEvent* event) {
  if (!closing_) {
    if (OnCanClose && !OnCanClose()) {
      event->ignore();
      return;
    }
    closing_ = true;
    if (OnCloseQuery) OnCloseQuery();
  }
  event->accept();
}

// ---- handlers -----------------------------------------------------------------

void TMainForm::ButtonConnectClick() {
  if (Terminal) Terminal->Connect();
}

void TMainForm::ButtonDisconnectClick() {
  if (Terminal) Terminal->Disconnect();
}

// Clears the terminal's values, each element's value, the calculator's memory functions and the
// loss notices, each where it exists.
void TMainForm::ButtonValResetClick() {
  if (Terminal) Terminal->ResetValues();
  TQXElement::ForEach([](TQXElement& e) { e.ResetValue(); });
  if (Calculator) Calculator->ResetMemFunctions();
  if (LossNotify) LossNotify->Reset();
}

void TMainForm::BitBtnRecvSimuClick() {
  std::string frame;
  bool evaluate = false;
  bool used = false;
  // Text without a '#' never reaches the terminal and shows as invalid.
  const bool isFrame = ReceiveTestFrame(EditSimulateRecv->text().toStdString(), frame, evaluate);
  if (isFrame && Terminal) used = Terminal->ReceiveFrame(frame, nullptr, evaluate);
  // A missing Terminal or a frame it did not take gives AnimInvalid; only a taken frame gives
  // AnimSent.
  TAnim::Create(PanelRecvSimu, PanelRecvSimu->width(), 6, used ? AnimSent : AnimInvalid);
  // While not connected, one display tick is run here directly after the frame.
  if (Terminal && !Terminal->Connected.load()) Terminal->DisplayTimerTick();
}

void TMainForm::BitBtnSendSimuClick() {
  int32_t kind = AnimNotSent;
  // Sending is tried only while connected; otherwise the strip shows AnimNotSent.
  if (Terminal && Terminal->Connected.load()) {
    kind = Terminal->SendFrame(1, EditSimulateSend->text().toStdString()) ? AnimSent : AnimNotSent;
  }
  TAnim::Create(PanelSendSimu, PanelSendSimu->width(), 6, kind);
}

void TMainForm::ButtonKanallisteClick() {
  // The property listing is hidden before the channel table is shown.
  TPropertyEditor::HideListing();
  if (ChannelTable) ChannelTable->Show();
}

void TMainForm::ButtonHintergrundClick() {
  if (ChannelTable) ChannelTable->Hide();
  TPropertyEditor::HideListing();
  // Needs a current sheet; with none the background is not shown.
  if (CurrentSheet) TPropertyEditor::ShowBackground(*CurrentSheet->Background);
}

void TMainForm::PanelPropertiesResize() {
  // With the strip shown this is height - 120 + 1; at height 800 that gives 681, below the ribbon
  // stack that ends at y 120.
  const int h = Menue->isHidden() ? height() : height() - MenueBar->y() - MenueBar->height() + 1;
  PanelProperties->resize(PanelProperties->width(), std::max(0, h));
  KeepClearOfModeBar(PanelProperties);  // it may have changed sides
}

void TMainForm::KeepClearOfModeBar(QWidget* panel) {
  // The panel itself reaches up to the window's top, the bar on its corner,
  // so no strip of the sheet shows above it; its rows and their "aktiv"
  // box start below the bar, out of reach of its icons. Both bars stand at
  // the right edge, equally high.
  const int barLeft = width() - std::max(FullWindowMenu->width(), FullScreenMenu->width());
  // A 400 pixel panel at the right edge (x 800, right edge 1200 > 1081) at the top gets a 29 pixel
  // top margin; one at the left (right edge 400) or any panel while the strip shows gets 0.
  const bool under = Menue->isHidden() && panel->y() < FullScreenMenu->height() &&
                     panel->x() + panel->width() > barLeft;
  const int top = under ? FullScreenMenu->height() : 0;
  // The margin is set only when it changes.
  if (panel->contentsMargins().top() != top) panel->setContentsMargins(0, top, 0, 0);
}

void TMainForm::CheckBoxCompileStateChange() {
  // The flag is set before either call, so both see the new choice.
  TQXElement::CompileStateVisible = CheckBoxCompileState->isChecked();
  if (TQXElement::CompileStateVisible)
    TQXElement::ShowCompileStateAll();
  else
    TQXElement::ClearCompileStateAll();
}

// ---- run view -----------------------------------------------------------------

void TMainForm::ShowState(int32_t state) {
  // Values outside the range are ignored; state then indexes the arrays below directly, in the
  // order disconnected, connecting, connected.
  if (state < StateDisconnected || state > StateConnected) return;
  state_ = state;
  static const char* const keys[] = {"umain.sdisconnected", "umain.sconnecting",
                                     "umain.sconnected"};
  static const char* const texts[] = {"Getrennt", "Verbinden...", "Verbunden"};
  StatusLabel->setText(Tr(keys[state], texts[state]));
  KeepTextKey(StatusLabel, keys[state]);
  FillColor(ConnectStatus3, kConnectStateColors[static_cast<size_t>(state)]);
  Alive->setVisible(state == StateConnected);
  // Both pages do nothing during a run: shown grey, so the user sees why.
  for (QAction* a : {MenuItem_Settings, MenuItem_About}) {
    // Null checks keep the loop harmless if ShowState runs before BuildRibbon has made the
    // actions.
    if (a) a->setEnabled(state == StateDisconnected);
  }
  // A new attempt: the report of the last failed one no longer applies.
  if (state == StateConnecting && InterfaceSheet) InterfaceSheet->HideConnectMessage();
}

void TMainForm::SetAliveColor(uint32_t color) {
  FillColor(Alive, color);
}

void TMainForm::SetEditTabEnabled(bool enabled) {
  // Index 1 is enabled or disabled only when the bar has at least two tabs.
  if (TabBar && TabBar->Tabs.size() > 1) TabBar->Tabs[1]->SetEnabled(enabled);
}

// Nothing happens while TabBar is null.
void TMainForm::SelectPage(int32_t index) {
  if (TabBar) TabBar->SelectTab(index);
}

void TMainForm::ShowConnectFailed() {
  if (InterfaceSheet) InterfaceSheet->ShowConnectFailed();
}

// Runs the pending events here, so input and paints are handled in the middle of the caller's
// work.
void TMainForm::ProcessMessages() {
  QCoreApplication::processEvents();
}

// Starts or stops both run timers together; the constructor set their intervals.
void TMainForm::SetRunTimersEnabled(bool enabled) {
  if (enabled) {
    DisplayTimer.start();
    PollTimer.start();
  } else {
    DisplayTimer.stop();
    PollTimer.stop();
  }
}

// Only the three listed kinds change a label; any other value does nothing.
void TMainForm::SetLabelEnabled(TLossKind kind, bool enabled) {
  switch (kind) {
    case TLossKind::SendLoss:
      LabelNotifySendLoss->setEnabled(enabled);
      break;
    case TLossKind::RecvLoss:
      LabelNotifyRecvLoss->setEnabled(enabled);
      break;
    case TLossKind::ConnLost:
      LabelNotifyConnLost->setEnabled(enabled);
      break;
  }
}

}  // namespace qx
