// Listings through real input, where what the screen shows is the point: a
// refused tray mode shows unticked at once, the look-up table's value table
// shows no point that no file holds, under its whole status text, and a
// text row takes no more than its element keeps.
#include <X11/keysym.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFile>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTableWidget>

#include "editing/uEEChoices.h"
#include "editing/uEEFields.h"
#include "editing/uEESubRows.h"
#include "editing/uPropertyEditor.h"
#include "editing/uSheet.h"
#include "instruments/uQXAnalogDisp.h"
#include "instruments/uQXClock.h"
#include "instruments/uQXInOut.h"
#include "instruments/uQXLUT.h"
#include "instruments/uQXNumericDisp.h"
#include "instruments/uQXRemoteLabel.h"
#include "instruments/uQXTimeChart.h"
#include "instruments/uQXTrayIcon.h"
#include "shell/uWindowMode.h"
#include "widgets/IconButton.h"
#include "widgets/uRibbonButton.h"
#include "widgets/uTabBar.h"
#include "xserver/XFixture.h"

namespace qx::test {
namespace {

// A text as runs of its characters ("a*31 U+1F600*1"), short enough for a
// failure message; "?" stands for half of a character cut in two.
std::string Runs(const std::string& text) {
  std::string out;
  const QList<uint> chars = QString::fromStdString(text).toUcs4();
  for (qsizetype i = 0; i < chars.size();) {
    qsizetype n = 1;
    while (i + n < chars.size() && chars[i + n] == chars[i]) ++n;
    const uint c = chars[i];
    if (!out.empty()) out += ' ';
    out += c >= 0x21 && c < 0x7F
               ? std::string(1, static_cast<char>(c))
               : QString("U+%1").arg(c, 4, 16, QChar('0')).toUpper().toStdString();
    out += '*';
    out += std::to_string(n);
    i += n;
  }
  return out;
}

class ListingsShowWhatHolds : public XAppFixture {
 protected:
  void TearDown() override {
    if (WindowMode) WindowMode->TrayModeOff();
    TQXTrayIcon::TrayAvailable = nullptr;
    XAppFixture::TearDown();
  }
  // The check box's indicator as the X server shows it.
  static QImage Indicator(QCheckBox* box) {
    QStyleOptionButton option;
    option.initFrom(box);
    const QRect r = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
    return OnScreen(box).copy(r).convertToFormat(QImage::Format_RGB32);
  }
};

// Two tray icon elements, the first holding tray mode: ticking "aktiv" on
// the second is refused, and its box shows unticked at once, as it does
// when the element is selected again.
TEST_F(ListingsShowWhatHolds, ARefusedTrayModeShowsUntickedAtOnce) {
  TQXTrayIcon::TrayAvailable = [] { return true; };
  OpenProject(TempFile("tray.qxproj",
                       "QXSHEET\r\nname \"A\"\r\n"
                       "QXTrayIcon\r\nposition x=20 y=20\r\n"
                       "QXTrayIcon\r\nposition x=20 y=100\r\n"));
  std::vector<TQXTrayIcon*> trays;
  for (TQXElement* e : CurrentSheet->ElementList)
    if (auto* t = dynamic_cast<TQXTrayIcon*>(e)) trays.push_back(t);
  ASSERT_EQ(trays.size(), 2u);
  TQXTrayIcon* first = trays[0];
  TQXTrayIcon* second = trays[1];
  Click(form->TabBar->Tabs[1]);

  // The first takes tray mode by its own box.
  Click(first);
  auto* mode = Row<TEEEAuswahlFeld>("Tray-Modus");
  ASSERT_TRUE(mode);
  const QImage unticked = Indicator(mode->Check);
  Click(mode->Check);
  ASSERT_TRUE(first->TrayMode);
  ASSERT_TRUE(WindowMode->InTray);
  // The window leaves the task bar but stays where the user works: making
  // it anew without a task-bar entry does not count as leaving it.
  ProcessFor(1000);
  ASSERT_TRUE(form->isVisible());
  ASSERT_TRUE(mode->Check->isChecked());
  const QImage ticked = Indicator(mode->Check);
  ASSERT_NE(ticked, unticked);

  // The second is refused, and says so at once.
  Click(second);
  ASSERT_EQ(TPropertyEditor::ShownObject(), static_cast<TFLObject*>(second));
  ASSERT_FALSE(mode->Check->isChecked());
  Click(mode->Check);
  ProcessFor(50);
  EXPECT_FALSE(second->TrayMode);
  EXPECT_FALSE(mode->Check->isChecked());
  EXPECT_EQ(Indicator(mode->Check), unticked);
  Shot("listing-tray-refused");

  // Selected again, it reads the same.
  Click(first);
  Click(second);
  EXPECT_FALSE(mode->Check->isChecked());
  EXPECT_EQ(Indicator(mode->Check), unticked);
}

// A table file that loads shows its points; one that does not exist, or a
// device, shows no data row but the message, under the whole status text.
TEST_F(ListingsShowWhatHolds, TheValueTableShowsOnlyWhatAFileHolds) {
  const std::string good = TempFile("table.txt", "0 0\r\n10 2,5\r\n20 4\r\n");
  OpenProject(TempFile("lut.qxproj",
                       "QXSHEET\r\nname \"A\"\r\n"
                       "QXLUT\r\nposition x=20 y=20\r\n"));
  Click(form->TabBar->Tabs[1]);
  Click(CurrentSheet->ElementList.at(0));
  auto* file = Row<TEEEDateiOeffnen>("Tabellendatei");
  auto* values = Row<TEEESubLister>("Tabellenwerte");
  ASSERT_TRUE(file && values);
  ASSERT_TRUE(TQXLUT::ValuesListing);
  TEEEArrayViewer* table = nullptr;
  for (TEEEintrag* e : TQXLUT::ValuesListing->Entries)
    if (auto* v = dynamic_cast<TEEEArrayViewer*>(e)) table = v;
  ASSERT_TRUE(table);

  struct Case {
    std::string name;
    QString status;
    QStringList x, y;
  };
  const Case cases[] = {
      {good, "Wertetabelle: Anforderungen erf\u00fcllt.", {"0", "10", "20"}, {"0", "2,5", "4"}},
      {"/nonexistent/table.txt",
       "Wertetabelle: Fehler beim \u00d6ffnen der Datei.",
       {" "},
       {"Keine Werte geladen"}},
      {"/dev/null",
       "Wertetabelle: Fehler beim \u00d6ffnen der Datei: keine gew\u00f6hnliche Datei.",
       {" "},
       {"Keine Werte geladen"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    TypeInto(file->Edit, k.name);
    Click(values->Button);
    ASSERT_TRUE(ProcessUntil([table] { return table->isVisible(); }));
    // The back button takes the keys of the sub-listing, and keeps them.
    EXPECT_TRUE(
        ProcessUntil([] { return QApplication::focusWidget() == TPropertyEditor::BackButton(); }));
    EXPECT_EQ(table->Label->text().toStdString(), k.status.toStdString());
    ASSERT_EQ(table->Grid->rowCount(), k.x.size());
    for (int i = 0; i < k.x.size(); ++i) {
      EXPECT_EQ(table->Grid->item(i, 0)->text().toStdString(), k.x[i].toStdString());
      EXPECT_EQ(table->Grid->item(i, 1)->text().toStdString(), k.y[i].toStdString());
    }
    // The status whole: its lines fit the title, the table starts below.
    QLabel* title = table->Label;
    EXPECT_LE(title->fontMetrics()
                  .boundingRect(title->contentsRect(), Qt::TextWordWrap, title->text())
                  .height(),
              title->contentsRect().height());
    EXPECT_LE(title->geometry().right(), table->width());
    EXPECT_LT(title->geometry().bottom(), table->Grid->geometry().top());
    Shot("listing-lut-" + std::to_string(&k - cases));
    Click(TPropertyEditor::BackButton());
  }
}

// Names, formulas and units are cut by their elements; their rows take no
// more characters, typed or pasted, so a row shows what is kept: a formula
// of 299 characters pasted shows as the 255 the element compiles.
TEST_F(ListingsShowWhatHolds, ATextRowTakesNoMoreThanItsElementKeeps) {
  OpenProject(TempFile("rows.qxproj",
                       "QXSHEET\r\nname \"A\"\r\n"
                       "QXREMOTELABEL\r\nposition x=20 y=20\r\n"
                       "QXNUMERICDISP\r\nposition x=20 y=90\r\n"
                       "QXINOUT\r\nposition x=20 y=160\r\n"
                       "QXCLOCK\r\nposition x=20 y=230\r\n"
                       "QXANALOGDISP\r\nposition x=300 y=20\r\nmode inOut\r\n"
                       "QXTIMECHART\r\nposition x=600 y=20\r\n"));
  const auto find = [](auto* none) {
    for (TQXElement* e : CurrentSheet->ElementList)
      if (auto* t = dynamic_cast<decltype(none)>(e); t && !e->IsSubElement) return t;
    return none;
  };
  auto* text = find(static_cast<TQXRemoteLabel*>(nullptr));
  auto* numeric = find(static_cast<TQXNumericDisp*>(nullptr));
  auto* forward = find(static_cast<TQXInOut*>(nullptr));
  auto* clock = find(static_cast<TQXClock*>(nullptr));
  auto* analog = find(static_cast<TQXAnalogDisp*>(nullptr));
  auto* chart = find(static_cast<TQXTimeChart*>(nullptr));
  ASSERT_TRUE(text && numeric && forward && clock && analog && chart);
  Click(form->TabBar->Tabs[1]);

  // The first row of this kind with this caption (any caption: empty).
  const auto edit = [](auto* none, const QString& caption) -> QLineEdit* {
    TEEListing* l = TPropertyEditor::CurrentListing();
    if (!l) return nullptr;
    for (TEEEintrag* e : l->Entries) {
      auto* r = dynamic_cast<decltype(none)>(e);
      if (r && (caption.isEmpty() || r->Label->text() == caption)) return r->Edit;
    }
    return nullptr;
  };
  std::string formula;
  while (formula.size() < 297) formula += "#1+";
  formula += "#1";                                                   // 299 characters
  const std::string name = "Temperatur im Kessel des Hauses Nr 12";  // 37 characters
  struct Case {
    const char* what;
    TQXElement* element;
    std::function<QLineEdit*()> row;
    std::function<std::string()> kept;
    int limit;
    bool paste;  // else typed
  };
  const Case cases[] = {
      {"text display name", text,
       [&] { return edit(static_cast<TEEEZeichenfeld*>(nullptr), "Name"); },
       [&] { return text->Denom; }, 32, false},
      {"text display formula", text,
       [&] { return edit(static_cast<TEEEEingang*>(nullptr), "Eingang"); },
       [&] { return text->Source; }, 255, true},
      {"numeric display name", numeric,
       [&] { return edit(static_cast<TEEEZeichenUAuswahl*>(nullptr), "Name"); },
       [&] { return numeric->Denom; }, 32, true},
      {"numeric display unit", numeric,
       [&] { return edit(static_cast<TEEEZeichenUAuswahl*>(nullptr), "Einheit"); },
       [&] { return numeric->GetUnit(); }, 10, false},
      {"numeric display formula", numeric,
       [&] { return edit(static_cast<TEEEEingangUAuswahl*>(nullptr), "Eingang"); },
       [&] { return numeric->Source; }, 255, true},
      {"forwarding output", forward,
       [&] { return edit(static_cast<TEEEEingang*>(nullptr), "Ausgang"); },
       [&] { return forward->GetOutSource(); }, 255, true},
      {"clock formula", clock,
       [&] { return edit(static_cast<TEEEEingangUAuswahl*>(nullptr), "Wert"); },
       [&] { return clock->GetInSource(); }, 255, true},
      {"analog output name", analog,
       [&] { return edit(static_cast<TEEEZeichenUAuswahl*>(nullptr), "Name Ausgang"); },
       [&] { return analog->GetOutDenom(); }, 32, true},
      {"analog output formula", analog,
       [&] { return edit(static_cast<TEEEAusgangUAuswahl*>(nullptr), "Ausgang"); },
       [&] { return analog->GetOutSource(); }, 255, true},
      {"curve formula", chart, [&] { return edit(static_cast<TEEEEingColSub*>(nullptr), ""); },
       [&] { return chart->CurveInput(1)->Source; }, 255, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Click(c.element);
    ASSERT_EQ(TPropertyEditor::ShownObject(), static_cast<TFLObject*>(c.element));
    QLineEdit* row = c.row();
    ASSERT_TRUE(row);
    const std::string whole = c.limit == 255 ? formula : name;
    Click(row);
    Key(XK_a, ModCtrl);
    if (c.paste) {
      QApplication::clipboard()->setText(QString::fromStdString(whole));
      Key(XK_v, ModCtrl);
    } else {
      Type(whole);
    }
    const std::string first = whole.substr(0, static_cast<size_t>(c.limit));
    EXPECT_EQ(row->text().toStdString(), first);
    // Nothing more is taken, at the end or in the middle.
    Type("xy");
    Key(XK_Home);
    Key(XK_Right);
    Type("z");
    EXPECT_EQ(row->text().toStdString(), first);
    Key(XK_Return);
    EXPECT_EQ(c.kept(), first);
    EXPECT_EQ(row->text().toStdString(), c.kept());
  }
  Shot("listing-rows-cut");
}

// Elements count a name, a formula or a unit in characters, and so do their
// rows: a character outside the Basic Multilingual Plane (two UTF-16 units)
// is one, a row shows all its element holds and is never cut inside a
// character, and Return on a row without typing leaves element and file as
// they were.
TEST_F(ListingsShowWhatHolds, ATextRowCountsCharactersAsItsElementDoes) {
  const std::string emoji = "\xF0\x9F\x98\x80";  // U+1F600
  const auto times = [](const std::string& s, int n) {
    std::string r;
    for (int i = 0; i < n; ++i) r += s;
    return r;
  };
  struct TextRow {
    const char* caption;
    const char* key;
    int limit;
    std::function<std::string(const TQXNumericDisp&)> kept;
  };
  const TextRow rows[] = {
      {"Name", "denom", 32, [](const TQXNumericDisp& e) { return e.Denom; }},
      {"Eingang", "source", 255, [](const TQXNumericDisp& e) { return e.Source; }},
      {"Einheit", "unit", 10, [](const TQXNumericDisp& e) { return e.GetUnit(); }},
  };
  // What each of three displays holds in a row: its limit in characters
  // beyond the plane; letters and one such character at the end; letters
  // one short of the limit.
  const auto held = [&](const TextRow& r, int display) {
    if (display == 0) return times(emoji, r.limit);
    if (display == 1) return std::string(static_cast<size_t>(r.limit - 1), 'a') + emoji;
    return std::string(static_cast<size_t>(r.limit - 1), 'b');
  };
  std::string project = "QXSHEET\r\nname \"A\"\r\n";
  for (int d = 0; d < 3; ++d) {
    project += "QXNUMERICDISP\r\n";
    for (const TextRow& r : rows) project += std::string(r.key) + " \"" + held(r, d) + "\"\r\n";
    project += "position x=20 y=" + std::to_string(20 + 80 * d) + "\r\n";
  }
  // An older file's degree sign in Latin-1: a byte that is no UTF-8.
  const std::string latin1 =
      "\xB0"
      "C";
  project += "QXNUMERICDISP\r\nunit \"" + latin1 + "\"\r\nposition x=20 y=260\r\n";
  const std::string file = TempFile("characters.qxproj", project);
  OpenProject(file);
  ASSERT_EQ(CurrentSheet->ElementList.size(), 4u);
  Click(form->TabBar->Tabs[1]);

  for (int d = 0; d < 3; ++d) {
    auto* display =
        dynamic_cast<TQXNumericDisp*>(CurrentSheet->ElementList[static_cast<size_t>(d)]);
    ASSERT_TRUE(display);
    for (const TextRow& r : rows) {
      SCOPED_TRACE(std::string(r.caption) + " of display " + std::to_string(d));
      const std::string before = held(r, d);
      ASSERT_EQ(Runs(r.kept(*display)), Runs(before))
          << "the element did not keep what the file holds";
      Click(display);
      auto* row = Row<TEEEZeichenUAuswahl>(r.caption);
      ASSERT_TRUE(row);
      QLineEdit* edit = row->Edit;
      EXPECT_EQ(Runs(edit->text().toStdString()), Runs(before));
      Click(edit);
      Key(XK_End);
      Key(XK_Return);
      EXPECT_EQ(Runs(r.kept(*display)), Runs(before))
          << "Return without typing changed the element";
      Key(XK_End);
      if (d < 2) {
        // Full: neither a letter nor a character beyond the plane is taken.
        Type("x");
        TypeCharacters(U"\U0001F601");
        EXPECT_EQ(Runs(edit->text().toStdString()), Runs(before));
        Key(XK_Return);
        EXPECT_EQ(Runs(r.kept(*display)), Runs(before));
      } else {
        // One short: one such character is taken, nothing after it.
        TypeCharacters(U"\U0001F600");
        Type("x");
        EXPECT_EQ(Runs(edit->text().toStdString()), Runs(before + emoji));
        Key(XK_Return);
        EXPECT_EQ(Runs(r.kept(*display)), Runs(before + emoji));
      }
    }
  }
  // The row shows the byte as it can; Return without typing keeps the byte.
  auto* older = dynamic_cast<TQXNumericDisp*>(CurrentSheet->ElementList.back());
  ASSERT_TRUE(older);
  ASSERT_EQ(older->GetUnit(), latin1);
  Click(older);
  auto* unit = Row<TEEEZeichenUAuswahl>("Einheit");
  ASSERT_TRUE(unit);
  Click(unit->Edit);
  Key(XK_Return);
  EXPECT_EQ(older->GetUnit(), latin1) << "Return without typing changed the unit";

  // A paste over the limit is cut after whole characters: letters one short
  // and two characters beyond the plane keep the first of the two.
  auto* last = dynamic_cast<TQXNumericDisp*>(CurrentSheet->ElementList[2]);
  for (const TextRow& r : rows) {
    SCOPED_TRACE(std::string("paste into ") + r.caption);
    Click(last);
    auto* row = Row<TEEEZeichenUAuswahl>(r.caption);
    ASSERT_TRUE(row);
    const std::string letters(static_cast<size_t>(r.limit - 1), 'c');
    Click(row->Edit);
    Key(XK_a, ModCtrl);
    QApplication::clipboard()->setText(QString::fromStdString(letters + emoji + emoji));
    Key(XK_v, ModCtrl);
    EXPECT_EQ(Runs(row->Edit->text().toStdString()), Runs(letters + emoji));
    Key(XK_Return);
    EXPECT_EQ(Runs(r.kept(*last)), Runs(letters + emoji));
  }
  Shot("listing-rows-characters");

  // The file keeps every text exactly.
  Click(form->IconButtonSave);
  ASSERT_TRUE(ProcessUntil([&] {
    QFile f(QString::fromStdString(file));
    return f.open(QIODevice::ReadOnly) && f.readAll().contains("ccc");
  }));
  QFile f(QString::fromStdString(file));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const std::string saved = f.readAll().toStdString();
  EXPECT_NE(saved.find("unit \"" + latin1 + "\"\r\n"), std::string::npos);
  for (const TextRow& r : rows) {
    for (const std::string& text :
         {held(r, 0), held(r, 1), std::string(static_cast<size_t>(r.limit - 1), 'c') + emoji})
      EXPECT_NE(saved.find(std::string(r.key) + " \"" + text + "\"\r\n"), std::string::npos)
          << r.key << " " << Runs(text);
  }
}

}  // namespace
}  // namespace qx::test
