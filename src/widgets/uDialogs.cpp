#include "widgets/uDialogs.h"

#include <QApplication>
#include <QColorDialog>
#include <QDateTime>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QFontDialog>
#include <QFontMetrics>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QTreeView>
#include <algorithm>
#include <array>
#include <utility>

#include "foundation/drawing/uGraphicsUtilQt.h"
#include "widgets/uFocusHandOver.h"
#include "widgets/uLangStrings.h"

namespace qx {

namespace {

// Runs a dialog; a dialog freed meanwhile with its parent is not freed again.
template <class D>
int Exec(std::unique_ptr<D>& dialog) {
  const QPointer<D> guard(dialog.get());
  const int result = dialog->exec();
  if (!guard) (void)dialog.release();
  return result;
}

class TToolkitDialogs final : public TDialogProvider {
 public:
  void Message(QWidget* parent, const QString& text) override {
    std::unique_ptr<QMessageBox> box = NewToolkitMessageBox(parent, text, false);
    Exec(box);
  }
  void Warning(QWidget* parent, const QString& text) override {
    std::unique_ptr<QMessageBox> box = NewToolkitMessageBox(parent, text, true);
    Exec(box);
  }
  bool Question(QWidget* parent, const QString& text) override {
    return QMessageBox::question(parent, QString(), text) == QMessageBox::Yes;
  }
  TSaveChoice SaveQuestion(QWidget* parent, const QString& text) override {
    QMessageBox box(QMessageBox::Question, QString(), text, QMessageBox::NoButton, parent);
    QPushButton* save = box.addButton(Tr("udialogs.ssave", "Speichern"), QMessageBox::AcceptRole);
    QPushButton* discard =
        box.addButton(Tr("udialogs.sdiscard", "Verwerfen"), QMessageBox::DestructiveRole);
    box.addButton(Tr("ulangstrings.sabbrechen", "Abbrechen"), QMessageBox::RejectRole);
    box.setDefaultButton(save);
    box.exec();
    if (box.clickedButton() == save) return TSaveChoice::Save;
    if (box.clickedButton() == discard) return TSaveChoice::Discard;
    return TSaveChoice::Cancel;  // also Escape and the window's close box
  }
  std::optional<TColor> ChooseColor(QWidget* parent, TColor initial) override {
    const QColor c = QColorDialog::getColor(ColorToQColor(initial), parent);
    if (!c.isValid()) return std::nullopt;
    return QColorToColor(c);
  }
  std::optional<TFontDesc> ChooseFont(QWidget* parent, const TFontDesc& initial) override {
    const QFont font = FontDescToQFont(initial);
    const std::optional<QFont> f = AskToolkitFont(parent, font);
    if (!f) return std::nullopt;
    if (*f == font) return initial;  // unchanged: the name as stored
    return QFontToFontDesc(*f, initial.Color);
  }
  std::optional<std::string> ChooseFile(QWidget* parent, const TFileDialogRequest& r) override {
    // The open dialog of the toolkit only ever returns existing files.
    const QString name = AskToolkitFileName(parent, r.Title, r.Directory, r.Filter,
                                            r.Kind == TFileDialogRequest::TKind::Save);
    if (name.isEmpty()) return std::nullopt;
    return name.toStdString();
  }
};

// The toolkit's file list formats sizes and dates in the environment's
// locale; these follow the language chosen (the default locale). Its type
// of a folder comes from a context that Qt's catalogues do not translate.
class TLocaleFileModel final : public QIdentityProxyModel {
 public:
  using QIdentityProxyModel::QIdentityProxyModel;
  QVariant data(const QModelIndex& index, int role) const override {
    const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
    if (files && role == Qt::DisplayRole && index.column() >= 1 && index.column() <= 3) {
      const QModelIndex source = mapToSource(index);
      if (index.column() == 3)
        return QLocale().toString(files->lastModified(source), QLocale::ShortFormat);
      if (index.column() == 2 && files->isDir(source)) return FolderText();
      if (index.column() == 1 && !files->isDir(source))
        return QLocale().formattedDataSize(files->size(source));
    }
    return QIdentityProxyModel::data(index, role);
  }
  static QString FolderText() { return Tr("udialogs.sfolder", "Ordner"); }
};

TToolkitDialogs ToolkitDialogs;
TDialogProvider* Installed = nullptr;
// The size the user last gave a file dialog in this run; invalid before.
QSize FileDialogSize;

// Widths of the file list's columns that show a long file name, a size, a
// type and a date whole, in the dialog's font and the language's
// locale.
std::array<int, 4> FileColumnWidths(const QWidget& view) {
  const QFontMetrics fm(view.font());
  const QLocale locale;
  // Cell padding and the header's sort arrow.
  const int pad = fm.horizontalAdvance(QLatin1Char('M')) * 2 + 12;
  const QDateTime late(QDate(2028, 12, 28), QTime(23, 58, 58));
  const QString widest[] = {
      // A name of some 45 characters, extension included.
      QString(45, QLatin1Char('x')),
      locale.formattedDataSize(qint64(999) * 1000 * 1000 - 1),
      // A project's type: a plain text to the file type database.
      std::max(TLocaleFileModel::FolderText(),
               QMimeDatabase().mimeTypeForName(QStringLiteral("text/plain")).comment(),
               [&fm](const QString& a, const QString& b) {
                 return fm.horizontalAdvance(a) < fm.horizontalAdvance(b);
               }),
      locale.toString(late, QLocale::ShortFormat),
  };
  std::array<int, 4> widths{};
  for (size_t i = 0; i < widths.size(); ++i)
    widths[i] = fm.horizontalAdvance(widest[i]) + pad + (i == 0 ? fm.height() + 8 : 0);
  return widths;
}

}  // namespace

std::optional<QFont> AskToolkitFont(QWidget* parent, const QFont& font) {
  const QFont start = DrawnFace(font);
  bool ok = false;
  const QFont chosen = QFontDialog::getFont(&ok, start, parent);
  if (!ok) return std::nullopt;
  return chosen == start ? font : chosen;
}

std::unique_ptr<QFileDialog> NewToolkitFileDialog(QWidget* parent, const QString& title,
                                                  const QString& directory, const QString& filter,
                                                  bool save) {
  auto dialog = std::make_unique<QFileDialog>(parent, title, directory, filter);
  dialog->setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog->setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  dialog->setProxyModel(new TLocaleFileModel(dialog.get()));
  // The file list's columns show a name, size, type and date whole; the
  // dialog is as wide as they need beside the list of places.
  auto* view = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
  auto* places = dialog->findChild<QWidget*>(QStringLiteral("sidebar"));
  int listWidth = 0;
  if (view) {
    const std::array<int, 4> widths = FileColumnWidths(*view);
    QHeaderView* header = view->header();
    for (int i = 0; i < static_cast<int>(widths.size()) && i < header->count(); ++i) {
      header->resizeSection(i, std::max(header->sectionSize(i), widths[static_cast<size_t>(i)]));
      listWidth += header->sectionSize(i);
    }
    listWidth += view->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 2 * view->frameWidth();
  }
  QSize size = dialog->sizeHint();
  if (view) {
    const int placesWidth = places ? std::max(places->sizeHint().width(), 120) : 0;
    // Margins and the splitter's handle around the two lists.
    size.setWidth(std::max(size.width(), placesWidth + listWidth + 40));
    size.setHeight(std::max(size.height(), 480));
  }
  if (FileDialogSize.isValid()) size = FileDialogSize;
  dialog->resize(size);
  return dialog;
}

QString AskToolkitFileName(QWidget* parent, const QString& title, const QString& directory,
                           const QString& filter, bool save) {
  std::unique_ptr<QFileDialog> dialog =
      NewToolkitFileDialog(parent, title, directory, filter, save);
  // The name is the one the dialog took when Return (or its button) was
  // pressed. Keys typed right after it reach the program in the same go, as
  // the dialog closes, and would still go into its field: from then on
  // they are held as during a save (those typed at the dialog go with it).
  QString chosen;
  bool holding = false;
  QObject::connect(dialog.get(), &QFileDialog::filesSelected, [&](const QStringList& files) {
    chosen = files.value(0);
    if (!std::exchange(holding, true)) TFocusKeeper::HoldKeys(parent);
  });
  const QPointer<QFileDialog> guard(dialog.get());
  const int result = Exec(dialog);
  // The keys held go on being held by a load or save that the name starts
  // at once; else they are typed once the caller has returned.
  if (holding) TFocusKeeper::ReleaseKeys();
  if (!guard) return {};
  FileDialogSize = dialog->size();
  if (result != QDialog::Accepted) return {};
  return chosen;
}

std::unique_ptr<QMessageBox> NewToolkitMessageBox(QWidget* parent, const QString& text,
                                                  bool warning) {
  return std::make_unique<QMessageBox>(warning ? QMessageBox::Warning : QMessageBox::Information,
                                       QString(), text, QMessageBox::Ok, parent);
}

QPixmap WarningIcon(int size) {
  return QApplication::style()
      ->standardIcon(QStyle::SP_MessageBoxWarning)
      .pixmap(QSize(size, size));
}

void ShowWarningIcon(QLabel* label, int size) {
  if (!label) return;
  auto* icon = label->findChild<QLabel*>(QStringLiteral("warningIcon"));
  if (!icon) {
    icon = new QLabel(label);
    icon->setObjectName(QStringLiteral("warningIcon"));
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    icon->setPixmap(WarningIcon(size));
  }
  const int gap = label->margin() / 2 + 1;
  label->setContentsMargins(gap + size + 2, 0, 0, 0);
  // Beside the first line of the text.
  const int line = label->fontMetrics().height();
  icon->setGeometry(gap, label->margin() + std::max(0, (line - size) / 2), size, size);
  icon->show();
}

TDialogProvider& Dialogs() {
  return Installed ? *Installed : ToolkitDialogs;
}

void SetDialogProvider(TDialogProvider* provider) {
  Installed = provider;
}

}  // namespace qx
