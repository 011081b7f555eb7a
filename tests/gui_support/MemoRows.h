// Where a memo's text stands, worked out apart from the memo: rows of its
// font wrapped at the width inside its frame and scroll bar, as a text box
// wraps them.
#pragma once

#include <QFontMetricsF>
#include <QRect>
#include <QScrollBar>
#include <QString>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextOption>
#include <vector>

#include "widgets/uRichMemo.h"

namespace qx::test {

class TMemoRows {
 protected:
  QRect Area() const { return memo->Geometry().adjusted(4, 4, -bar->width() - 4, -4); }
  // The height of a row of text in the memo's font.
  qreal RowHeight() const {
    QTextLayout row("x", memo->Font());
    row.beginLayout();
    QTextLine line = row.createLine();
    line.setLineWidth(1000);
    const qreal height = line.height();
    row.endLayout();
    return height;
  }
  int RowsOnScreen() const { return static_cast<int>(Area().height() / RowHeight()); }
  // Short words up to about rows widths of the text: that many rows.
  QString Words(const QString& tag, double rows) const {
    const QFontMetricsF fm(memo->Font());
    QString s = tag;
    for (int k = 1; fm.horizontalAdvance(s + " wxyz") < rows * Area().width(); ++k)
      s += QString(" w%1").arg(k % 100, 2, 10, QChar('0'));
    return s;
  }
  // Where the rows of a line start.
  std::vector<int> RowStartsOf(const QString& text) const {
    QTextLayout tl(text, memo->Font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    tl.setTextOption(option);
    std::vector<int> starts;
    tl.beginLayout();
    for (QTextLine row = tl.createLine(); row.isValid(); row = tl.createLine()) {
      row.setLineWidth(Area().width());
      starts.push_back(row.textStart());
    }
    tl.endLayout();
    if (starts.empty()) starts.push_back(0);
    return starts;
  }
  int RowsOf(const QTextBlock& b) const { return static_cast<int>(RowStartsOf(b.text()).size()); }
  // Where the k-th row of the text starts.
  int RowStart(int k) const {
    if (k < 0) return -1;
    for (QTextBlock b = memo->document()->begin(); b.isValid(); b = b.next()) {
      const std::vector<int> starts = RowStartsOf(b.text());
      if (k < static_cast<int>(starts.size())) return b.position() + starts[k];
      k -= static_cast<int>(starts.size());
    }
    return -1;
  }
  int TotalRows() const {
    int rows = 0;
    for (QTextBlock b = memo->document()->begin(); b.isValid(); b = b.next()) rows += RowsOf(b);
    return rows;
  }

  TRichMemo* memo = nullptr;
  QScrollBar* bar = nullptr;
};

}  // namespace qx::test
