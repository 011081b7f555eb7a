// The toolkit's file dialog as the program opens it: wide enough to show a
// file's name, size and date whole, at the size the user last gave it, and
// a folder's type in the language chosen.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QTemporaryDir>
#include <QTreeView>

#include "gui_support/FileDialogListing.h"
#include "widgets/uDialogs.h"
#include "widgets/uLangStrings.h"

namespace qx {
namespace {

using test::WhenListed;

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
    WhenListed(folder.dir.filePath(folder.project), [&](QFileDialog&, QTreeView& view,
                                                        const QModelIndex& file) {
      QAbstractItemModel* m = view.model();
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
             [&](QFileDialog& d, QTreeView&, const QModelIndex&) { d.resize(chosen); });
  QSize next;
  WhenListed(folder.dir.filePath(folder.project),
             [&](QFileDialog& d, QTreeView&, const QModelIndex&) { next = d.size(); });
  EXPECT_EQ(next, chosen);
  std::unique_ptr<QFileDialog> save =
      NewToolkitFileDialog(nullptr, "x", folder.dir.path(), QString(), true);
  EXPECT_EQ(save->size(), chosen);
}

}  // namespace
}  // namespace qx
