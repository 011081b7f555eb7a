/*
 * Implements the property panel. One class-wide state, S, holds the host panel, the registered
 * listings, the current listing, the object being shown and the build or refresh cursor. A builder
 * calls Begin, which either creates a listing in build mode or puts an existing one into refresh
 * mode. In build mode each new row stacks itself into S.built at S.buildPosition; in refresh mode
 * Take walks the same rows through NextEntry. End then arranges the rows. ShowListing commits what
 * was typed for the previous object, places the panel, hides every other listing and refreshes the
 * chosen one from the shown object. Sub-listings cover the box above a shared back bar, and
 * BackClick leaves them. EEInit must run before any listing is created.
 */
#include "editing/uPropertyEditor.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>
#include <map>
#include <stdexcept>

#include "editing/uQXControls.h"
#include "editing/uSheet.h"
#include "editing/uSheetBckgnd.h"
#include "foundation/drawing/uGraphicsUtilQt.h"
#include "widgets/uDialogs.h"
#include "widgets/uFocusHandOver.h"
#include "widgets/uLangStrings.h"
#include "widgets/uRibbonButton.h"

namespace qx {

namespace {

constexpr int kPanelWidth = 400;
constexpr int kRowWidth = 380;
constexpr int kRowHeight = 40;
constexpr int kBackBarHeight = 40;
constexpr TColor kBoxColor = 0xF0F0F0;
// Only main listings count toward this limit, because CreateSubListing never calls
// RegisterListing.
constexpr size_t kMaxListings = 100;

// Without autoFill the palette's Window colour is not painted behind the widget.
void FillColor(QWidget* w, TColor c) {
  w->setAutoFillBackground(true);
  QPalette pal = w->palette();
  pal.setColor(QPalette::Window, ColorToQColor(c));
  w->setPalette(pal);
}

// Keeps the boxes and the back bar fitted to the panel.
class TPanelWatcher final : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* event) override;
};

// The panel's class-level state; EEInit starts it afresh.
struct TEEState {
  // The listings are QObject children of this panel, and their boxes and the back bar are its
  // child widgets.
  QPointer<QWidget> panel;
  std::function<void()> fitPanel;
  QPointer<TPanelWatcher> watcher;
  // The listing whose rows RefreshRows, CommitPending and NextEntry work on; both Begin functions
  // and RegisterListing set it.
  QPointer<TEEListing> current;
  // The object the setters are bound to; ForgetObject clears it while that object is being
  // destroyed.
  TFLObject* shown = nullptr;
  // The listing that new rows join, and the y at which the next row is placed in its content.
  QPointer<TEEListing> built;
  int buildPosition = 0;
  TListingMode mode = TListingMode::Build;
  // Refresh cursor into current->Entries; NextEntry advances it by one per row.
  int entryIndex = 0;
  // One saved level for EnterListing and LeaveListing.
  QPointer<TEEListing> saved;
  int savedEntryIndex = 0;
  QPointer<TEESubListing> currentSub;
  QPointer<TFramePanel> backBar;
  QPointer<TRibbonButton> backButton;
  int32_t propIndex = 0;
  std::vector<TEEListing*> registry;
  // Keyed by dynamic type; a QPointer reads null once its listing is deleted.
  std::map<std::type_index, QPointer<TEEListing>> classes;
  // Builders of the listings not built yet.
  std::map<std::type_index, std::function<void()>> pending;
  bool atLeft = false;
};

// EEFree resets this by assigning a fresh TEEState.
TEEState S;

// Where the listings lie: the panel's contents, which leave out what the
// window lays over the panel's edge (the bar of Full window and Full
// screen over its top).
QRect ListingArea() {
  return S.panel ? S.panel->contentsRect() : QRect();
}

QRect SubBoxRect() {
  const QRect a = ListingArea();
  // The sub box ends one pixel into the back bar. For example, with a 600-pixel-high area the sub
  // box is 561 pixels high, so bottom() is y+560, and the bar spans y+560 to y+599.
  return QRect(a.x(), a.y(), a.width(), std::max(0, a.height() - (kBackBarHeight - 1)));
}

QRect BackBarRect() {
  const QRect a = ListingArea();
  return QRect(a.x(), SubBoxRect().bottom(), a.width(), kBackBarHeight);
}

// The listings are the panel's QObject children (see the TEEListing constructor), so each one's
// box is found here. Sub-listings get the shorter rectangle above the back bar.
void FitToPanel() {
  if (!S.panel) return;
  for (QObject* o : S.panel->children()) {
    auto* l = qobject_cast<TEEListing*>(o);
    if (!l || !l->Box) continue;
    l->Box->setGeometry(qobject_cast<TEESubListing*>(l) ? SubBoxRect() : ListingArea());
  }
  if (S.backBar) S.backBar->setGeometry(BackBarRect());
}

bool TPanelWatcher::eventFilter(QObject* watched, QEvent* event) {
  if (watched == S.panel &&
      (event->type() == QEvent::Resize || event->type() == QEvent::ContentsRectChange))
    FitToPanel();
  // Returning false lets the panel still handle the resize itself.
  return false;
}

// The pixel widths the rows give their captions and check boxes are those
// of another toolkit's font; here a text that does not fit widens its control
// up to the next control to its right (or the row's edge), never below the
// width it was made with.
void FitTexts(TEEEintrag* row) {
  // Only the row's own controls are measured; widgets nested inside them are ignored.
  const QList<QWidget*> controls = row->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
  for (QWidget* c : controls) {
    int need = 0;
    if (auto* l = qobject_cast<QLabel*>(c)) {
      if (l->wordWrap() || l->text().isEmpty()) continue;
      int widest = 0;
      for (const QString& line : l->text().split('\n'))
        widest = std::max(widest, l->fontMetrics().horizontalAdvance(line));
      // The label's frame and margins are added to the widest line. For example, widest 100, width
      // 90, contents width 86 and margin 0 give a need of 104.
      need = widest + l->width() - l->contentsRect().width() + 2 * l->margin();
    } else if (auto* b = qobject_cast<QCheckBox*>(c)) {
      if (b->text().isEmpty()) continue;
      need = b->sizeHint().width();
    } else {
      continue;
    }
    // The width is stored on the first fit, so later refresh runs can widen a control but never
    // shrink it below that width.
    QVariant base = c->property("qxBaseWidth");
    if (!base.isValid()) {
      base = c->width();
      c->setProperty("qxBaseWidth", base);
    }
    int limit = row->width();
    for (QWidget* o : controls) {
      if (o == c || o->isHidden() || o->x() <= c->x()) continue;
      // Only controls to the right that overlap vertically limit the width.
      const bool sideBySide = o->y() < c->y() + c->height() && c->y() < o->y() + o->height();
      if (sideBySide) limit = std::min(limit, o->x() - 2);
    }
    // For example, base 80, need 150, x 10 and a neighbour at x 120 give a limit of 118, so the
    // width is max(80, min(150, 108)) = 108.
    const int width = std::max(base.toInt(), std::min(need, limit - c->x()));
    if (width != c->width()) c->resize(width, c->height());
  }
}

void RefreshRows(TEEListing* listing) {
  if (!listing || !S.shown) return;
  for (TEEEintrag* e : listing->Entries) {
    if (!S.shown) return;  // a setter may have let the object go
    // Texts are measured after Refresh, so anything Refresh set is fitted.
    e->Refresh(*S.shown);
    FitTexts(e);
    // A value longer than its edit shows its start, as one reads it.
    for (QLineEdit* edit : e->findChildren<QLineEdit*>())
      if (!edit->hasFocus()) edit->setCursorPosition(0);
  }
}

void CommitRows(TEEListing* listing) {
  if (!listing) return;
  for (TEEEintrag* e : listing->Entries) e->Commit();
}

void HideSubsOf(TEEListing* listing) {
  if (!listing) return;
  // Only the boxes are hidden; the back bar is left as it is.
  for (TEESubListing* sub : listing->SubListings) sub->Box->hide();
}

}  // namespace

// ---- panel ------------------------------------------------------------------

void TPropertyEditor::EEInit(QWidget* panel, std::function<void()> fitPanel) {
  // Clearing first means a second EEInit drops the old watcher and all state.
  EEFree();
  S.panel = panel;
  S.fitPanel = std::move(fitPanel);
  if (panel) {
    S.watcher = new TPanelWatcher(panel);
    panel->installEventFilter(S.watcher);
  }
}

void TPropertyEditor::EEFree() {
  // The listings and boxes are children of the panel and are not deleted here; only the references
  // to them are dropped. The QPointer reads null if the panel already destroyed the watcher.
  delete S.watcher.data();
  S = TEEState();
}

void TPropertyEditor::ShowListing(TEEListing* listing, TFLObject* element) {
  if (!listing) {
    Dialogs().Warning(S.panel, Tr("upropertyeditor.seenolist",
                                  "EEList nicht initialisiert! Fehlender Aufruf von EEInit in "
                                  "uInit?"));
    return;
  }
  if (!S.panel) return;
  // What was typed for the object shown so far belongs to that object.
  if (S.panel->isVisible()) CommitPending();
  // The panel is moved before it is shown, so it does not appear at its old side first.
  PlacePanel(element);
  S.panel->show();
  S.panel->raise();
  // This is set only after CommitPending, so edits typed for the previous object go to that object
  // and not to the new one.
  S.shown = element;
  // Every other listing goes, not only the last current one: a refresh run
  // after a language change leaves another listing current than the shown.
  for (TEEListing* l : S.registry) {
    if (l == listing) continue;
    l->Box->hide();
    HideSubsOf(l);
  }
  if (S.current && S.current != listing) {
    S.current->Box->hide();
    TEESubListing::HideAll();
  }
  S.current = listing;
  // Runs after current has changed, so the new listing's sub-listings and the back bar are hidden.
  TEESubListing::HideAll();
  RefreshRows(listing);
  listing->Box->show();
  listing->Box->raise();
}

void TPropertyEditor::ShowElement(TQXElement& element) {
  ShowListing(ListingOf(element), &element);
}

void TPropertyEditor::ShowBackground(TSheetBckgnd& background) {
  ShowListing(ListingOf(background), &background);
}

void TPropertyEditor::HideListing() {
  if (!S.panel || S.panel->isHidden()) return;
  CommitPending();
  // A row's focus goes back to the sheet through the focus keeper, not on
  // along the tab chain.
  S.panel->hide();
}

void TPropertyEditor::RefreshListing() {
  // A hidden panel is not refreshed; ShowListing refreshes it when it is shown again.
  if (!S.panel || !S.panel->isVisible() || !S.current) return;
  RefreshRows(S.current);
}

void TPropertyEditor::ArrangeListing() {
  if (S.current) S.current->Arrange();
}

// The panel moves to the left when the element lies past the left panel's width and reaches under
// the right one. For example, with a client width of 1200, an element at x 900 and width 200 gives
// 900 > 400 and 1100 > 800, so the panel goes left.
void TPropertyEditor::PlacePanel(TFLObject* element) {
  if (!S.panel) return;
  QWidget* window = S.panel->parentWidget();
  const int clientWidth = window ? window->width() : S.panel->width();
  bool left = false;
  if (auto* e = dynamic_cast<TQXElement*>(element)) {
    left = e->x() > kPanelWidth && e->x() + e->width() > clientWidth - kPanelWidth;
  }
  S.atLeft = left;
  S.panel->setGeometry(left ? 0 : clientWidth - kPanelWidth, S.panel->y(), kPanelWidth,
                       S.panel->height());
  // fitPanel runs after the geometry is set, so it works on the new place.
  if (S.fitPanel) S.fitPanel();
}

void TPropertyEditor::LangUpdate() {
  if (S.backButton)
    S.backButton->SetCaption(Tr("upropertyeditor.seeback",
                                "Zur\xC3\xBC"
                                "ck"));
}

// Does nothing while no object is shown. Sub-listings are committed only while their box is
// visible.
void TPropertyEditor::CommitPending() {
  if (!S.shown) return;
  CommitRows(S.current);
  if (S.current) {
    for (TEESubListing* sub : S.current->SubListings) {
      if (!sub->Box->isHidden()) CommitRows(sub);
    }
  }
}

void TPropertyEditor::ForgetElement(TQXElement* element) {
  if (element) ForgetObject(element);
}

void TPropertyEditor::ForgetObject(TFLObject* object) {
  // Only the shown object is forgotten. The panel is hidden without CommitPending, so nothing is
  // applied to the object that is going.
  if (!object || S.shown != object) return;
  S.shown = nullptr;
  if (!S.panel) return;
  S.panel->hide();
}

TQXElement* TPropertyEditor::ShownElement() {
  return dynamic_cast<TQXElement*>(S.shown);
}
TFLObject* TPropertyEditor::ShownObject() {
  return S.shown;
}
TEEListing* TPropertyEditor::CurrentListing() {
  return S.current;
}
TEESubListing* TPropertyEditor::CurrentSubListing() {
  return S.currentSub;
}
QWidget* TPropertyEditor::Panel() {
  return S.panel;
}
bool TPropertyEditor::PanelVisible() {
  return S.panel && S.panel->isVisible();
}
bool TPropertyEditor::PanelAtLeft() {
  return S.atLeft;
}
TListingMode TPropertyEditor::ListingMode() {
  return S.mode;
}
// Returned by reference so that rows can write it before an accessor call.
int32_t& TPropertyEditor::PropIndex() {
  return S.propIndex;
}
TRibbonButton* TPropertyEditor::BackButton() {
  return S.backButton;
}
QWidget* TPropertyEditor::BackBar() {
  return S.backBar;
}
const std::vector<TEEListing*>& TPropertyEditor::ListingRegistry() {
  return S.registry;
}

// Looked up by the object's dynamic type. The pending builder is moved out and erased before it
// runs, so it runs once even if it calls ListingOf itself. The result is null if the builder bound
// no listing.
TEEListing* TPropertyEditor::ListingOf(const TFLObject& object) {
  const std::type_index type(typeid(object));
  if (const auto waiting = S.pending.find(type); waiting != S.pending.end()) {
    const std::function<void()> build = std::move(waiting->second);
    S.pending.erase(waiting);
    build();
  }
  const auto it = S.classes.find(type);
  return it == S.classes.end() ? nullptr : it->second.data();
}

// ---- frame panel ----------------------------------------------------------

TFramePanel::TFramePanel(QWidget* parent) : QWidget(parent) {}

void TFramePanel::SetColor(TColor color) {
  color_ = color;
  update();
}

// The double frame is a grey outer rectangle with a white line one pixel inside it.
void TFramePanel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const int w = width(), h = height();
  p.fillRect(rect(), ColorToQColor(color_));
  p.setPen(ColorToQColor(0xB3ADAB));
  p.drawRect(0, 0, w - 1, h - 1);
  p.setPen(ColorToQColor(0xFFFFFF));
  const QPoint pts[] = {{1, 1}, {1, h - 2}, {w - 2, h - 2}, {w - 2, 1}, {1, 1}};
  p.drawPolyline(pts, 5);
}

// ---- listings ---------------------------------------------------------------

TEEListing::TEEListing() : QObject(S.panel.data()) {}

// Rows and boxes belong to the panel and go with it.
TEEListing::~TEEListing() = default;

// The content keeps a fixed width and its own height (setWidgetResizable false), so the rows'
// total height sets the scroll range.
void TEEListing::MakeBox(QWidget* panel, bool sub) {
  Box = new QScrollArea(panel);
  Box->setFrameShape(QFrame::NoFrame);
  Box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Box->setFocusPolicy(Qt::ClickFocus);  // takes the focus, but no tab stop
  Box->setWidgetResizable(false);
  FillColor(Box, kBoxColor);
  FillColor(Box->viewport(), kBoxColor);
  Content = new QWidget;
  Content->resize(kRowWidth, 0);
  FillColor(Content, kBoxColor);
  Box->setWidget(Content);
  if (sub) {
    Box->setGeometry(SubBoxRect());
    // The rows underneath take no keys while it is shown.
    SetCoversSiblings(Box);
  } else {
    Box->setGeometry(ListingArea());
  }
  // The box stays hidden until ShowListing or ShowSubListing shows it.
  Box->hide();
}

// Throws if EEInit has not run. Otherwise it leaves build mode on, with the new listing receiving
// rows from y 0 and made current.
TEEListing* TEEListing::Create() {
  if (!S.panel) throw std::logic_error("TEEListing::Create: EEInit has not run");
  auto* l = new TEEListing();
  l->MakeBox(S.panel, false);
  S.mode = TListingMode::Build;
  S.built = l;
  S.buildPosition = 0;
  RegisterListing(l);
  return l;
}

// S.built is left untouched; Take takes its rows from S.current instead.
void TEEListing::BeginRefresh(TEEListing* listing) {
  S.entryIndex = 0;
  S.mode = TListingMode::Refresh;
  S.current = listing;
}

// Returns null past the end, which CheckKind turns into a logic_error.
TEEEintrag* TEEListing::NextEntry() {
  TEEListing* l = S.current;
  if (!l || S.entryIndex < 0 || S.entryIndex >= static_cast<int>(l->Entries.size())) return nullptr;
  return l->Entries[static_cast<size_t>(S.entryIndex++)];
}

// For example, rows of height 40, 80 (hidden) and 40 are placed at y 0 and y 40, and the content
// becomes 80 high.
void TEEListing::Arrange() {
  int y = 0;
  for (TEEEintrag* e : Entries) {
    if (e->isHidden()) continue;
    e->move(0, y);
    y += e->height();
  }
  Content->resize(kRowWidth, y);
}

void TEEListing::EnableEntries(bool flag) {
  // With fewer than three rows nothing changes.
  for (size_t i = 2; i < Entries.size(); ++i) Entries[i]->setEnabled(flag);
}

void TEEListing::RegisterListing(TEEListing* listing) {
  if (S.registry.size() >= kMaxListings)
    throw std::logic_error("TEEListing::RegisterListing: more than 100 listings");
  S.registry.push_back(listing);
  S.current = listing;
}

// The QPointer is null before the first build, and again if the listing was deleted, which causes
// a rebuild.
void TEEListing::Begin(QPointer<TEEListing>& var) {
  if (!var)
    var = Create();
  else
    BeginRefresh(var);
}

// The box is also hidden after a refresh run, so a listing that was shown must be shown again
// through ShowListing.
void TEEListing::End(TEEListing* listing) {
  if (!listing) return;
  listing->Box->hide();
  listing->Arrange();
}

void TEEListing::BindType(std::type_index type, TEEListing* listing) {
  // A second call for the same type replaces the earlier listing.
  S.classes[type] = listing;
}

// An already built, still living listing is refreshed at once by build. Otherwise build waits in
// pending, replacing any earlier builder for the type.
void TEEListing::BuildOnFirstUse(std::type_index type, std::function<void()> build) {
  const auto it = S.classes.find(type);
  if (it != S.classes.end() && it->second) {
    build();
    return;
  }
  // Building every class's rows at start-up took a third of it.
  S.pending[type] = std::move(build);
}

// ---- sub-listings -----------------------------------------------------------

TEESubListing* TEESubListing::Create() {
  // Returns null after a warning; callers get no listing.
  Dialogs().Warning(S.panel,
                    "Internal Error: TEESubListing.Create: Inherited Constructor not "
                    "suitable for SubListings");
  return nullptr;
}

// Throws without a panel. The back bar and its button are made once and shared by every
// sub-listing.
TEESubListing* TEESubListing::CreateSubListing(TEEListing* parentListing, TEEListing* backTarget) {
  if (!S.panel) throw std::logic_error("TEESubListing::CreateSubListing: EEInit has not run");
  auto* sub = new TEESubListing();
  sub->ParentListing = parentListing;
  sub->BackTarget = backTarget;
  if (parentListing) parentListing->SubListings.push_back(sub);
  sub->MakeBox(S.panel, true);
  if (!S.backBar) {
    S.backBar = new TFramePanel(S.panel);
    S.backBar->SetColor(0xE4E4E4);
    S.backBar->setGeometry(BackBarRect());
    S.backBar->hide();
    S.backButton = new TRibbonButton(S.backBar);
    S.backButton->setGeometry(5, 5, 100, 30);
    S.backButton->SetPicture(EEArrowPicture(false));
    S.backButton->SetPicTop(3);
    // It takes the focus when a sub-listing opens, so the focus keeper must
    // let it, unlike the ribbon's buttons.
    SetUserFocusOnly(S.backButton, false);
    // Gives the new button its caption at once, in the current language.
    TPropertyEditor::LangUpdate();
    QObject::connect(S.backButton, &TRibbonButton::clicked, S.backButton, [] { BackClick(); });
  }
  // From here on, new rows join the sub-listing.
  S.mode = TListingMode::Build;
  S.built = sub;
  S.buildPosition = 0;
  return sub;
}

// Only one level is saved, so each EnterListing must be followed by LeaveListing before the next
// one.
void TEESubListing::EnterListing(TEESubListing* sub) {
  S.saved = S.current;
  S.savedEntryIndex = S.entryIndex;
  S.current = sub;
  S.entryIndex = 0;
}

void TEESubListing::LeaveListing() {
  S.current = S.saved;
  S.entryIndex = S.savedEntryIndex;
}

void TEESubListing::ShowSubListing(TEESubListing* sub, QWidget* opener) {
  if (!sub) return;
  sub->Opener = opener;
  // Leaving the rows underneath applies what was typed there.
  TPropertyEditor::CommitPending();
  RefreshRows(sub);
  // A refresh may have changed row heights (the value table fills the box).
  sub->Arrange();
  sub->Box->show();
  sub->Box->raise();
  if (S.backBar) {
    S.backBar->show();
    S.backBar->raise();
  }
  // Focus out of the rows underneath: what was typed there is applied.
  if (S.backButton) S.backButton->setFocus();
  // BackClick acts on this sub-listing.
  S.currentSub = sub;
}

void TEESubListing::HideAll() {
  // Returns early when the current listing has no sub-listings, leaving the back bar as it is.
  if (!S.current || S.current->SubListings.empty()) return;
  HideSubsOf(S.current);
  if (S.backBar) S.backBar->hide();
  S.currentSub = nullptr;
}

// The sub-listing's rows are committed before its box is hidden. Its BackTarget becomes current
// only if it is one of the parent's sub-listings; otherwise the bar is hidden and no sub-listing
// is current.
void TEESubListing::BackClick() {
  TEESubListing* sub = S.currentSub;
  if (!sub) return;
  if (S.shown) CommitRows(sub);
  sub->Box->hide();
  TEESubListing* back = nullptr;
  if (sub->ParentListing) {
    for (TEESubListing* s : sub->ParentListing->SubListings) {
      if (s == sub->BackTarget) back = s;
    }
  }
  if (back) {
    S.currentSub = back;
  } else {
    if (S.backBar) S.backBar->hide();
    S.currentSub = nullptr;
  }
  // This refreshes the main listing's rows from the shown object.
  TPropertyEditor::RefreshListing();
  // The keys stay in the panel: left to itself, the focus would fall to the
  // sheet, where Delete removes the instrument.
  if (QWidget* opener = sub->Opener; opener && opener->isVisible() && opener->isEnabled())
    opener->setFocus(Qt::OtherFocusReason);
}

// Every call enters the sub-listing, so it must be paired with End, which calls LeaveListing.
void TEESubListing::Begin(QPointer<TEESubListing>& var, TEEListing* parent,
                          TEEListing* backTarget) {
  if (!var)
    var = CreateSubListing(parent, backTarget);
  else
    BeginRefresh(var);
  EnterListing(var);
}

// ---- rows -------------------------------------------------------------------

TEEEintrag::TEEEintrag() : QWidget(S.built ? S.built->Content : nullptr) {
  if (!S.built) throw std::logic_error("TEEEintrag: no listing is being built");
  Listing = S.built;
  Listing->Entries.push_back(this);
  setGeometry(0, S.buildPosition, kRowWidth, kRowHeight);
  S.buildPosition += kRowHeight;
  QWidget* content = Listing->Content;
  content->resize(kRowWidth, std::max(content->height(), S.buildPosition));
  show();
}

void TEEEintrag::SetPropIndex() const {
  // Rows without an index leave PropIndex as it is.
  if (HasIndex) S.propIndex = Index;
}

// buildPosition moves only for the last row of the listing being built; other rows are placed
// again by Arrange. For example, a last row at y 80 grown from 40 to 100 moves buildPosition from
// 120 to 180.
void TEEEintrag::SetRowHeight(int height) {
  const int old = this->height();
  resize(kRowWidth, height);
  if (S.mode == TListingMode::Build && S.built == Listing && Listing->Entries.back() == this) {
    S.buildPosition += height - old;
    Listing->Content->resize(kRowWidth, S.buildPosition);
  }
}

void TEEEintrag::CheckKind(TEEEintrag* row, const std::type_info& kind) {
  if (!row) throw std::logic_error("listing refresh: more rows than the listing was built with");
  // The dynamic type must match exactly; a subclass of R also fails.
  if (typeid(*row) != kind)
    throw std::logic_error("listing refresh: a row of another kind than at build time");
}

// ---- shared parts -----------------------------------------------------------

TEESwatch::TEESwatch(QWidget* parent) : QWidget(parent) {
  setCursor(Qt::PointingHandCursor);
}

void TEESwatch::SetFill(TColor color) {
  fill_ = color;
  update();
}

void TEESwatch::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setPen(ColorToQColor(0xB4B4B4));
  p.setBrush(ColorToQColor(fill_));
  p.drawRect(0, 0, width() - 1, height() - 1);
}

void TEESwatch::mousePressEvent(QMouseEvent* event) {
  // Fires on press, for the left button only.
  if (event->button() == Qt::LeftButton) emit clicked();
}

// The arrow is drawn pointing right and mirrored at x = 24 for left; for example, the tip (20,12)
// becomes (4,12).
QImage EEArrowPicture(bool right) {
  QImage img(24, 24, QImage::Format_ARGB32);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0x50, 0x50, 0x50));
  QPolygon arrow({{4, 10}, {12, 10}, {12, 5}, {20, 12}, {12, 19}, {12, 14}, {4, 14}});
  if (!right) {
    for (QPoint& pt : arrow) pt.setX(24 - pt.x());
  }
  p.drawPolygon(arrow);
  return img;
}

// The button takes the right arrow, offset 3 pixels from the left and 2 from the top.
TRibbonButton* EEArrowButton(QWidget* row, int x, int y) {
  auto* b = new TRibbonButton(row);
  b->setGeometry(x, y, 28, 28);
  b->SetPicture(EEArrowPicture(true));
  b->SetPicLeft(3);
  b->SetPicTop(2);
  // Back from its sub-listing the focus returns here.
  SetUserFocusOnly(b, false);
  return b;
}

}  // namespace qx
