// The senders' fields through real key input: the caption beside or above a
// field stays where it is, pixel for pixel, while the user types a long
// number and deletes it again; a number too long for its field shows from
// its start, cut visibly at the end with "…", after a load and after the
// focus has left it, never its tail.
#include <X11/keysym.h>

#include <QFontMetricsF>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <cmath>

#include "editing/uSheet.h"
#include "instruments/uElementLabels.h"
#include "instruments/uQXNumericOut.h"
#include "instruments/uQXStringSend.h"
#include "widgets/IconButton.h"
#include "widgets/uTabBar.h"
#include "xserver/XFixture.h"

namespace qx::test {
namespace {

// Two numeric senders (the second too narrow for its number) and a text
// sender, each with its caption shown.
const char* const kProject =
    "QXGENERAL\r\n"
    "QXSHEET\r\n"
    "name \"Felder\"\r\n"
    "QXNUMERICOUT\r\n"
    "denom \"Drehzahl\"\r\n"
    "source \"#2\"\r\n"
    "position x=20 y=20\r\n"
    "size x=200 y=40\r\n"
    "showName true\r\n"
    "edittext \"0\"\r\n"
    "QXNUMERICOUT\r\n"
    "denom \"Soll\"\r\n"
    "source \"#3\"\r\n"
    "position x=20 y=80\r\n"
    "size x=120 y=40\r\n"
    "showName true\r\n"
    "edittext \"-123456789,123\"\r\n"
    "QXSTRINGSEND\r\n"
    "denom \"Kommando\"\r\n"
    "source \"#4\"\r\n"
    "showName true\r\n"
    "position x=20 y=140\r\n"
    "size x=200 y=70\r\n"
    "edittext \"\"\r\n";

class SenderFields : public XAppFixture {
 protected:
  void SetUp() override {
    XAppFixture::SetUp();
    ASSERT_NO_FATAL_FAILURE(OpenProject(TempFile("felder.qxproj", kProject)));
    Click(form->TabBar->Tabs[0]);
    const auto& list = CurrentSheet->ElementList;
    for (TQXElement* e : list) {
      if (auto* n = dynamic_cast<TQXNumericOut*>(e)) (wide ? narrow : wide) = n;
      if (auto* s = dynamic_cast<TQXStringSend*>(e)) text = s;
    }
    ASSERT_TRUE(wide && narrow && text);
    ASSERT_TRUE(wide->isVisible());
  }

  // The field's text line as the screen shows it.
  static QImage Line(const TSenderField* f) { return OnScreen(f).copy(f->TextLineRect()); }

  // The focused field scrolled to its start (the cursor's column left out)
  // against the same field without the focus: the same characters up to
  // the cut, then "…", then nothing but the field's ground.
  void ExpectStartShown(TSenderField* f, const QImage& unfocused) {
    SCOPED_TRACE("field shows \"" + f->UnfocusedText().toStdString() + "\"");
    const QString shown = f->UnfocusedText();
    ASSERT_TRUE(shown.endsWith(QChar(0x2026)));
    ASSERT_TRUE(f->text().startsWith(shown.chopped(1)));
    ASSERT_GE(shown.size(), 4);
    Click(f);
    Key(XK_Home);
    const QImage start = Line(f);
    const QFontMetricsF fm(f->font(), f);
    const int cut = static_cast<int>(fm.horizontalAdvance(shown.chopped(1)));
    const int dots = static_cast<int>(std::ceil(fm.horizontalAdvance(shown)));
    ASSERT_EQ(start.size(), unfocused.size());
    int differ = 0;
    for (int y = 0; y < start.height(); ++y)
      for (int x = 2; x < cut; ++x) differ += start.pixel(x, y) != unfocused.pixel(x, y);
    EXPECT_EQ(differ, 0) << "the start differs from the field's own start";
    // The ellipsis is drawn, and nothing after it: no half digit.
    int ink = 0, after = 0;
    const QRgb ground = unfocused.pixel(unfocused.width() - 1, 0);
    for (int y = 0; y < unfocused.height(); ++y) {
      for (int x = cut; x < dots && x < unfocused.width(); ++x)
        ink += unfocused.pixel(x, y) != ground;
      for (int x = dots + 1; x < unfocused.width(); ++x) after += unfocused.pixel(x, y) != ground;
    }
    EXPECT_GT(ink, 0) << "no ellipsis";
    EXPECT_EQ(after, 0) << "something drawn after the ellipsis";
  }

  TQXNumericOut* wide = nullptr;
  TQXNumericOut* narrow = nullptr;
  TQXStringSend* text = nullptr;
};

// Digit by digit up to twenty and back again: the caption's pixels never
// change, beside the numeric sender's field and above the text sender's.
TEST_F(SenderFields, CaptionStaysPutWhileTyping) {
  struct Case {
    const char* what;
    TQXAnimElement* element;
    TSenderField* field;
    QLabel* caption;
  };
  const Case cases[] = {{"numeric sender", wide, wide->Edit(), wide->NameLabel()},
                        {"text sender", text, text->Edit(), text->CaptionLabel()}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_FALSE(c.caption->isHidden());
    ASSERT_GT(c.caption->width(), 0);
    Click(c.field);
    Key(XK_a, ModCtrl);
    Key(XK_BackSpace);
    const QRect at = c.caption->geometry();
    const QImage before = OnScreen(c.caption);
    const std::string digits = "-1234567890123456789";
    int moved = 0;
    for (const char d : digits) {
      Type(std::string(1, d));
      moved += c.caption->geometry() != at || OnScreen(c.caption) != before;
    }
    EXPECT_EQ(c.field->text().toStdString(), digits);
    Shot(std::string("sender-typed-") + (c.element == wide ? "numeric" : "text"));
    for (size_t i = 0; i < digits.size(); ++i) {
      Key(XK_BackSpace);
      moved += c.caption->geometry() != at || OnScreen(c.caption) != before;
    }
    EXPECT_EQ(moved, 0) << "the caption moved under the user's hands";
    EXPECT_EQ(ShownLabelText(c.caption), c.caption->text());
  }
}

// A loaded number too long for its field shows its start; so does a number
// typed long once the focus has gone on (Tab).
TEST_F(SenderFields, TooLongANumberShowsItsStartWithoutTheFocus) {
  {
    SCOPED_TRACE("after the load");
    ASSERT_FALSE(narrow->Edit()->hasFocus());
    EXPECT_TRUE(narrow->Edit()->UnfocusedText().startsWith("-12"))
        << narrow->Edit()->UnfocusedText().toStdString() << " of "
        << narrow->Edit()->text().toStdString();
    Shot("sender-loaded");
    ExpectStartShown(narrow->Edit(), Line(narrow->Edit()));
  }
  {
    SCOPED_TRACE("after typing");
    TSenderField* f = wide->Edit();
    Click(f);
    Key(XK_a, ModCtrl);
    Type("-98765432109876543210");
    Key(XK_Tab);
    ASSERT_FALSE(f->hasFocus());
    EXPECT_TRUE(f->UnfocusedText().startsWith("-9876"));
    Shot("sender-left");
    const QImage left = Line(f);
    ExpectStartShown(f, left);
    // With the focus the cursor decides again: at the end, the tail shows.
    Key(XK_End);
    EXPECT_NE(Line(f), left);
  }
}

// The fields and buttons are made as the user comes to them: a click into
// a field never touched types there, a text dragged onto it drops there, a
// click on a button never touched sends, and Tab and Shift+Tab walk through fields and buttons in
// the order of the senders, made or not.
TEST_F(SenderFields, MadeAsTheUserComesToThem) {
  for (QWidget* e :
       {static_cast<QWidget*>(wide), static_cast<QWidget*>(narrow), static_cast<QWidget*>(text)})
    ASSERT_TRUE(e->findChildren<QLineEdit*>().isEmpty()) << "made before the user came";
  {
    SCOPED_TRACE("a click into the field");
    Click(wide, QPoint(150, 20));
    ASSERT_EQ(wide->findChildren<QLineEdit*>().size(), 1);
    EXPECT_TRUE(wide->Edit()->hasFocus());
    Key(XK_a, ModCtrl);
    Type("-12");
    EXPECT_EQ(wide->Edit()->text(), "-12");
  }
  {
    SCOPED_TRACE("a text dragged onto a field never touched");
    auto* onto = TQXStringSend::ElemCreate();
    onto->setGeometry(260, 300, 200, 40);
    onto->show();
    auto* from = new QLineEdit("Start", wide->parentWidget());
    from->setGeometry(260, 260, 150, 24);
    from->setDragEnabled(true);
    from->show();
    Click(from);
    Key(XK_a, ModCtrl);
    const int first = QFontMetrics(from->font()).horizontalAdvance(from->text().left(1));
    ASSERT_TRUE(onto->findChildren<QLineEdit*>().isEmpty());
    DragAndDrop(from, QPoint(5 + first / 2, from->height() / 2), onto, QPoint(40, 20));
    ASSERT_EQ(onto->findChildren<QLineEdit*>().size(), 1);
    EXPECT_EQ(onto->Edit()->text(), "Start");
    delete from;
    delete onto;
    Click(wide, QPoint(150, 20));
  }
  {
    SCOPED_TRACE("Tab on to the next sender's field");
    Key(XK_Tab);
    EXPECT_TRUE(wide->Button()->hasFocus());
    Key(XK_Tab);
    ASSERT_EQ(narrow->findChildren<QLineEdit*>().size(), 1);
    EXPECT_TRUE(narrow->Edit()->hasFocus());
    Type("7");  // Tab selected the whole text
    EXPECT_EQ(narrow->Edit()->text(), "7");
    Key(XK_Tab, ModShift);
    EXPECT_TRUE(wide->Button()->hasFocus());
  }
  {
    SCOPED_TRACE("Shift+Tab back to a sender's button");
    ASSERT_TRUE(text->findChildren<QLineEdit*>().isEmpty());
    auto* after = TQXStringSend::ElemCreate();
    after->setGeometry(260, 140, 200, 40);
    after->show();
    Click(after, QPoint(40, 20));
    EXPECT_TRUE(after->Edit()->hasFocus());
    Key(XK_Tab, ModShift);
    ASSERT_EQ(text->findChildren<QLineEdit*>().size(), 1);
    EXPECT_TRUE(text->SendButton()->hasFocus());
    Key(XK_Tab, ModShift);
    EXPECT_TRUE(text->Edit()->hasFocus());
  }
  {
    SCOPED_TRACE("a click on the button");
    auto* other = TQXStringSend::ElemCreate();
    other->setGeometry(260, 200, 200, 40);
    other->show();
    const QPoint button(other->width() - 20, 20);
    MoveTo(other, button);
    ASSERT_EQ(other->findChildren<QPushButton*>().size(), 1);
    int clicks = 0;
    QObject::connect(other->SendButton(), &QPushButton::clicked, [&clicks] { ++clicks; });
    Click(other, button);
    EXPECT_EQ(clicks, 1);
  }
}

}  // namespace
}  // namespace qx::test
