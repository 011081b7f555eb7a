// The memo on a host widget, offscreen: it scrolls by the rows of wrapped
// lines, a page is the rows on the screen, and a view scrolled back keeps
// its text while lines come at the end and go at the top.
#include "widgets/uRichMemo.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QWheelEvent>
#include <algorithm>
#include <vector>

#include "gui_support/MemoRows.h"

namespace qx {
namespace {

class THost final : public QWidget {
 public:
  THost() { memo = new TRichMemo(this); }
  TRichMemo* memo = nullptr;

 protected:
  bool event(QEvent* e) override { return (memo && memo->HandleEvent(e)) || QWidget::event(e); }
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    memo->Paint(p);
  }
};

class RichMemo : public ::testing::Test, protected test::TMemoRows {
 protected:
  RichMemo() {
    memo = host.memo;
    bar = memo->verticalScrollBar();
  }
  void SetUp() override {
    host.resize(200, 100);
    memo->SetGeometry(host.rect());
    host.show();
  }

  // Lines at the bottom in one edit, as the console adds a tick's lines.
  void Add(const QStringList& lines) {
    QTextCursor c(doc);
    c.beginEditBlock();
    for (const QString& line : lines) {
      c.setPosition(doc->characterCount() - 1);
      if (any_) c.insertBlock();
      c.insertText(line);
      any_ = true;
    }
    c.endEditBlock();
  }
  // The rows' starts at the top of the text and on its last whole row.
  int TopInSight() const { return memo->PositionAt(Area().topLeft() + QPoint(0, 1)); }
  int LastInSight() const {
    const int y = Area().top() + static_cast<int>((RowsOnScreen() - 0.5) * RowHeight());
    return memo->PositionAt(QPoint(Area().left(), y));
  }
  QString TopText() const { return doc->findBlock(TopInSight()).text(); }

  void Key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QKeyEvent press(QEvent::KeyPress, key, mods);
    QApplication::sendEvent(&host, &press);
  }
  void WheelDown(int notches = 1) {
    const QPointF at = Area().center();
    QWheelEvent e(at, host.mapToGlobal(at), QPoint(), QPoint(0, -120 * notches), Qt::NoButton,
                  Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&host, &e);
  }

  THost host;
  QTextDocument* doc = host.memo->document();

 private:
  bool any_ = false;
};

TEST_F(RichMemo, ALineTallerThanTheViewIsScrolledThroughByRows) {
  Add({"erste"});
  Add({Words("lang", 12)});
  const int rows = RowsOf(doc->lastBlock());
  ASSERT_GT(rows, RowsOnScreen() + 3);
  // The newest text in sight at the bottom, the rest of the line above.
  EXPECT_EQ(bar->maximum(), 1 + rows - RowsOnScreen());
  EXPECT_EQ(bar->pageStep(), RowsOnScreen());
  EXPECT_EQ(LastInSight(), RowStart(rows));

  Key(Qt::Key_Home, Qt::ControlModifier);
  EXPECT_EQ(TopInSight(), RowStart(0));
  Key(Qt::Key_Down);
  EXPECT_EQ(TopInSight(), RowStart(1));
  Key(Qt::Key_Down);
  EXPECT_EQ(TopInSight(), RowStart(2));
  Key(Qt::Key_PageDown);
  EXPECT_EQ(TopInSight(), RowStart(2 + RowsOnScreen()));
  Key(Qt::Key_PageUp);
  EXPECT_EQ(TopInSight(), RowStart(2));
  WheelDown();
  EXPECT_EQ(TopInSight(), RowStart(2 + std::min(RowsOnScreen(), QApplication::wheelScrollLines())));
  Key(Qt::Key_End, Qt::ControlModifier);
  EXPECT_EQ(LastInSight(), RowStart(rows));
}

TEST_F(RichMemo, APageIsTheRowsOnTheScreen) {
  QStringList lines;
  for (int k = 1; k <= 10; ++k) lines << Words(QString("lang%1").arg(k, 2, 10, QChar('0')), 2.3);
  for (int k = 1; k <= 40; ++k) lines << QString("kurz %1").arg(k, 2, 10, QChar('0'));
  Add(lines);
  for (QTextBlock b = doc->begin(); b.isValid() && b.blockNumber() < 10; b = b.next())
    ASSERT_EQ(RowsOf(b), 3) << b.text().toStdString();
  const int page = RowsOnScreen();
  ASSERT_LT(2 * page, 30) << "a page of long lines";
  EXPECT_EQ(bar->maximum(), 30 + 40 - page);

  Key(Qt::Key_Home, Qt::ControlModifier);
  Key(Qt::Key_PageDown);
  EXPECT_EQ(TopInSight(), RowStart(page)) << TopText().toStdString();
  Key(Qt::Key_PageDown);
  EXPECT_EQ(TopInSight(), RowStart(2 * page));
  Key(Qt::Key_PageUp);
  EXPECT_EQ(TopInSight(), RowStart(page));
}

TEST_F(RichMemo, AViewScrolledBackKeepsItsTextWhileLinesComeAndGo) {
  doc->setMaximumBlockCount(30);
  const auto numbered = [](int from, int to) {
    QStringList l;
    for (int k = from; k <= to; ++k) l << QString("Zeile %1").arg(k);
    return l;
  };
  Add(numbered(1, 40));
  EXPECT_EQ(bar->value(), bar->maximum());
  Key(Qt::Key_Home, Qt::ControlModifier);
  Key(Qt::Key_PageDown);
  const QString held = TopText();
  EXPECT_EQ(held, QString("Zeile %1").arg(11 + RowsOnScreen()));

  for (int k = 41; k <= 43; ++k) {
    Add({QString("Zeile %1").arg(k)});
    EXPECT_EQ(TopText(), held) << "line " << k;
  }
  EXPECT_EQ(doc->firstBlock().text(), "Zeile 14");
  // The held line drops off the top: the first line is at the top.
  Add(numbered(44, 60));
  EXPECT_EQ(TopText(), doc->firstBlock().text());
  EXPECT_LT(bar->value(), bar->maximum());

  // At the end again, the view follows the new lines.
  Key(Qt::Key_End, Qt::ControlModifier);
  Add(numbered(61, 62));
  EXPECT_EQ(bar->value(), bar->maximum());
  EXPECT_EQ(doc->findBlock(LastInSight()).text(), "Zeile 62");
  // Scrolled to the end by the wheel as well.
  Key(Qt::Key_Up);
  Add({"Zeile 63"});
  EXPECT_LT(bar->value(), bar->maximum());
  WheelDown();
  Add({"Zeile 64"});
  EXPECT_EQ(doc->findBlock(LastInSight()).text(), "Zeile 64");
}

TEST_F(RichMemo, WidthAndFontKeepTheTextAtTheTop) {
  Add({"erste"});
  Add({Words("lang", 12)});
  Key(Qt::Key_Home, Qt::ControlModifier);
  for (int k = 0; k < 6; ++k) Key(Qt::Key_Down);
  const int top = TopInSight();
  // The top row in sight holds the character that was at the top.
  const auto keeps = [&] {
    const int now = TopInSight();
    const QTextBlock b = doc->findBlock(now);
    const std::vector<int> starts = RowStartsOf(b.text());
    const auto next = std::upper_bound(starts.begin(), starts.end(), now - b.position());
    const int end = b.position() + (next == starts.end() ? b.length() : *next);
    return now <= top && top < end;
  };
  host.resize(260, 100);
  memo->SetGeometry(host.rect());
  EXPECT_TRUE(keeps()) << "wider";
  QFont big = memo->Font();
  big.setPointSize(20);
  memo->SetFont(big);
  EXPECT_TRUE(keeps()) << "a larger font";
  EXPECT_LT(bar->value(), bar->maximum());

  // Following, the view stays at the end through both.
  Key(Qt::Key_End, Qt::ControlModifier);
  host.resize(200, 100);
  memo->SetGeometry(host.rect());
  EXPECT_EQ(bar->value(), bar->maximum());
  EXPECT_EQ(LastInSight(), RowStart(TotalRows() - 1));
}

}  // namespace
}  // namespace qx
