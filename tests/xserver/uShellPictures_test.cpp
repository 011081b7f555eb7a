// What the shell shows, read back from the X server's screen: the heartbeat
// in the menu strip's top row in every window size and after every switch
// back from full window and full screen, and every picture of the program
// (icon buttons, ribbon buttons, the instruments' built-in pictures) without
// a trace of its transparent colour.
#include <X11/keysym.h>

#include <QAbstractButton>
#include <QApplication>
#include <QWindow>
#include <cmath>

#include "channels/uTerminal.h"
#include "foundation/drawing/uGraphicsUtilQt.h"
#include "gui_support/UiWalk.h"
#include "instruments/uQXBmpButton.h"
#include "instruments/uQXNumericOut.h"
#include "instruments/uQXStringSend.h"
#include "shell/uWindowMode.h"
#include "widgets/IconButton.h"
#include "widgets/uRibbonButton.h"
#include "widgets/uTabBar.h"
#include "xserver/XFixture.h"

namespace qx::test {
namespace {

constexpr TColor kTransparentGreen = 0x00FF00;

// Pixels of r in img that show the transparent colour key: the colour
// itself, or a colour that an edge blended into it left (a neighbour's
// colour pulled part of the way towards key).
std::vector<QPoint> KeyPixels(const QImage& img, const QRect& r, TColor key) {
  const QRgb k = ColorToQRgb(key);
  std::vector<QPoint> found;
  const QRect area = r.intersected(img.rect());
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) {
      const QRgb c = img.pixel(x, y);
      bool keyed = (c & RGB_MASK) == (k & RGB_MASK);
      for (int dy = -2; dy <= 2 && !keyed; ++dy) {
        for (int dx = -2; dx <= 2 && !keyed; ++dx) {
          const QPoint q(x + dx, y + dy);
          if ((dx == 0 && dy == 0) || !img.rect().contains(q)) continue;
          const QRgb n = img.pixel(q);
          const double d[3] = {double(qRed(k) - qRed(n)), double(qGreen(k) - qGreen(n)),
                               double(qBlue(k) - qBlue(n))};
          const double v[3] = {double(qRed(c) - qRed(n)), double(qGreen(c) - qGreen(n)),
                               double(qBlue(c) - qBlue(n))};
          const double dd = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
          if (dd < 900) continue;  // the neighbour is the key's colour nearly
          const double t = (v[0] * d[0] + v[1] * d[1] + v[2] * d[2]) / dd;
          if (t < 0.15) continue;
          double residual = 0;
          for (int i = 0; i < 3; ++i) residual = std::max(residual, std::abs(v[i] - t * d[i]));
          keyed = residual <= 8;
        }
      }
      if (keyed) found.emplace_back(x, y);
    }
  }
  return found;
}

std::string Where(const std::vector<QPoint>& points, const QImage& img) {
  std::string s;
  for (size_t i = 0; i < points.size() && i < 6; ++i) {
    const QPoint p = points[i];
    s += " (" + std::to_string(p.x()) + "," + std::to_string(p.y()) +
         ")=" + QColor(img.pixel(p)).name().toStdString();
  }
  return s;
}

class ShellPictures : public XAppFixture {
 protected:
  void WaitForWidth(int w) {
    ProcessUntil([&] { return form->width() == w; }, 3000);
    ProcessFor(150);
  }
  // One picture as the screen shows it, in the widget's rectangle r.
  void ExpectNoKey(const std::string& what, const QWidget* w, const QRect& r, TColor key) {
    SCOPED_TRACE(what);
    ASSERT_TRUE(w->isVisible());
    const QImage img = OnScreen(w);
    const std::vector<QPoint> found = KeyPixels(img, r, key);
    EXPECT_TRUE(found.empty()) << found.size()
                               << " pixels of the transparent colour:" << Where(found, img);
    ++checked;
  }
  void ExpectIconButton(const std::string& what, const TIconButton* b) {
    const TColor key = b->Alpha() == TIconButton::AlphaDefault ? kTransparentGreen : b->Alpha();
    ExpectNoKey(what, b, QRect(1, 1, b->width() - 2, b->height() - 2), key);
  }
  int checked = 0;
};

// The heartbeat blinks in the menu strip's top row, 36 pixels from its right
// edge and 6 from its top: between the connection state and the gear, on
// the strip's own colour, whatever the window's size and however the window
// came back to normal mode.
TEST_F(ShellPictures, HeartbeatSitsBetweenConnectionStateAndGear) {
  OpenProject(ExampleCopy("0", "9"));
  Click(form->TabBar->Tabs[0]);
  Click(form->ButtonConnect);
  ASSERT_TRUE(ProcessUntil([&] { return Terminal->Connected.load() && form->Alive->isVisible(); }))
      << "not connected";
  const QRgb strip = ColorToQRgb(0xE8E0D8);
  auto dotIn = [](const QImage& img, const QRect& dot) {
    const QRgb c = img.pixel(dot.topLeft());
    bool same = c == qRgb(0, 0, 0) || c == qRgb(255, 255, 255);
    for (int y = dot.top(); y <= dot.bottom(); ++y)
      for (int x = dot.left(); x <= dot.right(); ++x) same = same && img.pixel(x, y) == c;
    return same;
  };
  auto inBar = [&](QWidget* bar) {
    ASSERT_TRUE(ProcessUntil([&] { return bar->isVisible(); }));
    ProcessFor(100);
    EXPECT_EQ(form->Alive->parentWidget(), bar);
    EXPECT_TRUE(dotIn(OnScreen(bar), QRect(22, 2, 4, 4))) << "in the bar";
  };
  struct Case {
    const char* name;
    std::function<void()> act;
  };
  const std::vector<Case> cases = {
      {"as started", [] {}},
      {"narrowest",
       [&] {
         form->resize(form->minimumWidth(), 500);
         WaitForWidth(form->minimumWidth());
       }},
      {"wide",
       [&] {
         form->resize(1500, 900);
         WaitForWidth(1500);
       }},
      {"back from full window",
       [&] {
         Click(form->ButtonFullWindow);
         inBar(form->FullWindowMenu);
         Click(form->ButtonFWBack);
       }},
      {"resized in full window",
       [&] {
         Click(form->ButtonFullWindow);
         inBar(form->FullWindowMenu);
         form->resize(1100, 700);
         WaitForWidth(1100);
         Click(form->ButtonFWBack);
       }},
      {"back from full screen",
       [&] {
         const int before = form->width();
         Click(form->ButtonFullScreen);
         inBar(form->FullScreenMenu);
         Click(form->ButtonFSBack);
         WaitForWidth(before);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.act();
    ASSERT_TRUE(ProcessUntil([&] { return !form->Menue->isHidden(); }));
    ProcessFor(100);
    const int w = form->Menue->width();
    EXPECT_EQ(w, form->width());
    const QRect dot(w - 36, 6, 4, 4);
    EXPECT_EQ(form->Alive->parentWidget(), form->Menue);
    EXPECT_EQ(form->Alive->geometry(), dot);
    EXPECT_TRUE(form->Alive->isVisible());
    // Neither the state nor the gear covers it or touches it.
    const QRect around = dot.adjusted(-2, -2, 2, 2);
    EXPECT_FALSE(form->ConnectStatus3->geometry().intersects(around));
    EXPECT_FALSE(form->IconButtonExtras->geometry().intersects(around));
    EXPECT_LT(form->ConnectStatus3->geometry().right(), dot.left());
    EXPECT_GT(form->IconButtonExtras->geometry().left(), dot.right());
    // Coloured from the first blink on.
    QImage img;
    ProcessUntil([&] { return dotIn(img = OnScreen(form->Menue), dot); }, 2000);
    EXPECT_TRUE(dotIn(img, dot)) << QColor(img.pixel(dot.topLeft())).name().toStdString();
    // The strip's own colour around it.
    for (int x = around.left(); x <= around.right(); ++x) {
      for (int y : {around.top(), around.bottom()})
        EXPECT_EQ(QColor(img.pixel(x, y)).name(), QColor(strip).name()) << x << "," << y;
    }
    Shot(std::string("heartbeat-") + c.name);
  }
}

// Every picture the program draws, as the screen shows it: the icon buttons
// of the menu strip and of both bars (at their size and stretched three
// times), the ribbon buttons' pictures of the property listings, and the
// instruments' pictures. None shows its transparent colour, neither whole
// nor mixed into an edge.
TEST_F(ShellPictures, NoPictureShowsItsTransparentColour) {
  Click(form->TabBar->Tabs[0]);  // the Run ribbon: "Vollfenster", "Vollbild"
  std::vector<const TIconButton*> icons;
  for (TIconButton* b : {form->IconButtonNeu, form->IconButtonOeffnen, form->IconButtonSaveAs,
                         form->IconButtonSave, form->IconButtonExtras}) {
    ExpectIconButton("menu strip " + b->Caption().toStdString(), b);
    icons.push_back(b);
  }
  struct Bar {
    const char* name;
    TRibbonButton* on;
    QWidget* bar;
    TIconButton* back;
  };
  for (const Bar& bar :
       {Bar{"full window", form->ButtonFullWindow, form->FullWindowMenu, form->ButtonFWBack},
        Bar{"full screen", form->ButtonFullScreen, form->FullScreenMenu, form->ButtonFSBack}}) {
    Click(bar.on);
    ASSERT_TRUE(ProcessUntil([&] { return bar.bar->isVisible(); }));
    ProcessFor(150);
    for (TIconButton* b : bar.bar->findChildren<TIconButton*>()) {
      ExpectIconButton(std::string(bar.name) + " bar " + b->Caption().toStdString(), b);
      icons.push_back(b);
    }
    Shot(std::string("pictures-") + bar.name);
    Click(bar.back);
    ASSERT_TRUE(ProcessUntil([&] { return !form->Menue->isHidden(); }));
    ProcessFor(150);
  }

  // Stretched: the same pictures on buttons three times as large.
  for (const TIconButton* b : icons) {
    TIconButton big;
    big.setWindowFlag(Qt::FramelessWindowHint);
    big.SetColor(b->Color());
    big.SetAlpha(b->Alpha());
    big.SetPicture(b->Picture());
    big.setGeometry(1300, 100, 3 * b->width(), 3 * b->height());
    big.show();
    ASSERT_TRUE(
        ProcessUntil([&] { return big.windowHandle() && big.windowHandle()->isExposed(); }));
    ProcessFor(50);
    ExpectIconButton("stretched " + b->Caption().toStdString(), &big);
  }

  // Every instrument on the Edit page with its listing, each sub-listing
  // opened once: the ribbon buttons with a picture. Those with pictures of
  // their own stay, side by side, for the Run page.
  walk::SelectPage(1);
  // The bitmap button draws its faces itself, the others have a child each.
  auto bitmapInstrument = [](TQXElement* e) {
    return dynamic_cast<TQXBmpButton*>(e) || !e->findChildren<TBmpImage*>().isEmpty();
  };
  // A sender paints its send button with its glyph until the button is made.
  auto sender = [](TQXElement* e) {
    return dynamic_cast<TQXNumericOut*>(e) || dynamic_cast<TQXStringSend*>(e);
  };
  auto hasPictures = [&](TQXElement* e) {
    if (bitmapInstrument(e) || sender(e)) return true;
    for (QAbstractButton* b : e->findChildren<QAbstractButton*>())
      if (!b->icon().isNull()) return true;
    return false;
  };
  std::vector<TQXElement*> kept;
  int x = 10;
  for (const TElementClass& cls : TQXElement::Classes()) {
    TQXElement* e = walk::ShowInstrument(cls, QPoint(x, 10));
    if (!e) continue;
    const std::string name = cls.SetName;
    auto ribbonPictures = [&](const std::string& where) {
      for (TRibbonButton* b : form->PanelProperties->findChildren<TRibbonButton*>()) {
        if (b->Picture().isNull() || !b->isVisible()) continue;
        const QSize s = b->Picture().size();
        const int left = b->AlignHorz() ? b->PicLeft() : (b->width() - s.width()) / 2;
        ExpectNoKey(where + " ribbon button", b, QRect(QPoint(left, b->PicTop()), s),
                    b->Alpha() == TRibbonButton::NoAlpha ? kTransparentGreen : b->Alpha());
      }
    };
    ribbonPictures(name);
    if (TEEListing* l = TPropertyEditor::CurrentListing()) {
      const std::vector<TEESubListing*> subs = l->SubListings;
      for (size_t i = 0; i < subs.size(); ++i) {
        TPropertyEditor::PropIndex() = 0;
        TEESubListing::ShowSubListing(subs[i]);
        walk::Settle(20);
        ribbonPictures(name + " sub-listing " + std::to_string(i + 1));
        TEESubListing::HideAll();
      }
    }
    TPropertyEditor::HideListing();
    if (hasPictures(e)) {
      kept.push_back(e);
      x += e->width() + 20;
    } else {
      walk::DeleteInstrument(e);
    }
    TEditPanel::ClearSelection();
  }
  ASSERT_GE(kept.size(), 5u);  // three bitmap instruments, two senders

  // On the Run page, as shown, under the pointer and pressed.
  walk::SelectPage(0);
  ProcessFor(150);
  auto pictures = [&](TQXElement* e, const std::string& state) {
    const std::string name = std::string(e->metaObject()->className()) + " " + state;
    if (sender(e)) ExpectNoKey(name + " face", e, e->rect(), kTransparentGreen);
    for (TBmpImage* image : e->findChildren<TBmpImage*>()) {
      if (image->isVisible() && !image->Picture.isNull())
        ExpectNoKey(name + " picture", image, image->rect(), kTransparentGreen);
    }
    if (auto* b = dynamic_cast<TQXBmpButton*>(e))
      ExpectNoKey(name + " picture", b, b->FaceRect(), kTransparentGreen);
    for (QAbstractButton* b : e->findChildren<QAbstractButton*>()) {
      if (b->isVisible() && !b->icon().isNull())
        ExpectNoKey(name + " glyph", b, b->rect(), kTransparentGreen);
    }
  };
  for (TQXElement* e : kept) {
    pictures(e, "shown");
    if (!bitmapInstrument(e)) continue;
    MoveTo(e, e->rect().center());
    ProcessFor(50);
    pictures(e, "under the pointer");
    Press();
    ProcessFor(50);
    pictures(e, "pressed");
    Release();
    MoveTo(form.get(), QPoint(900, 700));
  }
  // The senders' arrow has a grey transparent colour ($DDDDDD), as grey as
  // the button under it, so its glyph is read as drawn: every pixel it
  // covers, wholly or in part, is the arrow's own grey.
  int glyphs = 0;
  for (TQXElement* e : kept) {
    if (auto* n = dynamic_cast<TQXNumericOut*>(e)) n->Button();
    if (auto* s = dynamic_cast<TQXStringSend*>(e)) s->SendButton();
    for (QAbstractButton* b : e->findChildren<QAbstractButton*>()) {
      if (b->icon().isNull()) continue;
      ++glyphs;
      const QImage glyph =
          b->icon().pixmap(b->iconSize()).toImage().convertToFormat(QImage::Format_ARGB32);
      int mixed = 0;
      for (int y = 0; y < glyph.height(); ++y) {
        for (int gx = 0; gx < glyph.width(); ++gx) {
          const QRgb c = glyph.pixel(gx, y);
          if (qAlpha(c) == 0) continue;
          // Off by what it weighs on the screen: rounding, not a fringe.
          const int off = std::max(
              {std::abs(qRed(c) - 0x70), std::abs(qGreen(c) - 0x70), std::abs(qBlue(c) - 0x70)});
          mixed += off * qAlpha(c) > 4 * 255;
        }
      }
      EXPECT_EQ(mixed, 0) << e->metaObject()->className()
                          << " glyph: pixels mixed with the transparent colour";
    }
  }
  EXPECT_GE(glyphs, 2);
  Shot("pictures-instruments");
  EXPECT_GE(checked, 30);
}

}  // namespace
}  // namespace qx::test
