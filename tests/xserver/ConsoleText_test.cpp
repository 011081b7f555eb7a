// A console on a sheet as its reader uses it while values arrive: the last
// line in sight, lines dragged over or a word double-clicked and copied by
// key or from the context menu, the wheel and the keys scrolling, and a
// selection that keeps its text while lines come and go.
#include <QApplication>
#include <QClipboard>
#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QMenu>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <X11/keysym.h>
#include <algorithm>

#include "channels/uTerminal.h"
#include "instruments/uQXConsole.h"
#include "widgets/uRichMemo.h"
#include "xserver/FarEnd.h"
#include "xserver/XFixture.h"

namespace qx::test {
namespace {

class ConsoleText : public XAppFixture {
 protected:
  void SetUp() override {
    XAppFixture::SetUp();
    ASSERT_NO_FATAL_FAILURE(RunOverSerialLine(
        far, "QXSHEET\r\nname \"A\"\r\n"
             "QXCONSOLE\r\nsource \"#5\"\r\nposition x=20 y=20\r\nsize x=300 y=200\r\n"
             "maxLineQty 30\r\n"));
    const auto all = form->findChildren<TQXConsole*>();
    ASSERT_EQ(all.size(), 1);
    console = all.front();
    memo = console->Memo();
    bar = memo->verticalScrollBar();
  }

  // "Zeile from" to "Zeile to" from the far end, until the console shows them.
  void Lines(int from, int to) {
    std::string frames;
    for (int k = from; k <= to; ++k) frames += "#5SZeile " + std::to_string(k) + ";";
    ASSERT_TRUE(far.Send(frames));
    ASSERT_TRUE(ProcessUntil([&] { return console->LineCount == to; }));
  }

  // A point of the console on the row-th line in sight, x from the text's left.
  QPoint OnLine(int row, int x) const {
    const QTextDocument* doc = memo->document();
    const qreal h = doc->documentLayout()->blockBoundingRect(doc->lastBlock()).height();
    const QRect r = memo->Geometry();
    return {r.left() + 4 + x, r.top() + 4 + static_cast<int>((row + 0.5) * h)};
  }
  QString LineInSight(int row) const {
    return memo->document()->findBlockByNumber(bar->value() + row).text();
  }
  static QString Clipboard(QClipboard::Mode mode = QClipboard::Clipboard) {
    return QApplication::clipboard()->text(mode);
  }

  TFarEnd far;
  TQXConsole* console = nullptr;
  TRichMemo* memo = nullptr;
  QScrollBar* bar = nullptr;
};

TEST_F(ConsoleText, DraggedLinesAreCopiedAndKeepTheirTextWhileLinesArrive) {
  ASSERT_NO_FATAL_FAILURE(Lines(1, 40));
  // The last line at the bottom: the first lines are out of sight above.
  ASSERT_GT(bar->maximum(), 0);
  EXPECT_EQ(bar->value(), bar->maximum());
  EXPECT_EQ(memo->document()->lastBlock().text(), "Zeile 40");
  EXPECT_EQ(memo->document()->firstBlock().text(), "Zeile 11");
  // On the screen: the rows in sight down to the last line hold text, light
  // on the dark memo; the rest of the memo below them is empty.
  const QImage shown = OnScreen(console);
  const int rows = memo->document()->blockCount() - bar->value();
  auto lit = [&](int row) {
    const QPoint at = OnLine(row, 0);
    int n = 0;
    for (int x = at.x(); x < memo->Geometry().right() - 20; ++x)
      for (int y = at.y() - 3; y <= at.y() + 3; ++y) n += qGray(shown.pixel(x, y)) > 160;
    return n;
  };
  for (int row = 0; row < rows; ++row) EXPECT_GT(lit(row), 0) << "row " << row;
  if (OnLine(rows, 0).y() + 3 < memo->Geometry().bottom()) EXPECT_EQ(lit(rows), 0);

  MoveTo(console, OnLine(2, 20));
  Wheel(4);
  Wheel(4);
  ASSERT_LT(bar->value(), bar->maximum()) << "the wheel did not scroll";
  const QString first = LineInSight(0), second = LineInSight(1);

  // From the first line's start to past the second one's end.
  Drag(console, OnLine(0, 0), OnLine(1, memo->Geometry().width() - 30));
  const QString expect = first + "\n" + second;
  EXPECT_EQ(memo->SelectedText(), expect);
  EXPECT_EQ(Clipboard(QClipboard::Selection), expect) << "the X selection";
  ASSERT_TRUE(console->hasFocus());
  Key(XK_c, ModCtrl);
  EXPECT_EQ(Clipboard(), expect);

  // Lines drop off the top as more come; the selected ones keep their text.
  ASSERT_NO_FATAL_FAILURE(Lines(41, 45));
  EXPECT_EQ(memo->document()->firstBlock().text(), "Zeile 16");
  EXPECT_EQ(memo->SelectedText(), expect);
  EXPECT_EQ(bar->value(), bar->maximum()) << "new lines bring the end in sight";
}

TEST_F(ConsoleText, WordByDoubleClickCopiedFromTheMenuAndEverythingByKeys) {
  ASSERT_NO_FATAL_FAILURE(Lines(1, 40));
  const QString first = LineInSight(0);
  DoubleClick(console, OnLine(0, 5));
  EXPECT_EQ(memo->SelectedText(), "Zeile");

  Click(console, OnLine(0, 5), 3);
  auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  ASSERT_TRUE(menu) << "no context menu";
  ASSERT_NO_FATAL_FAILURE(
      ClickMenuItem(menu, QCoreApplication::translate("QWidgetTextControl", "&Copy")));
  ASSERT_TRUE(ProcessUntil([] { return Clipboard() == "Zeile"; })) << Clipboard().toStdString();

  Key(XK_a, ModCtrl);
  Key(XK_c, ModCtrl);
  EXPECT_EQ(Clipboard(), memo->toPlainText());
  EXPECT_TRUE(Clipboard().startsWith("Zeile 11\nZeile 12\n"));

  // Keys scroll while the console has them.
  const int last = bar->maximum();
  Key(XK_Home, ModCtrl);
  EXPECT_EQ(bar->value(), 0);
  EXPECT_EQ(LineInSight(0), "Zeile 11");
  Key(XK_Page_Down);
  EXPECT_EQ(bar->value(), std::min(last, bar->pageStep()));
  Key(XK_End, ModCtrl);
  EXPECT_EQ(bar->value(), last);
  EXPECT_EQ(LineInSight(0), first);
}

}  // namespace
}  // namespace qx::test
