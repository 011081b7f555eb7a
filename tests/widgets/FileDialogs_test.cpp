// The toolkit's file dialog as the program opens it: wide enough to show a
// file's name, size and date whole, at the size the user last gave it, and
// a folder's type in the language chosen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <functional>

#include "widgets/uDialogs.h"
#include "widgets/uLangStrings.h"

namespace qx {
namespace {

// A folder with a subfolder and a project with a long name.
struct TFolder {
  QTemporaryDir dir;
  const QString project = "Pumpenanlage Halle 3 - Druckregelung.qxproj";
  TFolder() {
    EXPECT_TRUE(QDir(dir.path()).mkdir("Messungen"));
    QFile f(dir.filePath(project));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(734003, 'x'));
  }
};

// Runs look(dialog, view) once the dialog lists the name, then cancels it.
void WhenListed(const QString& path, const std::function<void(QFileDialog&, QTreeView&)>& look) {
  const QString name = QFileInfo(path).fileName();
  QElapsedTimer waited;
  waited.start();
  std::function<void()> poll = [&] {
    auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    QTreeView* view = d ? d->findChild<QTreeView*>() : nullptr;
    if (view && view->model()) {
      const QModelIndexList rows =
          view->model()->match(view->model()->index(0, 0, view->rootIndex()), Qt::DisplayRole, name,
                               1, Qt::MatchExactly);
      if (!rows.isEmpty() || waited.elapsed() > 10000) {
        if (!rows.isEmpty())
          look(*d, *view);
        else
          ADD_FAILURE() << "never listed: " << name.toStdString();
        d->reject();
        return;
      }
    }
    QTimer::singleShot(10, poll);
  };
  QTimer::singleShot(10, poll);
  EXPECT_EQ(AskToolkitFileName(nullptr, "x", QFileInfo(path).path(), QString(), false), QString());
}

class FileDialogs : public ::testing::Test {
 protected:
  void TearDown() override {
    ClearTranslation();
    (void)LoadQtTranslation("en");
  }
};

TEST_F(FileDialogs, NameSizeTypeAndDateShowWholeInEachLanguage) {
  TFolder folder;
  struct Case {
    const char* code;
    QString folderType;
  };
  const Case cases[] = {{"de", "Ordner"}, {"en", "Folder"}, {"zh", QString::fromUtf8("文件夹")}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    ASSERT_TRUE(LoadTranslation(c.code));
    (void)LoadQtTranslation(c.code);
    QStringList cells, folderRow;
    int rightEdge = 0, viewport = 0;
    std::vector<int> needed, given;
    WhenListed(folder.dir.filePath(folder.project), [&](QFileDialog&, QTreeView& view) {
      QAbstractItemModel* m = view.model();
      const QModelIndex file = m->match(m->index(0, 0, view.rootIndex()), Qt::DisplayRole,
                                        folder.project, 1, Qt::MatchExactly)[0];
      const QModelIndex sub = m->match(m->index(0, 0, view.rootIndex()), Qt::DisplayRole,
                                       "Messungen", 1, Qt::MatchExactly)
                                  .value(0);
      folderRow << sub.siblingAtColumn(2).data().toString();
      const QFontMetrics fm(view.font());
      for (int col : {0, 1, 3}) {
        const QString text = file.siblingAtColumn(col).data().toString();
        cells << text;
        // The text and the cell's padding (and the file icon before a name).
        needed.push_back(fm.horizontalAdvance(text) + 8 + (col == 0 ? view.iconSize().width() : 0));
        given.push_back(view.header()->sectionSize(col));
      }
      rightEdge = view.header()->sectionPosition(3) + view.header()->sectionSize(3);
      viewport = view.viewport()->width();
    });
    ASSERT_EQ(cells.size(), 3);
    EXPECT_EQ(cells[0], folder.project);
    EXPECT_FALSE(cells[1].isEmpty());
    for (size_t i = 0; i < needed.size(); ++i)
      EXPECT_GE(given[i], needed[i]) << cells[static_cast<qsizetype>(i)].toStdString();
    // The date, the last of them, stands inside the list without scrolling.
    EXPECT_LE(rightEdge, viewport);
    EXPECT_EQ(folderRow.value(0), c.folderType);
  }
}

TEST_F(FileDialogs, OpenAtTheSizeTheUserLastGaveThem) {
  TFolder folder;
  const QSize chosen(1111, 666);
  WhenListed(folder.dir.filePath(folder.project),
             [&](QFileDialog& d, QTreeView&) { d.resize(chosen); });
  QSize next;
  WhenListed(folder.dir.filePath(folder.project),
             [&](QFileDialog& d, QTreeView&) { next = d.size(); });
  EXPECT_EQ(next, chosen);
  std::unique_ptr<QFileDialog> save =
      NewToolkitFileDialog(nullptr, "x", folder.dir.path(), QString(), true);
  EXPECT_EQ(save->size(), chosen);
}

}  // namespace
}  // namespace qx
