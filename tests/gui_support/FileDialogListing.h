// The toolkit's file dialog as AskToolkitFileName opens it, looked at once
// it has listed a file: the folder is listed by a thread of the toolkit, so
// the test waits for the file's row (10 s at the most).
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QModelIndex>
#include <QTimer>
#include <QTreeView>
#include <functional>

#include "widgets/uDialogs.h"

namespace qx::test {

// Opens the dialog in path's folder and runs look(dialog, view, the file's
// row) once it lists path's file, then cancels the dialog.
inline void WhenListed(
    const QString& path,
    const std::function<void(QFileDialog&, QTreeView&, const QModelIndex& row)>& look) {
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
          look(*d, *view, rows[0]);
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

}  // namespace qx::test
