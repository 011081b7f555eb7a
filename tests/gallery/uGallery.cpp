// Picture gallery: starts the main window as the program does, opens the
// example project and writes PNG screenshots of every page, of one
// instrument of every class with its property listing (and each sub-listing)
// open, of every modal page and menu, in German, English and Chinese.
//   qx_gallery <output folder> [example project]
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTimer>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <tuple>
#include <vector>

#include "channels/uComPort.h"
#include "channels/uTerminal.h"
#include "editing/uChannelTable.h"
#include "editing/uEEChoices.h"
#include "foundation/drawing/uGraphicsUtilQt.h"
#include "foundation/uSettingLoader.h"
#include "gui_support/FaceInstruments.h"
#include "gui_support/ScriptedDialogs.h"
#include "gui_support/UiWalk.h"
#include "instruments/uQXAnalogDisp.h"
#include "instruments/uQXLUT.h"
#include "instruments/uQXNumericDisp.h"
#include "instruments/uQXTimeChart.h"
#include "instruments/uQXTrayIcon.h"
#include "instruments/uQXXYChart.h"
#include "shell/EmbeddedModalForm.h"
#include "shell/uFileHandling.h"
#include "shell/uGlobalSettingsForm.h"
#include "shell/uInit.h"
#include "shell/uInterfaceSheet.h"
#include "shell/uPortBox.h"
#include "shell/uTermBox.h"
#include "shell/uTerminalSheet.h"
#include "shell/uWindowMode.h"
#include "widgets/uDialogs.h"

namespace qx {
namespace {

void Shoot(QWidget* w, const QString& file);

// Opens the one project, answers everything else with "no" or cancel. A
// warning is shot as the toolkit shows it when a file is named for it.
class TGalleryDialogs final : public test::TScriptedDialogs {
 public:
  std::string Project;
  QString WarningShot;
  void Message(QWidget*, const QString& text) override {
    std::fprintf(stderr, "message: %s\n", text.toUtf8().constData());
  }
  void Warning(QWidget* parent, const QString& text) override {
    if (WarningShot.isEmpty()) return Message(parent, text);
    std::unique_ptr<QMessageBox> box = NewToolkitMessageBox(parent, text, true);
    box->show();
    Shoot(box.get(), WarningShot);
    WarningShot.clear();
  }
  std::optional<std::string> ChooseFile(QWidget*, const TFileDialogRequest& r) override {
    if (r.Kind == TFileDialogRequest::TKind::Open && !Project.empty()) return Project;
    return std::nullopt;
  }
};

int shots = 0;

void Shoot(QWidget* w, const QString& file) {
  walk::Settle(60);
  if (!w->grab().save(file)) {
    std::fprintf(stderr, "cannot write %s\n", file.toUtf8().constData());
    return;
  }
  ++shots;
}

void ShootPages(const QString& dir) {
  QDir().mkpath(dir);
  walk::ForEachPage([&](const QString& page) { Shoot(MainForm, dir + "/page-" + page + ".png"); });
  walk::ForEachModalPage(
      [&](const QString& name, QWidget*) { Shoot(MainForm, dir + "/modal-" + name + ".png"); });
  walk::ForEachMenu(
      [&](const QString& name, QMenu* menu) { Shoot(menu, dir + "/menu-" + name + ".png"); });
}

// A part of w's picture, enlarged so that single pixels show.
void ShootEnlarged(QWidget* w, const QRect& part, int times, const QString& file) {
  walk::Settle(60);
  const QImage img = w->grab(part).toImage();
  if (!img.scaled(img.size() * times, Qt::IgnoreAspectRatio, Qt::FastTransformation).save(file)) {
    std::fprintf(stderr, "cannot write %s\n", file.toUtf8().constData());
    return;
  }
  ++shots;
}

// The shell's own pictures: the menu strip with the heartbeat as a run
// shows it, the full window and full screen bars, the icons enlarged, and
// the Terminal page with the control bytes drawn as their symbols.
void ShootShell(const QString& dir) {
  QDir().mkpath(dir);
  TMainForm& form = *MainForm;
  walk::SelectPage(0);
  form.ShowState(StateConnected);
  form.SetAliveColor(kAliveWhite);
  const int w = form.width();
  Shoot(form.Menue, dir + "/shell-menustrip-heartbeat.png");
  ShootEnlarged(form.Menue, QRect(w - 170, 0, 170, 30), 4, dir + "/shell-menustrip-right-x4.png");
  ShootEnlarged(form.Menue, QRect(0, 0, 120, 30), 4, dir + "/shell-menustrip-icons-x4.png");
  struct Mode {
    const char* name;
    void (TWindowMode::*on)();
    void (TWindowMode::*off)();
    QWidget* bar;
  };
  for (const Mode& m : {Mode{"fullwindow", &TWindowMode::FullWindowOn, &TWindowMode::FullWindowOff,
                             form.FullWindowMenu},
                        Mode{"fullscreen", &TWindowMode::FullScreenOn, &TWindowMode::FullScreenOff,
                             form.FullScreenMenu}}) {
    (WindowMode->*m.on)();
    walk::Settle(100);
    Shoot(&form, dir + "/shell-" + m.name + ".png");
    ShootEnlarged(m.bar, m.bar->rect(), 4, dir + "/shell-" + m.name + "-bar-x4.png");
    (WindowMode->*m.off)();
    walk::Settle(100);
  }
  form.ShowState(StateDisconnected);

  walk::SelectPage(3);
  Term->Clear();
  std::vector<uint8_t> bytes;
  for (int b = 0; b < 32; ++b) bytes.push_back(static_cast<uint8_t>(b));
  bytes.push_back(127);
  for (char c : std::string("#1F12,5;\r\n")) bytes.push_back(static_cast<uint8_t>(c));
  Term->AddBytes(bytes);
  Term->AddPacketMark();
  Term->FlushChars();
  Shoot(&form, dir + "/shell-terminal-controlbytes.png");
  ShootEnlarged(TermBox, QRect(0, 0, std::min(TermBox->width(), 420), 90), 3,
                dir + "/shell-terminal-controlbytes-x3.png");
  Term->Clear();
  walk::SelectPage(0);
}

// The warning after opening a project that lost lines (its copy with an
// unknown key and a line cut short), then the intact project again.
void ShootDamagedLoad(TGalleryDialogs& dialogs, const QString& dir) {
  QFile example(QString::fromStdString(dialogs.Project));
  QTemporaryDir tmp;
  if (!example.open(QIODevice::ReadOnly) || !tmp.isValid()) return;
  QByteArray text = example.readAll();
  text.replace("decimal 2\r\n", "decimal 2\r\nfutureKey 7\r\n");
  text.replace("mode doubleNotify", "mode double");
  const QString damaged = tmp.filePath("damaged.qxproj");
  QFile out(damaged);
  if (!out.open(QIODevice::WriteOnly)) return;
  out.write(text);
  out.close();
  const std::string intact = dialogs.Project;
  dialogs.Project = damaged.toStdString();
  dialogs.WarningShot = dir + "/message-damaged-load.png";
  FileHandling->Open();
  walk::Settle(100);
  dialogs.WarningShot.clear();
  dialogs.Project = intact;
  FileHandling->Open();
  walk::Settle(300);
}

// The open and save dialogs as the program opens them, on a folder with a
// subfolder and a project with a long name.
void ShootFileDialogs(const QString& dir, const std::string& project) {
  QTemporaryDir tmp;
  if (!tmp.isValid()) return;
  QDir(tmp.path()).mkdir("Messungen");
  QFile::copy(QString::fromStdString(project),
              tmp.filePath("Pumpenanlage Halle 3 - Druckregelung.qxproj"));
  for (const TFileDialogRequest& r : {FileHandling->OpenDialog, FileHandling->SaveDialog}) {
    const bool save = r.Kind == TFileDialogRequest::TKind::Save;
    std::unique_ptr<QFileDialog> d =
        NewToolkitFileDialog(MainForm, r.Title, tmp.path(), r.Filter, save);
    d->show();
    walk::Settle(700);  // the folder is listed by a thread of the toolkit
    Shoot(d.get(), dir + (save ? "/dialog-save.png" : "/dialog-open.png"));
    d->reject();
  }
}

// Instruments on an empty sheet of their own (the last one), each with its
// listing open.
void ShootInstruments(const QString& dir) {
  walk::SelectPage(1);
  SheetTabs->SelectTab(static_cast<int>(SheetTabs->Tabs.size()) - 1);
  walk::Settle();
  for (const TElementClass& cls : TQXElement::Classes()) {
    TQXElement* e = walk::ShowInstrument(cls);
    if (!e) continue;
    const QString name = dir + "/instrument-" + QString::fromStdString(cls.SetName);
    Shoot(MainForm, name + ".png");
    if (TEEListing* l = TPropertyEditor::CurrentListing()) {
      const std::vector<TEESubListing*> subs = l->SubListings;
      for (size_t i = 0; i < subs.size(); ++i) {
        TPropertyEditor::PropIndex() = 0;
        TEESubListing::ShowSubListing(subs[i]);
        Shoot(MainForm, name + QString("-sub%1.png").arg(i + 1));
        TEESubListing::HideAll();
      }
    }
    TPropertyEditor::HideListing();
    walk::DeleteInstrument(e);
  }
  if (CurrentSheet && CurrentSheet->Background) {
    TPropertyEditor::ShowBackground(*CurrentSheet->Background);
    Shoot(MainForm, dir + "/listing-background.png");
    TPropertyEditor::HideListing();
  }
  SheetTabs->SelectTab(0);
  walk::SelectPage(0);
}

// The display and sender instruments with negative numbers of many digits
// and a unit, each at the size it takes itself and at 120 x 40, 120 x 48 and
// 50 x 50, under the decimal comma and the point, on the Run page.
using TFaceMaker = std::function<TQXElement*(const std::string& sep)>;

std::vector<std::vector<TFaceMaker>> FaceRows() {
  const double big = test::kManyDigitsNegative;
  const auto analog = [big](int mode, bool vertical, bool lines) {
    return [=](const std::string&) -> TQXElement* {
      auto* a = TQXAnalogDisp::ElemCreate();
      a->SetMode(mode);
      if (vertical) a->SetOrientation(1);
      if (lines) {
        a->SetDenom("Druck");
        a->SetShowName(true);
        a->OutElement->SetDenom("Soll");
        if (mode != 0) a->SetShowOutName(true);
        a->SetUnit("mV");
        a->SetShowUnit(true);
        a->SetShowNumeric(true);
      }
      a->SetMinScale(-100000);
      a->SetMaxScale(100000);
      a->SetScaleLabeling(true);
      a->SetValue(big);
      a->UpdateDisplay();
      a->OutElement->StoreValue(-99999.5);
      a->UpdateNumericOut();
      a->SetMaxScale(100000);  // the knob at the output's value
      return a;
    };
  };
  const auto bar = [](bool vertical) {
    return [=](const std::string&) { return test::BarGraphFace(vertical); };
  };
  return {{test::NumericDisplayFace, test::NumericSenderFace, test::TextSenderFace,
           analog(0, false, false), analog(0, false, true), analog(2, false, true)},
          {analog(0, true, true), bar(true), bar(false)}};
}

void ShootFaces(const QString& dir) {
  walk::SelectPage(0);
  SheetTabs->SelectTab(static_cast<int>(SheetTabs->Tabs.size()) - 1);
  walk::Settle();
  const int choice = GlobalSettings->SepChoice;
  const QSize sizes[] = {{0, 0}, {120, 40}, {120, 48}, {50, 50}};
  for (const auto& [sepChoice, sep, name] : {std::tuple{2, std::string(","), QString("comma")},
                                             std::tuple{1, std::string("."), QString("point")}}) {
    GlobalSettings->SetDecimalSeparator(sepChoice);
    const auto rows = FaceRows();
    for (size_t r = 0; r < rows.size(); ++r) {
      std::vector<TQXElement*> made;
      int y = 10;
      for (const TFaceMaker& make : rows[r]) {
        int x = 10, rowHeight = 0;
        for (const QSize& size : sizes) {
          TQXElement* e = make(sep);
          if (!size.isEmpty()) e->resize(size);
          e->move(x, y);
          e->show();
          made.push_back(e);
          x += e->width() + 12;
          rowHeight = std::max(rowHeight, e->height());
        }
        y += rowHeight + 12;
      }
      walk::Settle(60);
      Shoot(MainForm, dir + QString("/faces-%1-%2.png").arg(r + 1).arg(name));
      for (TQXElement* e : made) delete e;
      walk::Settle(10);
    }
  }
  GlobalSettings->SetDecimalSeparator(choice);
  SheetTabs->SelectTab(0);
}

// Charts at the ends of their axes, the look-up table's value table for a
// file that does not exist, and the tray icon listing after tray mode was
// refused to a second element.
void ShootCases(const QString& dir) {
  walk::SelectPage(1);
  SheetTabs->SelectTab(static_cast<int>(SheetTabs->Tabs.size()) - 1);
  walk::Settle();

  auto* time = TQXTimeChart::ElemCreate();
  time->setGeometry(40, 40, 420, 240);
  time->SetTMax(3600);
  for (int i = 0; i <= 90; ++i) time->Buffer.Put({i * 40.0, 5 + 4 * std::sin(i / 9.0)});
  time->UpdateDisplay();
  auto* xy = TQXXYChart::ElemCreate();
  xy->setGeometry(40, 300, 420, 240);
  xy->SetXMax(1000);
  xy->SetCurveQty(2);
  xy->SetCurveStrength(1, 9);
  xy->SetLineVisible(false);
  for (int x = 0; x <= 1000; x += 25) {
    xy->CurveElements[1]->SetValue(5 + 4 * std::sin(x / 150.0));
    xy->CurveElements[2]->SetValue(5 + 4 * std::cos(x / 150.0));
    xy->SetValue(x);
  }
  xy->UpdateDisplay();
  TEditPanel::SelectElements({xy});
  TPropertyEditor::ShowElement(*xy);
  Shoot(MainForm, dir + "/case-charts-3600-1000.png");
  TPropertyEditor::HideListing();
  walk::DeleteInstrument(time);
  walk::DeleteInstrument(xy);

  TQXElement* lut = walk::ShowInstrument(*TQXElement::FindClass("QXLUT"));
  if (auto* l = dynamic_cast<TQXLUT*>(lut)) {
    l->SetFileName("/nonexistent/table.txt");
    TEESubListing::ShowSubListing(TQXLUT::ValuesListing);
    Shoot(MainForm, dir + "/case-lut-missing-file.png");
    TEESubListing::HideAll();
  }
  TPropertyEditor::HideListing();
  walk::DeleteInstrument(lut);

  // A table long enough for the value table's scroll bar, with long X
  // values: the X column as wide as they need, the Y column beside it
  // showing whole values.
  QTemporaryDir tmp;
  QFile table(tmp.filePath("table.txt"));
  if (tmp.isValid() && table.open(QIODevice::WriteOnly)) {
    for (int i = 0; i < 39; ++i)
      table.write(
          QString("-%1,789 -%2,%3\r\n").arg(123456 - i * 1000).arg(12345 + i).arg(678901).toUtf8());
    table.write("1,23456789012345E20 -1,23456789012345E-300\r\n");
    table.close();
    lut = walk::ShowInstrument(*TQXElement::FindClass("QXLUT"));
    if (auto* l = dynamic_cast<TQXLUT*>(lut)) {
      l->SetFileName(table.fileName().toStdString());
      TEESubListing::ShowSubListing(TQXLUT::ValuesListing);
      Shoot(MainForm, dir + "/case-lut-values.png");
      TEESubListing::HideAll();
    }
    TPropertyEditor::HideListing();
    walk::DeleteInstrument(lut);
  }

  // Tray mode needs a notification area; offscreen says there is one.
  TQXTrayIcon::TrayAvailable = [] { return true; };
  auto* first = dynamic_cast<TQXTrayIcon*>(
      walk::ShowInstrument(*TQXElement::FindClass("QXTrayIcon"), {40, 40}));
  auto* second = dynamic_cast<TQXTrayIcon*>(
      walk::ShowInstrument(*TQXElement::FindClass("QXTrayIcon"), {40, 100}));
  if (first && second) {
    first->SetTrayMode(true);
    if (TQXTrayIcon::TrayModeRow) TQXTrayIcon::TrayModeRow->Check->click();  // refused
    Shoot(MainForm, dir + "/case-trayicon-refused.png");
    first->SetTrayMode(false);
  }
  TPropertyEditor::HideListing();
  walk::DeleteInstrument(second);
  walk::DeleteInstrument(first);
  TQXTrayIcon::TrayAvailable = nullptr;
  SheetTabs->SelectTab(0);
  walk::SelectPage(0);
}

// The Interface page with two serial ports, the second one's settings
// shown after the first one's: its baud rate list open at the rate shown,
// its data bits and stop bits (6 and 1.5, not in the lists) showing no
// choice; the "Port" list beside "Available ports" holds the same devices.
void ShootSerialLists(const QString& dir) {
  walk::SelectPage(4);
  std::vector<TPortBox*> made;
  for (int i = 0; i < 2; ++i) {
    const size_t before = TPortBox::PortBoxList.size();
    emit MainForm->BitBtnCom->clicked();
    walk::Settle(10);
    if (TPortBox::PortBoxList.size() > before) made.push_back(TPortBox::PortBoxList.back());
  }
  if (made.size() == 2) {
    auto* second = dynamic_cast<TComPort*>(made[1]->Port);
    second->BaudRate = 9600;
    second->DataBits = 6;
    second->StopBits = 1;
    made[1]->UpdateText();
    TPortBox::Select(made[0]);
    walk::Settle();
    TPortBox::Select(made[1]);
    walk::Settle();
    InterfaceSheet->UpdateCOMDevices();
    Shoot(MainForm, dir + "/case-interface-serial-lists.png");
    QComboBox* rates = InterfaceSheet->ComboBoxBaudrate;
    rates->showPopup();
    walk::Settle(60);
    Shoot(rates->view()->window(), dir + "/case-interface-baudrate-list.png");
    rates->hidePopup();
    QComboBox* ports = InterfaceSheet->ComboBoxPort;
    if (ports->count() > 0) {
      ports->showPopup();
      walk::Settle(60);
      Shoot(ports->view()->window(), dir + "/case-interface-port-list.png");
      ports->hidePopup();
    }
  }
  for (TPortBox* box : made) {
    TPortBox::Select(box);
    TPortBox::DeleteSelected();
    walk::Settle(10);
  }
  walk::SelectPage(0);
}

// The Edit page right after Ctrl+S typed into a property row: the project
// saved (to a copy), the panel hidden, the keyboard focus on the sheet and on
// no ribbon button.
void ShootSaveFromRow(const QString& dir) {
  QTemporaryDir tmp;
  if (!tmp.isValid() || !FileLoad) return;
  walk::SelectPage(1);
  SheetTabs->SelectTab(0);
  walk::Settle();
  if (CurrentSheet->ElementList.empty()) return;
  TQXElement* e = CurrentSheet->ElementList.front();
  TEditPanel::SelectElements({e});
  TPropertyEditor::ShowElement(*e);
  QLineEdit* edit = nullptr;
  for (TEEEintrag* row : TPropertyEditor::CurrentListing()->Entries) {
    if (auto* r = dynamic_cast<TEEEZeichenUAuswahl*>(row)) {
      edit = r->Edit;
      break;
    }
  }
  if (!edit) return;
  const std::string project = FileLoad->ProjectFile, name = e->Denom;
  FileLoad->ProjectFile = tmp.filePath("saved.qxproj").toStdString();
  MainForm->activateWindow();
  walk::Settle();
  edit->setFocus();
  edit->end(false);
  edit->insert("2");
  QKeyEvent press(QEvent::KeyPress, Qt::Key_S, Qt::ControlModifier, "\x13");
  QApplication::sendEvent(edit, &press);
  walk::Settle(100);
  Shoot(MainForm, dir + "/case-edit-after-ctrl-s-in-row.png");
  e->SetDenom(name);
  FileLoad->ProjectFile = project;
  TEditPanel::ClearSelection();
  walk::SelectPage(0);
}

// The Edit page after the Save icon with an instrument selected, after the
// settings page and after a save from the channel list: the keyboard focus
// back on the sheet, no ribbon button with the focus frame.
void ShootFocusComesBack(const QString& dir) {
  QTemporaryDir tmp;
  if (!tmp.isValid() || !FileLoad || !ChannelTable) return;
  walk::SelectPage(1);
  SheetTabs->SelectTab(0);
  walk::Settle();
  if (CurrentSheet->ElementList.empty()) return;
  TQXElement* e = CurrentSheet->ElementList.front();
  const std::string project = FileLoad->ProjectFile;
  FileLoad->ProjectFile = tmp.filePath("saved.qxproj").toStdString();
  MainForm->activateWindow();
  // As a click on the instrument leaves it: selected, the sheet focused.
  const auto select = [e] {
    TEditPanel::SelectElements({e});
    CurrentSheet->setFocus(Qt::MouseFocusReason);
    walk::Settle();
  };
  select();
  FileHandling->Save();
  walk::Settle(100);
  Shoot(MainForm, dir + "/case-edit-after-save-icon.png");

  select();
  QTimer::singleShot(300, [] {
    if (ModalManager) ModalManager->Answer(true);
  });
  (void)TFormGlobalSettings::ShowPage();
  walk::Settle(100);
  Shoot(MainForm, dir + "/case-edit-after-settings.png");

  // "Kanalliste" clicked, then the row of the instrument's channel.
  MainForm->ButtonKanalliste->setFocus(Qt::MouseFocusReason);
  MainForm->ButtonKanallisteClick();
  walk::Settle();
  for (TChannelSet* row : ChannelTable->Inputs.Rows) {
    if (!ChannelUsersOnCurrentSheet(row->Channel, false).empty()) {
      ChannelTable->MouseClick(row);
      break;
    }
  }
  FileHandling->Save();
  walk::Settle(100);
  Shoot(MainForm, dir + "/case-edit-after-save-from-channel-list.png");
  ChannelTable->Hide();
  FileLoad->ProjectFile = project;
  TEditPanel::ClearSelection();
  walk::SelectPage(0);
}

// Numeric displays 120 wide: one that showed a short value only, one after
// a long value, one after a long value and then a short one (its caption
// keeps the room the long one took).
void ShootCaptionRoom(const QString& dir) {
  walk::SelectPage(0);
  SheetTabs->SelectTab(static_cast<int>(SheetTabs->Tabs.size()) - 1);
  walk::Settle();
  std::vector<TQXElement*> made;
  const std::vector<std::vector<double>> runs = {{1.5}, {-123456.5}, {-123456.5, 1.5}};
  int y = 20;
  for (const auto& values : runs) {
    auto* d = TQXNumericDisp::ElemCreate();
    d->setGeometry(20, y, 120, 40);
    d->SetDenom("Klein");
    d->SetShowName(true);
    for (double v : values) {
      d->SetValue(v);
      d->UpdateDisplay();
    }
    d->show();
    made.push_back(d);
    y += 52;
  }
  walk::Settle(60);
  Shoot(MainForm, dir + "/case-numeric-caption-room.png");
  ShootEnlarged(CurrentSheet, QRect(10, 10, 140, y), 3, dir + "/case-numeric-caption-room-x3.png");
  for (TQXElement* e : made) delete e;
  walk::Settle(10);
  SheetTabs->SelectTab(0);
}

// A start in English and in Chinese, the language coming from the command
// line: the first tab of the new project takes it.
void ShootStartCaptions(const QString& out) {
  for (const std::string& code : {std::string("en"), std::string("zh")}) {
    TMainForm form;
    GlobalInit(form);
    form.resize(1280, 800);
    form.show();
    const std::vector<std::string> args = {"-lang=" + code};
    SecondInit(&args);
    walk::Settle(200);
    const QString dir = out + "/" + QString::fromStdString(code);
    Shoot(&form, dir + "/start-first-tab.png");
    ShootEnlarged(SheetTabs, QRect(0, 0, 300, SheetTabs->height()), 3,
                  dir + "/start-first-tab-x3.png");
    walk::SetLanguage("de");
    GlobalFree();
  }
}

}  // namespace
}  // namespace qx

int main(int argc, char** argv) {
  using namespace qx;
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <output folder> [project]\n", argv[0]);
    return 2;
  }
  QApplication::setApplicationName("Quillex");
  QApplication app(argc, argv);
  InstallQtSystemColors();
  InstallDefaultFont();
  const QString out = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
  TGalleryDialogs dialogs;
  if (argc > 2)
    dialogs.Project = QDir(QString::fromLocal8Bit(argv[2])).absolutePath().toStdString();
  SetDialogProvider(&dialogs);
  {
    TMainForm form;
    GlobalInit(form);
    form.resize(1280, 800);
    form.show();
    SecondInit();
    walk::Settle(200);
    if (!dialogs.Project.empty() && FileHandling) {
      FileHandling->Open();
      walk::Settle(500);
    }
    for (const std::string& code : walk::Languages()) {
      walk::SetLanguage(code);
      const QString dir = out + "/" + QString::fromStdString(code);
      ShootPages(dir);
      if (!dialogs.Project.empty() && FileHandling) {
        ShootDamagedLoad(dialogs, dir);
        ShootFileDialogs(dir, dialogs.Project);
      }
    }
    for (const std::string& code : walk::Languages()) {
      walk::SetLanguage(code);
      ShootShell(out + "/" + QString::fromStdString(code));
    }
    walk::SetLanguage("de");
    SheetTabs->NewTab();
    for (const std::string& code : walk::Languages()) {
      walk::SetLanguage(code);
      ShootInstruments(out + "/" + QString::fromStdString(code));
      ShootFaces(out + "/" + QString::fromStdString(code));
      ShootCases(out + "/" + QString::fromStdString(code));
      ShootSerialLists(out + "/" + QString::fromStdString(code));
      ShootCaptionRoom(out + "/" + QString::fromStdString(code));
      if (!dialogs.Project.empty()) {
        ShootSaveFromRow(out + "/" + QString::fromStdString(code));
        ShootFocusComesBack(out + "/" + QString::fromStdString(code));
      }
    }
    walk::SetLanguage("de");
    GlobalFree();
  }
  ShootStartCaptions(out);
  SetDialogProvider(nullptr);
  std::printf("%d pictures in %s\n", shots, out.toUtf8().constData());
  return shots > 0 ? 0 : 1;
}
