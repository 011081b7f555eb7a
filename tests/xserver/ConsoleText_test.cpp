// A console on a sheet as its reader uses it while values arrive: the last
// line in sight, lines dragged over or a word double-clicked and copied by
// key or from the context menu, the wheel and the keys scrolling, and a
// selection that keeps its text while lines come and go. In a small console
// under a window manager: lines longer than the view read row by row, pages
// of what is on the screen, words and lines selected by clicks as in a text
// box, and a view scrolled back that stays there while lines arrive.
#include <X11/keysym.h>

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QFontMetricsF>
#include <QImage>
#include <QMenu>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <algorithm>
#include <vector>

#include "channels/uTerminal.h"
#include "gui_support/MemoRows.h"
#include "instruments/uQXConsole.h"
#include "widgets/uRichMemo.h"
#include "xserver/FarEnd.h"
#include "xserver/XFixture.h"

namespace qx::test {
namespace {

class ConsoleText : public XAppFixture, protected TMemoRows {
 protected:
  // The console's size and line limit in the project.
  virtual std::string Console() const { return "size x=300 y=200\r\nmaxLineQty 30\r\n"; }

  void SetUp() override {
    XAppFixture::SetUp();
    ASSERT_NO_FATAL_FAILURE(
        RunOverSerialLine(far,
                          "QXSHEET\r\nname \"A\"\r\n"
                          "QXCONSOLE\r\nsource \"#5\"\r\nposition x=20 y=20\r\n" +
                              Console()));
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
  QImage shown = OnScreen(console);
  const int rows = memo->document()->blockCount() - bar->value();
  auto lit = [&](int row) {
    const QPoint at = OnLine(row, 0);
    int n = 0;
    for (int x = at.x(); x < memo->Geometry().right() - 20; ++x)
      for (int y = at.y() - 3; y <= at.y() + 3; ++y) n += qGray(shown.pixel(x, y)) > 160;
    return n;
  };
  // The paint may reach the screen a moment after the lines (a loaded machine).
  const auto allLit = [&] {
    shown = OnScreen(console);
    for (int row = 0; row < rows; ++row)
      if (lit(row) == 0) return false;
    return true;
  };
  ProcessUntil(allLit, 5000);
  for (int row = 0; row < rows; ++row) EXPECT_GT(lit(row), 0) << "row " << row;
  if (OnLine(rows, 0).y() + 3 < memo->Geometry().bottom()) {
    EXPECT_EQ(lit(rows), 0);
  }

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

  // Lines drop off the top as more come; the selected ones keep their text,
  // and the view scrolled back stays on them.
  ASSERT_NO_FATAL_FAILURE(Lines(41, 45));
  EXPECT_EQ(memo->document()->firstBlock().text(), "Zeile 16");
  EXPECT_EQ(memo->SelectedText(), expect);
  EXPECT_EQ(LineInSight(0), first);
  EXPECT_LT(bar->value(), bar->maximum());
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

// A console of 200 x 100 with room for 60 lines.
class ConsoleRows : public ConsoleText {
 protected:
  std::string Console() const override { return "size x=200 y=100\r\nmaxLineQty 60\r\n"; }

  // Texts from the far end, a frame each, until the console shows them.
  void Send(const QStringList& texts) {
    std::string frames;
    for (const QString& t : texts) {
      ASSERT_LT(t.size(), 250) << "longer than a frame";
      frames += "#5S" + t.toStdString() + ";";
    }
    const int64_t want = console->LineCount + texts.size();
    ASSERT_TRUE(far.Send(frames));
    ASSERT_TRUE(ProcessUntil([&] { return console->LineCount == want; }));
  }
  static QStringList Numbered(const QString& tag, int from, int to) {
    QStringList l;
    for (int k = from; k <= to; ++k) l << QString("%1 %2").arg(tag).arg(k, 2, 10, QChar('0'));
    return l;
  }
  // A point on the row-th row in sight, x from the text's left.
  QPoint OnRow(int row, qreal x) const {
    return Area().topLeft() + QPointF(x, (row + 0.5) * RowHeight()).toPoint();
  }
  // The starts of the rows at the top and the last whole row in sight.
  int TopInSight() const { return memo->PositionAt(OnRow(0, 0)); }
  int LastInSight() const { return memo->PositionAt(OnRow(RowsOnScreen() - 1, 0)); }
  QString LineOf(int position) const { return memo->document()->findBlock(position).text(); }
  QString TopLine() const { return LineOf(TopInSight()); }
  // The middle of the index-th character of the line on the row-th row in sight.
  QPoint OnCharacter(int row, int index) const {
    const QString text = LineOf(memo->PositionAt(OnRow(row, 0)));
    const QFontMetricsF fm(memo->Font());
    return OnRow(row,
                 fm.horizontalAdvance(text.left(index)) + fm.horizontalAdvance(text.at(index)) / 2);
  }
  // Light pixels on the row-th row in sight, on the screen.
  int Lit(int row) const {
    const QImage shown = OnScreen(console);
    const QPoint at = OnRow(row, 0);
    int n = 0;
    for (int x = at.x(); x < Area().right(); ++x)
      for (int y = at.y() - 3; y <= at.y() + 3; ++y) n += qGray(shown.pixel(x, y)) > 160;
    return n;
  }
  // A click in the scroll bar's track below its thumb.
  void ClickTrackBelow() {
    QStyleOptionSlider opt;
    opt.initFrom(bar);
    opt.subControls = QStyle::SC_All;
    opt.orientation = Qt::Vertical;
    opt.minimum = bar->minimum();
    opt.maximum = bar->maximum();
    opt.sliderPosition = bar->sliderPosition();
    opt.sliderValue = bar->value();
    opt.singleStep = bar->singleStep();
    opt.pageStep = bar->pageStep();
    const QRect track =
        bar->style()->subControlRect(QStyle::CC_ScrollBar, &opt, QStyle::SC_ScrollBarAddPage, bar);
    ASSERT_FALSE(track.isEmpty());
    Click(bar, track.center());
  }
  // The keys to the console, by a click on its text; the next click is a
  // single one again.
  void Focus() {
    Click(console, OnRow(0, 2));
    ASSERT_TRUE(console->hasFocus());
    ApartFromTheLastClick();
  }
  static void ApartFromTheLastClick() { ProcessFor(QApplication::doubleClickInterval() + 100); }
};

using ConsoleRowsUnderAWindowManager = UnderAWindowManager<ConsoleRows>;

TEST_F(ConsoleRowsUnderAWindowManager, LinesTallerThanTheViewAreReadRowByRow) {
  struct TCase {
    const char* name;
    int width, fontSize;
  };
  for (const TCase& c : {TCase{"200 x 100", 200, 0}, TCase{"font 24 at 260 wide", 260, 24}}) {
    SCOPED_TRACE(c.name);
    console->ResetValue();
    console->SetWidth(c.width);
    if (c.fontSize > 0) {
      TFontDesc font = console->GetFont();
      font.Size = c.fontSize;
      console->SetFont(font);
    }
    ASSERT_NO_FATAL_FAILURE(Send({"erste", Words("eins", 7), Words("zwei", 7)}));
    const int page = RowsOnScreen();
    const int rows = TotalRows();
    ASSERT_GE(RowsOf(memo->document()->lastBlock()), page + 3);
    // The newest line to its end in sight, the rest of it above.
    EXPECT_EQ(bar->maximum(), rows - page);
    EXPECT_EQ(bar->pageStep(), page);
    EXPECT_EQ(LastInSight(), RowStart(rows - 1));
    EXPECT_TRUE(ProcessUntil([&] { return Lit(page - 1) > 0; })) << "the last row not drawn";

    ASSERT_NO_FATAL_FAILURE(Focus());
    Key(XK_Home, ModCtrl);
    EXPECT_EQ(TopInSight(), RowStart(0));
    Key(XK_Down);
    EXPECT_EQ(TopInSight(), RowStart(1));
    Key(XK_Down);
    EXPECT_EQ(TopInSight(), RowStart(2));
    Key(XK_Page_Down);
    EXPECT_EQ(TopInSight(), RowStart(2 + page));
    // A notch of the wheel: three rows, at most a page.
    MoveTo(console, OnRow(0, 20));
    Wheel(5);
    EXPECT_EQ(TopInSight(), RowStart(2 + page + std::min(page, QApplication::wheelScrollLines())));
    Key(XK_End, ModCtrl);
    EXPECT_EQ(LastInSight(), RowStart(rows - 1));
  }
}

// 10 lines of 3 rows, then 40 short ones: a page from the top goes on with
// the row below the screen, not with a short line far below.
TEST_F(ConsoleRowsUnderAWindowManager, PageDownAndTheTrackShowTheRowsBelowTheScreen) {
  QStringList lines;
  for (int k = 1; k <= 10; ++k) lines << Words(QString("lang%1").arg(k, 2, 10, QChar('0')), 2.3);
  ASSERT_NO_FATAL_FAILURE(Send(lines + Numbered("kurz", 1, 40)));
  for (QTextBlock b = memo->document()->begin(); b.isValid() && b.blockNumber() < 10; b = b.next())
    ASSERT_EQ(RowsOf(b), 3) << b.text().toStdString();
  const int page = RowsOnScreen();
  ASSERT_LT(2 * page, 30);

  ASSERT_NO_FATAL_FAILURE(Focus());
  Key(XK_Home, ModCtrl);
  Key(XK_Page_Down);
  EXPECT_EQ(TopInSight(), RowStart(page)) << TopLine().toStdString();
  Key(XK_Page_Up);
  EXPECT_EQ(TopInSight(), RowStart(0));

  ASSERT_NO_FATAL_FAILURE(ClickTrackBelow());
  EXPECT_EQ(TopInSight(), RowStart(page)) << TopLine().toStdString();
  ASSERT_NO_FATAL_FAILURE(ClickTrackBelow());
  EXPECT_EQ(TopInSight(), RowStart(2 * page)) << TopLine().toStdString();
}

TEST_F(ConsoleRowsUnderAWindowManager, ClicksSelectWordsAndLinesAsInATextBox) {
  ASSERT_NO_FATAL_FAILURE(Send(Numbered("kurz", 1, 40)));
  const auto line = [&](int row) { return LineOf(memo->PositionAt(OnRow(row, 0))); };
  ASSERT_EQ(line(0), QString("kurz %1").arg(41 - RowsOnScreen()));

  // A double click takes the word, for the middle button too.
  DoubleClick(console, OnCharacter(0, 1));
  EXPECT_EQ(memo->SelectedText(), "kurz");
  EXPECT_EQ(Clipboard(QClipboard::Selection), "kurz");
  ApartFromTheLastClick();

  // A triple click the line.
  for (int k = 0; k < 3; ++k) Click(console, OnCharacter(1, 6));
  EXPECT_EQ(memo->SelectedText(), line(1) + "\n");
  EXPECT_EQ(Clipboard(QClipboard::Selection), line(1) + "\n");
  ApartFromTheLastClick();

  // A double click held and dragged takes whole words: up to the end of the
  // number whose first digit the drag ends on.
  MoveTo(console, OnCharacter(0, 1));
  Press();
  Release();
  Press();
  MoveTo(console, OnCharacter(1, 3));
  MoveTo(console, OnCharacter(2, 5));
  Release();
  const QString words = line(0) + "\n" + line(1) + "\n" + line(2);
  EXPECT_EQ(memo->SelectedText(), words);
  EXPECT_EQ(Clipboard(QClipboard::Selection), words);
  ApartFromTheLastClick();

  Key(XK_a, ModCtrl);
  EXPECT_EQ(Clipboard(QClipboard::Selection), memo->toPlainText());
}

TEST_F(ConsoleRowsUnderAWindowManager, ADragHeldBelowTheEdgeGoesOnScrolling) {
  ASSERT_NO_FATAL_FAILURE(Send(Numbered("kurz", 1, 60)));
  ASSERT_NO_FATAL_FAILURE(Focus());
  Key(XK_Home, ModCtrl);
  MoveTo(console, OnRow(0, 0));
  Press();
  MoveTo(console, QPoint(Area().center().x(), memo->Geometry().bottom() + 20));
  // No motion from here on: the view scrolls while the button is held.
  ProcessFor(300);
  const int early = bar->value();
  ProcessFor(400);
  const int later = bar->value();
  Release();
  EXPECT_GT(early, 1);
  EXPECT_GT(later, early) << "stopped scrolling while held";
  const int released = bar->value();
  ProcessFor(300);
  EXPECT_EQ(bar->value(), released) << "went on after the release";
  // Selected from the pressed line down to the row at the bottom edge.
  const QString selected = memo->SelectedText();
  EXPECT_TRUE(selected.startsWith("kurz 01\nkurz 02\n")) << selected.toStdString();
  EXPECT_GE(selected.count('\n'), later + RowsOnScreen() - 1) << selected.toStdString();
}

// Lines arriving as a device sends them, one a second, while the reader
// looks back: the view stays, and follows again once back at the end.
TEST_F(ConsoleRowsUnderAWindowManager, AViewScrolledBackStaysWhileLinesArrive) {
  ASSERT_NO_FATAL_FAILURE(Send(Numbered("Zeile", 1, 70)));
  const int page = RowsOnScreen();
  ASSERT_EQ(memo->document()->firstBlock().text(), "Zeile 11");
  ASSERT_NO_FATAL_FAILURE(Focus());
  Key(XK_Home, ModCtrl);
  Key(XK_Page_Down);
  const QString held = TopLine();
  EXPECT_EQ(held, Numbered("Zeile", 11 + page, 11 + page).front());
  for (int k = 71; k <= 73; ++k) {
    ASSERT_NO_FATAL_FAILURE(Send(Numbered("Zeile", k, k)));
    EXPECT_EQ(TopLine(), held) << "after line " << k;
  }
  EXPECT_EQ(memo->document()->firstBlock().text(), "Zeile 14");
  // The line held at the top drops off: the first line is at the top.
  ASSERT_NO_FATAL_FAILURE(Send(Numbered("Zeile", 74, 85)));
  EXPECT_EQ(TopLine(), memo->document()->firstBlock().text());
  EXPECT_LT(bar->value(), bar->maximum());

  // Back at the end, the view follows the new lines.
  Key(XK_End, ModCtrl);
  ASSERT_NO_FATAL_FAILURE(Send(Numbered("Zeile", 86, 86)));
  EXPECT_EQ(LineOf(LastInSight()).toStdString(), "Zeile 86");
  EXPECT_TRUE(ProcessUntil([&] { return Lit(page - 1) > 0; })) << "the newest line not drawn";
  // A notch of the wheel back holds the view; wheeled down to the end it
  // follows again.
  MoveTo(console, OnRow(1, 20));
  Wheel(4);
  const QString wheeled = TopLine();
  ASSERT_NO_FATAL_FAILURE(Send(Numbered("Zeile", 87, 87)));
  EXPECT_EQ(TopLine(), wheeled);
  Wheel(5);
  Wheel(5);
  ASSERT_EQ(bar->value(), bar->maximum());
  ASSERT_NO_FATAL_FAILURE(Send(Numbered("Zeile", 88, 88)));
  EXPECT_EQ(LineOf(LastInSight()).toStdString(), "Zeile 88");
}

}  // namespace
}  // namespace qx::test
