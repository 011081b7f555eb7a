// Picture gallery: starts the main window as the program does, opens the
// example project and writes PNG screenshots of every page, of one
// instrument of every class with its property listing (and each sub-listing)
// open, of every modal page and menu, in German, English and Chinese.
//   qx_gallery <output folder> [example project]
#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <cstdio>
#include <optional>

#include "channels/uTerminal.h"
#include "foundation/drawing/uGraphicsUtilQt.h"
#include "gui_support/UiWalk.h"
#include "shell/uFileHandling.h"
#include "shell/uInit.h"
#include "shell/uTermBox.h"
#include "shell/uTerminalSheet.h"
#include "shell/uWindowMode.h"
#include "widgets/uDialogs.h"

namespace qx {
namespace {

// Opens the one project, answers everything else with "no" or cancel.
class TGalleryDialogs final : public TDialogProvider {
 public:
  std::string Project;
  void Message(QWidget*, const QString& text) override {
    std::fprintf(stderr, "message: %s\n", text.toUtf8().constData());
  }
  bool Question(QWidget*, const QString&) override { return false; }
  std::optional<TColor> ChooseColor(QWidget*, TColor) override { return std::nullopt; }
  std::optional<TFontDesc> ChooseFont(QWidget*, const TFontDesc&) override { return std::nullopt; }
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
      ShootPages(out + "/" + QString::fromStdString(code));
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
    }
    walk::SetLanguage("de");
    GlobalFree();
  }
  SetDialogProvider(nullptr);
  std::printf("%d pictures in %s\n", shots, out.toUtf8().constData());
  return shots > 0 ? 0 : 1;
}
