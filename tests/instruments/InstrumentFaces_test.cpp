// The faces of the display and sender instruments at small sizes and at the
// default size, under the decimal comma and the point, with negative numbers
// of many digits and a unit: every number reads whole or visibly cut at its
// end with its start kept, nothing is drawn over the frame, no text stands
// over another or over the bar, scale or button, and a bar or scale keeps a
// thickness that reads (its scale numbers give way first).
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <functional>
#include <string>
#include <vector>

#include "editing/uEEFields.h"
#include "editing/uPropertyEditor.h"
#include "foundation/drawing/uGraphicsUtilQt.h"
#include "gui_support/AppFixture.h"
#include "gui_support/FaceInstruments.h"
#include "instruments/uElementLabels.h"
#include "instruments/uQXAnalogDisp.h"
#include "instruments/uQXBargraph.h"
#include "instruments/uQXNumericDisp.h"
#include "instruments/uQXNumericOut.h"
#include "instruments/uQXStringSend.h"
#include "shell/uSheetSelect.h"

namespace qx {
namespace {

using test::AppFixture;

const QString kEllipsis = QStringLiteral("\u2026");

// One text on an instrument's face, as it shows it.
struct TText {
  std::string What;
  QRect Rect;
  QString Text, Shown;
  QFont Font;
  // A number or value; Cut: it may be cut at its end with "…" (values are,
  // scale numbers never are).
  bool Number = false;
  bool Cut = false;
};

// What stands on the face besides texts: bar, scale, button. Thickness is
// how thick a bar or scale is across, Least what it keeps at the least.
struct TBody {
  std::string What;
  QRect Rect;
  int Thickness = -1;  // -1: no bar or scale
  int Least = 0;
};

struct TFace {
  std::vector<TText> Texts;
  std::vector<TBody> Bodies;
};

TText Label(const std::string& what, const QLabel* l, bool number, bool cut) {
  // A hidden label shows nothing.
  return {what,      l->isHidden() ? QRect() : l->geometry(),
          l->text(), ShownLabelText(l),
          l->font(), number,
          cut};
}

TText Label(const std::string& what, const TElementLabel* l, bool number, bool cut) {
  return Label(what, l->Label(), number, cut);
}

TText Field(const std::string& what, const TSenderField* f) {
  // The text line inside the field, in the element's terms.
  const QRect line = f->TextLineRect().translated(f->pos());
  return {what, line, f->text(), f->UnfocusedText(), f->font(), true, true};
}

// An instrument made as a user would set it up: make() builds it for the
// decimal separator in force, face() reads what it shows, full() is the
// bar's or scale's thickness without its scale numbers.
struct TInstrument {
  const char* What;
  std::function<TQXElement*(const std::string& sep)> Make;
  std::function<TFace(TQXElement*)> Face;
};

// Thickness of a bar or scale of e with the room the frame and the name
// lines (labelsHeight high) leave it; the least it keeps is that, up to
// what reads.
TBody BarBody(const char* what, const TQXElement* e, const QWidget* bar, bool vertical,
              int labelsHeight, int reads) {
  const int fw = e->FrameWidth;
  const int top = fw + (labelsHeight ? labelsHeight + 5 : 0);
  const int room = vertical ? e->width() - 2 * fw : e->height() - top - fw;
  const int thickness = vertical ? bar->width() : bar->height();
  return {what, bar->geometry(), thickness, std::min(room, reads)};
}

std::vector<TInstrument> Instruments() {
  // Name, unit and number over the labelled scale; mode 2 shows the
  // output's name and slider too.
  const auto analog = [](int mode, bool vertical) {
    return [=](const std::string&) -> TQXElement* {
      auto* a = TQXAnalogDisp::ElemCreate();
      if (mode != 0) a->SetMode(mode);
      if (vertical) a->SetOrientation(1);
      a->SetDenom("Druck");
      a->SetShowName(true);
      if (mode == 2) {
        a->OutElement->SetDenom("Soll");
        a->SetShowOutName(true);
      }
      a->SetUnit("mV");
      a->SetShowUnit(true);
      a->SetShowNumeric(true);
      a->SetMinScale(-100000);
      a->SetMaxScale(100000);
      a->SetScaleLabeling(true);
      a->SetValue(test::kManyDigitsNegative);
      a->UpdateDisplay();
      if (mode == 2) a->ShowSliderValue(-99999.5);
      return a;
    };
  };
  return {
      {"numeric display", test::NumericDisplayFace,
       [](TQXElement* e) {
         auto* d = static_cast<TQXNumericDisp*>(e);
         const TElementText *c = d->CaptionLabel(), *v = d->ValueLabel();
         return TFace{
             {{"caption", c->geometry(), c->text(), c->ShownText(), c->font(), false, true},
              {"value", v->geometry(), v->text(), v->ShownText(), v->font(), true, true}},
             {}};
       }},
      {"numeric sender", test::NumericSenderFace,
       [](TQXElement* e) {
         auto* n = static_cast<TQXNumericOut*>(e);
         TFace f;
         f.Texts.push_back(Label("caption", n->NameLabel(), false, true));
         f.Texts.push_back(Label("unit", n->UnitLabel(), false, false));
         f.Texts.push_back(Field("field", n->Edit()));
         f.Bodies.push_back({"button", n->Button()->geometry()});
         return f;
       }},
      {"text sender", test::TextSenderFace,
       [](TQXElement* e) {
         auto* s = static_cast<TQXStringSend*>(e);
         TFace f;
         f.Texts.push_back(Label("caption", s->CaptionLabel(), false, true));
         f.Texts.push_back(Field("field", s->Edit()));
         f.Bodies.push_back({"button", s->SendButton()->geometry()});
         return f;
       }},
      {"analog display, scale only",
       [](const std::string&) {
         auto* a = TQXAnalogDisp::ElemCreate();
         a->SetMinScale(-100000);
         a->SetMaxScale(100000);
         a->SetScaleLabeling(true);
         return a;
       },
       nullptr},
      {"analog display, name, value and scale", analog(0, false), nullptr},
      {"analog display, both lines", analog(2, false), nullptr},
      {"analog display, vertical", analog(0, true), nullptr},
      {"bar graph, vertical", [](const std::string&) { return test::BarGraphFace(true); }, nullptr},
      {"bar graph, horizontal", [](const std::string&) { return test::BarGraphFace(false); },
       nullptr},
  };
}

TFace AnalogFace(TQXElement* e) {
  auto* a = static_cast<TQXAnalogDisp*>(e);
  TFace f;
  f.Texts.push_back(Label("input name", a->NameLabelIn, false, true));
  f.Texts.push_back(Label("input value", a->NumLabelIn, true, true));
  f.Texts.push_back(Label("output name", a->NameLabelOut, false, true));
  f.Texts.push_back(Label("output value", a->NumLabelOut, true, true));
  for (size_t i = 0; i < a->ScaleLabels.size(); ++i)
    f.Texts.push_back(
        Label("scale number " + std::to_string(i), a->ScaleLabels[i].get(), true, false));
  f.Bodies.push_back(BarBody("scale", a, a->Gauge, a->Gauge->Vertical, a->LabelsHeight, 10));
  return f;
}

TFace BarFace(TQXElement* e) {
  auto* g = static_cast<TQXBargraph*>(e);
  TFace f;
  f.Texts.push_back(Label("name", g->NameLabel, false, true));
  f.Texts.push_back(Label("lower scale number", g->MinLabel, true, false));
  f.Texts.push_back(Label("upper scale number", g->MaxLabel, true, false));
  const bool vertical = g->Bar->Vertical;
  const int clearance = vertical ? g->Bar->ClearanceX : g->Bar->ClearanceY;
  f.Bodies.push_back(BarBody("bar", g, g->Bar, vertical, g->NameLabelHeight, 2 * clearance + 4));
  return f;
}

class InstrumentFacesTest : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    form->show();
    form->TabBar->SelectTab(PageIndexRun);
  }
  void TearDown() override {
    GlobalSettings->SetDecimalSeparator(2);
    AppFixture::TearDown();
  }

  static void ExpectReadable(TQXElement* e, const TFace& face) {
    const int fw = e->FrameWidth;
    const QRect inner = e->rect().adjusted(fw, fw, -fw, -fw);
    std::vector<std::pair<std::string, QRect>> taken;
    for (const TText& t : face.Texts) {
      if (t.Rect.isEmpty() || t.Shown.isEmpty()) continue;
      SCOPED_TRACE(t.What + ": \"" + t.Shown.toStdString() + "\" of \"" + t.Text.toStdString() +
                   "\" at " + std::to_string(t.Rect.x()) + "," + std::to_string(t.Rect.y()) + " " +
                   std::to_string(t.Rect.width()) + "x" + std::to_string(t.Rect.height()));
      // Inside the frame, and high enough for its characters.
      EXPECT_TRUE(inner.contains(t.Rect));
      EXPECT_GE(t.Rect.height(), TextHeightOf(t.Font));
      // Whole, or cut at its end where it may be, with its start kept.
      EXPECT_LE(TextWidthOf(t.Shown, t.Font), t.Rect.width());
      if (t.Shown != t.Text) {
        EXPECT_TRUE(t.Cut);
        EXPECT_TRUE(t.Shown.endsWith(kEllipsis));
        EXPECT_TRUE(t.Text.startsWith(t.Shown.chopped(1)));
      }
      if (t.Number && t.Cut && t.Shown != t.Text && t.Text.startsWith(u'-')) {
        // A cut negative number keeps its sign in sight.
        EXPECT_TRUE(t.Shown.startsWith(u'-') || t.Shown == kEllipsis);
      }
      taken.emplace_back(t.What, t.Rect);
    }
    for (const TBody& b : face.Bodies) {
      SCOPED_TRACE(b.What);
      if (b.Thickness >= 0) {
        EXPECT_GE(b.Thickness, b.Least);
      }
      if (!b.Rect.isEmpty()) taken.emplace_back(b.What, b.Rect);
    }
    // Nothing over anything else.
    for (size_t i = 0; i < taken.size(); ++i)
      for (size_t j = i + 1; j < taken.size(); ++j)
        EXPECT_FALSE(taken[i].second.intersects(taken[j].second))
            << taken[i].first << " over " << taken[j].first;
    // The frame band shows the frame alone, but where the Part puts a
    // button over it.
    const QImage shot = e->grab().toImage();
    const QRgb frame = ColorToQColor(e->GetFrameColor()).rgb();
    int stray = 0;
    for (int y = 0; y < shot.height(); ++y)
      for (int x = 0; x < shot.width(); ++x) {
        if (inner.contains(x, y)) continue;
        bool body = false;
        for (const TBody& b : face.Bodies) body = body || b.Rect.contains(x, y);
        if (!body && (shot.pixel(x, y) & 0xFFFFFF) != (frame & 0xFFFFFF)) ++stray;
      }
    EXPECT_EQ(stray, 0) << "pixels over the frame";
  }
};

TEST_F(InstrumentFacesTest, NumbersReadWholeOrVisiblyCutAtEverySize) {
  struct Size {
    int w, h;  // 0: the size the instrument takes itself
  };
  const Size sizes[] = {{0, 0}, {120, 40}, {120, 48}, {50, 50}};
  const struct {
    int choice;
    std::string sep;
  } separators[] = {{2, ","}, {1, "."}};
  for (const auto& s : separators) {
    GlobalSettings->SetDecimalSeparator(s.choice);
    for (const TInstrument& k : Instruments()) {
      for (const Size& size : sizes) {
        SCOPED_TRACE(std::string(k.What) + ", separator " + s.sep + ", " +
                     (size.w ? std::to_string(size.w) + " x " + std::to_string(size.h)
                             : std::string("default size")));
        TQXElement* e = k.Make(s.sep);
        if (size.w) e->resize(size.w, size.h);
        QCoreApplication::processEvents();
        const std::string what = k.What;
        const TFace face = k.Face                        ? k.Face(e)
                           : what.find("bar graph") == 0 ? BarFace(e)
                                                         : AnalogFace(e);
        ExpectReadable(e, face);
        if (!size.w) {
          // At the size it takes itself a scale shows its numbers.
          int numbers = 0;
          for (const TText& t : face.Texts)
            numbers += t.What.find("scale number") != std::string::npos && !t.Rect.isEmpty();
          if (what.find("bar graph") == 0 || what.find("analog") == 0) {
            EXPECT_GE(numbers, 1);
          }
        }
        delete e;
      }
    }
  }
}

// A range or unit change never resizes the bar graph: the scale numbers take
// their room from the bar, or give way, and the instrument beside it stays
// clear.
TEST_F(InstrumentFacesTest, BarGraphKeepsItsSizeOnARangeChange) {
  for (const bool vertical : {true, false}) {
    SCOPED_TRACE(vertical ? "vertical" : "horizontal");
    auto* g = TQXBargraph::ElemCreate();
    g->SetOrientation(vertical ? 1 : 0);
    g->SetShowMarks(true);
    g->SetMinScale(-100000);
    g->SetMaxScale(5);
    g->setGeometry(10, 10, vertical ? 110 : 200, vertical ? 200 : 70);
    auto* neighbour = TQXNumericDisp::ElemCreate();
    neighbour->move(g->geometry().right() + 1, g->y());
    const QRect before = g->geometry();
    // Typed into the listing, as the user does.
    TPropertyEditor::ShowElement(*g);
    TEEERealPaar* range = nullptr;
    for (TEEEintrag* row : TPropertyEditor::CurrentListing()->Entries)
      if (auto* r = dynamic_cast<TEEERealPaar*>(row)) range = r;
    ASSERT_NE(range, nullptr);
    range->SecondEdit->setText("100000000");
    range->Apply(range->SecondEdit);
    EXPECT_EQ(g->MaxScale, 100000000.0);
    EXPECT_EQ(g->geometry(), before);
    EXPECT_FALSE(g->geometry().intersects(neighbour->geometry()));
    EXPECT_FALSE(g->MaxLabel->isHidden());
    EXPECT_EQ(ShownLabelText(g->MaxLabel->Label()), "100000000");
    EXPECT_LE(g->MaxLabel->geometry().right(), g->width() - g->FrameWidth - 1);
    g->SetUnit("mV");
    g->SetShowUnit(true);
    EXPECT_EQ(g->geometry(), before);
    TPropertyEditor::HideListing();
    delete neighbour;
    delete g;
  }
}

}  // namespace
}  // namespace qx
