// The property panel and its rows on a panel of their own (a plain probe
// object behind the accessors), and the listings of the classes in the whole
// application.
#include "editing/uPropertyEditor.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTableWidget>
#include <stdexcept>

#include "editing/uEEChoices.h"
#include "editing/uEEFields.h"
#include "editing/uEESubRows.h"
#include "editing/uSheetBckgnd.h"
#include "foundation/drawing/uGraphicsUtilQt.h"
#include "foundation/uFileLoader.h"
#include "foundation/uNumText.h"
#include "gui_support/AppFixture.h"
#include "gui_support/ScriptedDialogs.h"
#include "instruments/uQXButton.h"
#include "instruments/uQXNumericDisp.h"
#include "instruments/uQXRemoteLabel.h"
#include "widgets/uDialogs.h"
#include "widgets/uRibbonButton.h"

namespace qx {
namespace {

// Sends a press and then a matching release straight to the widget with no modifiers; sendEvent is
// synchronous, so the widget has handled both before this returns. The text argument is what a
// line edit inserts for the key.
void Key(QWidget* w, int key, const QString& text = {}) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
  QApplication::sendEvent(w, &press);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
  QApplication::sendEvent(w, &release);
}

// Types the text over the edit's content without finishing.
void TypeOnly(QLineEdit* edit, const QString& text) {
  // Selecting all and deleting clears the old content first, so the typed text replaces it rather
  // than being appended; an empty text leaves the edit empty.
  edit->selectAll();
  Key(edit, Qt::Key_Delete);
  for (const QChar c : text) {
    // Qt's key codes for A–Z and 0–9 equal the upper-case Unicode values, so letters and digits
    // get their real key. Every other character, such as '-', ',' or a space, is sent as
    // Key_unknown and still carries its text for the edit to insert.
    const int key = c.isLetterOrNumber() ? int(c.toUpper().unicode()) : int(Qt::Key_unknown);
    Key(edit, key, QString(c));
  }
}

// Types and confirms with Enter (editing done).
void Type(QLineEdit* edit, const QString& text) {
  TypeOnly(edit, text);
  // Return finishes the edit, and finishing is what makes a row apply its value; TypeOnly stops
  // short of this and leaves the text pending.
  Key(edit, Qt::Key_Return);
}

// Answers the dialogs from queues; an empty queue cancels. Notes where
// each colour dialog starts.
class TFakeDialogs final : public test::TScriptedDialogs {
 public:
  // Holds the starting colour of every ChooseColor call in call order, including calls that end up
  // cancelled, so a test can check where a dialog opened.
  std::vector<TColor> ColorStarts;

  std::optional<TColor> ChooseColor(QWidget* parent, TColor initial) override {
    ColorStarts.push_back(initial);
    // The start is recorded before delegating, so the answer itself still comes from the base
    // class's scripted queue.
    return TScriptedDialogs::ChooseColor(parent, initial);
  }
};

// What the rows edit; every setter records its calls.
struct TProbe : TFLObject {
  // The tests compare against these start values: the int pair shows "5" and "6", and the real
  // rows show "1,5" and "2,5" under the comma separator.
  int32_t Num = 5;
  int32_t Num2 = 6;
  double Real = 1.5;
  double Real2 = 2.5;
  std::string Text = "abc";
  bool Flag = false;
  bool Disabled = false;
  // With no setter call this shows as "$00123456" in a colour row, which the colour test checks.
  TColor Color = 0x123456;
  TFontDesc Font;
  std::string File;
  int32_t Choice = 1;
  // Each setter built by Recorded appends its name here. Tests compare the order, or check that
  // the list is empty, to learn which setters ran and which did not.
  std::vector<std::string> Calls;
  // These are returned unchanged by the value table's X and Y getters.
  std::vector<double> Xs, Ys;
  // Counted by the value table's caption getter, so the X getter can check that the caption was
  // read first.
  int32_t CaptionCalls = 0;
};

using A = TEEAccessors<TProbe>;

// Builds a getter and setter pair for one member through a pointer to member. The setter writes
// the value and then records the given name. The name is kept as a pointer, so only string
// literals are passed. Several rows may share one name, for example "file" and "n1", so Calls
// tells which label ran rather than which row.
template <class V, V TProbe::*M>
TEEAcc<V> Recorded(const char* name) {
  // The getter only reads the member, so showing a listing never adds to Calls.
  return A::Of<V>([](TProbe& p) { return p.*M; },
                  [name](TProbe& p, const V& v) {
                    p.*M = v;
                    p.Calls.push_back(name);
                  });
}

// Gives each test a 1200×800 window holding a hidden 400-pixel panel on its right. The property
// editor is set up on that panel and freed again after each test.
class PanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Set before any row is built, so every real value shows with a comma, for example 1.5 as
    // "1,5".
    SetFloatSeparator(',');
    window = std::make_unique<QWidget>();
    window->resize(1200, 800);
    // The panel covers x 800 to 1200; the rows are then laid out 380 pixels wide in the geometry
    // checks.
    panel = new QWidget(window.get());
    panel->setGeometry(800, 0, 400, 800);
    // The panel starts hidden, so PanelVisible stays false until a listing is shown.
    panel->hide();
    // Must run before any listing is built or shown; the refused-listing test shows the message
    // that appears when it was not.
    TPropertyEditor::EEInit(panel);
    SetDialogProvider(&dialogs);
    window->show();
  }
  void TearDown() override {
    // The editor state is freed while the panel still exists; resetting the window afterwards
    // deletes the panel with it, as its Qt child.
    TPropertyEditor::EEFree();
    SetDialogProvider(nullptr);
    window.reset();
  }
  // Shows the fixture's listing for the fixture's probe; tests build the listing into the listing
  // pointer first.
  void Show() { TPropertyEditor::ShowListing(listing, &probe); }

  std::unique_ptr<QWidget> window;
  QWidget* panel = nullptr;
  // Begin takes this pointer by reference: it creates a listing when the pointer is null and
  // starts a refresh of the existing one otherwise. The QPointer becomes null if the listing
  // object is destroyed.
  QPointer<TEEListing> listing;
  TFakeDialogs dialogs;
  TProbe probe;
};

// ---- build and refresh --------------------------------------------------------

TEST_F(PanelTest, RefreshRunRelabelsTheSameRowsAndKeepsAccessorsAndChoice) {
  // Runs twice with different suffixes. The first run builds the rows; the second must add the
  // same kinds in the same order and only changes their texts.
  auto build = [&](const QString& suffix) {
    TEEListing::Begin(listing);
    TEEETitelActive::Add("Titel" + suffix, Recorded<bool, &TProbe::Disabled>("disabled"));
    TEEELinie::Add();
    auto* f = TEEEIntFeld::Add("Zahl" + suffix, Recorded<int32_t, &TProbe::Num>("num"));
    auto* b = TEEEAuswahlbox::Add("Wahl" + suffix, {"a" + suffix, "b" + suffix, "c" + suffix},
                                  Recorded<int32_t, &TProbe::Choice>("choice"));
    TEEListing::End(listing);
    return std::pair{f, b};
  };
  const auto [f1, b1] = build("");
  // This reading is taken after the first run ends; after the second run the same call reads
  // Refresh.
  EXPECT_EQ(TPropertyEditor::ListingMode(), TListingMode::Build);
  Show();
  EXPECT_EQ(b1->Combo->currentIndex(), 1);

  const auto [f2, b2] = build(" en");
  EXPECT_EQ(TPropertyEditor::ListingMode(), TListingMode::Refresh);
  EXPECT_EQ(f2, f1);
  EXPECT_EQ(b2, b1);
  // The four entries are the active title, the line, the int field and the drop-down, with nothing
  // added by the second run.
  ASSERT_EQ(listing->Entries.size(), 4u);
  EXPECT_EQ(f1->Label->text(), "Zahl en");
  EXPECT_EQ(b1->Combo->itemText(1), "b en");
  EXPECT_EQ(b1->Combo->currentIndex(), 1);  // texts changed, the choice stayed
  Type(f1->Edit, "42");
  EXPECT_EQ(probe.Num, 42);  // the accessors of the build run still apply
  // A refresh run reuses the listing and does not register it a second time.
  EXPECT_EQ(TPropertyEditor::ListingRegistry().size(), 1u);
}

// A refresh run must repeat the build's row kinds exactly, position by position, or Add throws
// std::logic_error.
TEST_F(PanelTest, RefreshRunOfAnotherShapeRaises) {
  TEEListing::Begin(listing);
  TEEETitel::Add("T");
  TEEEIntFeld::Add("Zahl", Recorded<int32_t, &TProbe::Num>("num"));
  TEEListing::End(listing);

  // A second Begin on an existing listing starts a refresh. The title matches, but a real field
  // where the build had an int field throws.
  TEEListing::Begin(listing);
  TEEETitel::Add("T");
  EXPECT_THROW(TEEERealFeld::Add("Zahl", {}), std::logic_error);  // another kind

  // Calling Begin again after a throw starts the comparison over from the first row.
  TEEListing::Begin(listing);
  EXPECT_THROW(TEEESubTitel::Add("T"), std::logic_error);  // a derived kind is another kind
  TEEListing::Begin(listing);
  TEEETitel::Add("T");
  // Empty accessors pass in a refresh, because the rows keep the accessors given when they were
  // built.
  TEEEIntFeld::Add("Zahl", {});
  // The build had two rows, so a third Add in the refresh throws.
  EXPECT_THROW(TEEELinie::Add(), std::logic_error);  // beyond the end
}

// Rows are placed top to bottom, each at the sum of the heights above it. Worked example: the
// title covers 0–40, the three 1-pixel lines sit at 40, 41 and 42, the description starts at 43
// with height 200, so the text row lands at 243.
TEST_F(PanelTest, RowsStackByTheirHeightsAndArrangeClosesGaps) {
  TEEListing::Begin(listing);
  auto* a = TEEETitel::Add("A");
  auto* l1 = TEEELinie::Add();
  TEEELinie::Add();
  TEEELinie::Add();
  auto* d = TEEEBeschreibung::Add(200, "Text");
  auto* b = TEEEZeichenfeld::Add("B", Recorded<std::string, &TProbe::Text>("text"));
  TEEListing::End(listing);
  EXPECT_EQ(a->geometry(), QRect(0, 0, 380, 40));
  EXPECT_EQ(l1->geometry(), QRect(0, 40, 380, 1));
  EXPECT_EQ(d->geometry(), QRect(0, 43, 380, 200));
  EXPECT_EQ(b->y(), 243);
  EXPECT_FALSE(d->isEnabled());  // the description takes no focus

  // After a row is hidden, End rearranges the rows and the hidden one takes no space, so the text
  // row moves up to 43.
  d->hide();
  TEEListing::End(listing);
  EXPECT_EQ(b->y(), 43);
  EXPECT_EQ(listing->Entries[4], d);  // keeps its place in the list
  d->show();
  // Arrange alone repeats the stacking after the row is shown again, putting the text row back at
  // 243.
  listing->Arrange();
  EXPECT_EQ(b->y(), 243);
}

// The active title's check box is the negation of Disabled. Clearing it disables every row from
// the third on, while the title and the line above stay usable.
TEST_F(PanelTest, ActiveTitleSwitchesTheElementAndTheRowsFromTheThird) {
  TEEListing::Begin(listing);
  auto* t = TEEETitelActive::Add("Titel", Recorded<bool, &TProbe::Disabled>("disabled"));
  auto* line = TEEELinie::Add();
  auto* f = TEEEIntFeld::Add("Zahl", Recorded<int32_t, &TProbe::Num>("num"));
  auto* d = TEEEBeschreibung::Add(100, "Text");
  TEEListing::End(listing);
  Show();
  ASSERT_TRUE(t->Check->isChecked());
  EXPECT_TRUE(f->isEnabled());

  t->Check->click();
  EXPECT_TRUE(probe.Disabled);
  EXPECT_FALSE(f->isEnabled());
  EXPECT_FALSE(d->isEnabled());
  EXPECT_TRUE(t->isEnabled());
  EXPECT_TRUE(line->isEnabled());
  // While unchecked, the title label's text colour reads 0x808080; when checked again it reads
  // 0x000000.
  EXPECT_EQ(QColorToColor(t->Label->palette().color(QPalette::WindowText)), 0x808080u);

  t->Check->click();
  EXPECT_FALSE(probe.Disabled);
  EXPECT_TRUE(f->isEnabled());
  EXPECT_EQ(QColorToColor(t->Label->palette().color(QPalette::WindowText)), 0x000000u);

  // A disabled object shown later: its rows greyed out by the refresh alone.
  probe.Disabled = true;
  probe.Calls.clear();
  Show();
  EXPECT_FALSE(t->Check->isChecked());
  EXPECT_FALSE(f->isEnabled());
  EXPECT_TRUE(probe.Calls.empty());  // showing applies nothing
}

// An index title shows its caption followed by PropIndex. A caption longer than 32 characters is
// cut to 32 first: 40 'x' become 32 'x' followed by "3". The 22-character caption above is kept
// whole.
TEST_F(PanelTest, IndexTitleShowsItsCutCaptionFollowedByPropIndex) {
  TEEListing::Begin(listing);
  auto* t = TEEEIndexTitel::Add("Einstellungen Y-Achse ");
  auto* longT = TEEEIndexTitel::Add(QString(40, 'x'));
  TEEListing::End(listing);
  // PropIndex returns a reference, and it has to be set before Show for the titles to pick it up.
  TPropertyEditor::PropIndex() = 3;
  Show();
  EXPECT_EQ(t->Label->text(), "Einstellungen Y-Achse 3");
  EXPECT_EQ(longT->Label->text(), QString(32, 'x') + "3");
}

// ---- number rows --------------------------------------------------------------

TEST_F(PanelTest, IntegerFieldAcceptsOnlyStrictDecimals) {
  // Only an optional '-' followed by digits that fit in int32 is accepted. A leading '+' or a
  // space, a decimal point, an empty text, trailing letters or 2147483648 (one past the int32
  // maximum) call nothing and stay as typed.
  TEEListing::Begin(listing);
  // The setter clamps, as element setters do.
  auto* f = TEEEIntFeld::Add("Zahl", A::Int([](TProbe& p) { return p.Num; },
                                            [](TProbe& p, int32_t v) {
                                              p.Num = std::min(v, 20);
                                              p.Calls.push_back("num");
                                            }));
  TEEListing::End(listing);
  Show();
  EXPECT_EQ(f->Edit->text(), "5");
  struct Case {
    const char* text;
    bool accepted;
    int32_t value;
    const char* shown;
  };
  // "25" is accepted but the setter clamps it to 20, and the edit then shows the element's 20
  // rather than the typed 25.
  const Case cases[] = {
      {"-3", true, -3, "-3"}, {"12", true, 12, "12"},   {"25", true, 20, "20"},
      {"+7", false, 0, "+7"}, {" 7", false, 0, " 7"},   {"1.0", false, 0, "1.0"},
      {"", false, 0, ""},     {"12a", false, 0, "12a"}, {"2147483648", false, 0, "2147483648"},
  };
  // Each case resets the value and the call record and shows the listing again, so every case
  // starts from "5".
  for (const Case& c : cases) {
    probe.Num = 5;
    probe.Calls.clear();
    Show();
    Type(f->Edit, c.text);
    EXPECT_EQ(probe.Calls.size(), c.accepted ? 1u : 0u) << c.text;
    if (c.accepted) {
      EXPECT_EQ(probe.Num, c.value) << c.text;
    }
    EXPECT_EQ(f->Edit->text(), c.shown) << c.text;  // accepted: the element's value
  }
}

// Both '.' and ',' are read as the decimal separator, but the edit shows ',' after an accept:
// "2.5" turns into "2,5" and "-1e3" into "-1000". A text that mixes both separators is refused.
TEST_F(PanelTest, RealFieldAcceptsBothSeparatorsAndShowsTheProcessOne) {
  TEEListing::Begin(listing);
  auto* f = TEEERealFeld::Add("Wert", Recorded<double, &TProbe::Real>("real"));
  TEEListing::End(listing);
  Show();
  EXPECT_EQ(f->Edit->text(), "1,5");
  struct Case {
    const char* text;
    bool accepted;
    double value;
    const char* shown;
  };
  const Case cases[] = {{"2,5", true, 2.5, "2,5"},      {"2.5", true, 2.5, "2,5"},
                        {"-1e3", true, -1000, "-1000"}, {"abc", false, 0, "abc"},
                        {"1.2,3", false, 0, "1.2,3"},   {"", false, 0, ""}};
  for (const Case& c : cases) {
    probe.Real = 1.5;
    probe.Calls.clear();
    Show();
    Type(f->Edit, c.text);
    EXPECT_EQ(probe.Calls.size(), c.accepted ? 1u : 0u) << c.text;
    if (c.accepted) {
      EXPECT_DOUBLE_EQ(probe.Real, c.value) << c.text;
    }
    EXPECT_EQ(f->Edit->text(), c.shown) << c.text;
  }
}

// Int pairs and real pairs apply only the edit that was finished. An int double applies each of
// its two fields that parses, whichever edit was finished.
TEST_F(PanelTest, PairsApplyTheFinishedFieldAndDoublesApplyBoth) {
  TEEListing::Begin(listing);
  auto* ip = TEEEIntPaar::Add("Position", "X =", "Y =", Recorded<int32_t, &TProbe::Num>("n1"),
                              Recorded<int32_t, &TProbe::Num2>("n2"));
  auto* rp = TEEERealPaar::Add("Bereich", "Min", "Max", Recorded<double, &TProbe::Real>("r1"),
                               Recorded<double, &TProbe::Real2>("r2"));
  auto* id = TEEEIntDoppel::Add("Eins", "Zwei", Recorded<int32_t, &TProbe::Num>("n1"),
                                Recorded<int32_t, &TProbe::Num2>("n2"));
  TEEListing::End(listing);
  Show();
  EXPECT_EQ(ip->FirstEdit->text(), "5");
  EXPECT_EQ(ip->SecondEdit->text(), "6");

  // Int pair: a refused text calls nothing and stays.
  Type(ip->FirstEdit, "abc");
  EXPECT_TRUE(probe.Calls.empty());
  EXPECT_EQ(ip->FirstEdit->text(), "abc");
  Type(ip->SecondEdit, "-9");
  EXPECT_EQ(probe.Calls, std::vector<std::string>{"n2"});
  EXPECT_EQ(probe.Num2, -9);

  // Real pair: refused, nothing applied, the element's values come back.
  probe.Calls.clear();
  // In a real pair a refused text puts both edits back to the element's values.
  Type(rp->SecondEdit, "abc");
  EXPECT_TRUE(probe.Calls.empty());
  EXPECT_EQ(rp->FirstEdit->text(), "1,5");
  EXPECT_EQ(rp->SecondEdit->text(), "2,5");
  Type(rp->FirstEdit, "0.25");
  EXPECT_EQ(probe.Calls, std::vector<std::string>{"r1"});
  EXPECT_EQ(rp->FirstEdit->text(), "0,25");

  // Int double: whichever edit finishes, each accepted field applies.
  for (QLineEdit* finished : {id->FirstEdit, id->SecondEdit}) {
    probe.Calls.clear();
    TypeOnly(id->FirstEdit, "7");
    TypeOnly(id->SecondEdit, "x");
    Key(finished, Qt::Key_Return);
    EXPECT_EQ(probe.Calls, std::vector<std::string>{"n1"});
    EXPECT_EQ(probe.Num, 7);
    EXPECT_EQ(id->SecondEdit->text(), "x");
  }
}

// ---- text, choices, colours, fonts, files ---------------------------------------

TEST_F(PanelTest, TextWithOptionAppliesTextAndFlagEachThroughItsOwnSetter) {
  // The text is applied as typed, spaces included. The check box applies only the flag, so the
  // record shows "text" from the typing and then "flag" from the click.
  TEEListing::Begin(listing);
  auto* r = TEEEZeichenUAuswahl::Add("Name", "zeigen", Recorded<std::string, &TProbe::Text>("text"),
                                     Recorded<bool, &TProbe::Flag>("flag"));
  auto* in = TEEEEingangUAuswahl::Add(Recorded<std::string, &TProbe::Text>("source"),
                                      Recorded<bool, &TProbe::Flag>("show"));
  auto* out = TEEEAusgang::Add(Recorded<std::string, &TProbe::Text>("out"));
  TEEListing::End(listing);
  Show();
  EXPECT_EQ(r->Edit->text(), "abc");
  EXPECT_TRUE(probe.Calls.empty());
  Type(r->Edit, " x y ");
  EXPECT_EQ(probe.Text, " x y ");  // as typed
  r->Check->click();
  EXPECT_EQ(probe.Calls, (std::vector<std::string>{"text", "flag"}));
  EXPECT_TRUE(probe.Flag);

  // The input row fixes its own label and check box caption and paints its background in
  // kInputRowColor.
  EXPECT_EQ(in->Label->text(), "Eingang");
  EXPECT_EQ(in->Check->text(), "Zeigen");
  EXPECT_EQ(QColorToColor(in->palette().color(QPalette::Window)), kInputRowColor);
  // The output row is a TEEEEingang at run time, with its own label, the "=>" marker at x 118 and
  // kOutputRowColor.
  EXPECT_EQ(typeid(*out), typeid(TEEEEingang));
  EXPECT_EQ(out->Label->text(), "Ausgang");
  EXPECT_EQ(out->Marker->text(), "=>");
  EXPECT_EQ(out->Marker->x(), 118);
  EXPECT_EQ(QColorToColor(out->palette().color(QPalette::Window)), kOutputRowColor);
}

// Showing calls no setter. Emitting activated(2) stands in for the user picking the third entry,
// which applies index 2.
TEST_F(PanelTest, DropDownAppliesThePickedIndex) {
  TEEListing::Begin(listing);
  auto* b =
      TEEEAuswahlbox::Add("Modus", {"a", "b", "c"}, Recorded<int32_t, &TProbe::Choice>("choice"));
  auto* check = TEEEAuswahlFeld::Add("Fest", "", Recorded<bool, &TProbe::Flag>("flag"));
  TEEListing::End(listing);
  Show();
  EXPECT_TRUE(probe.Calls.empty());
  emit b->Combo->activated(2);
  EXPECT_EQ(probe.Choice, 2);
  check->Check->click();
  EXPECT_TRUE(probe.Flag);
  EXPECT_EQ(probe.Calls, (std::vector<std::string>{"choice", "flag"}));
}

// The colour row shows '$' followed by eight hex digits. A "$" prefix reads hex and plain digits
// read decimal, so "$FF" and "255" both apply 255 and repaint the swatch.
TEST_F(PanelTest, ColourRowReadsDecimalOrHexAndTheDialog) {
  TEEListing::Begin(listing);
  auto* c = TEEEFarbe::Add("Farbe", Recorded<TColor, &TProbe::Color>("color"));
  TEEListing::End(listing);
  Show();
  EXPECT_EQ(c->Edit->text(), "$00123456");
  EXPECT_EQ(c->Swatch->Fill(), 0x123456u);
  for (const char* text : {"$FF", "255"}) {
    // Reset to 0 so that reading 255 afterwards proves this particular entry applied.
    probe.Color = 0;
    Type(c->Edit, text);
    EXPECT_EQ(probe.Color, 255u) << text;
    EXPECT_EQ(c->Swatch->Fill(), 255u) << text;
  }
  probe.Calls.clear();
  // A text that is neither form calls nothing and stays in the edit.
  Type(c->Edit, "red");
  EXPECT_TRUE(probe.Calls.empty());
  EXPECT_EQ(c->Edit->text(), "red");

  // The first dialog answers 0x00FF00; the next one finds nullopt and cancels.
  dialogs.Colors = {0x00FF00, std::nullopt};
  c->Button->clicked();
  // The dialog opens on the colour last applied through the row, 255 from the loop above.
  EXPECT_EQ(dialogs.ColorStarts.back(), 255u);  // the colour of the last apply
  EXPECT_EQ(c->Edit->text(), "$0000FF00");
  EXPECT_EQ(probe.Color, 0x00FF00u);
  probe.Calls.clear();
  // The swatch opens the same dialog as the button; after a cancel nothing is applied and the
  // swatch keeps 0x00FF00.
  c->Swatch->clicked();  // cancelled
  EXPECT_TRUE(probe.Calls.empty());
  EXPECT_EQ(c->Swatch->Fill(), 0x00FF00u);
}

// The swatch shows kDefaultFontColor as black. Sizes of zero or below apply as 9. A refused size
// leaves the stored size alone and puts the element's size back into the edit.
TEST_F(PanelTest, FontRowSizesNamesAndColours) {
  probe.Font = TFontDesc{"Serif", 11, kDefaultFontColor};
  TEEListing::Begin(listing);
  auto* f = TEEEFont::Add("Schriftart", Recorded<TFontDesc, &TProbe::Font>("font"));
  TEEListing::End(listing);
  Show();
  EXPECT_EQ(f->NameEdit->text(), "Serif");
  EXPECT_EQ(f->SizeEdit->text(), "11");
  EXPECT_EQ(f->Swatch->Fill(), 0x000000u);  // the default colour shows black

  struct Case {
    const char* size;
    int32_t applied;
  };
  for (const Case& c : {Case{"0", 9}, Case{"-4", 9}, Case{"14", 14}}) {
    Type(f->SizeEdit, c.size);
    EXPECT_EQ(probe.Font.Size, c.applied) << c.size;
  }
  TypeOnly(f->NameEdit, "Mono");
  // "12pt" is refused, yet the name typed without finishing is applied when the size edit
  // finishes.
  Type(f->SizeEdit, "12pt");
  EXPECT_EQ(probe.Font.Name, "Mono");  // the name applies in any case
  EXPECT_EQ(probe.Font.Size, 14);
  EXPECT_EQ(f->SizeEdit->text(), "14");

  probe.Calls.clear();
  // No colour answers are queued in this test, so this dialog cancels.
  f->Swatch->clicked();  // colour dialog cancelled
  EXPECT_TRUE(probe.Calls.empty());
  EXPECT_EQ(probe.Font.Color, kDefaultFontColor);

  // The font dialog's answer sets name, size and colour together; an empty name is stored as
  // "default".
  dialogs.Fonts = {TFontDesc{"", 20, 0x0000FF}};
  f->Button->clicked();
  EXPECT_EQ(probe.Font.Name, "default");
  EXPECT_EQ(f->NameEdit->text(), "default");
  EXPECT_EQ(f->SizeEdit->text(), "20");
  EXPECT_EQ(f->Swatch->Fill(), 0x0000FFu);
}

// FileLoad is a shared object, created only if no earlier test created it. ProjectPath is cleared
// at the end so later tests do not inherit it.
TEST_F(PanelTest, FileRowsStoreNamesRelativeToTheProject) {
  if (!FileLoad) InitFileLoader();
  TEEListing::Begin(listing);
  auto* pic = TEEEBildDatei::Add("Bild", Recorded<std::string, &TProbe::File>("file"));
  auto* save = TEEEDateiauswahl::Add("Datei", Recorded<std::string, &TProbe::File>("file"));
  TEEListing::End(listing);
  Show();

  // With no project path, the request starts in the row's own StartDirectory and requires an
  // existing file; the queued nullopt cancels, so nothing is applied.
  FileLoad->ProjectPath = "";
  dialogs.Files = {std::nullopt};
  pic->Button->clicked();
  ASSERT_EQ(dialogs.FileRequests.size(), 1u);
  EXPECT_EQ(dialogs.FileRequests[0].Directory, pic->StartDirectory);
  EXPECT_TRUE(dialogs.FileRequests[0].MustExist);
  EXPECT_EQ(dialogs.FileRequests[0].Title, "Bilddatei ausw\u00e4hlen");
  EXPECT_TRUE(dialogs.FileRequests[0].Filter.startsWith("Bildformate"));
  EXPECT_TRUE(probe.Calls.empty());

  FileLoad->ProjectPath = "/tmp/proj";
  // A pick inside the project path is stored relative to it ("a.png"), while a pick outside is
  // stored whole.
  dialogs.Files = {"/tmp/proj/a.png", "/elsewhere/b.png"};
  pic->Button->clicked();
  EXPECT_EQ(dialogs.FileRequests.back().Directory, "/tmp/proj");
  EXPECT_EQ(probe.File, "a.png");
  EXPECT_EQ(pic->Edit->text(), "a.png");
  // The file-selection row asks through a Save request and takes the second queued answer.
  save->Button->clicked();
  EXPECT_EQ(dialogs.FileRequests.back().Kind, TFileDialogRequest::TKind::Save);
  EXPECT_EQ(probe.File, "/elsewhere/b.png");
  Type(save->Edit, "sub/typed.txt");
  EXPECT_EQ(probe.File, "sub/typed.txt");  // typed names stay as typed
  FileLoad->ProjectPath.clear();
}

// ---- panel protocol -------------------------------------------------------------

TEST_F(PanelTest, HidingAppliesWhatWasTypedAndRefreshWhileHiddenDoesNothing) {
  // Hiding the panel applies every row's pending text. A refresh while hidden leaves the edits as
  // they are, so "77" stays until Show reads the probe's 1 again.
  TEEListing::Begin(listing);
  auto* t = TEEEZeichenfeld::Add("Text", Recorded<std::string, &TProbe::Text>("text"));
  auto* n = TEEEIntFeld::Add("Zahl", Recorded<int32_t, &TProbe::Num>("num"));
  TEEListing::End(listing);
  Show();
  TypeOnly(t->Edit, "pending");
  TypeOnly(n->Edit, "77");
  EXPECT_TRUE(probe.Calls.empty());
  TPropertyEditor::HideListing();
  EXPECT_FALSE(TPropertyEditor::PanelVisible());
  EXPECT_EQ(probe.Text, "pending");
  EXPECT_EQ(probe.Num, 77);

  probe.Num = 1;
  TPropertyEditor::RefreshListing();
  EXPECT_EQ(n->Edit->text(), "77");
  Show();
  EXPECT_EQ(n->Edit->text(), "1");
}

// Switching the shown object first applies the pending text to the object that was shown, then
// fills the rows from the new one.
TEST_F(PanelTest, ShowingAnotherObjectAppliesThePendingTextToTheFirst) {
  TEEListing::Begin(listing);
  auto* t = TEEEZeichenfeld::Add("Text", Recorded<std::string, &TProbe::Text>("text"));
  TEEListing::End(listing);
  TProbe other;
  Show();
  TypeOnly(t->Edit, "for the first");
  TPropertyEditor::ShowListing(listing, &other);
  EXPECT_EQ(probe.Text, "for the first");
  EXPECT_EQ(other.Text, "abc");
  EXPECT_EQ(t->Edit->text(), "abc");
}

// A null listing produces the message below and leaves the panel hidden; TEESubListing::Create
// returns nullptr and adds a second message.
TEST_F(PanelTest, MissingListingAndInheritedSubListingConstructorAreRefused) {
  TPropertyEditor::ShowListing(nullptr, &probe);
  ASSERT_EQ(dialogs.Messages.size(), 1u);
  EXPECT_EQ(dialogs.Messages[0],
            "EEList nicht initialisiert! Fehlender Aufruf von EEInit in uInit?");
  EXPECT_FALSE(TPropertyEditor::PanelVisible());
  EXPECT_EQ(TEESubListing::Create(), nullptr);
  ASSERT_EQ(dialogs.Messages.size(), 2u);
  EXPECT_EQ(dialogs.Messages[1],
            "Internal Error: TEESubListing.Create: Inherited Constructor "
            "not suitable for SubListings");
}

// Curves of a probe chart: the accessors read PropIndex.
struct TChartProbe : TFLObject {
  std::string Source[6];
  TColor Color[6] = {};
  int32_t Width[6] = {};
  int32_t AxisMax[6] = {};
};

// All six curve rows open one shared sub-listing. Each opener passes its own Index, so the width
// row reads and writes Width at that index. The axes opener leads to a sub-listing whose own
// opener, with index 2, leads one level deeper.
TEST_F(PanelTest, OpenersShareOneSubListingThroughTheirIndex) {
  using C = TEEAccessors<TChartProbe>;
  QPointer<TEESubListing> curveSub, axesSub, axisSub;
  std::vector<TEEEEingColSub*> curves;
  TEEESubLister* axesOpener = nullptr;
  TEEEIntFeld* width = nullptr;
  TEEEIntFeld* axisMax = nullptr;
  TEEESubLister* axisOpener = nullptr;
  auto build = [&] {
    TEEListing::Begin(listing);
    curves.clear();
    for (int i = 0; i < 6; ++i) {
      auto* r = TEEEEingColSub::Add(
          "Eingang Kurve" + QString::number(i),
          C::Text([](TChartProbe& p, int32_t k) { return p.Source[k]; },
                  [](TChartProbe& p, int32_t k, const std::string& v) { p.Source[k] = v; }),
          C::Color([](TChartProbe& p, int32_t k) { return p.Color[k]; },
                   [](TChartProbe& p, int32_t k, TColor v) { p.Color[k] = v; }));
      // HasIndex together with Index makes this row's accessors and its sub-listing work on slot
      // i.
      r->HasIndex = true;
      r->Index = i;
      curves.push_back(r);
    }
    axesOpener = TEEESubLister::Add("Achsen");
    // Rows added between Begin and End go into curveSub rather than into the main listing. The
    // third argument names the listing that Back returns to; axisSub passes axesSub there, which
    // makes it nested.
    TEESubListing::Begin(curveSub, listing, listing);
    for (TEEEEingColSub* r : curves) r->SubListing = curveSub;
    width = TEEEIntFeld::Add("Breite",
                             C::Int([](TChartProbe& p, int32_t k) { return p.Width[k]; },
                                    [](TChartProbe& p, int32_t k, int32_t v) { p.Width[k] = v; }));
    TEESubListing::End();
    TEESubListing::Begin(axesSub, listing, listing);
    axesOpener->SubListing = axesSub;
    axisOpener = TEEESubLister::Add("Achse 2");
    axisOpener->HasIndex = true;
    axisOpener->Index = 2;
    TEESubListing::End();
    TEESubListing::Begin(axisSub, listing, axesSub);
    axisOpener->SubListing = axisSub;
    axisMax = TEEEIntFeld::Add(
        "Max", C::Int([](TChartProbe& p, int32_t k) { return p.AxisMax[k]; },
                      [](TChartProbe& p, int32_t k, int32_t v) { p.AxisMax[k] = v; }));
    TEESubListing::End();
    TEEListing::End(listing);
  };
  build();
  // The second run is a refresh: the sub-listings keep their single rows, and the main listing
  // still holds exactly three sub-listings.
  build();  // a refresh run takes the same rows, also of the sub-listings
  ASSERT_EQ(curveSub->Entries.size(), 1u);
  ASSERT_EQ(listing->SubListings.size(), 3u);

  TChartProbe chart;
  chart.Width[3] = 3;
  chart.Width[5] = 5;
  chart.AxisMax[2] = 100;
  TPropertyEditor::ShowListing(listing, &chart);
  // Color is zero-initialised, so an untouched curve's swatch shows 0.
  EXPECT_EQ(curves[4]->Swatch->Fill(), 0u);

  // A formula typed in the main listing applies without the sub-listing.
  Type(curves[3]->Edit, "#3");
  EXPECT_EQ(chart.Source[3], "#3");

  // Opening curve 3 shows the sub-listing's box and the back bar and fills the width row from
  // Width[3].
  curves[3]->Button->clicked();
  EXPECT_EQ(TPropertyEditor::CurrentSubListing(), curveSub.data());
  EXPECT_FALSE(curveSub->Box->isHidden());
  EXPECT_FALSE(TPropertyEditor::BackBar()->isHidden());
  EXPECT_EQ(width->Edit->text(), "3");
  Type(width->Edit, "33");
  EXPECT_EQ(chart.Width[3], 33);
  // Back from a sub-listing whose parent is the main listing hides both the box and the bar.
  TPropertyEditor::BackButton()->clicked();
  EXPECT_TRUE(curveSub->Box->isHidden());
  EXPECT_TRUE(TPropertyEditor::BackBar()->isHidden());
  EXPECT_EQ(TPropertyEditor::CurrentSubListing(), nullptr);
  curves[5]->Button->clicked();
  EXPECT_EQ(width->Edit->text(), "5");

  // Nested: back to the enclosing sub-listing, then to the main listing.
  TPropertyEditor::BackButton()->clicked();
  axesOpener->Button->clicked();
  axisOpener->Button->clicked();
  EXPECT_EQ(axisMax->Edit->text(), "100");
  // Changed behind the panel's back, so that the "#9" shown later can only come from a refresh
  // when Back is pressed.
  chart.Source[0] = "#9";
  TPropertyEditor::BackButton()->clicked();
  EXPECT_EQ(TPropertyEditor::CurrentSubListing(), axesSub.data());
  EXPECT_FALSE(axesSub->Box->isHidden());
  EXPECT_FALSE(TPropertyEditor::BackBar()->isHidden());
  EXPECT_EQ(curves[0]->Edit->text(), "#9");  // each press refreshes the main rows
  TPropertyEditor::BackButton()->clicked();
  EXPECT_TRUE(TPropertyEditor::BackBar()->isHidden());

  // Showing another object while a sub-listing is open closes it.
  curves[1]->Button->clicked();
  TChartProbe second;
  second.Source[1] = "#77";
  // Showing another object closes the open sub-listing and fills the main rows from the new
  // object.
  TPropertyEditor::ShowListing(listing, &second);
  EXPECT_TRUE(curveSub->Box->isHidden());
  EXPECT_TRUE(TPropertyEditor::BackBar()->isHidden());
  EXPECT_EQ(curves[1]->Edit->text(), "#77");

  // The curve colour dialog starts where it was last closed.
  dialogs.Colors = {0x0000FF, std::nullopt};
  // Applies 0x0000FF to Color[2]; the second click opens the dialog on that colour and then
  // cancels.
  curves[2]->Swatch->clicked();
  EXPECT_EQ(second.Color[2], 0x0000FFu);
  curves[2]->Swatch->clicked();
  EXPECT_EQ(dialogs.ColorStarts.back(), 0x0000FFu);
}

// The value table shows X and Y columns from the two getters, laid out so that the Y column fills
// the rest of the viewport. When both lists are empty it shows one placeholder row.
TEST_F(PanelTest, ValueTableOfAnEmptyAndOfALoadedTable) {
  TEEListing::Begin(listing);
  auto* v = TEEEArrayViewer::Add<TProbe>(
      [](TProbe& p) {
        ++p.CaptionCalls;
        return std::string("Tabelle");
      },
      [](TProbe& p) {
        // Runs inside the X getter, so any table fill that read X before the caption would fail
        // here.
        EXPECT_EQ(p.CaptionCalls, 1);  // the caption getter runs first
        return p.Xs;
      },
      [](TProbe& p) { return p.Ys; });
  TEEListing::End(listing);
  Show();
  EXPECT_EQ(v->Label->text(), "Tabelle");
  EXPECT_EQ(v->ColumnX, (QStringList{"X", " "}));
  EXPECT_EQ(v->ColumnY, (QStringList{"Y", "Keine Werte geladen"}));
  EXPECT_EQ(v->Grid->rowCount(), 1);
  EXPECT_EQ(v->Grid->item(0, 1)->text(), "Keine Werte geladen");

  // Reset before every Show, because the X getter expects exactly one caption call before it.
  probe.CaptionCalls = 0;
  probe.Xs = {0, 1.5, 2, 1e20};
  probe.Ys = {-1, 0.25, 4, 5};
  Show();
  EXPECT_EQ(v->Grid->rowCount(), 4);
  // Numbers use the comma separator, and 1e20 is shown as "1E20".
  EXPECT_EQ(v->ColumnX, (QStringList{"X", "0", "1,5", "2", "1E20"}));
  EXPECT_EQ(v->ColumnY, (QStringList{"Y", "-1", "0,25", "4", "5"}));
  EXPECT_EQ(v->Grid->horizontalHeaderItem(0)->text(), "X");
  EXPECT_EQ(v->Grid->item(1, 1)->text(), "0,25");
  EXPECT_EQ(v->Grid->columnWidth(0), 80);

  // Enough pairs for the table's own scroll bar: the Y column ends within
  // the viewport beside it, wide enough for its longest value.
  probe.CaptionCalls = 0;
  // With 200 rows the table needs its own vertical scroll bar, which narrows the viewport that the
  // Y column has to fill.
  probe.Xs.assign(200, 1);
  probe.Ys.assign(200, -12345.6789012345);
  Show();
  QTableWidget* g = v->Grid;
  ASSERT_TRUE(g->isVisible());
  QApplication::processEvents();  // the table lays its scroll bar out late
  ASSERT_TRUE(g->verticalScrollBar()->isVisible());
  const int right = g->columnViewportPosition(1) + g->columnWidth(1);
  EXPECT_LE(right, g->viewport()->width());
  // The right edge of the Y column may lie at most one pixel short of the viewport edge.
  EXPECT_GE(right, g->viewport()->width() - 1);  // and no room left unused
  EXPECT_GT(g->columnWidth(1), g->fontMetrics().horizontalAdvance(g->item(0, 1)->text()) + 8);

  // Long X values widen the X column as far as they need, and the Y column
  // gives way; short ones leave it at its 80 pixels.
  for (const double x : {-123456.789, -1.23456789012345e-300, 1.0}) {
    SCOPED_TRACE(x);
    probe.CaptionCalls = 0;
    probe.Xs.assign(200, x);
    Show();
    QApplication::processEvents();
    const QString text = g->item(0, 0)->text();
    const int need = g->fontMetrics().horizontalAdvance(text) + 8;
    EXPECT_GE(g->columnWidth(0), std::max(80, need)) << text.toStdString();
    EXPECT_LE(g->columnWidth(0), std::max(80, need + 12)) << text.toStdString();
    EXPECT_EQ(g->columnViewportPosition(1) + g->columnWidth(1), g->viewport()->width());
    EXPECT_GT(g->columnWidth(1), g->fontMetrics().horizontalAdvance(g->item(0, 1)->text()) + 8);
  }
}

// ---- the listings of the application ----------------------------------------------

class ListingAppTest : public test::AppFixture {
 protected:
  // The application fixture supplies the form and the current sheet; the fake dialogs are
  // installed before the form is shown.
  void SetUp() override {
    AppFixture::SetUp();
    SetDialogProvider(&dialogs);
    form->show();
  }
  void TearDown() override {
    SetDialogProvider(nullptr);
    AppFixture::TearDown();
  }
  // Returns the entry at the given index of the listing being shown, cast to R. A missing listing
  // or a wrong row type records a failure and yields nullptr, so callers assert before using it;
  // an index past the end throws from at.
  template <class R>
  static R* Row(int index) {
    TEEListing* l = TPropertyEditor::CurrentListing();
    EXPECT_NE(l, nullptr);
    auto* r = dynamic_cast<R*>(l->Entries.at(static_cast<size_t>(index)));
    EXPECT_NE(r, nullptr) << index;
    return r;
  }
  TFakeDialogs dialogs;
};

// The form is 1200 wide and the panel 400. Starting at 400 keeps the panel on the right even when
// the element reaches 1000. From 401, an element whose right edge reaches 901 or 900 sends the
// panel left, while one ending at 601 does not.
TEST_F(ListingAppTest, PanelGoesLeftOnlyForElementsInTheRightZone) {
  ASSERT_EQ(form->width(), 1200);
  struct Case {
    int left, width;
    bool atLeft;
  };
  const Case cases[] = {{400, 600, false}, {401, 500, true}, {401, 200, false}, {700, 200, true}};
  for (const Case& c : cases) {
    TQXNumericDisp* e = TQXNumericDisp::ElemCreate();
    e->setGeometry(c.left, 10, c.width, 40);
    TPropertyEditor::ShowElement(*e);
    EXPECT_EQ(TPropertyEditor::PanelAtLeft(), c.atLeft) << c.left << "+" << c.width;
    EXPECT_EQ(form->PanelProperties->x(), c.atLeft ? 0 : 800) << c.left << "+" << c.width;
    EXPECT_EQ(form->PanelProperties->width(), 400);
  }
  // The panel lands on the right for the background regardless of where the previous element put
  // it.
  form->ButtonHintergrundClick();  // the background always goes right
  EXPECT_EQ(form->PanelProperties->x(), 800);
  EXPECT_EQ(TPropertyEditor::ShownObject(), CurrentSheet->Background.get());
}

// The formula is typed on tab 1, so the panel is showing; selecting tab 0 hides the panel and
// compiles. "#5+1" compiles and gets the kCompiledColor frame, while "#5+" fails with
// kFailedColor.
TEST_F(ListingAppTest, InputRowAppliesTheFormulaAndTheCompileShowsItsState) {
  TQXNumericDisp* e = TQXNumericDisp::ElemCreate();
  TPropertyEditor::ShowElement(*e);
  EXPECT_EQ(Row<TEEETitelActive>(0)->Label->text(), "Numerische Digitalanzeige");
  auto* input = Row<TEEEEingangUAuswahl>(3);
  ASSERT_NE(input, nullptr);
  struct Case {
    const char* formula;
    bool valid;
    TColor frame;
  };
  for (const Case& c : {Case{"#5+1", true, kCompiledColor}, Case{"#5+", false, kFailedColor}}) {
    // Each case goes back to tab 1 and shows the element again, because the previous selection of
    // tab 0 hid the panel.
    form->TabBar->SelectTab(1);
    TPropertyEditor::ShowElement(*e);
    Type(input->Edit, c.formula);
    EXPECT_EQ(e->Source, c.formula);
    form->TabBar->SelectTab(0);  // the Run page compiles and shows the state
    EXPECT_FALSE(TPropertyEditor::PanelVisible());
    EXPECT_EQ(e->SourceValid, c.valid) << c.formula;
    EXPECT_EQ(e->ShownFrameColor(), c.frame) << c.formula;
  }
}

// The button listing keeps both value rows and shows only the one that matches the current mode.
// Hidden rows take no space: the line at index 11 sits 40 below the mode row, and moves down
// another 40 when a value row appears.
TEST_F(ListingAppTest, ButtonShowsTheFreeValueRowOfItsMode) {
  TQXButton* b = TQXButton::ElemCreate();
  TPropertyEditor::ShowElement(*b);
  auto* mode = Row<TEEEAuswahlbox>(8);
  auto* text = Row<TEEEZeichenfeld>(9);
  auto* number = Row<TEEERealFeld>(10);
  ASSERT_TRUE(mode && text && number);
  EXPECT_EQ(mode->Combo->count(), 4);
  EXPECT_TRUE(text->isHidden());
  EXPECT_TRUE(number->isHidden());
  const int lineY = TPropertyEditor::CurrentListing()->Entries[11]->y();
  EXPECT_EQ(lineY, mode->y() + 40);

  emit mode->Combo->activated(ModeFreeText);
  EXPECT_EQ(b->Mode, ModeFreeText);
  EXPECT_FALSE(text->isHidden());
  EXPECT_TRUE(number->isHidden());
  EXPECT_EQ(TPropertyEditor::CurrentListing()->Entries[11]->y(), lineY + 40);
  Type(text->Edit, "Hallo");
  EXPECT_EQ(b->FreeText, "Hallo");

  // Another button in mode 3 shows its own row.
  TQXButton* b2 = TQXButton::ElemCreate();
  // The mode is set before showing, so the rows follow the mode of whichever element is shown.
  b2->SetMode(ModeFreeNumber);
  TPropertyEditor::ShowElement(*b2);
  EXPECT_TRUE(text->isHidden());
  EXPECT_FALSE(number->isHidden());
  Type(number->Edit, "2,5");
  EXPECT_DOUBLE_EQ(b2->FreeNumber, 2.5);
}

// Every listing is first built by showing its class once. Running all the builders again must be a
// pure refresh: the same number of listings and the very same row pointers in each.
TEST_F(ListingAppTest, EveryClassListingRefreshesInPlace) {
  // Every listing built first (each is built when first shown).
  for (const TElementClass& c : TQXElement::Classes())
    EXPECT_NE(TPropertyEditor::ListingOf(*c.ElemCreate()), nullptr) << c.SetName;
  EXPECT_NE(TPropertyEditor::ListingOf(*CurrentSheet->Background), nullptr);
  const size_t listings = TPropertyEditor::ListingRegistry().size();
  std::vector<std::vector<TEEEintrag*>> before;
  for (TEEListing* l : TPropertyEditor::ListingRegistry()) before.push_back(l->Entries);
  // The language switch runs every builder again.
  EXPECT_NO_THROW(TQXElement::InitListings());
  EXPECT_NO_THROW(TSheetBckgnd::InitListing());
  ASSERT_EQ(TPropertyEditor::ListingRegistry().size(), listings);
  for (size_t i = 0; i < listings; ++i)
    EXPECT_EQ(TPropertyEditor::ListingRegistry()[i]->Entries, before[i]);
  for (const char* cls : {"QXNUMERICDISP", "QXREMOTELABEL", "QXBUTTON"}) {
    TQXElement* e = TQXElement::FindClass(cls)->ElemCreate();
    TPropertyEditor::ShowElement(*e);
    EXPECT_TRUE(TPropertyEditor::PanelVisible()) << cls;
    EXPECT_TRUE(dialogs.Messages.empty()) << cls;
  }
}

// The size pair enables its width edit for PicStretch and PicFixWidth and its height edit for
// PicStretch and PicFixHeight; PicOrig disables both.
TEST_F(ListingAppTest, BackgroundSizeRowFollowsThePictureMode) {
  form->ButtonHintergrundClick();
  auto* modeRow = Row<TEEEAuswahlbox>(4);
  auto* size = Row<TEEEIntPaar>(5);
  ASSERT_TRUE(modeRow && size);
  TSheetBckgnd& bg = *CurrentSheet->Background;
  EXPECT_EQ(modeRow->Combo->currentIndex(), PicFixWidth);
  EXPECT_TRUE(size->FirstEdit->isEnabled());
  EXPECT_FALSE(size->SecondEdit->isEnabled());
  struct Case {
    int32_t mode;
    bool first, second;
  };
  for (const Case& c : {Case{PicStretch, true, true}, Case{PicFixHeight, false, true},
                        Case{PicOrig, false, false}, Case{PicFixWidth, true, false}}) {
    emit modeRow->Combo->activated(c.mode);
    EXPECT_EQ(bg.PicMode, c.mode);
    EXPECT_EQ(size->FirstEdit->isEnabled(), c.first) << c.mode;
    EXPECT_EQ(size->SecondEdit->isEnabled(), c.second) << c.mode;
  }
  // The setter keeps 9001 out of FixedWidth while it accepts 9000.
  Type(size->FirstEdit, "9001");
  EXPECT_NE(bg.FixedWidth, 9001);
  Type(size->FirstEdit, "9000");
  EXPECT_EQ(bg.FixedWidth, 9000);
  auto* colour = Row<TEEEFarbe>(2);
  // One colour row writes both RunColor and EditColor.
  Type(colour->Edit, "$00FF00");
  EXPECT_EQ(bg.RunColor, 0x00FF00u);
  EXPECT_EQ(bg.EditColor, 0x00FF00u);
}

// Deleting the shown element clears ShownObject and hides the panel, so the text typed without
// finishing is never applied to it.
TEST_F(ListingAppTest, AnElementThatGoesLeavesThePanel) {
  TQXRemoteLabel* e = TQXRemoteLabel::ElemCreate();
  TPropertyEditor::ShowElement(*e);
  auto* name = Row<TEEEZeichenfeld>(2);
  TypeOnly(name->Edit, "typed");
  delete e;
  EXPECT_EQ(TPropertyEditor::ShownObject(), nullptr);
  EXPECT_FALSE(TPropertyEditor::PanelVisible());
  QCoreApplication::processEvents();  // a late editing-done reaches nothing
}

}  // namespace
}  // namespace qx
