/*
 * Exercises the sheet tab strip TSheetTabs by driving it with Qt mouse and key events sent
 * synchronously to its tab, arrow, filler and rename-edit widgets, and by calling its commands
 * directly. The fixture builds a shown strip for each test and can record the four callbacks into
 * a string log, so the order and arguments of notifications can be compared. After most changes it
 * checks one shared layout invariant. Table-driven cases rebuild the strip inside their loop so
 * that each case starts from the single default tab. The last tests call the formula interface
 * from a worker thread and pump the event loop to see the requests applied on the GUI thread.
 */
#include "editing/uSheetTabs.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "foundation/drawing/uGraphicsUtilQt.h"

namespace qx {
namespace {

// Gives the event both a local and a global position, since the receiver may read either.
// sendEvent delivers it synchronously, so its effect can be checked as soon as the call returns.
void SendMouse(QWidget* w, QEvent::Type type, QPoint pos, Qt::MouseButton button,
               Qt::MouseButtons buttons) {
  QMouseEvent e(type, QPointF(pos), QPointF(w->mapToGlobal(pos)), button, buttons, Qt::NoModifier);
  QApplication::sendEvent(w, &e);
}

// Press and release at the same point with nothing held on release, matching what a real release
// reports. The zero movement keeps this a click under the distance rule tested further down.
void Click(QWidget* w, Qt::MouseButton button = Qt::LeftButton) {
  const QPoint c = w->rect().center();
  SendMouse(w, QEvent::MouseButtonPress, c, button, button);
  SendMouse(w, QEvent::MouseButtonRelease, c, button, Qt::NoButton);
}

class SheetTabsTest : public ::testing::Test {
 protected:
  // Every test starts from a 600-pixel strip with its one default tab. Calling Make again replaces
  // the strip, and the unique_ptr destroys the old one.
  void SetUp() override { Make(600); }

  // The height of 20 gives ActiveExtra 10 and a 20-pixel filler, and the pixel sums below rely on
  // those values. show() is needed because isVisible on a child stays false while its parent is
  // hidden.
  void Make(int width) {
    Strip = std::make_unique<TSheetTabs>();
    Strip->resize(width, 20);
    Strip->show();
  }

  // A strip too narrow for its six tabs.
  void MakeNarrowWithSix() {
    // Six tabs of at least 80 pixels each, plus arrows and filler, cannot all fit in 300 pixels,
    // so this strip has to scroll.
    Make(300);
    for (int i = 0; i < 5; ++i) Strip->NewTab();
  }

  // Each handler appends a tagged string, so the log keeps the order across callbacks, for example
  // "change:1" before "delete:0". Installing the handlers again replaces them but leaves Log as it
  // is, so callers clear it wherever earlier entries must not count.
  void Record() {
    Strip->OnChange = [this](TSheetTabs* s) {
      Log.push_back("change:" + std::to_string(s->ActiveIndex));
    };
    Strip->OnNewTab = [this](TSheetTabs*) { Log.push_back("new"); };
    Strip->OnTabDelete = [this](TSheetTabs*, int i) {
      Log.push_back("delete:" + std::to_string(i));
    };
    Strip->OnTabExchange = [this](TSheetTabs*, int i, int j) {
      Log.push_back("exchange:" + std::to_string(i) + "," + std::to_string(j));
    };
  }

  // Reads the captions through TabCount and GetTabCaption, not through Tabs, so the accessors are
  // exercised as well.
  std::vector<QString> Captions() const {
    std::vector<QString> out;
    for (int i = 0; i < Strip->TabCount(); ++i) out.push_back(Strip->GetTabCaption(i));
    return out;
  }

  // What every layout must give: the shown tabs form one run from FirstVisible,
  // the last shown whole ends before the right arrow (+10), the next one peeks
  // out, the active tab is the only active one, and the mirrors agree.
  void ExpectConsistent() const {
    const TSheetTabs& s = *Strip;
    const int n = static_cast<int>(s.Tabs.size());
    ASSERT_EQ(s.TabCount(), n);
    // SelectedTab is one-based, the way the formula interface reports it: ActiveIndex 0 gives 1.
    EXPECT_EQ(s.SelectedTab(), s.ActiveIndex + 1);
    for (int i = 0; i < n; ++i) {
      SCOPED_TRACE(i);
      const TTab* tab = s.Tabs[i];
      EXPECT_EQ(tab->Active, i == s.ActiveIndex);
      // Tabs from FirstVisible through LastVisible are shown whole, and one more tab is shown as
      // the partly visible peek at the right edge.
      const bool shown = i >= s.FirstVisible && i <= s.LastVisible + 1;
      EXPECT_EQ(tab->isVisible(), shown);
      if (i >= s.FirstVisible && i <= s.LastVisible) {
        // A tab shown whole may reach up to 10 pixels into the right arrow's area, but no further.
        EXPECT_LE(tab->x() + tab->width(), s.width() - TSheetTabs::ArrowWidth + 10);
      }
      if (i > s.FirstVisible && shown) {
        const TTab* left = s.Tabs[i - 1];
        // The active tab is ActiveExtra wider and starts that far left, over its left neighbour,
        // so its x is that much less than the neighbour's right edge. Inactive tabs abut exactly.
        const int overlap = tab->Active ? s.ActiveExtra : 0;
        EXPECT_EQ(tab->x() + overlap, left->x() + left->width());
      }
    }
    // Each arrow is enabled exactly when tabs are hidden on its side. AtStart on the filler
    // mirrors the unscrolled state.
    EXPECT_EQ(s.LeftArrow()->isEnabled(), s.FirstVisible > 0);
    EXPECT_EQ(s.RightArrow()->isEnabled(), s.LastVisible < n - 1);
    EXPECT_EQ(s.Filler()->AtStart, s.FirstVisible == 0);
  }

  // Replaced by each call to Make; the fixture owns it.
  std::unique_ptr<TSheetTabs> Strip;
  // Filled only by the handlers that Record installs.
  std::vector<std::string> Log;
};

TEST_F(SheetTabsTest, StartsWithOneActiveTabAtTheStart) {
  const TSheetTabs& s = *Strip;
  EXPECT_EQ(Captions(), std::vector<QString>{"Blatt 1"});
  EXPECT_EQ(s.ActiveIndex, 0);
  EXPECT_TRUE(s.Editable);
  EXPECT_EQ(s.BarColor, 0xE9DCD1u);
  EXPECT_EQ(s.ActiveExtra, 10);
  // The first tab starts at 21 (left arrow) + 20 (filler) − 10 (ActiveExtra) = 31.
  EXPECT_EQ(s.Filler()->width(), 20);
  // Left arrow + filler, less the active overlap.
  EXPECT_EQ(s.Tabs[0]->x(), 21 + 20 - 10);
  EXPECT_EQ(s.Tabs[0]->width(), s.Tabs[0]->PreferredWidth() + 10);
  // The right arrow is 21 pixels wide and pinned to the right edge, so at width 600 it sits at
  // 579.
  EXPECT_EQ(s.RightArrow()->x(), 600 - 21);
  ExpectConsistent();
}

TEST_F(SheetTabsTest, HeightSetsActiveExtraAndFillerWidth) {
  // In both cases checked, ActiveExtra is half the height and the filler is 10 more than that: 15
  // and 25 at height 30.
  Strip->resize(600, 30);
  EXPECT_EQ(Strip->ActiveExtra, 15);
  EXPECT_EQ(Strip->Filler()->width(), 25);
  EXPECT_EQ(Strip->Tabs[0]->height(), 30);
  EXPECT_EQ(Strip->Tabs[0]->width(), Strip->Tabs[0]->PreferredWidth() + 15);
  ExpectConsistent();
}

// Both NewTab and CmdNew fire OnNewTab and leave the active tab alone. The caption number comes
// from the new count, not from a running serial.
TEST_F(SheetTabsTest, NewTabsAreNumberedByCountAndStayInactive) {
  Record();
  Strip->NewTab();
  Strip->CmdNew();
  EXPECT_EQ(Captions(), (std::vector<QString>{"Blatt 1", "Blatt 2", "Blatt 3"}));
  EXPECT_EQ(Log, (std::vector<std::string>{"new", "new"}));
  EXPECT_EQ(Strip->ActiveIndex, 0);
  ExpectConsistent();

  // Deleting "Blatt 2" leaves two tabs, so the next new tab is again "Blatt 3", and the captions
  // then contain a duplicate.
  Strip->CmdDelete(Strip->Tabs[1]);
  Strip->NewTab();
  EXPECT_EQ(Captions(), (std::vector<QString>{"Blatt 1", "Blatt 3", "Blatt 3"}));
  ExpectConsistent();
}

TEST_F(SheetTabsTest, CaptionsOutsideTheListAreADashAndSettingThemDoesNothing) {
  Strip->NewTab();
  // Out-of-range indices are −1, the count itself (2), and a value far past it.
  for (int index : {-1, 2, 100}) {
    SCOPED_TRACE(index);
    EXPECT_EQ(Strip->GetTabCaption(index), "-");
    Strip->SetTabCaption(index, "x");
  }
  EXPECT_EQ(Captions(), (std::vector<QString>{"Blatt 1", "Blatt 2"}));
  Strip->SetTabCaption(1, "Kessel");
  EXPECT_EQ(Strip->GetTabCaption(1), "Kessel");
}

// PreferredWidth is clamped: an empty caption gives exactly 80 and 200 'W's give exactly 200. Tab
// 0 is active, so its width adds ActiveExtra.
TEST_F(SheetTabsTest, PreferredWidthStaysWithin80And200) {
  struct Case {
    QString caption;
    int min, max;
  } cases[] = {{"", 80, 80}, {"Blatt 1", 80, 200}, {QString(200, 'W'), 200, 200}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption.toStdString());
    Strip->SetTabCaption(0, c.caption);
    EXPECT_GE(Strip->Tabs[0]->PreferredWidth(), c.min);
    EXPECT_LE(Strip->Tabs[0]->PreferredWidth(), c.max);
    EXPECT_EQ(Strip->Tabs[0]->width(), Strip->Tabs[0]->PreferredWidth() + Strip->ActiveExtra);
  }
}

TEST_F(SheetTabsTest, NarrowStripScrollsWithTheArrows) {
  MakeNarrowWithSix();
  ExpectConsistent();
  EXPECT_EQ(Strip->FirstVisible, 0);
  ASSERT_LT(Strip->LastVisible, 5);
  EXPECT_TRUE(Strip->RightArrow()->isEnabled());
  EXPECT_FALSE(Strip->LeftArrow()->isEnabled());

  // nextHidden is the peeking tab. One right-arrow click pages forward so that it becomes the
  // first shown tab, placed right after the arrow and the filler at 41, with no overlap because
  // tab 0 stays active.
  const int nextHidden = Strip->LastVisible + 1;
  Click(Strip->RightArrow());
  EXPECT_EQ(Strip->FirstVisible, nextHidden);
  EXPECT_TRUE(Strip->LeftArrow()->isEnabled());
  EXPECT_EQ(Strip->Tabs[nextHidden]->x(), 21 + 20);
  ExpectConsistent();

  // The tab before the first shown becomes the last shown.
  const int before = Strip->FirstVisible - 1;
  // The left arrow pages back so that the tab just before the old first becomes the last one
  // shown.
  Click(Strip->LeftArrow());
  EXPECT_EQ(Strip->LastVisible, before);
  ExpectConsistent();
  EXPECT_EQ(Strip->ActiveIndex, 0);  // scrolling selects nothing
}

// Once the last tab is selected the right arrow is disabled, and a click on it must leave the
// scroll position unchanged.
TEST_F(SheetTabsTest, DisabledArrowsDoNothing) {
  MakeNarrowWithSix();
  Strip->SelectTab(5);
  const int first = Strip->FirstVisible;
  ASSERT_FALSE(Strip->RightArrow()->isEnabled());
  Click(Strip->RightArrow());
  EXPECT_EQ(Strip->FirstVisible, first);
}

// Each target rebuilds the strip. Log is cleared because Record keeps entries from the previous
// iteration. PreviousIndex holds the tab that was active before, and exactly one change event
// fires.
TEST_F(SheetTabsTest, SelectingBeyondTheLastShownMakesItTheLastShown) {
  for (int target : {4, 5}) {
    SCOPED_TRACE(target);
    MakeNarrowWithSix();
    Record();
    Log.clear();
    ASSERT_LT(Strip->LastVisible, target);
    Strip->SelectTab(target);
    EXPECT_EQ(Strip->ActiveIndex, target);
    EXPECT_EQ(Strip->PreviousIndex, 0);
    EXPECT_EQ(Strip->LastVisible, target);
    EXPECT_GT(Strip->FirstVisible, 0);
    EXPECT_EQ(Log, std::vector<std::string>{"change:" + std::to_string(target)});
    ExpectConsistent();
  }
}

// In 120 pixels, arrows and filler (21 + 20 + 21) plus one tab of at least 80 pixels do not fit,
// yet the selected tab still becomes FirstVisible and stays visible.
TEST_F(SheetTabsTest, StripNarrowerThanOneTabStillShowsTheSelectedTab) {
  for (int target : {1, 2}) {
    SCOPED_TRACE(target);
    Make(120);
    for (int i = 0; i < 3; ++i) Strip->NewTab();
    Strip->SelectTab(target);
    EXPECT_EQ(Strip->FirstVisible, target);
    EXPECT_TRUE(Strip->Tabs[target]->isVisible());
    ExpectConsistent();
  }
}

// Starts scrolled to the end, so targets 0 and 1 both lie left of the first shown tab.
TEST_F(SheetTabsTest, SelectingLeftOfTheFirstShownScrollsItIntoView) {
  for (int target : {0, 1}) {
    SCOPED_TRACE(target);
    MakeNarrowWithSix();
    Strip->SelectTab(5);
    ASSERT_GT(Strip->FirstVisible, target);
    Strip->SelectTab(target);
    EXPECT_EQ(Strip->FirstVisible, target);
    EXPECT_TRUE(Strip->Tabs[target]->isVisible());
    ExpectConsistent();
  }
}

// Index 1 is already active, so selecting it again counts as invalid too. It fires nothing and
// leaves PreviousIndex at 0. Index 3 equals the count.
TEST_F(SheetTabsTest, InvalidSelectionsDoNothing) {
  Strip->NewTab();
  Strip->NewTab();
  Strip->SelectTab(1);
  Record();
  for (int index : {-1, 1, 3, 99}) {
    SCOPED_TRACE(index);
    Strip->SelectTab(index);
    EXPECT_EQ(Strip->ActiveIndex, 1);
    EXPECT_EQ(Strip->PreviousIndex, 0);
  }
  EXPECT_TRUE(Log.empty());
}

// The press is at (40,4) on tab 1. A move of up to 10 pixels on either axis, in either direction,
// still counts as a click, but 12 does not. A release with a button other than the one pressed
// never selects.
TEST_F(SheetTabsTest, AClickSelectsOnlyWithoutMovementAndWithTheSameButton) {
  struct Case {
    QPoint move;
    Qt::MouseButton released;
    bool selects;
  } cases[] = {
      {{0, 0}, Qt::LeftButton, true},   {{10, 0}, Qt::LeftButton, true},
      {{-10, 5}, Qt::LeftButton, true}, {{12, 0}, Qt::LeftButton, false},
      {{0, 12}, Qt::LeftButton, false}, {{-12, 0}, Qt::LeftButton, false},
      {{0, 0}, Qt::RightButton, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.move.x() << "," << c.move.y() << " " << c.released);
    Make(600);
    Strip->NewTab();
    Strip->Editable = false;  // no menu from the right button here
    TTab* tab = Strip->Tabs[1];
    const QPoint down(40, 4);
    SendMouse(tab, QEvent::MouseButtonPress, down, Qt::LeftButton, Qt::LeftButton);
    // A null move sends no MouseMove at all, so the first case is a plain press and release.
    if (!c.move.isNull())
      SendMouse(tab, QEvent::MouseMove, down + c.move, Qt::NoButton, Qt::LeftButton);
    SendMouse(tab, QEvent::MouseButtonRelease, down + c.move, c.released, Qt::NoButton);
    EXPECT_EQ(Strip->ActiveIndex, c.selects ? 1 : 0);
  }
}

// A right click records the tab in PopupTab and shows the menu only while Editable. In both cases
// the active tab stays the same.
TEST_F(SheetTabsTest, RightClickOffersTheMenuOnlyWhileEditable) {
  for (bool editable : {true, false}) {
    SCOPED_TRACE(editable);
    Make(600);
    Strip->NewTab();
    Strip->Editable = editable;
    Click(Strip->Tabs[1], Qt::RightButton);
    EXPECT_EQ(Strip->PopupMenu()->isVisible(), editable);
    EXPECT_EQ(Strip->PopupTab, editable ? Strip->Tabs[1] : nullptr);
    EXPECT_EQ(Strip->ActiveIndex, 0);
    // Closes the menu so that it does not stay open into the next iteration.
    Strip->PopupMenu()->hide();
  }
}

// The actions are addressed by position: 1 is delete, 4 is move right, and 2 and 5 are separators.
TEST_F(SheetTabsTest, MenuItemsActOnTheTabTheMenuWasOpenedOn) {
  std::vector<QString> texts;
  for (QAction* a : Strip->PopupMenu()->actions())
    texts.push_back(a->isSeparator() ? "-" : a->text());
  EXPECT_EQ(texts, (std::vector<QString>{"Neues Blatt", "Blatt Löschen", "-", "Nach Links",
                                         "Nach Rechts", "-", "Umbenennen"}));

  Strip->NewTab();
  Strip->NewTab();
  Record();
  Click(Strip->Tabs[1], Qt::RightButton);
  // The menu is hidden before triggering, and the actions still act on PopupTab. That is a tab
  // pointer, not an index, so after the move right the delete removes "Blatt 2", now at index 2,
  // and PopupTab is cleared.
  Strip->PopupMenu()->hide();
  Strip->PopupMenu()->actions()[4]->trigger();  // move right
  EXPECT_EQ(Captions(), (std::vector<QString>{"Blatt 1", "Blatt 3", "Blatt 2"}));
  Strip->PopupMenu()->actions()[1]->trigger();  // delete the same tab, now at 2
  EXPECT_EQ(Captions(), (std::vector<QString>{"Blatt 1", "Blatt 3"}));
  EXPECT_EQ(Log, (std::vector<std::string>{"exchange:1,2", "delete:2"}));
  EXPECT_EQ(Strip->PopupTab, nullptr);
}

// Deleting the active tab first activates its left neighbour, or the right one if it has none, and
// fires change before delete. Active 0 deleted 0 gives change:1, and index 1 then shifts down to
// 0. Deleting another tab fires only delete and shifts the active index down when the deleted tab
// lay before it: active 2, delete 0 gives 1. The only tab cannot be deleted.
TEST_F(SheetTabsTest, DeleteKeepsTheActiveTabAndRaisesChangeBeforeDelete) {
  struct Case {
    int count, active, deleted;
    std::vector<std::string> log;
    int activeAfter;
    std::vector<QString> captions;
  } cases[] = {
      {3, 0, 0, {"change:1", "delete:0"}, 0, {"Blatt 2", "Blatt 3"}},
      {3, 1, 1, {"change:0", "delete:1"}, 0, {"Blatt 1", "Blatt 3"}},
      {3, 2, 2, {"change:1", "delete:2"}, 1, {"Blatt 1", "Blatt 2"}},
      {3, 2, 0, {"delete:0"}, 1, {"Blatt 2", "Blatt 3"}},
      {3, 0, 2, {"delete:2"}, 0, {"Blatt 1", "Blatt 2"}},
      {1, 0, 0, {}, 0, {"Blatt 1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.count << " tabs, active " << c.active << ", delete " << c.deleted);
    Make(600);
    for (int i = 1; i < c.count; ++i) Strip->NewTab();
    Strip->SelectTab(c.active);
    Log.clear();
    // Cleared first because SelectTab and the previous iteration may have left entries.
    Record();
    Strip->CmdDelete(Strip->Tabs[c.deleted]);
    EXPECT_EQ(Log, c.log);
    EXPECT_EQ(Strip->ActiveIndex, c.activeAfter);
    EXPECT_EQ(Captions(), c.captions);
    ExpectConsistent();
  }
}

// A move swaps the tab with its neighbour and reports the lower index first. The active index
// follows the active sheet whether that tab was the one moved or the one displaced. A move past
// either end does nothing.
TEST_F(SheetTabsTest, MovingExchangesNeighboursAndTheActiveIndexFollows) {
  enum Dir { Left, Right };
  struct Case {
    int active, moved;
    Dir dir;
    std::vector<std::string> log;
    int activeAfter;
    std::vector<QString> captions;
  } cases[] = {
      {0, 1, Left, {"exchange:0,1"}, 1, {"Blatt 2", "Blatt 1", "Blatt 3"}},
      {1, 1, Left, {"exchange:0,1"}, 0, {"Blatt 2", "Blatt 1", "Blatt 3"}},
      {0, 1, Right, {"exchange:1,2"}, 0, {"Blatt 1", "Blatt 3", "Blatt 2"}},
      {2, 1, Right, {"exchange:1,2"}, 1, {"Blatt 1", "Blatt 3", "Blatt 2"}},
      {0, 0, Left, {}, 0, {"Blatt 1", "Blatt 2", "Blatt 3"}},
      {0, 2, Right, {}, 0, {"Blatt 1", "Blatt 2", "Blatt 3"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "active " << c.active << ", move " << c.moved
                                    << (c.dir == Left ? " left" : " right"));
    Make(600);
    Strip->NewTab();
    Strip->NewTab();
    Strip->SelectTab(c.active);
    const QString activeCaption = Strip->GetTabCaption(c.active);
    Log.clear();
    Record();
    if (c.dir == Left)
      Strip->CmdMoveLeft(Strip->Tabs[c.moved]);
    else
      Strip->CmdMoveRight(Strip->Tabs[c.moved]);
    EXPECT_EQ(Log, c.log);
    EXPECT_EQ(Strip->ActiveIndex, c.activeAfter);
    // Compares captions to show that the same sheet is still active after the swap.
    EXPECT_EQ(Strip->GetTabCaption(Strip->ActiveIndex), activeCaption);
    EXPECT_EQ(Captions(), c.captions);
    ExpectConsistent();
  }
}

// A single tab has no neighbour in either direction, so no exchange fires.
TEST_F(SheetTabsTest, OneTabCannotMove) {
  Record();
  Strip->CmdMoveLeft(Strip->Tabs[0]);
  Strip->CmdMoveRight(Strip->Tabs[0]);
  EXPECT_TRUE(Log.empty());
}

// Covers empty, ordinary and 300-character text. The edit covers the tab exactly, and Enter
// commits any text, even empty, with the width still clamped to 80..200. No callback fires.
TEST_F(SheetTabsTest, RenameTakesTheEditedTextOnEnterWithoutEvents) {
  for (const QString& text : {QString(), QString("Kessel links"), QString(300, 'M')}) {
    SCOPED_TRACE(text.toStdString());
    Make(600);
    Strip->NewTab();
    Record();
    TTab* tab = Strip->Tabs[1];
    Strip->CmdRename(tab);
    QLineEdit* edit = Strip->RenameEdit();
    ASSERT_TRUE(edit->isVisible());
    EXPECT_EQ(edit->text(), "Blatt 2");
    EXPECT_EQ(edit->geometry(), tab->geometry());
    edit->setText(text);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(edit, &enter);
    EXPECT_FALSE(edit->isVisible());
    EXPECT_EQ(tab->Caption, text);
    EXPECT_GE(tab->width(), 80);
    EXPECT_LE(tab->width(), 200);
    EXPECT_TRUE(Log.empty());
    ExpectConsistent();
  }
}

// A long name shows its start, cut at its end with "…", active or not:
// names that differ only in their first letter look different, names that
// differ only in their last look the same.
TEST_F(SheetTabsTest, ALongNameShowsItsStartCutAtItsEnd) {
  Strip->NewTab();
  // 130 characters with the first and the last letter added.
  const QString middle = QString::fromUtf8(
      "in Blatt mit einem Namen, der weit \u00fcber den Rand des Fensters hinausgeht und noch "
      "weiter, bis er einhundertdrei\u00dfig Zeichen lang");
  // Checks that the names really are 130 characters long, far more than a 200-pixel tab can show.
  ASSERT_EQ(middle.size(), 127);
  // Index 0 is the active tab and index 1 the inactive one.
  for (int index : {0, 1}) {
    SCOPED_TRACE(index == Strip->ActiveIndex ? "active" : "inactive");
    // grab renders the tab alone, so two captions can be compared pixel by pixel.
    const auto look = [&](const QString& name) {
      Strip->SetTabCaption(index, name);
      return Strip->Tabs[index]->grab().toImage();
    };
    const QImage e = look("E" + middle + "st");
    // A different first letter gives a different image. A different last letter gives the same
    // image because the end is cut off. The width sits at the 200 cap, plus ActiveExtra when
    // active.
    EXPECT_NE(look("A" + middle + "st"), e);
    EXPECT_EQ(look("E" + middle + "sT"), e);
    EXPECT_EQ(Strip->Tabs[index]->width(),
              200 + (index == Strip->ActiveIndex ? Strip->ActiveExtra : 0));
  }
}

// A name of megabytes (a hand-made project): the tab lays out only what it
// can show, the name stays whole, also through a rename left unchanged.
TEST_F(SheetTabsTest, AHugeNameIsShownCutAndKeptWhole) {
  // Over 4 MiB of ASCII, so characters and bytes count the same.
  const std::string name = "Kessel " + std::string(4 * 1024 * 1024, 'k');
  Strip->SetTabName(0, name);
  TTab* tab = Strip->Tabs[0];
  // The shown Caption is cut to kMaxShownTextBytes, while GetTabName keeps the whole name.
  EXPECT_EQ(tab->Caption.size(), static_cast<qsizetype>(kMaxShownTextBytes));
  EXPECT_TRUE(tab->Caption.startsWith("Kessel kkk"));
  // Pressing Enter without editing must keep the full name, not the cut caption that the edit
  // shows.
  Strip->CmdRename(tab);
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QApplication::sendEvent(Strip->RenameEdit(), &enter);
  EXPECT_EQ(Strip->GetTabName(0), name);
  Strip->CmdRename(tab);
  // Real new text replaces both the name and the shown caption.
  Strip->RenameEdit()->setText("Pumpe");
  QApplication::sendEvent(Strip->RenameEdit(), &enter);
  EXPECT_EQ(Strip->GetTabName(0), "Pumpe");
  EXPECT_EQ(tab->Caption, "Pumpe");
}

// A press alone on another tab, with no release, commits the pending text to the tab being
// renamed.
TEST_F(SheetTabsTest, PressingATabEndsARename) {
  Strip->NewTab();
  Strip->CmdRename(Strip->Tabs[0]);
  Strip->RenameEdit()->setText("Pumpe");
  SendMouse(Strip->Tabs[1], QEvent::MouseButtonPress, {40, 4}, Qt::LeftButton, Qt::LeftButton);
  EXPECT_FALSE(Strip->RenameEdit()->isVisible());
  EXPECT_EQ(Strip->GetTabCaption(0), "Pumpe");
}

// Deleting the tab under rename hides the edit, and a later FinishRename must then apply the text
// to no tab.
TEST_F(SheetTabsTest, DeletingTheTabBeingRenamedDropsTheRename) {
  Strip->NewTab();
  Strip->CmdRename(Strip->Tabs[1]);
  Strip->CmdDelete(Strip->Tabs[1]);
  EXPECT_FALSE(Strip->RenameEdit()->isVisible());
  Strip->FinishRename();
  EXPECT_EQ(Captions(), std::vector<QString>{"Blatt 1"});
}

// Reset returns to one "Blatt 1", unscrolled, with the first tab at 31 again, and fires no
// callback. Numbering starts again, so the next new tab is "Blatt 2".
TEST_F(SheetTabsTest, ResetAfterScrollingShowsBlatt1AtTheStart) {
  MakeNarrowWithSix();
  Strip->SelectTab(5);
  Strip->SetTabCaption(0, "Erstes");
  ASSERT_GT(Strip->FirstVisible, 0);
  Record();
  Strip->Reset();
  EXPECT_EQ(Captions(), std::vector<QString>{"Blatt 1"});
  EXPECT_EQ(Strip->ActiveIndex, 0);
  EXPECT_EQ(Strip->FirstVisible, 0);
  EXPECT_EQ(Strip->LastVisible, 0);
  EXPECT_TRUE(Strip->Tabs[0]->isVisible());
  EXPECT_EQ(Strip->Tabs[0]->x(), 21 + 20 - 10);
  EXPECT_TRUE(Log.empty());
  ExpectConsistent();
  Strip->NewTab();
  EXPECT_EQ(Strip->GetTabCaption(1), "Blatt 2");
}

// While unscrolled, a click on the filler does nothing. Once scrolled, it selects the tab just
// before the first shown one and scrolls that tab into view.
TEST_F(SheetTabsTest, FillerSelectsTheTabBeforeTheFirstShownOnlyWhenScrolled) {
  MakeNarrowWithSix();
  Click(Strip->Filler());
  EXPECT_EQ(Strip->ActiveIndex, 0);

  Click(Strip->RightArrow());
  const int first = Strip->FirstVisible;
  ASSERT_GT(first, 0);
  Click(Strip->Filler());
  EXPECT_EQ(Strip->ActiveIndex, first - 1);
  EXPECT_TRUE(Strip->Tabs[first - 1]->isVisible());
  EXPECT_LE(Strip->FirstVisible, first - 1);
  ExpectConsistent();
}

// Samples pixels: the active tab's body is painted in BarColor and the inactive one in 0xC0C0C0.
// Near the bottom left of the active tab's rectangle, the neighbour it overlaps by ActiveExtra
// shows through.
TEST_F(SheetTabsTest, ActiveTabIsPaintedInTheBarColourAndCutLeftOfItsSlant) {
  Strip->NewTab();
  Strip->SelectTab(1);
  const TTab* active = Strip->Tabs[1];
  const TTab* inactive = Strip->Tabs[0];
  // Inside, away from caption and edges.
  const QPoint inActive(active->x() + active->width() - 4, 3);
  const QPoint inInactive(inactive->x() + 25, 3);
  // Left of the slant, low down: the neighbour shows through.
  const QPoint cutAway(active->x() + 2, 17);

  QImage image = Strip->grab().toImage();
  EXPECT_EQ(image.pixelColor(inActive), ColorToQColor(0xE9DCD1));
  EXPECT_EQ(image.pixelColor(inInactive), ColorToQColor(0xC0C0C0));
  EXPECT_EQ(image.pixelColor(cutAway), ColorToQColor(0xC0C0C0));

  // Changing the colour repaints the active tab and updates the BarColor field.
  Strip->SetBarColor(0x0000FF);
  image = Strip->grab().toImage();
  EXPECT_EQ(image.pixelColor(inActive), ColorToQColor(0x0000FF));
  EXPECT_EQ(Strip->BarColor, 0x0000FFu);
}

// Count and SelectedTab are read straight from the worker thread, while the selection requests are
// queued for the GUI thread. RequestSelectTab is one-based: 3 means index 2.
TEST_F(SheetTabsTest, FormulaSelectionFromAnotherThreadArrivesOnTheGuiThread) {
  Strip->NewTab();
  Strip->NewTab();
  Strip->NewTab();
  std::vector<std::thread::id> changeThreads;
  Strip->OnChange = [&](TSheetTabs*) { changeThreads.push_back(std::this_thread::get_id()); };

  IFormulaSheetTabs* hook = Strip.get();
  int32_t count = 0, selected = 0;
  std::thread port([&] {
    count = hook->TabCount();
    selected = hook->SelectedTab();
    hook->RequestSelectTab(2);
    hook->RequestSelectTab(3);  // the last request wins
  });
  port.join();
  EXPECT_EQ(count, 4);
  EXPECT_EQ(selected, 1);
  EXPECT_EQ(Strip->ActiveIndex, 0);  // not before the GUI thread runs it

  // Pumps the event loop at most 1000 times until the queued selection has been applied.
  for (int i = 0; i < 1000 && Strip->ActiveIndex != 2; ++i) QCoreApplication::processEvents();
  EXPECT_EQ(Strip->ActiveIndex, 2);
  EXPECT_EQ(hook->SelectedTab(), 3);
  // One more pass catches any second change event from the superseded request; only one on the GUI
  // thread is expected.
  QCoreApplication::processEvents();
  EXPECT_EQ(changeThreads, std::vector<std::thread::id>{std::this_thread::get_id()});
}

// With two tabs and one-based numbering, 0, −4 and 3 all lie outside. Ten passes of the loop give
// any queued work time to arrive, and none must change the selection or fire an event.
TEST_F(SheetTabsTest, FormulaRequestsOutsideTheTabsAreIgnored) {
  Strip->NewTab();
  Record();
  std::thread port([hook = static_cast<IFormulaSheetTabs*>(Strip.get())] {
    hook->RequestSelectTab(0);
    hook->RequestSelectTab(-4);
    hook->RequestSelectTab(3);
  });
  port.join();
  for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
  EXPECT_EQ(Strip->ActiveIndex, 0);
  EXPECT_TRUE(Log.empty());
}

}  // namespace
}  // namespace qx
