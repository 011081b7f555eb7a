// The clock, the I/O channel, the beeper, the lookup table, the tray icon
// and the recorder paint their captions and pictures themselves: pixel for
// pixel as the child labels they had showed them, each with its font,
// alignment, cut, colour and stacking.
#include <QImage>
#include <QLabel>
#include <functional>
#include <string>
#include <vector>

#include "foundation/drawing/uGraphicsUtilQt.h"
#include "gui_support/AppFixture.h"
#include "gui_support/ImageColours.h"
#include "instruments/uElementLabels.h"
#include "instruments/uQXBeep.h"
#include "instruments/uQXClock.h"
#include "instruments/uQXFileRec.h"
#include "instruments/uQXInOut.h"
#include "instruments/uQXLUT.h"
#include "instruments/uQXTrayIcon.h"
#include "shell/uSheetSelect.h"
#include "widgets/uElidingLabel.h"

namespace qx {
namespace {

using test::AppFixture;
using test::ColourCount;

// How the labels were made: the element's font, or MakeElementLabel's
// (size 12), or that at size 9.
enum class TFontKind { Element, Twelve, Nine };

// One child label as it stood, bottom to top.
// Listed by their leading fields, the rest as they default.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
struct TPart {
  // When null, the part is a picture placed from PictureRect and Picture; otherwise PlaceLabels
  // copies this text's string, geometry and hidden state onto a new label.
  const TElementText* Text = nullptr;  // null: a picture
  // Passed to MakeElementLabel as the label's alignment; the default is left and vertically
  // centred.
  Qt::Alignment Align = Qt::AlignLeft | Qt::AlignVCenter;
  // Element replaces the label's font with a default QFont, Twelve keeps the font MakeElementLabel
  // gave it, and Nine keeps that font at point size 9.
  TFontKind Font = TFontKind::Element;
  // True gives the label Qt::ElideRight, false Qt::ElideNone.
  bool Cut = false;  // cut with an ellipsis at its right end
  // The picture label's geometry in the element's coordinates; it is read only when Text is null.
  QRect PictureRect;
  // Dereferenced when Text is null, so a picture part must set it.
  const QPixmap* Picture = nullptr;
  // Only a valid colour is written into the label palette's WindowText role.
  QColor Color = QColor();  // invalid: the element's text colour
};

// The element with its background and frame only, and real labels where it
// says its texts and pictures stand.
template <class Element>
class TLabelled : public Element {
 public:
  // Built on the current canvas like the painted instance in ExpectSameLook, so both grabs are
  // taken under the same parent.
  TLabelled() : Element(CurrentCanvas()) {}
  // Labels are created in the order of parts, and each later sibling stacks above the earlier
  // ones, so parts must be listed bottom to top.
  void PlaceLabels(const std::vector<TPart>& parts) {
    for (const TPart& p : parts) {
      if (!p.Text) {
        auto* l = new QLabel(this);
        l->setPixmap(*p.Picture);
        // The picture label lets mouse events pass through to the element.
        l->setAttribute(Qt::WA_TransparentForMouseEvents);
        l->setGeometry(p.PictureRect);
        l->show();
        continue;
      }
      QLabel* l = MakeElementLabel(this, p.Align, p.Cut ? Qt::ElideRight : Qt::ElideNone);
      if (p.Font == TFontKind::Element) {
        // A default-constructed QFont replaces the font MakeElementLabel set.
        l->setFont(QFont());
      } else if (p.Font == TFontKind::Nine) {
        // Starts from MakeElementLabel's font, so only the point size differs from Twelve.
        QFont f = l->font();
        f.setPointSize(9);
        l->setFont(f);
      }
      // Plain text keeps formula characters such as the '>' in "#5>3" from being read as rich
      // text.
      l->setTextFormat(Qt::PlainText);
      if (p.Color.isValid()) {
        QPalette pal = l->palette();
        pal.setColor(QPalette::WindowText, p.Color);
        l->setPalette(pal);
      }
      l->setText(p.Text->text());
      l->setGeometry(p.Text->geometry());
      // A hidden text gives a hidden label, so it adds nothing to the grab.
      l->setVisible(!p.Text->isHidden());
    }
  }

 protected:
  // Calls TQXElement's paintEvent directly and skips Element's own, so this copy paints only its
  // background and frame, and every text and picture comes from the child labels.
  void paintEvent(QPaintEvent* event) override { TQXElement::paintEvent(event); }
};

class OperatorFacesTest : public AppFixture {
 protected:
  // Each test shows the form and switches to the run page before any element is built.
  void SetUp() override {
    AppFixture::SetUp();
    form->show();
    form->TabBar->SelectTab(PageIndexRun);
  }

  // Builds a painted instance and a labelled one, gives both the same setup, then compares their
  // grabbed images pixel for pixel.
  template <class Element>
  static void ExpectSameLook(const char* what, const std::function<void(Element&)>& setup,
                             const std::function<std::vector<TPart>(const Element&)>& parts) {
    auto* drawn = new Element(CurrentCanvas());
    auto* labelled = new TLabelled<Element>();
    // Both instances get the same setup, so the labelled one's size, background and frame match
    // the painted one's.
    for (Element* e : {drawn, static_cast<Element*>(labelled)}) {
      setup(*e);
      e->show();
    }
    // Parts are read from the painted instance, so the labels copy the texts and rectangles it
    // paints.
    labelled->PlaceLabels(parts(*drawn));
    // Lets pending resizes and layout settle before either widget is grabbed.
    QCoreApplication::processEvents();
    // Both grabs are converted to one format, so the equality below compares pixels and not
    // storage formats.
    const QImage a = drawn->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    const QImage b = labelled->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(a.size(), b.size()) << what;
    EXPECT_TRUE(a == b) << what;
    // Something was drawn: more than the background and the frame colour.
    EXPECT_GT(ColourCount(a), 3u) << what;
    delete drawn;
    delete labelled;
  }
};

// The clock's picture sits lowest at 1,0 and is 24 by 20; the formula line and the right-aligned
// value are the parts that elide.
TEST_F(OperatorFacesTest, ClockLooksAsWithLabels) {
  const auto parts = [](const TQXClock& k) {
    const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
    return std::vector<TPart>{
        {nullptr, {}, {}, false, QRect(1, 0, 24, 20), &ClockPicture()},
        {k.NameLabel(), left},
        {k.InputLabel(), left, TFontKind::Element, true},
        {k.ValueLabel(), Qt::AlignRight | Qt::AlignVCenter, TFontKind::Element, true},
        {k.OutputLabel(), left}};
  };
  struct Case {
    const char* what;
    std::function<void(TQXClock&)> setup;
  };
  // The cases cover a new clock, a negative value shown, a long formula at width 120, a hidden
  // name and a width of 50.
  const Case cases[] = {
      {"new", [](TQXClock&) {}},
      {"formula, output and value",
       [](TQXClock& k) {
         k.SetInSource("time()*2");
         k.SetSource("#12");
         k.FormulaElement->StoreValue(-1234.5);
         k.SetShowValue(true);
       }},
      {"long formula cut before its value",
       [](TQXClock& k) {
         // Only the width changes; the height the clock chose stays.
         k.resize(120, k.height());
         k.SetInSource("(#1+#2+#3+#4+#5+#6+#7)/7");
         k.FormulaElement->StoreValue(3.25);
         k.SetShowValue(true);
       }},
      {"name hidden, no formula line",
       [](TQXClock& k) {
         k.SetShowDenom(false);
         k.SetShowInSource(false);
         k.SetSource("#3");
       }},
      {"narrow", [](TQXClock& k) { k.resize(50, k.height()); }},
  };
  // Each case builds and deletes its own pair of instances.
  for (const Case& c : cases) ExpectSameLook<TQXClock>(c.what, c.setup, parts);
}

// Every text uses the defaults of left alignment and the element's font, and the arrow picture,
// listed last, stacks above them.
TEST_F(OperatorFacesTest, InOutLooksAsWithLabels) {
  const auto parts = [](const TQXInOut& e) {
    return std::vector<TPart>{{e.NameLabel()},
                              {e.InputLabel()},
                              {e.OutputLabel()},
                              {nullptr, {}, {}, false, e.ArrowRect(), &ForwardPicture()}};
  };
  struct Case {
    const char* what;
    std::function<void(TQXInOut&)> setup;
  };
  const Case cases[] = {
      {"new", [](TQXInOut&) {}},
      {"both formulas",
       [](TQXInOut& e) {
         e.SetSource("#1*2");
         e.SetOutSource("#7");
       }},
      {"name hidden",
       [](TQXInOut& e) {
         e.SetShowDenom(false);
         e.SetSource("#1");
       }},
      {"wide and long",
       [](TQXInOut& e) {
         // A width of 90 with a long name and formula checks that the labels cut in the same
         // places the painting does.
         e.resize(90, e.height());
         e.SetDenom("Ein sehr langer Name");
         e.SetSource("#1+#2+#3+#4+#5+#6");
       }},
  };
  for (const Case& c : cases) ExpectSameLook<TQXInOut>(c.what, c.setup, parts);
}

// The beeper's texts keep MakeElementLabel's size-12 font.
TEST_F(OperatorFacesTest, BeepLooksAsWithLabels) {
  const auto parts = [](const TQXBeep& b) {
    return std::vector<TPart>{
        {nullptr, {}, {}, false, QRect(0, 0, 24, 20), &TQXBeep::IconPicture()},
        {b.NameLabel(), Qt::AlignLeft | Qt::AlignVCenter, TFontKind::Twelve},
        {b.SourceLabel(), Qt::AlignLeft | Qt::AlignVCenter, TFontKind::Twelve}};
  };
  struct Case {
    const char* what;
    std::function<void(TQXBeep&)> setup;
  };
  const Case cases[] = {
      {"new", [](TQXBeep&) {}},
      {"formula", [](TQXBeep& b) { b.SetSource("#5>3"); }},
      {"name hidden",
       [](TQXBeep& b) {
         b.SetSource("#5");
         b.SetShowDenom(false);
       }},
  };
  for (const Case& c : cases) ExpectSameLook<TQXBeep>(c.what, c.setup, parts);
}

// The file label takes its alignment from the painted element's own file label, so the long path
// is checked with whatever alignment that label reports.
TEST_F(OperatorFacesTest, LookupTableLooksAsWithLabels) {
  const auto parts = [](const TQXLUT& t) {
    return std::vector<TPart>{{t.NameLabel(), Qt::AlignLeft | Qt::AlignVCenter, TFontKind::Nine},
                              {t.FileLabel(), t.FileLabel()->Alignment(), TFontKind::Nine},
                              {nullptr, {}, {}, false, TQXLUT::IconRect(), &TQXLUT::IconPicture()}};
  };
  struct Case {
    const char* what;
    std::function<void(TQXLUT&)> setup;
  };
  const Case cases[] = {
      {"new", [](TQXLUT&) {}},
      {"short file", [](TQXLUT& t) { t.SetFileName("tab.txt"); }},
      {"long file shows its end",
       [](TQXLUT& t) { t.SetFileName("/ein/sehr/langer/pfad/zu/der/tabelle/werte.txt"); }},
  };
  for (const Case& c : cases) ExpectSameLook<TQXLUT>(c.what, c.setup, parts);
}

// Name and source use the default part settings; the symbol at 0,0 is 24 by 20 and stacks on top.
TEST_F(OperatorFacesTest, TrayIconLooksAsWithLabels) {
  const auto parts = [](const TQXTrayIcon& t) {
    return std::vector<TPart>{
        {t.NameLabel()},
        {t.SourceLabel()},
        {nullptr, {}, {}, false, QRect(0, 0, 24, 20), &TQXTrayIcon::SymbolPicture()}};
  };
  struct Case {
    const char* what;
    std::function<void(TQXTrayIcon&)> setup;
  };
  const Case cases[] = {
      {"new", [](TQXTrayIcon&) {}},
      {"formula", [](TQXTrayIcon& t) { t.SetSource("#2"); }},
      {"narrow",
       [](TQXTrayIcon& t) {
         t.SetSource("#2+#3+#4");
         // A width of 60 with a three-term formula narrows the room for the source text.
         t.resize(60, t.height());
       }},
  };
  for (const Case& c : cases) ExpectSameLook<TQXTrayIcon>(c.what, c.setup, parts);
}

TEST_F(OperatorFacesTest, RecorderLooksAsWithLabels) {
  const auto parts = [](const TQXFileRec& r) {
    const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
    const TElementText* file = r.FileLabel();
    // A run was prepared and its file did not open: the failure colour.
    const bool failed = !r.FullFileName.empty() && !r.Started;
    // Color is the last field, so the file part has to spell out every field before it.
    return std::vector<TPart>{{nullptr, {}, {}, false, TQXFileRec::IconRect(), &FileRecPicture()},
                              {r.CaptionLabel(), left},
                              {file,
                               file->Alignment(),
                               TFontKind::Element,
                               false,
                               {},
                               nullptr,
                               failed ? ColorToQColor(kFailedColor) : QColor()}};
  };
  struct Case {
    const char* what;
    std::function<void(TQXFileRec&)> setup;
  };
  const Case cases[] = {
      {"new", [](TQXFileRec&) {}},
      {"formula and short file",
       [](TQXFileRec& r) {
         r.SetSource("#1*2");
         r.SetFileName("werte.csv");
       }},
      {"long file shows its end",
       [](TQXFileRec& r) { r.SetFileName("/ein/sehr/langer/pfad/zu/den/aufzeichnungen.dat"); }},
      {"file that does not open, in the failure colour",
       [](TQXFileRec& r) {
         // Both instances run this prepare and stop on a path that does not open, so the painted
         // one's FullFileName and Started decide the colour the parts lambda gives the file label.
         r.SetFileName("/no-such-folder/below/it/x.dat");
         r.StreamPrepare();
         r.StreamStop();
       }},
      {"name hidden, narrow",
       [](TQXFileRec& r) {
         r.SetShowDenom(false);
         r.SetSource("#3");
         // With the name hidden and a width of 60, the caption and file text have little room.
         r.resize(60, r.height());
       }},
  };
  for (const Case& c : cases) ExpectSameLook<TQXFileRec>(c.what, c.setup, parts);
}

}  // namespace
}  // namespace qx
