// Picture gallery: starts the main window as the program does, opens the
// example project and writes PNG screenshots of every page, of one
// instrument of every class with its property listing (and each sub-listing)
// open, of every modal page and menu, in German, English and Chinese.
//   qx_gallery <output folder> [example project]
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QPixmap>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>
#include <optional>

#include "foundation/drawing/uGraphicsUtilQt.h"
#include "gui_support/UiWalk.h"
#include "shell/uFileHandling.h"
#include "shell/uInit.h"
#include "widgets/uDialogs.h"

namespace qx {
namespace {

void Shoot(QWidget* w, const QString& file);

// Opens the one project, answers everything else with "no" or cancel. A
// warning is shot as the toolkit shows it when a file is named for it.
class TGalleryDialogs final : public TDialogProvider {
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
