// Tab and Shift+Tab through the X server keep to the panel the user works
// in: the property panel (every instrument's listing, its sub-listings with
// their back button, the background's listing) and the Interface page (the
// port list and each kind's settings). They come round to where they
// started, stop only where keys do something (never on a description
// text), and never reach a ribbon button or the sheet: a Return afterwards
// removes, moves or copies nothing.
#include <X11/keysym.h>

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <functional>
#include <set>

#include "editing/uEESubRows.h"
#include "editing/uEditPanel.h"
#include "editing/uPropertyEditor.h"
#include "editing/uQXControls.h"
#include "editing/uSheet.h"
#include "shell/uInterfaceSheet.h"
#include "shell/uPortBox.h"
#include "widgets/uRibbonButton.h"
#include "widgets/uTabBar.h"
#include "xserver/XFixture.h"

namespace qx::test {
namespace {

QString FocusName() {
  QWidget* f = QApplication::focusWidget();
  if (!f) return "no focus";
  QString name = QString(f->metaObject()->className()) + " " + f->objectName();
  if (auto* b = qobject_cast<TRibbonButton*>(f)) name += " \"" + b->Caption() + "\"";
  return name;
}

// The sub-listing openers of a listing, one per sub-listing they open.
std::vector<std::pair<TRibbonButton*, TEESubListing*>> Openers(const TEEListing* l) {
  std::vector<std::pair<TRibbonButton*, TEESubListing*>> out;
  std::set<const TEESubListing*> seen;
  for (TEEEintrag* e : l->Entries) {
    TRibbonButton* button = nullptr;
    TEESubListing* sub = nullptr;
    if (auto* s = dynamic_cast<TEEESubLister*>(e)) {
      button = s->Button;
      sub = s->SubListing;
    } else if (auto* c = dynamic_cast<TEEEEingColSub*>(e)) {
      button = c->Button;
      sub = c->SubListing;
    }
    if (button && sub && e->isVisible() && e->isEnabled() && seen.insert(sub).second)
      out.emplace_back(button, sub);
  }
  return out;
}

class TabKeepsToItsPanel : public XAppFixture {
 protected:
  // Tab (or Shift+Tab) until the focus is back where it started: every stop
  // lies inside ring, is shown and enabled, and takes keys.
  void WalkRound(QWidget* ring, bool forward) {
    SCOPED_TRACE(forward ? "Tab" : "Shift+Tab");
    QWidget* start = QApplication::focusWidget();
    ASSERT_TRUE(start && ring->isAncestorOf(start)) << FocusName().toStdString();
    for (int stops = 1;; ++stops) {
      Key(XK_Tab, forward ? ModNone : ModShift);
      QWidget* f = QApplication::focusWidget();
      ASSERT_TRUE(f && ring->isAncestorOf(f))
          << "Tab " << stops << " left for " << FocusName().toStdString();
      EXPECT_TRUE(f->isVisible() && f->isEnabled()) << FocusName().toStdString();
      EXPECT_FALSE(qobject_cast<QPlainTextEdit*>(f) || qobject_cast<QScrollArea*>(f))
          << "a stop where keys go nowhere: " << FocusName().toStdString();
      if (f == start) break;
      ASSERT_LT(stops, 100) << "never came round";
    }
  }
  void WalkBothWays(QWidget* ring) {
    ASSERT_NO_FATAL_FAILURE(WalkRound(ring, true));
    ASSERT_NO_FATAL_FAILURE(WalkRound(ring, false));
  }
  // The first field of the listing shown that takes typing.
  static QLineEdit* FirstField() {
    TEEListing* l = TPropertyEditor::CurrentListing();
    if (!l) return nullptr;
    for (TEEEintrag* e : l->Entries)
      for (QLineEdit* edit : e->findChildren<QLineEdit*>())
        if (edit->isVisible() && edit->isEnabled() && !edit->isReadOnly()) return edit;
    return nullptr;
  }
  // Return, then the instrument is where it was, still the one selected,
  // and alone on the sheet.
  void ExpectReturnHarmless(TQXElement* e) {
    const QPointer<TQXElement> kept(e);
    const QPoint at = e->pos();
    const size_t count = CurrentSheet->ElementList.size();
    Key(XK_Return);
    Settle();
    ASSERT_TRUE(kept) << "removed";
    EXPECT_EQ(CurrentSheet->ElementList.size(), count) << "copied";
    EXPECT_EQ(e->pos(), at);
    EXPECT_EQ(TEditPanel::SelectionCount(), 1);
  }
  QWidget* Panel() const { return form->PanelProperties; }
  void ShowEditPage() {
    Click(form->TabBar->Tabs[1]);
    ASSERT_EQ(form->TabBar->ItemIndex, 1);
  }
  // One instrument of the class on the sheet, clicked: its listing shows.
  TQXElement* Place(const TElementClass& cls) {
    TQXElement* e = cls.ElemCreate ? cls.ElemCreate() : nullptr;
    if (!e) return nullptr;
    e->move(40, 40);
    e->show();
    Settle();
    Click(e, QPoint(std::min(10, e->width() / 2), std::min(10, e->height() / 2)));
    EXPECT_EQ(TEditPanel::SelectionCount(), 1);
    EXPECT_TRUE(Panel()->isVisible());
    return e;
  }
  static void Remove(TQXElement* e) {
    TEditPanel::SelectElements({e});
    TEditPanel::DeleteSelected();
    Settle();
  }
};

TEST_F(TabKeepsToItsPanel, EveryListing) {
  ShowEditPage();
  int walked = 0;
  for (const TElementClass& cls : TQXElement::Classes()) {
    SCOPED_TRACE(cls.SetName);
    TQXElement* e = Place(cls);
    if (!e) continue;
    QLineEdit* field = FirstField();
    ASSERT_TRUE(field) << "no field to type into";
    Click(field);
    ASSERT_EQ(QApplication::focusWidget(), field);
    ASSERT_NO_FATAL_FAILURE(WalkBothWays(Panel()));
    ASSERT_NO_FATAL_FAILURE(ExpectReturnHarmless(e));
    ++walked;
    Remove(e);
  }
  EXPECT_EQ(walked, static_cast<int>(TQXElement::Classes().size()));
}

TEST_F(TabKeepsToItsPanel, SubListingsWithTheirBackButton) {
  ShowEditPage();
  int walked = 0;
  for (const TElementClass& cls : TQXElement::Classes()) {
    TQXElement* e = Place(cls);
    if (!e) continue;
    TEEListing* main = TPropertyEditor::CurrentListing();
    ASSERT_TRUE(main);
    for (const auto& [opener, sub] : Openers(main)) {
      SCOPED_TRACE(cls.SetName + ", sub-listing of row " + std::to_string(walked));
      Click(opener);
      ASSERT_EQ(TPropertyEditor::CurrentSubListing(), sub);
      ASSERT_EQ(QApplication::focusWidget(), TPropertyEditor::BackButton());
      ASSERT_NO_FATAL_FAILURE(WalkBothWays(Panel()));
      ++walked;
      // A sub-listing opened from this one (an axis of the axis settings).
      for (const auto& [inner, innerSub] : Openers(sub)) {
        Click(inner);
        ASSERT_EQ(TPropertyEditor::CurrentSubListing(), innerSub);
        ASSERT_NO_FATAL_FAILURE(WalkBothWays(Panel()));
        ++walked;
        Click(TPropertyEditor::BackButton());
        ASSERT_EQ(TPropertyEditor::CurrentSubListing(), sub);
      }
      // Return goes back, or opens again the sub-listing whose arrow has
      // the focus after coming back from it.
      ASSERT_NO_FATAL_FAILURE(ExpectReturnHarmless(e));
      for (int i = 0; i < 3 && TPropertyEditor::CurrentSubListing(); ++i)
        Click(TPropertyEditor::BackButton());
      ASSERT_EQ(TPropertyEditor::CurrentSubListing(), nullptr);
    }
    Remove(e);
  }
  EXPECT_GE(walked, 8);
}

// Back from a sub-listing, by Return on "Zurück" or by a click on it, the
// keys stay in the panel: the focus is on the arrow that opened it, so
// Delete and the arrow keys reach no instrument and Tab goes on round.
TEST_F(TabKeepsToItsPanel, BackFromASubListingToItsArrow) {
  ShowEditPage();
  int back = 0;
  // Opens sub by its arrow, types where it takes typing, goes back.
  std::function<void(TRibbonButton*, TEESubListing*)> openAndBack = [&](TRibbonButton* opener,
                                                                        TEESubListing* sub) {
    Click(opener);
    ASSERT_EQ(TPropertyEditor::CurrentSubListing(), sub);
    for (const auto& [inner, innerSub] : Openers(sub)) {
      ASSERT_NO_FATAL_FAILURE(openAndBack(inner, innerSub));
      ASSERT_EQ(TPropertyEditor::CurrentSubListing(), sub);
    }
    QLineEdit* field = nullptr;
    for (TEEEintrag* e : sub->Entries)
      for (QLineEdit* edit : e->findChildren<QLineEdit*>())
        if (!field && edit->isVisible() && edit->isEnabled() && !edit->isReadOnly()) field = edit;
    if (field) {
      Click(field);
      Key(XK_End);
    }
    if (++back % 2) {
      for (int i = 0; QApplication::focusWidget() != TPropertyEditor::BackButton(); ++i) {
        ASSERT_LT(i, 60) << "Tab never reached the back button";
        Key(XK_Tab);
      }
      Key(XK_Return);
    } else {
      Click(TPropertyEditor::BackButton());
    }
    Settle();
    ASSERT_NE(TPropertyEditor::CurrentSubListing(), sub);
    EXPECT_EQ(QApplication::focusWidget(), opener) << FocusName().toStdString();
  };
  for (const TElementClass& cls : TQXElement::Classes()) {
    TQXElement* e = Place(cls);
    if (!e) continue;
    const QPointer<TQXElement> kept(e);
    TEEListing* main = TPropertyEditor::CurrentListing();
    ASSERT_TRUE(main);
    for (const auto& [opener, sub] : Openers(main)) {
      SCOPED_TRACE(cls.SetName + ", back " + std::to_string(back + 1));
      ASSERT_NO_FATAL_FAILURE(openAndBack(opener, sub));
      const QPoint at = e->pos();
      Key(XK_Delete);
      Key(XK_Right);
      Settle();
      ASSERT_TRUE(kept) << "removed";
      EXPECT_EQ(e->pos(), at) << "moved";
      Key(XK_Tab);
      EXPECT_TRUE(Panel()->isAncestorOf(QApplication::focusWidget())) << FocusName().toStdString();
    }
    Remove(e);
  }
  EXPECT_GE(back, 8);
}

// The background's listing, opened while an instrument is still selected:
// past its last row, Return must not remove that instrument.
TEST_F(TabKeepsToItsPanel, BackgroundListingWithAnInstrumentSelected) {
  ShowEditPage();
  TQXElement* e = Place(TQXElement::Classes().front());
  ASSERT_TRUE(e);
  Click(form->ButtonHintergrund);
  ASSERT_TRUE(Panel()->isVisible());
  ASSERT_EQ(TEditPanel::SelectionCount(), 1);
  TEEListing* l = TPropertyEditor::CurrentListing();
  ASSERT_TRUE(l);
  QLineEdit* last = nullptr;
  for (TEEEintrag* row : l->Entries)
    for (QLineEdit* edit : row->findChildren<QLineEdit*>())
      if (edit->isVisible() && edit->isEnabled()) last = edit;
  ASSERT_TRUE(last);
  Click(last);
  ASSERT_NO_FATAL_FAILURE(WalkBothWays(Panel()));
  Key(XK_Tab);
  ASSERT_NO_FATAL_FAILURE(ExpectReturnHarmless(e));
}

// From a clicked port box Tab goes to the box's "aktiv" first, then round
// the settings and the lists beside them; Return then deletes no port.
TEST_F(TabKeepsToItsPanel, InterfacePageOfEveryPortKind) {
  OpenInterfacePage();
  TInterfaceSheet* page = InterfaceSheet;
  const std::pair<const char*, TRibbonButton*> kinds[] = {
      {"serial", nullptr},
      {"udp", form->BitBtnUDP},
      {"url", form->BitBtnURL},
      {"tcp server", form->BitBtnTCPServ},
      {"tcp client", form->BitBtnTCPConn},
  };
  for (const auto& [name, add] : kinds) {
    SCOPED_TRACE(name);
    if (add) Click(add);
    TPortBox* box = add ? TPortBox::PortBoxList.back() : TPortBox::PortBoxList.front();
    Click(box, QPoint(box->width() / 2, 10));
    ASSERT_EQ(TPortBox::SelectedBox, box);
    const size_t ports = TPortBox::PortBoxList.size();
    Key(XK_Tab);
    EXPECT_EQ(QApplication::focusWidget(), page->Pages[static_cast<size_t>(box->Kind - 1)].Enabled)
        << FocusName().toStdString();
    // With the channel filter on, its range rows are stops too.
    Click(page->Pages[static_cast<size_t>(box->Kind - 1)].Filter, QPoint(8, 10));
    ASSERT_NO_FATAL_FAILURE(WalkBothWays(page));
    Key(XK_Return);
    Settle();
    EXPECT_EQ(TPortBox::PortBoxList.size(), ports) << "a port was deleted";
    EXPECT_EQ(TPortBox::SelectedBox, box);
  }
}

}  // namespace
}  // namespace qx::test
