#include "editing/uSheet.h"

#include <QElapsedTimer>
#include <QPainter>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>
#include <deque>
#include <memory>

#include "editing/uChannelTable.h"
#include "editing/uEditPanel.h"
#include "editing/uPropertyEditor.h"
#include "editing/uQXControls.h"
#include "editing/uSheetBckgnd.h"
#include "editing/uSheetTabs.h"
#include "foundation/drawing/uGraphicsUtilQt.h"
#include "widgets/uFocusHandOver.h"

namespace qx {

std::vector<TSheet*> SheetList;
TSheet* CurrentSheet = nullptr;
bool FirstSheetPending = false;
bool EditMode = false;
TSheetTabs* SheetTabs = nullptr;
QWidget* TSheet::RunPage = nullptr;

// The scrolled area of a sheet: paints the background colour and picture.
class TSheetCanvas final : public QWidget {
 public:
  TSheetCanvas(QWidget* parent, TSheetBckgnd& background)
      : QWidget(parent), background_(background) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    if (TEditPanel::RenderingSnapshots()) return;
    QPainter p(this);
    p.fillRect(rect(), ColorToQColor(background_.RunColor));
    const QImage& bmp = background_.Bitmap;
    if (!bmp.isNull()) {
      const int w = std::min(bmp.width(), width());
      const int h = std::min(bmp.height(), height());
      p.drawImage(QPoint(0, 0), bmp, QRect(0, 0, w, h));
    }
    background_.PaintProblem(p);
  }

 private:
  TSheetBckgnd& background_;
};

namespace {

std::vector<QPointer<QWidget>> gCoveringPanels;
// Deleted sheets whose widgets are still being freed.
std::vector<QPointer<TSheet>> gRetired;

// Places the sheets again when a covering panel comes, goes or moves.
class TCoverWatcher final : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject*, QEvent* event) override {
    switch (event->type()) {
      case QEvent::Show:
      case QEvent::Hide:
      case QEvent::Move:
      case QEvent::Resize:
        TSheet::PlaceAll();
        break;
      default:
        break;
    }
    return false;
  }
};

// The sheet row of the run page: all of it but the tab strip's 21 pixels,
// and left of a panel that lies over its right edge.
QRect SheetRect(const QWidget* runPage) {
  if (!runPage) return QRect(0, 0, 0, 0);
  QRect r(0, 0, runPage->width(), std::max(0, runPage->height() - 21));
  for (const QPointer<QWidget>& panel : gCoveringPanels) {
    if (!panel || panel->isHidden()) continue;
    const QRect c(runPage->mapFromGlobal(panel->mapToGlobal(QPoint(0, 0))), panel->size());
    if (c.intersects(r) && c.left() > r.left() && c.right() >= r.right()) r.setRight(c.left() - 1);
  }
  return r;
}

// The instrument at the head of the canvas's children: freed in that order,
// each leaves the list at its head and the next is found at once.
QObject* FirstElementOn(const QWidget* canvas) {
  for (QObject* c : canvas->children())
    if (qobject_cast<TQXElement*>(c)) return c;
  return nullptr;
}

}  // namespace

QSize SheetExtent(QSize content, QSize view, QSize bars) {
  bool h = content.width() > view.width();
  bool v = content.height() > view.height();
  // A scroll bar takes its room from the other direction, which may then
  // need a bar of its own.
  if (h && !v) v = content.height() > view.height() - bars.height();
  if (v && !h) h = content.width() > view.width() - bars.width();
  const QSize shown(view.width() - (v ? bars.width() : 0), view.height() - (h ? bars.height() : 0));
  return content.expandedTo(shown);
}

TSheet::TSheet(QWidget* runPage) : QScrollArea(runPage) {
  setFrameShape(QFrame::NoFrame);
  setWidgetResizable(false);
  Background = std::make_unique<TSheetBckgnd>(this);
  canvas_ = new TSheetCanvas(nullptr, *Background);
  setWidget(canvas_);
  EditPanel = new TEditPanel(canvas_, Background.get());
  setGeometry(SheetRect(runPage));
  hide();
  SheetList.push_back(this);
}

TSheet::~TSheet() {
  Clear();
  // Those retired with the sheet and not freed yet go before the holder of
  // their parts: each frees its own parts.
  while (QObject* retired = FirstElementOn(canvas_)) delete retired;
  std::erase(SheetList, this);
  if (CurrentSheet == this) CurrentSheet = SheetList.empty() ? nullptr : SheetList.front();
}

QWidget* TSheet::Canvas() const {
  return canvas_;
}

// The toolkit walks every widget of the window, hidden or not, before each
// rendering of a sheet and each hiding of one: a chart's ten or eleven
// hidden inputs would be most of what it walks. Held in one widget of the
// sheet's own, not each a window: the toolkit sends every window a message
// of its own on a change of language.
QWidget* TSheet::PartsHolder() {
  if (!partsHolder_) partsHolder_ = std::make_unique<QWidget>();
  return partsHolder_.get();
}

void TSheet::UpdateExtent() {
  if (InLoad()) return;  // once at the end of the load
  QSize content(0, 0);
  for (const QWidget* w : canvas_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (w == EditPanel) continue;
    content = content.expandedTo(QSize(w->x() + w->width(), w->y() + w->height()));
  }
  // From the room without scroll bars, not the viewport as it stands: a
  // canvas fitted to a viewport narrowed by bars keeps them after the
  // elements that needed them are gone.
  const QSize extent = SheetExtent(
      content, maximumViewportSize(),
      QSize(verticalScrollBar()->sizeHint().width(), horizontalScrollBar()->sizeHint().height()));
  if (canvas_->size() != extent) canvas_->resize(extent);
  if (EditPanel) EditPanel->setGeometry(canvas_->rect());
}

void TSheet::resizeEvent(QResizeEvent* event) {
  QScrollArea::resizeEvent(event);
  UpdateExtent();
}

void TSheet::Clear() {
  TQXElement::DestroyAll(std::vector<TQXElement*>(ElementList));
  // Sub-elements whose parent is elsewhere cannot exist; nothing stays.
  ElementList.clear();
  ContentChanged();
}

void TSheet::StackAsListed() {
  std::vector<const QObject*> listed, stacked;
  for (const TQXElement* e : ElementList)
    if (!e->IsSubElement) listed.push_back(e);
  for (const QObject* o : canvas_->children()) {
    auto* e = qobject_cast<const TQXElement*>(o);
    if (e && !e->IsSubElement) stacked.push_back(e);
  }
  // A load makes them in list order: ten thousand raises, each with its
  // search and repaint, would change nothing.
  if (stacked == listed) return;
  for (TQXElement* e : ElementList)
    if (!e->IsSubElement) e->raise();
}

void TSheet::AddElement(TQXElement* element) {
  ElementList.push_back(element);
  element->Sheet = this;
  ContentChanged();
}

void TSheet::RemoveElement(TQXElement* element) {
  std::erase(ElementList, element);
  if (element->Sheet == this) element->Sheet = nullptr;
  ContentChanged();
}

void TSheet::ContentChanged() {
  if (InLoad()) return;  // once at the end
  if (ChannelTable) ChannelTable->ProjectChanged();
}

const std::string& TSheet::GetName() const {
  static const std::string none;
  const auto it = std::find(SheetList.begin(), SheetList.end(), this);
  if (!SheetTabs || it == SheetList.end()) return none;
  return SheetTabs->GetTabName(static_cast<int>(it - SheetList.begin()));
}

void TSheet::SetName(std::string name) {
  const auto it = std::find(SheetList.begin(), SheetList.end(), this);
  if (!SheetTabs || it == SheetList.end()) return;
  SheetTabs->SetTabName(static_cast<int>(it - SheetList.begin()), std::move(name));
}

// ---- program-wide ------------------------------------------------------------

void TSheet::Init(QWidget* runPage) {
  RunPage = runPage;
  auto* sheet = new TSheet(runPage);
  CurrentSheet = sheet;
  sheet->show();
  FirstSheetPending = true;
}

void TSheet::SheetChange() {
  if (!SheetTabs) return;
  const int index = SheetTabs->ActiveIndex;
  if (index < 0 || index >= static_cast<int>(SheetList.size())) return;
  TPropertyEditor::HideListing();
  TEditPanel::ClearSelection();
  TSheet* old = CurrentSheet;
  CurrentSheet = SheetList[static_cast<size_t>(index)];
  CurrentSheet->setGeometry(SheetRect(RunPage));
  CurrentSheet->show();
  if (old && old != CurrentSheet) {
    LeaveBeforeHiding(old, InLoad() ? nullptr : CurrentSheet);
    old->hide();
  }
  CurrentSheet->EditPanel->UpdateFrames();
  // Hiding the old sheet sent the focus on to the next control (a ribbon
  // button), where the edit keys such as Ctrl+V do nothing. Not during a
  // load: its progress page holds the keys and would take them back.
  if (EditMode && !InLoad()) CurrentSheet->setFocus();
  SheetTabs->SetBarColor(EditMode ? CurrentSheet->Background->EditColor
                                  : CurrentSheet->Background->RunColor);
}

void TSheet::SheetNew() {
  auto* sheet = new TSheet(RunPage);
  sheet->hide();
}

namespace {

// Frees the sheets that have left the program, a batch of their
// instruments per pass of the event loop: thousands take a second or more
// to free, and the window answers meanwhile. One for all of them, so that a
// pass frees one batch however many sheets wait.
class TSheetFreer final : public QObject {
 public:
  TSheetFreer() {
    connect(&timer_, &QTimer::timeout, this, [this] { Step(); });
  }
  void Add(TSheet* sheet) {
    waiting_.emplace_back(sheet);
    if (!timer_.isActive()) timer_.start(0);
  }

 private:
  void Step() {
    // A project being read goes first: its load passes the event loop now
    // and then to paint its progress.
    if (TSheet::InLoad()) return;
    constexpr qint64 kBatchMs = 10;
    QElapsedTimer spent;
    spent.start();
    while (spent.elapsed() < kBatchMs) {
      if (waiting_.empty()) {
        timer_.stop();
        return;
      }
      TSheet* sheet = waiting_.front();
      if (!sheet) {
        waiting_.pop_front();  // freed otherwise already
        continue;
      }
      if (QObject* next = FirstElementOn(sheet->Canvas())) {
        delete next;
        continue;
      }
      waiting_.pop_front();
      sheet->deleteLater();
    }
  }
  std::deque<QPointer<TSheet>> waiting_;
  QTimer timer_;
};

std::unique_ptr<TSheetFreer> gFreer;

}  // namespace

void TSheet::SheetDelete(int index) {
  if (index < 0 || index >= static_cast<int>(SheetList.size())) return;
  TSheet* sheet = SheetList[static_cast<size_t>(index)];
  // Out of the program at once; its widgets are freed afterwards.
  std::erase(SheetList, sheet);
  if (CurrentSheet == sheet) CurrentSheet = SheetList.empty() ? nullptr : SheetList.front();
  sheet->hide();
  // Out of the window's area as well: a widget freed repaints where it lay,
  // hidden or not, and the window would be painted anew for nothing.
  sheet->setGeometry(0, 0, 0, 0);
  TQXElement::RetireAll(std::vector<TQXElement*>(sheet->ElementList));
  sheet->ElementList.clear();
  std::erase_if(gRetired, [](const QPointer<TSheet>& s) { return s.isNull(); });
  gRetired.emplace_back(sheet);
  if (!gFreer) gFreer = std::make_unique<TSheetFreer>();
  gFreer->Add(sheet);
}

void TSheet::SheetExchange(int i, int j) {
  const int n = static_cast<int>(SheetList.size());
  if (i < 0 || j < 0 || i >= n || j >= n) return;
  std::swap(SheetList[static_cast<size_t>(i)], SheetList[static_cast<size_t>(j)]);
}

int TSheet::IndexOfElement(const TQXElement* element) {
  for (size_t s = 0; s < SheetList.size(); ++s) {
    const auto& list = SheetList[s]->ElementList;
    if (std::find(list.begin(), list.end(), element) != list.end()) return static_cast<int>(s);
  }
  return -1;
}

int TSheet::ElementCount() {
  int n = 0;
  for (const TSheet* s : SheetList) n += static_cast<int>(s->ElementList.size());
  return n;
}

void TSheet::LangUpdate() {
  TQXElement::ForEach([](TQXElement& e) { e.Retranslate(); });
  // A text an instrument shows may have changed: the frames show it anew.
  if (EditMode)
    for (TSheet* s : SheetList) s->EditPanel->UpdateFrames();
}

void TSheet::EnterRunMode() {
  TEditPanel::SetEditMode(false);
  if (SheetTabs && CurrentSheet) SheetTabs->SetBarColor(CurrentSheet->Background->RunColor);
}

void TSheet::EnterEditMode() {
  TEditPanel::SetEditMode(true);
  for (TSheet* s : SheetList) s->EditPanel->UpdateFrames();
  if (CurrentSheet) CurrentSheet->setFocus();
  if (SheetTabs && CurrentSheet) SheetTabs->SetBarColor(CurrentSheet->Background->EditColor);
}

TFLSet& TSheet::InitFileSet(TFLSetList& sets) {
  auto b = sets.Define<TSheet>("QXSHEET", [] { return LoadSheetObject(); });
  b.String("name", &TSheet::GetName, &TSheet::SetName);
  b.String(
      "picFile", [](TSheet& s) { return s.Background->GetPicFile(); },
      [](TSheet& s, const std::string& v) { s.Background->SetPicFile(v); });
  b.Enum(
      "picMode", {"stretch", "fixWidth", "fixHeight", "orig"},
      [](TSheet& s) { return s.Background->GetPicMode(); },
      [](TSheet& s, int32_t v) { s.Background->SetPicMode(v); });
  b.Int(
      "picWidth", [](TSheet& s) { return s.Background->GetFixedWidth(); },
      [](TSheet& s, int32_t v) { s.Background->SetFixedWidth(v); });
  b.Int(
      "picHeight", [](TSheet& s) { return s.Background->GetFixedHeight(); },
      [](TSheet& s, int32_t v) { s.Background->SetFixedHeight(v); });
  b.Color(
      "bckColor", [](TSheet& s) { return s.Background->GetColor(); },
      [](TSheet& s, uint32_t v) {
        s.Background->SetColor(v);
        s.Background->SetEditColor(v);
      });
  return b.Set();
}

TFLObject* TSheet::LoadSheetObject() {
  if (FirstSheetPending) {
    FirstSheetPending = false;
    return CurrentSheet;
  }
  if (!SheetTabs) return nullptr;
  SheetTabs->NewTab();
  SheetTabs->SelectTab(SheetTabs->TabCount() - 1);
  CurrentSheet = SheetList.back();
  return CurrentSheet;
}

void TSheet::BindTabs(TSheetTabs& tabs) {
  SheetTabs = &tabs;
  tabs.OnChange = [](TSheetTabs*) { SheetChange(); };
  tabs.OnNewTab = [](TSheetTabs*) { SheetNew(); };
  tabs.OnTabDelete = [](TSheetTabs*, int index) { SheetDelete(index); };
  tabs.OnTabExchange = [](TSheetTabs*, int i, int j) { SheetExchange(i, j); };
}

void TSheet::ResetAll() {
  if (ChannelTable) ChannelTable->Hide();
  if (SheetList.empty()) return;
  // Every sheet leaves the program at once, a fresh one takes the first
  // one's place, and the old ones are freed a batch at a time while the
  // window answers, as a deleted sheet is: freeing a panel of thousands of
  // instruments took most of a second.
  auto* first = new TSheet(RunPage);
  while (SheetList.size() > 1) SheetDelete(0);
  if (SheetTabs) SheetTabs->Reset();
  CurrentSheet = first;
  first->setGeometry(SheetRect(RunPage));
  first->UpdateExtent();
  first->show();
  FirstSheetPending = true;
}

void TSheet::PlaceAll() {
  for (TSheet* s : SheetList) s->setGeometry(SheetRect(RunPage));
}

void TSheet::AddCoveringPanel(QWidget* panel) {
  if (!panel) return;
  gCoveringPanels.emplace_back(panel);
  panel->installEventFilter(new TCoverWatcher(panel));
  PlaceAll();
}

namespace {
int gLoadDepth = 0;
}  // namespace

void TSheet::BeginLoad() {
  ++gLoadDepth;
}

void TSheet::EndLoad() {
  if (gLoadDepth == 0 || --gLoadDepth > 0) return;
  for (TSheet* s : SheetList) {
    s->UpdateExtent();
    if (s->EditPanel) s->EditPanel->SettleAfterLoad();
  }
  ContentChanged();
}

bool TSheet::InLoad() {
  return gLoadDepth > 0;
}

void TSheet::FreeAll() {
  // Those still being freed go now, while everything they tell lives.
  for (const QPointer<TSheet>& s : gRetired) delete s.data();
  gRetired.clear();
  gFreer.reset();
  // Every element's threads told to end before the first sheet goes: they
  // end side by side, not a sheet's worth at a time while the rest run on.
  TQXElement::ForEach([](TQXElement& e) { e.PrepareDestroy(); });
  while (!SheetList.empty()) delete SheetList.back();
  CurrentSheet = nullptr;
  FirstSheetPending = false;
  SheetTabs = nullptr;
  RunPage = nullptr;
  gCoveringPanels.clear();
}

void TSheetsFormulaView::ForEachElement(const std::function<void(TFormulaElement&)>& visit) {
  TQXElement::ForEach([&visit](TQXElement& e) { visit(e); });
}

void TSheetsFormulaView::FillUpdateList() {
  TQXElement::FillUpdateList();
}

}  // namespace qx
