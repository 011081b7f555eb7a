// The program started in Full screen or Full window from its command line,
// through the X server: "Normale Ansicht" brings the window back where the
// window manager placed it, with its title bar on the screen to move it by;
// and in either mode the property panel runs from the window's top to its
// bottom, back under the menu strip in normal view.
#include <QCheckBox>
#include <QScreen>
#include <string>
#include <vector>

#include "editing/uEEFields.h"
#include "editing/uPropertyEditor.h"
#include "editing/uQXControls.h"
#include "editing/uSheet.h"
#include "shell/uWindowMode.h"
#include "widgets/IconButton.h"
#include "xserver/XFixture.h"

// Xlib last: its macros would break the Qt headers.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace qx::test {
namespace {

// A numeric display at the top left of the first sheet.
const char* const kProject =
    "QXSHEET\r\nname \"A\"\r\n"
    "QXNUMERICDISP\r\ndenom \"Druck\"\r\nsource \"#1\"\r\n"
    "position x=30 y=30\r\nsize x=200 y=50\r\n";

struct TStart {
  const char* name;
  std::vector<std::string> args;  // "P" stands for the project file
  bool fullScreen;                // else full window
};

void PrintTo(const TStart& s, std::ostream* os) {
  *os << s.name;
}

class StartedInAMode : public XAppFixture, public ::testing::WithParamInterface<TStart> {
 protected:
  void SetUp() override {
    const std::string project = TempFile("start.qxproj", kProject);
    for (const std::string& a : GetParam().args) args_.push_back(a == "P" ? project : a);
    dpy_ = XOpenDisplay(nullptr);
    ASSERT_TRUE(dpy_);
    XAppFixture::SetUp();
  }
  void TearDown() override {
    XAppFixture::TearDown();
    if (dpy_) XCloseDisplay(dpy_);
  }
  const std::vector<std::string>* CommandLine() const override { return &args_; }

  QWidget* Bar() const {
    return GetParam().fullScreen ? form->FullScreenMenu : form->FullWindowMenu;
  }
  QWidget* BackIcon() const {
    return GetParam().fullScreen ? static_cast<QWidget*>(form->ButtonFSBack)
                                 : static_cast<QWidget*>(form->ButtonFWBack);
  }
  // The mode is on and, in full screen, the window covers the monitor.
  bool InTheMode() const {
    if (!Bar()->isVisible()) return false;
    return !GetParam().fullScreen || Client().Bounds == form->screen()->geometry();
  }

  // The main window as the X server has it.
  struct TOnScreen {
    QRect Bounds;                                  // the client area, in screen coordinates
    int Left = 0, Right = 0, Top = 0, Bottom = 0;  // the frame around it
    QRect Frame() const { return Bounds.adjusted(-Left, -Top, Right, Bottom); }
  };
  TOnScreen Client() const {
    TOnScreen s;
    const Window w = static_cast<Window>(form->winId());
    Window root = 0, child = 0;
    int x = 0, y = 0;
    unsigned width = 0, height = 0, border = 0, depth = 0;
    XGetGeometry(dpy_, w, &root, &x, &y, &width, &height, &border, &depth);
    XTranslateCoordinates(dpy_, w, root, 0, 0, &x, &y, &child);
    s.Bounds = QRect(x, y, static_cast<int>(width), static_cast<int>(height));
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const Atom extents = XInternAtom(dpy_, "_NET_FRAME_EXTENTS", False);
    if (XGetWindowProperty(dpy_, w, extents, 0, 4, False, XA_CARDINAL, &type, &format, &count,
                           &after, &data) == Success &&
        data && count == 4) {
      const long* e = reinterpret_cast<const long*>(data);
      s.Left = static_cast<int>(e[0]);
      s.Right = static_cast<int>(e[1]);
      s.Top = static_cast<int>(e[2]);
      s.Bottom = static_cast<int>(e[3]);
    }
    if (data) XFree(data);
    return s;
  }

  // The left button pressed at from and let go at to, on whatever is there
  // (the window manager's title bar is no window of the program).
  void DragOnScreen(QPoint from, QPoint to) {
    XTestFakeMotionEvent(dpy_, -1, from.x(), from.y(), CurrentTime);
    XSync(dpy_, False);
    ProcessFor(50);
    XTestFakeButtonEvent(dpy_, 1, True, CurrentTime);
    XSync(dpy_, False);
    ProcessFor(50);
    for (int i = 1; i <= 8; ++i) {
      const QPoint p = from + (to - from) * i / 8;
      XTestFakeMotionEvent(dpy_, -1, p.x(), p.y(), CurrentTime);
      XSync(dpy_, False);
      ProcessFor(30);
    }
    XTestFakeButtonEvent(dpy_, 1, False, CurrentTime);
    XSync(dpy_, False);
    // The window manager holds the pointer until it has finished the move;
    // motion meanwhile would reach no window of the program.
    const Window root = DefaultRootWindow(dpy_);
    EXPECT_TRUE(ProcessUntil([&] {
      const bool free = XGrabPointer(dpy_, root, False, 0, GrabModeAsync, GrabModeAsync, 0, 0,
                                     CurrentTime) == GrabSuccess;
      if (free) XUngrabPointer(dpy_, CurrentTime);
      XSync(dpy_, False);
      return free;
    })) << "the pointer stayed held";
  }

  std::vector<std::string> args_;
  _XDisplay* dpy_ = nullptr;
};

const TStart kFullScreenStarts[] = {
    {"ProjectThenFullScreen", {"P", "-fullscreen"}, true},
    {"FullScreenAlone", {"-fullscreen"}, true},
    {"ProjectFullScreenAndLanguage", {"P", "-fullscreen", "-lang=de"}, true},
    {"ProjectFullScreenAndRunPage", {"P", "-runmode", "-fullscreen"}, true},
};

const TStart kModeStarts[] = {
    {"FullWindow", {"P", "-fullwindow"}, false},
    {"FullScreen", {"P", "-fullscreen"}, true},
};

using LeavingFullScreen = UnderAWindowManager<StartedInAMode>;

// Back from full screen the window is where the window manager put it:
// framed, the frame on the screen, and its title bar moves it.
TEST_P(LeavingFullScreen, BringsTheWindowBackAsPlacedWithItsTitleBar) {
  ASSERT_TRUE(ProcessUntil([this] { return InTheMode(); })) << "not full screen";
  ProcessFor(1000);  // as the user waits a moment
  ASSERT_TRUE(InTheMode());
  Click(form->ButtonFSBack);
  ASSERT_EQ(WindowMode->Mode, WindowModeNormal);
  const QRect screen = form->screen()->geometry();
  ASSERT_TRUE(ProcessUntil([&] {
    const TOnScreen s = Client();
    return s.Bounds.size() == QSize(1200, 800) && s.Top > 0;
  })) << "not back in its frame";
  ProcessFor(200);
  const TOnScreen back = Client();
  Shot(std::string("normal-view-after-") + GetParam().name);
  EXPECT_TRUE(screen.contains(back.Frame()))
      << "frame at " << back.Frame().x() << "," << back.Frame().y() << " " << back.Frame().width()
      << "x" << back.Frame().height();
  EXPECT_EQ(form->geometry(), back.Bounds) << "the program does not know where it is";

  // The user takes the window by its title and moves it.
  const QPoint title(back.Bounds.x() + 300, back.Frame().y() + back.Top / 2);
  const QPoint by(40, 30);
  DragOnScreen(title, title + by);
  EXPECT_TRUE(ProcessUntil([&] { return Client().Bounds.topLeft() == back.Bounds.topLeft() + by; }))
      << "the title bar did not move the window";
  // Back over the window: the program saw the pointer last where the next
  // test clicks first, and takes no motion to where it already is.
  MoveTo(form.get(), QPoint(600, 400));
}

INSTANTIATE_TEST_SUITE_P(Starts, LeavingFullScreen, ::testing::ValuesIn(kFullScreenStarts),
                         [](const auto& info) { return std::string(info.param.name); });

// Started in a mode on the Edit page, an instrument clicked: its listing
// fills the window's height from the top; in normal view it sits below the
// menu strip again. The channel list has the same place (no button shows it
// while the menu strip is hidden).
using ModesOnTheEditPage = StartedInAMode;

TEST_P(ModesOnTheEditPage, PropertyPanelRunsFromTheTopOfTheWindow) {
  ASSERT_TRUE(ProcessUntil([this] { return InTheMode(); })) << "not in the mode";
  ASSERT_FALSE(CurrentSheet->ElementList.empty());
  TQXElement* display = CurrentSheet->ElementList.front();
  Click(display);
  ASSERT_TRUE(TPropertyEditor::PanelVisible());
  QWidget* panel = form->PanelProperties;
  EXPECT_EQ(panel->geometry(), QRect(form->width() - 400, 0, 400, form->height()));
  EXPECT_EQ(form->PanelChannelArea->geometry(), panel->geometry());
  // On the screen: the listing from the window's top, no strip of sheet
  // above it; the mode's bar stays on top of it.
  const QImage shown = OnScreen(form.get());
  const QImage listing = OnScreen(panel);
  EXPECT_EQ(shown.pixelColor(panel->x() + 200, 40), listing.pixelColor(200, 40));
  EXPECT_EQ(shown.pixelColor(panel->x() + 150, 2), listing.pixelColor(150, 2));
  Shot(std::string("panel-in-") + GetParam().name);

  // "Normale Ansicht" (over the panel's corner): the panel below the menu strip.
  Click(BackIcon());
  ASSERT_EQ(WindowMode->Mode, WindowModeNormal);
  ASSERT_TRUE(ProcessUntil([this] { return form->Menue->isVisible(); }));
  ASSERT_TRUE(TPropertyEditor::PanelVisible());
  ASSERT_TRUE(ProcessUntil([&] { return panel->y() == 121; }));
  EXPECT_EQ(panel->geometry(), QRect(form->width() - 400, 121, 400, form->height() - 119));
  EXPECT_EQ(form->PanelChannelArea->geometry(),
            QRect(form->width() - 400, 121, 400, form->height() - 121));
  Shot(std::string("panel-back-from-") + GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(Starts, ModesOnTheEditPage, ::testing::ValuesIn(kModeStarts),
                         [](const auto& info) { return std::string(info.param.name); });

// Under a window manager, in either mode, an instrument's listing lies whole
// below the mode's bar: its "aktiv" box at the top right takes the user's
// click (instead of the icon over it leaving the mode or disconnecting),
// and the bar's icons still work. In normal view the listing fills the
// panel as before.
using ListingInAMode = UnderAWindowManager<StartedInAMode>;

TEST_P(ListingInAMode, LiesWholeBelowTheBarAndItsActiveBoxTakesAClick) {
  ASSERT_TRUE(ProcessUntil([this] { return InTheMode(); })) << "not in the mode";
  ProcessFor(300);
  ASSERT_FALSE(CurrentSheet->ElementList.empty());
  TQXElement* display = CurrentSheet->ElementList.front();
  Click(display);
  ASSERT_TRUE(TPropertyEditor::PanelVisible());
  TEEListing* listing = TPropertyEditor::CurrentListing();
  ASSERT_TRUE(listing);
  QWidget* panel = form->PanelProperties;
  const QRect bar(Bar()->mapToGlobal(QPoint(0, 0)), Bar()->size());
  const QRect box(listing->Box->mapToGlobal(QPoint(0, 0)), listing->Box->size());
  EXPECT_FALSE(box.intersects(bar)) << "the listing lies under the bar";
  // It still reaches down to the window's bottom.
  EXPECT_EQ(listing->Box->geometry().bottom(), panel->rect().bottom());
  EXPECT_EQ(panel->geometry(), QRect(form->width() - 400, 0, 400, form->height()));

  TEEETitelActive* title = nullptr;
  for (TEEEintrag* e : listing->Entries)
    if (!title) title = dynamic_cast<TEEETitelActive*>(e);
  ASSERT_TRUE(title);
  QCheckBox* active = title->Check;
  ASSERT_TRUE(active->isVisible());
  ASSERT_TRUE(active->isChecked());
  Shot(std::string("listing-in-") + GetParam().name);
  Click(active);
  ASSERT_NE(WindowMode->Mode, WindowModeNormal) << "the click left the mode";
  EXPECT_FALSE(active->isChecked()) << "the click did not reach the box";
  EXPECT_TRUE(display->GetDisabled());
  Click(active);
  EXPECT_TRUE(active->isChecked());
  EXPECT_FALSE(display->GetDisabled());

  // The bar's icons are there as before: back to normal view, where the
  // listing fills the panel below the menu strip.
  Click(BackIcon());
  ASSERT_EQ(WindowMode->Mode, WindowModeNormal);
  ASSERT_TRUE(ProcessUntil([&] { return panel->y() == 121; }));
  ASSERT_TRUE(TPropertyEditor::PanelVisible());
  EXPECT_EQ(listing->Box->geometry(), panel->rect());
}

INSTANTIATE_TEST_SUITE_P(Starts, ListingInAMode, ::testing::ValuesIn(kModeStarts),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qx::test
