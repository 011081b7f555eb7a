// Listings through real input, where what the screen shows is the point: a
// refused tray mode shows unticked at once, and the look-up table's value
// table shows no point that no file holds, under its whole status text.
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTableWidget>

#include "editing/uEEChoices.h"
#include "editing/uEESubRows.h"
#include "editing/uPropertyEditor.h"
#include "editing/uSheet.h"
#include "instruments/uQXLUT.h"
#include "instruments/uQXTrayIcon.h"
#include "shell/uWindowMode.h"
#include "widgets/IconButton.h"
#include "widgets/uRibbonButton.h"
#include "widgets/uTabBar.h"
#include "xserver/XFixture.h"

namespace qx::test {
namespace {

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

}  // namespace
}  // namespace qx::test
