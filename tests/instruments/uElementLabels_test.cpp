// The numeric and the text display paint their texts themselves: pixel for
// pixel as labels placed on them by the layout rules would show them.
#include "instruments/uElementLabels.h"

#include <QImage>
#include <functional>
#include <type_traits>
#include <vector>

#include "gui_support/AppFixture.h"
#include "gui_support/ImageColours.h"
#include "instruments/uQXNumericDisp.h"
#include "instruments/uQXRemoteLabel.h"
#include "shell/uSheetSelect.h"

namespace qx {
namespace {

using test::AppFixture;
using test::ColourCount;

// The display with its background and frame only, and real labels where the
// display says its texts stand: the look the displays had with child labels.
template <class Display>
class TLabelled : public Display {
 public:
  TLabelled() : Display(CurrentCanvas()) {}
  // Labels as the display's texts stand now; font set only when given.
  void PlaceLabels(const TFontDesc* font) {
    if constexpr (std::is_same_v<Display, TQXNumericDisp>) {
      Add(this->ValueLabel(), Qt::AlignRight | Qt::AlignVCenter, font, false);
      Add(this->CaptionLabel(), Qt::AlignLeft | Qt::AlignVCenter, font, false);
    } else {
      // Centred; a text taller than the display from its top.
      Add(this->Label(), this->Label()->Alignment(), font, true);
    }
  }

 protected:
  void paintEvent(QPaintEvent* event) override { TQXElement::paintEvent(event); }

 private:
  void Add(const TElementText* t, Qt::Alignment align, const TFontDesc* font, bool wrap) {
    QLabel* l = MakeElementLabel(this, align);
    if (wrap) {
      l->setWordWrap(true);
      l->setTextFormat(Qt::PlainText);
    }
    if (font) SetLabelFont(l, *font);
    l->setText(t->ShownText());
    l->setGeometry(t->geometry());
  }
};

class ElementTextTest : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    form->show();
    form->TabBar->SelectTab(PageIndexRun);
  }
  // The display drawn twice (the second time from what the first kept),
  // after `change` twice more, beside labels placed for the final state.
  template <class Display>
  static void ExpectSameLook(const std::function<void(Display&)>& setup, const TFontDesc* font,
                             const char* what,
                             const std::function<void(Display&)>& change = nullptr,
                             const TFontDesc* finalFont = nullptr) {
    auto* drawn = new Display(CurrentCanvas());
    auto* labelled = new TLabelled<Display>();
    for (Display* d : {drawn, static_cast<Display*>(labelled)}) {
      if (font) d->SetFont(*font);
      setup(*d);
      d->UpdateDisplay();
    }
    std::vector<QImage> shots;
    const auto shoot = [&] {
      shots.push_back(drawn->grab().toImage().convertToFormat(QImage::Format_ARGB32));
    };
    shoot();
    shoot();
    if (change) {
      change(*drawn);
      change(*labelled);
      drawn->UpdateDisplay();
      labelled->UpdateDisplay();
      shots.clear();
      shoot();
      shoot();
    }
    labelled->PlaceLabels(change ? finalFont : font);
    QCoreApplication::processEvents();
    const QImage b = labelled->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    for (size_t i = 0; i < shots.size(); ++i) EXPECT_EQ(shots[i], b) << what << ", paint " << i;
    // Text was drawn: more than the background and the frame colour.
    const QImage& a = shots.back();
    EXPECT_GT(ColourCount(a), 3u) << what;
    delete drawn;
    delete labelled;
  }
};

TFontDesc BigRedBold() {
  TFontDesc f;
  f.Name = "DejaVu Serif";
  f.Size = 16;
  f.Color = 0x0000FF;
  f.Bold = true;
  return f;
}

TFontDesc SmallGreenItalic() {
  TFontDesc f;
  f.Name = "DejaVu Sans";
  f.Size = 9;
  f.Color = 0x00AA00;
  f.Italic = true;
  f.Underline = true;
  return f;
}

TEST_F(ElementTextTest, NumericDisplayLooksAsWithLabels) {
  const TFontDesc big = BigRedBold(), small = SmallGreenItalic();
  struct Case {
    const char* what;
    const TFontDesc* font;
    std::function<void(TQXNumericDisp&)> setup;
  };
  const Case cases[] = {
      {"default", nullptr, [](TQXNumericDisp& d) { d.SetValue(3.14159); }},
      {"name, formula and unit", nullptr,
       [](TQXNumericDisp& d) {
         d.SetDenom("U");
         d.SetShowName(true);
         d.SetSource("#3");
         d.SetShowSource(true);
         d.SetUnit(" V");
         d.SetShowUnit(true);
         d.SetValue(12);
       }},
      {"font and colours", &big,
       [](TQXNumericDisp& d) {
         d.SetBckGndColor(0x202020);
         d.SetFrameColor(0x00FFFF);
         d.SetFrameWidth(2);
         d.SetDenom("Temp");
         d.SetShowName(true);
         d.SetValue(-21.5);
       }},
      {"small, cut off", nullptr,
       [](TQXNumericDisp& d) {
         d.resize(60, 20);
         d.SetDenom("Druck");
         d.SetShowName(true);
         d.SetValue(123456.789);
       }},
      {"italic, fixed decimals, no frame", &small,
       [](TQXNumericDisp& d) {
         d.SetDecimals(4);
         d.SetFixedDecimal(true);
         d.SetValue(7);
         d.SetFrameWidth(0);
         d.resize(150, 30);
       }},
      {"right-to-left name and a tab", nullptr,
       [](TQXNumericDisp& d) {
         d.SetDenom("\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D\ta");
         d.SetShowName(true);
         d.SetValue(1);
       }},
      {"right-to-left name ending in a blank", nullptr,
       [](TQXNumericDisp& d) {
         d.SetDenom("a \xD7\xA9\xD7\x9C ");
         d.SetShowName(true);
         d.SetValue(2);
       }},
      {"name with a line break", nullptr,
       [](TQXNumericDisp& d) {
         d.resize(200, 60);
         d.SetDenom("Druck\nKessel");
         d.SetShowName(true);
         d.SetValue(3);
       }},
      {"blanks and a tab in the caption", nullptr,
       [](TQXNumericDisp& d) {
         d.resize(260, 40);
         d.SetDenom("  P\tx y");
         d.SetShowName(true);
         d.SetSource("#2*3");
         d.SetShowSource(true);
         d.SetValue(0.5);
       }},
      {"underlined caption", &small,
       [](TQXNumericDisp& d) {
         d.SetDenom("Fluss");
         d.SetShowName(true);
         d.SetValue(8);
       }},
      {"disabled, name cut off", &big,
       [](TQXNumericDisp& d) {
         d.resize(70, 24);
         d.SetDenom("Temperatur");
         d.SetShowName(true);
         d.SetValue(99);
         d.setEnabled(false);
       }},
  };
  for (const Case& c : cases) ExpectSameLook<TQXNumericDisp>(c.setup, c.font, c.what);
}

// A caption drawn from its kept layout shows each change as a new label
// would: text, font, colour, size, frame and state.
TEST_F(ElementTextTest, NumericCaptionFollowsChanges) {
  const TFontDesc big = BigRedBold(), small = SmallGreenItalic();
  TFontDesc blue;
  blue.Name = "DejaVu Sans";
  blue.Size = 12;
  blue.Color = 0xFF0000;
  TFontDesc green = blue;
  green.Color = 0x00AA00;
  const auto setup = [](TQXNumericDisp& d) {
    d.SetDenom("U");
    d.SetShowName(true);
    d.SetValue(12);
  };
  // The caption is drawn from its kept layout, the value the plain way.
  {
    TQXNumericDisp d(CurrentCanvas());
    setup(d);
    d.grab();
    d.grab();
    EXPECT_TRUE(d.CaptionLabel()->PaintedFromLayout());
    EXPECT_FALSE(d.ValueLabel()->PaintedFromLayout());
  }
  struct Case {
    const char* what;
    const TFontDesc* before;
    const TFontDesc* after;
    std::function<void(TQXNumericDisp&)> change;
  };
  const Case cases[] = {
      {"other name", nullptr, nullptr, [](TQXNumericDisp& d) { d.SetDenom("Druck"); }},
      {"right-to-left name", nullptr, nullptr,
       [](TQXNumericDisp& d) { d.SetDenom("\xD7\xA9\xD7\x9C"); }},
      {"other font", nullptr, &big, [&](TQXNumericDisp& d) { d.SetFont(big); }},
      {"underlined font", &blue, &small, [&](TQXNumericDisp& d) { d.SetFont(small); }},
      {"other colour", &blue, &green, [&](TQXNumericDisp& d) { d.SetFont(green); }},
      {"other height", nullptr, nullptr, [](TQXNumericDisp& d) { d.resize(200, 70); }},
      {"other frame", nullptr, nullptr, [](TQXNumericDisp& d) { d.SetFrameWidth(5); }},
      {"disabled", nullptr, nullptr, [](TQXNumericDisp& d) { d.setEnabled(false); }},
  };
  for (const Case& c : cases)
    ExpectSameLook<TQXNumericDisp>(setup, c.before, c.what, c.change, c.after);
}

TEST_F(ElementTextTest, TextDisplayLooksAsWithALabel) {
  const TFontDesc big = BigRedBold(), small = SmallGreenItalic();
  struct Case {
    const char* what;
    const TFontDesc* font;
    std::function<void(TQXRemoteLabel&)> setup;
  };
  const Case cases[] = {
      {"initial text", nullptr, [](TQXRemoteLabel&) {}},
      {"wrapped", nullptr,
       [](TQXRemoteLabel& d) {
         d.resize(120, 80);
         d.SetStrValue("Pumpe l\xC3\xA4uft seit langer Zeit ohne Pause");
       }},
      {"font and colours", &big,
       [](TQXRemoteLabel& d) {
         d.SetBckGndColor(0x303000);
         d.SetFrameWidth(1);
         d.resize(220, 50);
         d.SetStrValue("Alarm");
       }},
      {"small, cut off", &small,
       [](TQXRemoteLabel& d) {
         d.resize(50, 20);
         d.SetStrValue("abcdefghijklmnop");
       }},
      {"right to left", nullptr,
       [](TQXRemoteLabel& d) { d.SetStrValue("\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D world"); }},
      {"tab and line break", nullptr,
       [](TQXRemoteLabel& d) {
         d.resize(200, 70);
         d.SetStrValue("a\tb\nzweite Zeile");
       }},
      {"markup stays text", nullptr, [](TQXRemoteLabel& d) { d.SetStrValue("<b>fett</b>"); }},
  };
  for (const Case& c : cases) ExpectSameLook<TQXRemoteLabel>(c.setup, c.font, c.what);
}

// A label made when it first has something to show answers, at every step,
// as a label made with its element answers, and once made stands and looks
// as that label: between the element's children made before and after it.
TEST_F(ElementTextTest, LabelMadeWhenNeededAnswersAsOneMadeAtOnce) {
  TFontDesc big;
  big.Size = 15;
  big.Bold = true;
  big.Color = 0x0000C0;
  struct TStep {
    const char* what;
    std::function<void(QLabel&)> real;
    std::function<void(TElementLabel&)> lazy;
  };
  const std::vector<TStep> steps = {
      {"hidden", [](QLabel& l) { l.hide(); }, [](TElementLabel& l) { l.hide(); }},
      {"placed", [](QLabel& l) { l.setGeometry(5, 7, 60, 20); },
       [](TElementLabel& l) { l.setGeometry(5, 7, 60, 20); }},
      {"font", [&big](QLabel& l) { SetLabelFont(&l, big); },
       [&big](TElementLabel& l) { SetLabelFont(l, big); }},
      {"text while hidden", [](QLabel& l) { l.setText("Druck"); },
       [](TElementLabel& l) { l.setText("Druck"); }},
      {"moved", [](QLabel& l) { l.move(9, 3); }, [](TElementLabel& l) { l.move(9, 3); }},
      {"shown", [](QLabel& l) { l.show(); }, [](TElementLabel& l) { l.show(); }},
  };
  for (size_t made = 0; made <= steps.size(); ++made) {
    SCOPED_TRACE(testing::Message() << "steps before showing: " << made);
    auto* element = TQXNumericDisp::ElemCreate();
    element->resize(120, 40);
    auto* before = new QWidget(element);
    before->setGeometry(0, 0, 30, 30);
    QLabel* real = MakeElementLabel(element, Qt::AlignLeft | Qt::AlignVCenter);
    TElementLabel lazy(*element, Qt::AlignLeft | Qt::AlignVCenter);
    auto* after = new QWidget(element);
    after->setGeometry(90, 0, 30, 30);
    for (size_t i = 0; i < steps.size(); ++i) {
      SCOPED_TRACE(steps[i].what);
      steps[i].real(*real);
      steps[i].lazy(lazy);
      EXPECT_EQ(lazy.text(), real->text());
      EXPECT_EQ(lazy.font(), real->font());
      EXPECT_EQ(lazy.palette().color(QPalette::WindowText),
                real->palette().color(QPalette::WindowText));
      EXPECT_EQ(lazy.isHidden(), real->isHidden());
      EXPECT_EQ(lazy.isVisible(), real->isVisible());
      if (real->testAttribute(Qt::WA_Resized)) {
        EXPECT_EQ(lazy.geometry(), real->geometry());
      }
      // Made only once there is a text to show, or when asked for.
      EXPECT_EQ(lazy.Made() != nullptr, !real->isHidden() && !real->text().isEmpty());
    }
    QLabel* l = lazy.Label();
    EXPECT_EQ(l->geometry(), real->geometry());
    const QObjectList children = element->children();
    EXPECT_LT(children.indexOf(before), children.indexOf(l));
    EXPECT_LT(children.indexOf(l), children.indexOf(after));
    real->hide();
    const QImage lazyLook = element->grab().toImage();
    real->show();
    l->hide();
    EXPECT_EQ(lazyLook, element->grab().toImage());
    delete element;
  }
}

}  // namespace
}  // namespace qx
