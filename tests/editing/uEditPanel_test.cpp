// Edit mode: the rules of moving and marking, selecting with the mouse,
// dragging, the arrow keys, stacking and deleting, on the running program.
#include "editing/uEditPanel.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <vector>

#include "editing/uEEFields.h"
#include "editing/uPropertyEditor.h"
#include "editing/uSheetBckgnd.h"
#include "editing/uSheetTabs.h"
#include "foundation/drawing/uGraphicsUtilQt.h"
#include "gui_support/AppFixture.h"
#include "instruments/uQXButton.h"
#include "instruments/uQXNumericDisp.h"
#include "instruments/uQXRemoteLabel.h"
#include "shell/uRunSheet.h"
#include "shell/uSheetSelect.h"
#include "widgets/uRibbonButton.h"

namespace qx {
namespace {

using test::AppFixture;

// ---- rules ----------------------------------------------------------------------

TEST(EditRules, ArrowKeysGoToTheNextGridLine) {
  // Each row gives a position and the grid line before and after it on a 10-pixel grid. A position
  // on a line moves a whole step (10 gives 0 and 20), and negative values go to the lower line (-5
  // gives -10 and 0, -15 gives -20 and -10).
  struct Case {
    int32_t pos, before, after;
  };
  const Case cases[] = {
      {0, 0, 10},    {5, 0, 10},   {10, 0, 20},   {15, 10, 20},    {20, 10, 30},       {1, 0, 10},
      {99, 90, 100}, {-5, -10, 0}, {-10, -20, 0}, {-15, -20, -10}, {8995, 8990, 9000},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GridLineBefore(c.pos), c.before) << c.pos;
    EXPECT_EQ(GridLineAfter(c.pos), c.after) << c.pos;
  }
  struct KeyCase {
    int key;
    QPoint to;
  };
  // From (13,27), Left and Right move x to the line before or after (10, 20), Up and Down move y
  // likewise (20, 30), and a key that is not an arrow leaves the point unchanged.
  const KeyCase keys[] = {{Qt::Key_Left, {10, 27}},
                          {Qt::Key_Right, {20, 27}},
                          {Qt::Key_Up, {13, 20}},
                          {Qt::Key_Down, {13, 30}},
                          {Qt::Key_A, {13, 27}}};
  for (const KeyCase& k : keys) EXPECT_EQ(ArrowKeyTarget({13, 27}, k.key), k.to) << k.key;
}

TEST(EditRules, DragThresholdAndCtrlSnapTowardZero) {
  struct DragCase {
    QPoint delta;
    bool started;
  };
  // A drag starts only when one axis moves 5 or more either way; (4,-4) does not start although
  // its distance exceeds 5, so the threshold holds per axis.
  const DragCase drags[] = {{{4, 0}, false}, {{0, -4}, false}, {{4, -4}, false}, {{5, 0}, true},
                            {{0, -5}, true}, {{-5, 3}, true},  {{0, 0}, false}};
  for (const DragCase& d : drags) EXPECT_EQ(DragStarted(d.delta), d.started) << d.delta.x();

  struct SnapCase {
    int32_t pos, snapped;
  };
  // Snapping cuts to a multiple of 10 toward zero: -15 gives -10, -9 gives 0, 27 gives 20.
  const SnapCase snaps[] = {{-15, -10}, {-9, 0}, {-20, -20}, {0, 0}, {9, 0}, {27, 20}, {130, 130}};
  for (const SnapCase& s : snaps) EXPECT_EQ(SnapTowardZero(s.pos), s.snapped) << s.pos;

  // (5,12) moved by (-20,3) lands on (-15,15); with snapping each coordinate is cut toward zero,
  // giving (-10,10).
  EXPECT_EQ(DragPosition({5, 12}, {-20, 3}, true), QPoint(-10, 10));
  EXPECT_EQ(DragPosition({5, 12}, {-20, 3}, false), QPoint(-15, 15));
}

TEST(EditRules, SelectionMarkIsARingAroundTheFrame) {
  // The mark grows the frame by 3 pixels on every side: (10,20,100,50) becomes (7,17,106,56).
  const QRect mark = MarkRect(QRect(10, 20, 100, 50));
  EXPECT_EQ(mark, QRect(7, 17, 106, 56));
  // MarkShape is a ring 3 pixels wide: edge points such as (2,28) and (105,55) lie in it, points
  // from (3,3) inward lie outside it.
  const QRegion ring = MarkShape(mark.size());
  for (QPoint in : {QPoint(0, 0), QPoint(2, 28), QPoint(105, 55), QPoint(50, 54)})
    EXPECT_TRUE(ring.contains(in)) << in.x() << "," << in.y();
  for (QPoint out : {QPoint(3, 3), QPoint(50, 28), QPoint(102, 52)})
    EXPECT_FALSE(ring.contains(out)) << out.x() << "," << out.y();
}

// ---- on the running program --------------------------------------------------------------

class EditPanelTest : public AppFixture {
 protected:
  // The test page becomes Edit first, so edit mode is on before each test. The shell's popup
  // handlers are saved so a later test can restore them, then replaced with counters.
  void SetUp() override {
    AppFixture::SetUp();
    form->TabBar->SelectTab(PageIndexEdit);
    ASSERT_TRUE(EditMode);
    shellElementPopup = TEditPanel::OnElementPopup;
    shellEmptyPopup = TEditPanel::OnEmptyPopup;
    TEditPanel::OnElementPopup = [this](QPoint) { ++elementPopups; };
    TEditPanel::OnEmptyPopup = [this](QPoint) { ++emptyPopups; };
    TEditPanel::OnHideChannelTable = [this] { ++tableHides; };
  }
  void TearDown() override {
    // The table-hide hook captures this fixture, so it is cleared before the fixture goes.
    TEditPanel::OnHideChannelTable = nullptr;
    AppFixture::TearDown();
  }
  static TEditPanel& Panel() { return *CurrentSheet->EditPanel; }
  static TQXNumericDisp* Place(int x, int y) {
    auto* e = TQXNumericDisp::ElemCreate();
    e->SetLeft(x);
    e->SetTop(y);
    return e;
  }
  // UpdateFrames runs first so an element made just before has its EditComp when the test asks for
  // it.
  static TEditComp* FrameOf(TQXElement* e) {
    Panel().UpdateFrames();
    return e->EditComp;
  }
  static std::vector<TQXElement*> Selected() {
    std::vector<TQXElement*> v;
    for (int i = 0; i < TEditPanel::SelectionCount(); ++i)
      v.push_back(TEditPanel::SelectedFrame(i)->Element);
    return v;
  }
  // A mouse event at a point of the panel, to the frame or the panel as the
  // toolkit's mouse grab would deliver it.
  static void Mouse(QWidget* to, QEvent::Type type, QPoint at, Qt::MouseButton button,
                    Qt::KeyboardModifiers mods = Qt::NoModifier) {
    // Points are given in panel coordinates and mapped into the receiving frame. A release carries
    // no held button and a move carries no triggering button, as the toolkit sends them during a
    // grab.
    const QPoint local = to == &Panel() ? at : to->mapFrom(&Panel(), at);
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : button;
    QMouseEvent ev(type, QPointF(local), QPointF(to->mapToGlobal(local)),
                   type == QEvent::MouseMove ? Qt::NoButton : button, held, mods);
    QApplication::sendEvent(to, &ev);
  }
  static void Click(QWidget* to, QPoint at, Qt::MouseButton button = Qt::LeftButton,
                    Qt::KeyboardModifiers mods = Qt::NoModifier) {
    Mouse(to, QEvent::MouseButtonPress, at, button, mods);
    Mouse(to, QEvent::MouseButtonRelease, at, button, mods);
  }
  static void ClickElement(TQXElement* e, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    Click(FrameOf(e), e->geometry().center(), Qt::LeftButton, mods);
  }
  // The result is whether the receiver accepted the key, which tells whether edit mode took it.
  static bool Key(QWidget* to, int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QKeyEvent ev(QEvent::KeyPress, key, mods);
    QApplication::sendEvent(to, &ev);
    return ev.isAccepted();
  }
  // The instruments of the canvas, bottom first, as they stack.
  static std::vector<TQXElement*> Stacking() {
    std::vector<TQXElement*> v;
    // Canvas children come in stacking order, bottom first; the panel and other non-instruments
    // are skipped.
    for (QObject* o : CurrentSheet->Canvas()->children()) {
      if (auto* e = qobject_cast<TQXElement*>(o)) v.push_back(e);
    }
    return v;
  }
  // The panel lies above every instrument only when it is the canvas's last child.
  static bool PanelOnTop() { return CurrentSheet->Canvas()->children().last() == &Panel(); }
  int elementPopups = 0, emptyPopups = 0, tableHides = 0;
  std::function<void(QPoint)> shellElementPopup, shellEmptyPopup;
};

TEST_F(EditPanelTest, PanelCoversTheInstrumentsOnlyInEditMode) {
  auto* button = TQXButton::ElemCreate();
  button->SetLeft(40);
  button->SetTop(30);
  TEditComp* frame = FrameOf(button);
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->geometry(), button->geometry());
  EXPECT_TRUE(PanelOnTop());
  EXPECT_FALSE(Panel().isHidden());
  // A click on the button lands on its frame, not on the push button.
  QWidget* hit = CurrentSheet->Canvas()->childAt(button->geometry().center());
  EXPECT_EQ(hit, frame);
  // The frame shows the instrument as it looks.
  const QImage shown = frame->grab().toImage();
  const QImage real = button->grab().toImage();
  ASSERT_EQ(shown.size(), real.size());
  // Three sample pixels of the frame's grab must equal the button's own grab.
  for (QPoint p : {QPoint(2, 2), QPoint(50, 25), QPoint(97, 47)})
    EXPECT_EQ(shown.pixel(p), real.pixel(p)) << p.x() << "," << p.y();

  ClickElement(button);
  EXPECT_EQ(TEditPanel::SelectionCount(), 1);
  // Leaving edit mode hides the panel and clears the selection, so the hit at the centre is again
  // a child of the button.
  form->TabBar->SelectTab(PageIndexRun);
  EXPECT_FALSE(EditMode);
  EXPECT_TRUE(Panel().isHidden());
  EXPECT_EQ(TEditPanel::SelectionCount(), 0);
  EXPECT_EQ(CurrentSheet->Canvas()->childAt(button->geometry().center())->parentWidget(), button);
}

// Every frame shows its instrument pixel for pixel, whether it stands alone,
// overlaps another or does not paint all of its rectangle.
TEST_F(EditPanelTest, FramesShowTheirInstrumentsExactly) {
  // Instruments are built on the Run page and the Edit page is entered afterwards, so frames take
  // their snapshots of finished instruments. Both images are brought to one pixel format before
  // they are compared, because grabs may come in different formats.
  form->show();
  form->TabBar->SelectTab(PageIndexRun);
  std::vector<TQXElement*> all;
  for (int i = 0; i < 4; ++i) {
    TQXNumericDisp* d = Place(10 + i * 210, 10);
    d->SetBckGndColor(0x203040 * i);
    d->SetValue(i * 1.5);
    d->UpdateDisplay();
    all.push_back(d);
  }
  auto* text = TQXRemoteLabel::ElemCreate();
  text->move(10, 80);
  all.push_back(text);
  // Three displays overlap and a button lies over them, so each snapshot must show its own
  // instrument alone and not what lies above or below it.
  all.push_back(Place(300, 80));  // these three overlap
  all.push_back(Place(350, 100));
  all.push_back(Place(320, 90));
  auto* button = TQXButton::ElemCreate();
  button->move(10, 200);
  all.push_back(button);
  auto* over = TQXButton::ElemCreate();  // over the three
  over->move(330, 95);
  all.push_back(over);
  form->TabBar->SelectTab(PageIndexEdit);
  for (TQXElement* e : all) {
    ASSERT_NE(e->EditComp, nullptr);
    const QImage shown =
        e->EditComp->Snapshot().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage real = e->grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(shown, real) << e->TypeName << " at " << e->x() << "," << e->y();
  }
}

// Frames out of sight when the Edit page opens show their instruments once
// the sheet is scrolled or grows to them.
TEST_F(EditPanelTest, FramesComingIntoSightShowTheirInstruments) {
  form->show();
  form->TabBar->SelectTab(PageIndexRun);
  std::vector<TQXNumericDisp*> all;
  // 600 displays in 30 rows of 20 cells of 140 by 32 reach beyond the window, so the far right and
  // the last row are out of sight when the Edit page opens; the two asserts confirm it.
  for (int i = 0; i < 600; ++i) {
    TQXNumericDisp* d = Place((i % 20) * 140, (i / 20) * 32);
    d->resize(140, 32);
    d->SetValue(i * 0.5);
    d->UpdateDisplay();
    all.push_back(d);
  }
  QCoreApplication::processEvents();
  form->TabBar->SelectTab(PageIndexEdit);
  QCoreApplication::processEvents();
  TQXNumericDisp* farRight = all[19];
  TQXNumericDisp* farDown = all[599];
  ASSERT_FALSE(Panel().visibleRegion().intersects(farRight->geometry()));
  ASSERT_FALSE(Panel().visibleRegion().intersects(farDown->geometry()));
  // Scrolling right and then growing the window to 1700 bring those frames into sight, and they
  // must then match their instruments.
  CurrentSheet->horizontalScrollBar()->setValue(CurrentSheet->horizontalScrollBar()->maximum());
  QCoreApplication::processEvents();
  EXPECT_EQ(farRight->EditComp->grab().toImage(), farRight->grab().toImage());
  form->resize(form->width(), 1700);  // the sheet grows down to the last row
  QCoreApplication::processEvents();
  EXPECT_EQ(farDown->EditComp->grab().toImage(), farDown->grab().toImage());
  auto pixels = [](const QPixmap& p) {
    return p.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
  };
  // Every one of the 600 snapshots must match, not only the two brought into sight.
  for (TQXNumericDisp* d : all)
    ASSERT_EQ(pixels(d->EditComp->Snapshot()), pixels(d->grab())) << d->x() << "," << d->y();
}

// Positions a file can hold, however far out: those beyond 9000 either way
// are ignored, and nothing that bounds the frames overflows (the sanitizer
// build stops at an overflow).
TEST_F(EditPanelTest, ExtremePositionsInAProjectLoadWithoutOverflow) {
  // A coordinate beyond 9000 either way keeps the position a newly made display gets, for both
  // coordinates; exactly 9000 and -9000 load as given.
  form->show();
  form->TabBar->SelectTab(PageIndexEdit);
  const QPoint fresh = TQXNumericDisp::ElemCreate()->pos();
  struct Case {
    int64_t x, y;
    QPoint loaded;
  };
  const Case cases[] = {
      {2147483647, -2147483648LL, fresh},
      {-2147483648LL, 2147483647, fresh},
      {-2147483648LL, -2147483648LL, fresh},
      {-9001, 9001, fresh},
      {-9000, 9000, {-9000, 9000}},
      {-9000, -9000, {-9000, -9000}},
      {20, 40, {20, 40}},
  };
  // One display per case, each with a position line in the same order, so ElementList can be
  // checked by index.
  std::string project = "QXSHEET\r\n";
  for (const Case& c : cases) {
    project +=
        "QXNUMERICDISP\r\nposition x=" + std::to_string(c.x) + " y=" + std::to_string(c.y) + "\r\n";
  }
  // ResetAll empties the sheets first, so only the loaded displays are counted.
  TSheet::ResetAll();
  FileLoad->LoadProjectText(project);
  // Frames are built and events run, so the bounds of every frame are computed from the extreme
  // positions before the check.
  Panel().UpdateFrames();
  QCoreApplication::processEvents();
  ASSERT_EQ(CurrentSheet->ElementList.size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(CurrentSheet->ElementList[i]->pos(), cases[i].loaded) << i;
  }
}

TEST_F(EditPanelTest, PanelPaintsTheEditColourAndTheGrid) {
  CurrentSheet->Background->SetEditColor(0x102030);
  Panel().resize(300, 250);
  const QImage img = Panel().grab().toImage();
  struct Case {
    QPoint at;
    TColor color;
  };
  // Sampled pixels show the edit colour set above at the far left and two grid shades: the lighter
  // 0xC0C0C0 and the darker 0x808080 at the points given.
  const Case cases[] = {{{0, 5}, 0x102030},   {{10, 5}, 0x102030},  {{20, 5}, 0xC0C0C0},
                        {{40, 7}, 0xC0C0C0},  {{100, 5}, 0x808080}, {{10, 100}, 0x808080},
                        {{10, 60}, 0xC0C0C0}, {{200, 3}, 0x808080}};
  for (const Case& c : cases)
    EXPECT_EQ(img.pixelColor(c.at), ColorToQColor(c.color)) << c.at.x() << "," << c.at.y();
}

TEST_F(EditPanelTest, ClickCtrlShiftAndEmptyPanelSelect) {
  auto* a = Place(10, 10);
  auto* b = Place(300, 10);
  auto* c = Place(10, 200);

  ClickElement(a);
  EXPECT_EQ(Selected(), (std::vector<TQXElement*>{a}));
  // A plain click replaces the selection.
  ClickElement(b);  // a plain click replaces
  EXPECT_EQ(Selected(), (std::vector<TQXElement*>{b}));
  ClickElement(a, Qt::ControlModifier);
  ClickElement(c, Qt::ShiftModifier);
  // Ctrl and Shift both add to the selection; a Ctrl click on a frame already selected neither
  // removes nor repeats it, so the order of adding stays b, a, c.
  ClickElement(a, Qt::ControlModifier);  // stays selected, once
  EXPECT_EQ(Selected(), (std::vector<TQXElement*>{b, a, c}));
  // Each selected frame wears a ring 3 pixels outside its bounds.
  for (int i = 0; i < 3; ++i) {
    QWidget* mark = TEditPanel::SelectionMark(i);
    ASSERT_NE(mark, nullptr);
    EXPECT_EQ(mark->geometry(), MarkRect(TEditPanel::SelectedFrame(i)->geometry()));
    EXPECT_TRUE(mark->isVisibleTo(&Panel()));
  }
  ClickElement(a);  // a plain click on a selected frame keeps only it
  EXPECT_EQ(Selected(), (std::vector<TQXElement*>{a}));

  const int hides = tableHides;
  // A click on empty panel clears the selection and fires the table-hide hook; the marks are
  // removed, leaving the three frames as the panel's only direct children.
  Click(&Panel(), QPoint(600, 400));
  EXPECT_EQ(TEditPanel::SelectionCount(), 0);
  EXPECT_GT(tableHides, hides);
  EXPECT_EQ(Panel().findChildren<QWidget*>(Qt::FindDirectChildrenOnly).size(),
            3);  // only the frames: marks went
  EXPECT_EQ(emptyPopups, 0);
  // A right click on empty panel opens the empty popup, not the element popup.
  Click(&Panel(), QPoint(600, 400), Qt::RightButton);
  EXPECT_EQ(emptyPopups, 1);
  EXPECT_EQ(elementPopups, 0);
}

TEST_F(EditPanelTest, SelectionHoldsAtMostAHundredFrames) {
  std::vector<TQXElement*> all;
  for (int i = 0; i < 101; ++i) all.push_back(Place(i * 3, i * 2));
  // 101 elements are offered; the selection stops at kMaxSelection, so all[99] is the last one
  // taken, a Ctrl click on the 101st adds nothing, and AddToSelection reports false.
  TEditPanel::SelectElements(all);
  EXPECT_EQ(TEditPanel::SelectionCount(), kMaxSelection);
  ClickElement(all.back(), Qt::ControlModifier);
  EXPECT_EQ(TEditPanel::SelectionCount(), kMaxSelection);
  EXPECT_EQ(TEditPanel::SelectedFrame(kMaxSelection - 1)->Element, all[99]);
  EXPECT_FALSE(TEditPanel::AddToSelection(all.back()->EditComp));
}

TEST_F(EditPanelTest, DragStartsBeyondFourPixelsAndMovesTheSelectionOnRelease) {
  struct Case {
    QPoint by;
    bool moves;
  };
  const Case cases[] = {{{4, -4}, false}, {{5, 0}, true}, {{-3, 37}, true}};
  for (const Case& c : cases) {
    auto* a = Place(100, 100);
    auto* b = Place(400, 60);
    ClickElement(a);
    ClickElement(b, Qt::ControlModifier);
    TEditComp* fa = a->EditComp;
    const QPoint start = a->geometry().center();
    const int hides = tableHides;
    // The press carries Ctrl but the move does not; snapping follows the move's modifiers, so the
    // offset here is taken as it is.
    Mouse(fa, QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::ControlModifier);
    Mouse(fa, QEvent::MouseMove, start + c.by, Qt::LeftButton);
    // Frames move first; the instruments wait for the release.
    EXPECT_EQ(a->pos(), QPoint(100, 100));
    // Past the threshold both selected frames move at once while the instruments wait; the marks
    // hide and the table-hide hook fires. At (4,-4) nothing moves.
    EXPECT_EQ(fa->pos(), c.moves ? QPoint(100, 100) + c.by : QPoint(100, 100));
    EXPECT_EQ(b->EditComp->pos(), c.moves ? QPoint(400, 60) + c.by : QPoint(400, 60));
    EXPECT_EQ(TEditPanel::SelectionMark(0)->isVisibleTo(&Panel()), !c.moves);
    EXPECT_EQ(tableHides > hides, c.moves);
    Mouse(fa, QEvent::MouseButtonRelease, start + c.by, Qt::LeftButton);
    const QPoint d = c.moves ? c.by : QPoint(0, 0);
    // On release the instruments take the frames' offset and the marks reappear around their new
    // bounds.
    EXPECT_EQ(a->pos(), QPoint(100, 100) + d);
    EXPECT_EQ(b->pos(), QPoint(400, 60) + d);
    EXPECT_EQ(fa->geometry(), a->geometry());
    EXPECT_EQ(TEditPanel::SelectionMark(1)->geometry(), MarkRect(b->geometry()));
    EXPECT_TRUE(TEditPanel::SelectionMark(1)->isVisibleTo(&Panel()));
    EXPECT_EQ(elementPopups, 0);
    // The sheet is emptied so the next case starts from the same positions.
    CurrentSheet->Clear();
  }
}

TEST_F(EditPanelTest, CtrlDragSnapsEachCoordinateTowardZero) {
  auto* a = Place(5, 12);
  ClickElement(a);
  const QPoint start(20, 20);
  Mouse(a->EditComp, QEvent::MouseButtonPress, start, Qt::LeftButton);
  Mouse(a->EditComp, QEvent::MouseMove, start + QPoint(-20, 3), Qt::LeftButton,
        Qt::ControlModifier);
  // (5,12) moved by (-20,3) would be (-15,15); Ctrl on the move cuts each coordinate toward zero.
  EXPECT_EQ(a->EditComp->pos(), QPoint(-10, 10));  // -15 and 15 cut toward zero
  Mouse(a->EditComp, QEvent::MouseButtonRelease, start + QPoint(-20, 3), Qt::LeftButton);
  EXPECT_EQ(a->pos(), QPoint(-10, 10));
}

TEST_F(EditPanelTest, RightButtonOpensThePopupButNeverDrags) {
  auto* a = Place(50, 50);
  auto* b = Place(300, 50);
  TEditComp* fa = FrameOf(a);
  const QPoint start = a->geometry().center();
  Mouse(fa, QEvent::MouseButtonPress, start, Qt::RightButton);
  // A right-button move never drags, and a right release away from the press opens no popup.
  Mouse(fa, QEvent::MouseMove, start + QPoint(30, 30), Qt::RightButton);
  Mouse(fa, QEvent::MouseButtonRelease, start + QPoint(30, 30), Qt::RightButton);
  EXPECT_EQ(a->pos(), QPoint(50, 50));
  EXPECT_EQ(fa->pos(), QPoint(50, 50));
  EXPECT_EQ(elementPopups, 0);

  // A right click in place opens the element popup on b and selects b alone.
  Click(FrameOf(b), b->geometry().center(), Qt::RightButton);
  EXPECT_EQ(elementPopups, 1);
  EXPECT_EQ(TEditPanel::PopupElement(), b);
  EXPECT_EQ(Selected(), (std::vector<TQXElement*>{b}));
}

TEST_F(EditPanelTest, ArrowKeysMoveEverySelectedInstrumentToItsNextGridLine) {
  auto* a = Place(0, 0);
  auto* b = Place(5, 105);
  auto* c = Place(10, 210);
  TEditPanel::SelectElements({a, b, c});
  CurrentSheet->setFocus();
  struct Step {
    int key;
    Qt::KeyboardModifiers mods;
    std::vector<QPoint> after;
  };
  // Each instrument moves to its own next grid line: b at x 5 goes to 0 on Left, then 10 on Right;
  // Down takes y 0, 105, 210 to 10, 110, 220. Shift and Ctrl do not change the step.
  const Step steps[] = {
      {Qt::Key_Left, Qt::NoModifier, {{0, 0}, {0, 105}, {0, 210}}},
      {Qt::Key_Right, Qt::ShiftModifier, {{10, 0}, {10, 105}, {10, 210}}},
      {Qt::Key_Down, Qt::ControlModifier, {{10, 10}, {10, 110}, {10, 220}}},
      {Qt::Key_Up, Qt::NoModifier, {{10, 0}, {10, 100}, {10, 210}}},
  };
  for (const Step& s : steps) {
    EXPECT_TRUE(Key(CurrentSheet, s.key, s.mods));
    const std::vector<QPoint> now{a->pos(), b->pos(), c->pos()};
    EXPECT_EQ(now, s.after) << s.key;
    // Frame and mark follow each move of the instrument.
    EXPECT_EQ(b->EditComp->pos(), b->pos());
    EXPECT_EQ(TEditPanel::SelectionMark(1)->geometry(), MarkRect(b->geometry()));
  }
  // The sheet does not scroll instead: the key never reached it.
  EXPECT_EQ(CurrentSheet->horizontalScrollBar()->value(), 0);
}

TEST_F(EditPanelTest, ASelectionTakesEveryKeyOfTheSheetArea) {
  int saves = 0, opens = 0;
  RunSheet->OnSave = [&saves] { ++saves; };
  RunSheet->OnOpen = [&opens] { ++opens; };
  auto* a = Place(10, 10);
  struct Step {
    bool selected;
    int page;
    bool shortcuts;  // Ctrl+S and Ctrl+O reach the run page
  };
  // Ctrl+S and Ctrl+O reach the Run page's handlers on the Edit page with nothing selected and on
  // the Run page; with a selection in edit mode the sheet takes them and the handlers are not
  // called. n counts the calls expected so far.
  const Step steps[] = {
      {false, PageIndexEdit, true}, {true, PageIndexEdit, false}, {true, PageIndexRun, true}};
  int n = 0;
  for (const Step& s : steps) {
    form->TabBar->SelectTab(s.page);
    if (s.selected && EditMode) ClickElement(a);
    if (s.shortcuts) ++n;
    EXPECT_TRUE(Key(CurrentSheet, Qt::Key_S, Qt::ControlModifier));
    EXPECT_TRUE(Key(CurrentSheet, Qt::Key_O, Qt::ControlModifier));
    EXPECT_EQ(saves, n) << s.selected << s.page;
    EXPECT_EQ(opens, n) << s.selected << s.page;
  }
  // Keys edit mode does not act on are taken as well; the selection stays.
  form->TabBar->SelectTab(PageIndexEdit);
  // With a selection, a key edit mode does not act on is still accepted and the selection stays;
  // Right moves a from x 10 to 20; with no selection the same key is not accepted.
  ClickElement(a);
  EXPECT_TRUE(Key(CurrentSheet, Qt::Key_A));
  EXPECT_EQ(Selected(), (std::vector<TQXElement*>{a}));
  EXPECT_TRUE(Key(CurrentSheet, Qt::Key_Right));
  EXPECT_EQ(a->pos(), QPoint(20, 10));
  TEditPanel::ClearSelection();
  EXPECT_FALSE(Key(CurrentSheet, Qt::Key_A));
}

TEST_F(EditPanelTest, KeysTypedIntoTheTabRenameNeverReachEditMode) {
  form->show();
  auto* a = Place(10, 10);
  ClickElement(a);
  // The rename edit of the first tab is opened and focused with the cursor at the start of its
  // text.
  SheetTabs->CmdRename(SheetTabs->Tabs[0]);
  QLineEdit* edit = SheetTabs->RenameEdit();
  ASSERT_TRUE(edit->isVisible());
  edit->setFocus();
  edit->setText("Pumpe");
  edit->setCursorPosition(0);
  struct Typed {
    int key;
    const char* text;
  };
  // What the X server delivers: Delete carries the text "\x7f".
  const Typed typed[] = {{Qt::Key_Up, ""},
                         {Qt::Key_Down, ""},
                         {Qt::Key_Left, ""},
                         {Qt::Key_Right, ""},
                         {Qt::Key_Delete, "\x7f"}};
  // No arrow or Delete sent to the edit may move or deselect a.
  for (const Typed& t : typed) {
    QKeyEvent ev(QEvent::KeyPress, t.key, Qt::NoModifier, QString::fromLatin1(t.text));
    QApplication::sendEvent(edit, &ev);
    EXPECT_EQ(a->pos(), QPoint(10, 10)) << t.key;
    EXPECT_EQ(Selected(), (std::vector<TQXElement*>{a})) << t.key;
  }
  // Right moved the cursor past the first letter and Delete removed the second.
  EXPECT_EQ(edit->text(), "Pmpe");  // the rename edit took Right and Delete
}

TEST_F(EditPanelTest, PositionRowFollowsTheArrowKeys) {
  form->show();
  auto* a = Place(10, 10);
  ClickElement(a);
  TEEListing* l = TPropertyEditor::CurrentListing();
  ASSERT_NE(l, nullptr);
  TEEEIntPaar* position = nullptr;
  // The first TEEEIntPaar of the listing is taken as the position row.
  for (TEEEintrag* e : l->Entries) {
    auto* p = dynamic_cast<TEEEIntPaar*>(e);
    if (p && !position) position = p;
  }
  ASSERT_NE(position, nullptr);
  CurrentSheet->setFocus();
  struct Step {
    int key;
    const char *x, *y;
  };
  // Each arrow key moves a by one grid step, and the row's two edits show the new x and y at once.
  const Step steps[] = {{Qt::Key_Right, "20", "10"},
                        {Qt::Key_Down, "20", "20"},
                        {Qt::Key_Left, "10", "20"},
                        {Qt::Key_Up, "10", "10"}};
  for (const Step& s : steps) {
    EXPECT_TRUE(Key(CurrentSheet, s.key));
    EXPECT_EQ(position->FirstEdit->text(), s.x) << s.key;
    EXPECT_EQ(position->SecondEdit->text(), s.y) << s.key;
  }
}

TEST_F(EditPanelTest, DeleteKeyOnlyFromTheSheetAreaAndOnlyInEditMode) {
  auto* a = Place(10, 10);
  auto* b = Place(300, 10);
  ClickElement(a);
  // A property field lies outside the run page: its Delete deletes nothing.
  auto* field = new QLineEdit(form->PanelProperties);
  field->setText("abc");
  field->setCursorPosition(0);
  Key(field, Qt::Key_Delete);
  EXPECT_EQ(field->text(), "bc");
  EXPECT_EQ(CurrentSheet->ElementList, (std::vector<TQXElement*>{a, b}));

  // Delete on the sheet removes the selected element and empties the selection.
  Key(CurrentSheet, Qt::Key_Delete);
  EXPECT_EQ(CurrentSheet->ElementList, (std::vector<TQXElement*>{b}));
  EXPECT_EQ(TEditPanel::SelectionCount(), 0);

  ClickElement(b);
  // On the Run page neither the Delete key nor the delete button removes b, though b was selected
  // before the switch.
  form->TabBar->SelectTab(PageIndexRun);
  Key(CurrentSheet, Qt::Key_Delete);
  emit form->ButtonDelete->clicked();
  EXPECT_EQ(CurrentSheet->ElementList, (std::vector<TQXElement*>{b}));
}

TEST_F(EditPanelTest, DeletingAParentTakesItsSubElementsOutOfEveryList) {
  auto* keep = Place(10, 10);
  auto* parent = Place(300, 10);
  // The part is registered as reader on channel 7 beside its parent and as writer on channel 8.
  auto* part = new TQXElement(TQXElement::TPartOf{parent});
  const uint64_t parentSerial = parent->Serial();
  const uint64_t partSerial = part->Serial();
  Terminal->AddReader(7, parent);
  Terminal->AddReader(7, part);
  Terminal->AddWriter(8, part);
  Panel().UpdateFrames();
  // Parts get no frame, so only the two instruments have one.
  EXPECT_EQ(part->EditComp, nullptr);  // a sub-element has no frame of its own
  EXPECT_EQ(Panel().Frames.size(), 2u);

  ClickElement(parent);
  // Deleting the parent also removes its part from the sheet list, the serial lookup, the channel
  // lists and the frames.
  emit form->ButtonDelete->clicked();
  EXPECT_EQ(CurrentSheet->ElementList, (std::vector<TQXElement*>{keep}));
  EXPECT_EQ(TQXElement::FindBySerial(parentSerial), nullptr);
  EXPECT_EQ(TQXElement::FindBySerial(partSerial), nullptr);
  EXPECT_TRUE(Terminal->Kanal(7).Readers.empty());
  EXPECT_TRUE(Terminal->Kanal(8).Writers.empty());
  EXPECT_EQ(Panel().Frames, (std::vector<TEditComp*>{keep->EditComp}));
  EXPECT_EQ(TEditPanel::SelectionCount(), 0);
}

TEST_F(EditPanelTest, ToFrontAndToBackKeepStackingEqualToTheListOrder) {
  auto* a = Place(10, 10);
  auto* b = Place(20, 20);
  auto* c = Place(30, 30);
  // b's part is in ElementList, so instruments() filters it out by IsSubElement.
  new TQXElement(TQXElement::TPartOf{b});  // b's part, freed with it
  Panel().UpdateFrames();
  auto instruments = [] {
    std::vector<TQXElement*> v;
    for (TQXElement* e : CurrentSheet->ElementList)
      if (!e->IsSubElement) v.push_back(e);
    return v;
  };
  auto frameOrder = [] {
    std::vector<TQXElement*> v;
    for (QObject* o : Panel().children())
      if (auto* f = qobject_cast<TEditComp*>(o)) v.push_back(f->Element);
    return v;
  };
  struct Step {
    TQXElement* target;
    bool toFront;
    std::vector<TQXElement*> order;
  };
  const Step steps[] = {{b, true, {a, c, b}}, {c, false, {c, a, b}}, {b, false, {b, c, a}}};
  for (const Step& s : steps) {
    // The right click sets the popup element the menu command then acts on.
    Click(FrameOf(s.target), s.target->geometry().topLeft() + QPoint(2, 2), Qt::RightButton);
    ASSERT_EQ(TEditPanel::PopupElement(), s.target);
    if (s.toFront)
      RunSheet->MenuItem_ToFrontClick();
    else
      RunSheet->MenuItem_ToBackClick();
    // After each command the list order, the canvas stacking and the frame order under the panel
    // must agree, and the panel must stay last.
    EXPECT_EQ(instruments(), s.order);
    EXPECT_EQ(Stacking(), s.order);
    EXPECT_EQ(frameOrder(), s.order);
    EXPECT_TRUE(PanelOnTop());
  }
  // Raising an instrument (as start-up does) leaves the panel on top.
  a->raise();
  EXPECT_TRUE(PanelOnTop());
}

TEST_F(EditPanelTest, NewInstrumentsInEditModeGetAFrameAboveThem) {
  auto* a = Place(10, 10);
  EXPECT_TRUE(PanelOnTop());
  // The panel is on top at once, while the frame appears only after events run.
  ASSERT_TRUE(ProcessUntil([a] { return a->EditComp != nullptr; }));
  EXPECT_EQ(a->EditComp->geometry(), a->geometry());
  // The frame follows the instrument's bounds.
  a->SetWidth(333);
  // Changing the instrument's width resizes its frame without waiting for events.
  EXPECT_EQ(a->EditComp->geometry(), a->geometry());
}

TEST_F(EditPanelTest, RunPagePopupsCarryTheEditCommands) {
  // The shell's handlers saved in SetUp are put back, so right clicks open the real menus.
  TEditPanel::OnElementPopup = shellElementPopup;
  TEditPanel::OnEmptyPopup = shellEmptyPopup;
  auto captions = [](QMenu* menu) {
    std::vector<QString> v;
    for (QAction* a : menu->actions()) v.push_back(a->isSeparator() ? "-" : a->text());
    return v;
  };
  EXPECT_EQ(captions(RunSheet->PopupMenu1),
            (std::vector<QString>{"Nach Vorne", "Nach Hinten", "-", "Kopieren", "Einfügen", "-",
                                  "Löschen"}));
  EXPECT_EQ(captions(RunSheet->PopupMenu2), (std::vector<QString>{"Einfügen"}));

  auto* a = Place(10, 10);
  auto* b = Place(300, 10);
  Click(FrameOf(a), a->geometry().center(), Qt::RightButton);
  EXPECT_TRUE(RunSheet->PopupMenu1->isVisible());
  RunSheet->PopupMenu1->hide();
  // The last action of the element menu deletes the popup's element, leaving b.
  RunSheet->PopupMenu1->actions().last()->trigger();
  EXPECT_EQ(CurrentSheet->ElementList, (std::vector<TQXElement*>{b}));

  // A right click on empty panel opens the second menu instead.
  Click(&Panel(), QPoint(600, 400), Qt::RightButton);
  EXPECT_TRUE(RunSheet->PopupMenu2->isVisible());
  RunSheet->PopupMenu2->hide();
}

}  // namespace
}  // namespace qx
