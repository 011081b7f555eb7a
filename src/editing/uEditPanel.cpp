#include "editing/uEditPanel.h"

#include <QAccessible>
#include <QChildEvent>
#include <QGraphicsEffect>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <algorithm>
#include <cstdint>
#include <iterator>
#include <memory>
#include <unordered_set>

#include "editing/uCopyPaste.h"
#include "editing/uPropertyEditor.h"
#include "editing/uQXControls.h"
#include "editing/uSheet.h"
#include "editing/uSheetBckgnd.h"
#include "foundation/drawing/uGraphicsUtilQt.h"
#include "widgets/uFocusHandOver.h"
#include "widgets/uWholeRepaint.h"

namespace qx {

// ---- rules --------------------------------------------------------------------

namespace {

int64_t FloorDiv(int64_t a, int64_t b) {
  const int64_t q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

}  // namespace

int32_t GridLineBefore(int32_t pos) {
  if (pos == 0) return 0;
  // Floor, not truncation: from -15 the next line is -20, not -10.
  return static_cast<int32_t>(
      std::max<int64_t>(FloorDiv(int64_t{pos} - 1, kEditGrid) * kEditGrid, INT32_MIN));
}

int32_t GridLineAfter(int32_t pos) {
  // Floor, not truncation: from -5 the next line is 0, not 10.
  return static_cast<int32_t>(FloorDiv(pos, kEditGrid) * kEditGrid + kEditGrid);
}

QPoint ArrowKeyTarget(QPoint pos, int key) {
  switch (key) {
    case Qt::Key_Left:
      return {GridLineBefore(pos.x()), pos.y()};
    case Qt::Key_Right:
      return {GridLineAfter(pos.x()), pos.y()};
    case Qt::Key_Up:
      return {pos.x(), GridLineBefore(pos.y())};
    case Qt::Key_Down:
      return {pos.x(), GridLineAfter(pos.y())};
    default:
      return pos;
  }
}

int32_t SnapTowardZero(int32_t pos) {
  return pos / kEditGrid * kEditGrid;
}

bool DragStarted(QPoint delta) {
  return std::abs(delta.x()) > kDragThreshold || std::abs(delta.y()) > kDragThreshold;
}

QPoint DragPosition(QPoint elementPos, QPoint delta, bool snap) {
  const QPoint p = elementPos + delta;
  return snap ? QPoint(SnapTowardZero(p.x()), SnapTowardZero(p.y())) : p;
}

QRect MarkRect(const QRect& frame) {
  return frame.adjusted(-kMarkWidth, -kMarkWidth, kMarkWidth, kMarkWidth);
}

QRegion MarkShape(QSize size) {
  const QRect all(QPoint(0, 0), size);
  return QRegion(all).subtracted(
      QRegion(all.adjusted(kMarkWidth, kMarkWidth, -kMarkWidth, -kMarkWidth)));
}

// ---- program-wide state ---------------------------------------------------------

namespace {

constexpr TColor kMarkColor = 0xCFC45A;

// A ring around a selected frame; the mouse goes through it.
class TSelectionMark final : public QWidget {
 public:
  explicit TSelectionMark(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter(this).fillRect(rect(), ColorToQColor(kMarkColor));
  }
};

struct TSelected {
  TEditComp* Frame;
  QPointer<QWidget> Mark;
};

struct TEditState {
  std::vector<TSelected> Selection;  // in the order selected
  TEditComp* PopupTarget = nullptr;
  bool LeftDown = false;
  bool RightDown = false;
  bool Moved = false;
  QPoint Start;  // in the panel's (the sheet's) coordinates
};

TEditState Edit;

void PlaceMark(const TSelected& s) {
  if (!s.Mark) return;
  const QRect r = MarkRect(s.Frame->geometry());
  s.Mark->setGeometry(r);
  s.Mark->setMask(MarkShape(r.size()));
}

void RaiseMarks() {
  for (const TSelected& s : Edit.Selection) {
    if (s.Mark) s.Mark->raise();
  }
}

void HideChannelTable() {
  if (TEditPanel::OnHideChannelTable) TEditPanel::OnHideChannelTable();
}

void FocusSheet() {
  if (CurrentSheet) CurrentSheet->setFocus();
}

// The element takes the frame's bounds; a refused value puts the frame back.
void ApplyFrameBounds(TEditComp& frame, bool withSize) {
  TQXElement* e = frame.Element;
  const QRect r = frame.geometry();
  e->SetLeft(r.x());
  e->SetTop(r.y());
  if (withSize) {
    e->SetWidth(r.width());
    e->SetHeight(r.height());
  }
  if (frame.geometry() != e->geometry()) frame.FitToElement();
}

}  // namespace

std::function<void(QPoint)> TEditPanel::OnElementPopup;
std::function<void(QPoint)> TEditPanel::OnEmptyPopup;
std::function<void()> TEditPanel::OnHideChannelTable;

// ---- the edit frame ---------------------------------------------------------------

TEditComp::TEditComp(TEditPanel* panel, TQXElement* element)
    : QWidget(panel), Element(element), panel_(panel) {
  panel->Frames.push_back(this);
  element->EditComp = this;
  // Restacking an element must not lift it over the panel.
  element->installEventFilter(panel);
  // Its picture covers all of it: frames stacked over it hide it, and the
  // panel under it is not painted.
  setAttribute(Qt::WA_OpaquePaintEvent);
  FitToElement();
  show();
}

TEditComp::~TEditComp() {
  auto it = std::find_if(Edit.Selection.begin(), Edit.Selection.end(),
                         [this](const TSelected& s) { return s.Frame == this; });
  if (it != Edit.Selection.end()) {
    delete it->Mark.data();
    Edit.Selection.erase(it);
  }
  if (Edit.PopupTarget == this) Edit.PopupTarget = nullptr;
  std::erase(panel_->displaced_, this);
  // What the composite showed of its instrument goes with it.
  panel_->Invalidate(geometry());
  // Each frame stands once in the list, and a panel frees them last first:
  // searched from the back, ten thousand go in linear time.
  auto& frames = panel_->Frames;
  if (auto it = std::find(frames.rbegin(), frames.rend(), this); it != frames.rend())
    frames.erase(std::next(it).base());
  if (Element->EditComp == this) {
    Element->EditComp = nullptr;
    Element->removeEventFilter(panel_);
  }
}

void TEditComp::FitToElement() {
  const QRect before = geometry();
  setGeometry(Element->geometry());
  if (displaced_) {
    displaced_ = false;
    std::erase(panel_->displaced_, this);
  }
  // Where it stood and where it stands are rendered anew when next painted:
  // the element is shown by then, and a hidden one would lay out the whole
  // window first.
  panel_->Invalidate(before);
  panel_->Invalidate(geometry());
  snapshotStale_ = true;
  update();
}

const QPixmap& TEditComp::Snapshot() {
  if (snapshotStale_) panel_->TakeSnapshots({this});
  if (snapshotStale_) {
    snapshotStale_ = false;
    snapshot_ = Element->size().isEmpty() ? QPixmap() : Element->grab();
  }
  return snapshot_;
}

void TEditComp::paintEvent(QPaintEvent* event) {
  QPainter p(this);
  if (!displaced_ && !Element->isHidden() && panel_->DrawFromComposite(p, *this, event->rect()))
    return;
  const QPixmap& picture = Snapshot();
  if (!picture.isNull()) p.drawPixmap(0, 0, picture);
}

void TEditComp::mousePressEvent(QMouseEvent* event) {
  TEditPanel::FrameMouseDown(*this, event);
}

void TEditComp::mouseMoveEvent(QMouseEvent* event) {
  TEditPanel::FrameMouseMove(pos() + event->position().toPoint(), event->modifiers());
}

void TEditComp::mouseReleaseEvent(QMouseEvent* event) {
  TEditPanel::FrameMouseUp(*this, event);
}

// ---- the edit panel -------------------------------------------------------------------

TEditPanel::TEditPanel(QWidget* canvas, TSheetBckgnd* background)
    : QWidget(canvas), Background(background) {
  for (QWidget* w = canvas; w && !Sheet; w = w->parentWidget()) Sheet = qobject_cast<TSheet*>(w);
  // The sheet has the focus in edit mode: its keys are ours before it
  // scrolls with the arrows.
  if (Sheet) Sheet->installEventFilter(this);
  // A new element lands on top of the panel; the panel must stay above.
  if (canvas) canvas->installEventFilter(this);
  setGeometry(canvas ? canvas->rect() : QRect());
  // It paints all of itself: the instruments under it (their frames show
  // them) and the sheet are not painted while it is shown.
  setAttribute(Qt::WA_OpaquePaintEvent);
  // Its grid and picture stand from its top left corner: a resize with the
  // sheet (a panel opened or closed beside it) paints only what it uncovers.
  setAttribute(Qt::WA_StaticContents);
  // The instruments' own controls under it take no keys in edit mode.
  SetCoversSiblings(this);
  setVisible(EditMode);
}

TEditPanel::~TEditPanel() {
  // Frames first, while the panel they talk to is whole.
  while (!Frames.empty()) delete Frames.back();
}

void TEditPanel::Init() {
  EditMode = false;
  Edit = TEditState{};
}

void TEditPanel::SetEditMode(bool on) {
  if (on == EditMode) return;
  EditMode = on;
  for (TSheet* s : SheetList) {
    TEditPanel* p = s->EditPanel;
    if (!p) continue;
    if (on) {
      p->SyncFrames();
      // A frame per instrument: one repaint of the panel, not a mark each.
      ShowWhole(p);
      p->raise();
    } else {
      p->hide();
    }
  }
  if (!on) ClearSelection();
}

void TEditPanel::SyncFrames() {
  syncPending_ = false;
  if (!Sheet) return;
  bool added = false;
  for (TQXElement* e : Sheet->ElementList) {
    if (e->EditComp || e->IsSubElement || e->parentWidget() != parentWidget()) continue;
    new TEditComp(this, e);
    added = true;
  }
  if (added) RestackFrames();
}

// The toolkit makes an accessibility interface for every widget when it is
// first shown: for the instruments of a load and their frames that comes a
// few hundred at a time with the progress passes, not all at once when the
// page is shown again at the end.
void TEditPanel::PrepareShow() {
  if (!Sheet) return;
  const auto& list = Sheet->ElementList;
  if (prepared_ > list.size()) prepared_ = 0;
  auto prepare = [](QWidget* w) {
    QAccessible::queryAccessibleInterface(w);
    for (QWidget* c : w->findChildren<QWidget*>()) QAccessible::queryAccessibleInterface(c);
  };
  for (; prepared_ < list.size(); ++prepared_) {
    TQXElement* e = list[prepared_];
    prepare(e);
    if (e->EditComp) prepare(e->EditComp);
  }
}

void TEditPanel::RestackFrames() {
  // Frames stack as their elements do: the list order.
  std::vector<TEditComp*> ordered;
  std::unordered_set<const TEditComp*> listed;
  for (TQXElement* e : Sheet->ElementList) {
    if (e->EditComp && e->EditComp->Panel() == this && listed.insert(e->EditComp).second)
      ordered.push_back(e->EditComp);
  }
  for (TEditComp* f : Frames) {
    if (!listed.count(f)) ordered.push_back(f);
  }
  Frames = ordered;
  // Frames made in list order already stack so: a thousand raises each
  // search and repaint for nothing.
  std::vector<TEditComp*> stacked;
  for (QObject* o : children())
    if (auto* f = qobject_cast<TEditComp*>(o)) stacked.push_back(f);
  if (stacked != Frames) {
    for (TEditComp* f : Frames) f->raise();
    InvalidateAll();
  }
  RaiseMarks();
}

void TEditPanel::SettleAfterLoad() {
  raise();
  if (EditMode) SyncFrames();
}

void TEditPanel::UpdateFrames() {
  SyncFrames();
  // The frames are painted with the panel, so one update of the panel
  // repaints them all: an update of each would cost time with the square of
  // their count. What they show is rendered when they are painted, and only
  // where they are seen.
  for (TEditComp* f : Frames) {
    f->setGeometry(f->Element->geometry());
    f->snapshotStale_ = true;
    f->displaced_ = false;
  }
  displaced_.clear();
  InvalidateAll();
  update();
  if (EditMode) raise();
}

QRect TEditPanel::VisibleArea() const {
  const QWidget* canvas = parentWidget();
  const QWidget* port = canvas ? canvas->parentWidget() : nullptr;
  if (!port) return rect();
  return QRect(-canvas->pos(), port->size()) & canvas->rect();
}

void TEditPanel::Invalidate(const QRect& area) {
  if (!area.isEmpty() && !compositeValid_.isEmpty()) compositeValid_ -= area;
}

void TEditPanel::InvalidateAll() {
  compositeValid_ = QRegion();
}

namespace {

// What the panel leaves out of a rendering of the sheet is marked, not
// hidden: hiding would show the frames anew, setUpdatesEnabled() would mark
// each dirty. Nor may it hide what lies under it, as it would if it counted
// as opaque.
class TLeftOut {
 public:
  void Add(QWidget* w) {
    items_.push_back(
        {w, w->testAttribute(Qt::WA_UpdatesDisabled), w->testAttribute(Qt::WA_OpaquePaintEvent)});
    w->setAttribute(Qt::WA_UpdatesDisabled);
    if (items_.back().Opaque) w->setAttribute(Qt::WA_OpaquePaintEvent, false);
  }
  ~TLeftOut() {
    for (auto it = items_.rbegin(); it != items_.rend(); ++it) {
      if (it->Opaque) it->W->setAttribute(Qt::WA_OpaquePaintEvent);
      it->W->setAttribute(Qt::WA_UpdatesDisabled, it->Disabled);
    }
  }

 private:
  struct TItem {
    QWidget* W;
    bool Disabled, Opaque;
  };
  std::vector<TItem> items_;
};

}  // namespace

bool TEditPanel::DrawFromComposite(QPainter& painter, const TEditComp& frame, const QRect& part) {
  if (renderingSnapshots_) return false;
  const QRect need = part.translated(frame.pos()) & frame.geometry();
  if (need.isEmpty()) return true;
  const QRect area = VisibleArea();
  QWidget* canvas = parentWidget();
  if (!canvas || !canvas->isVisible() || !area.contains(need)) return false;
  const qreal dpr = devicePixelRatioF();
  // A sight within what the composite holds keeps it: the sheet narrowed by
  // a panel beside it, and widened again when the panel goes, shows the
  // same instruments, each changed one marked stale meanwhile.
  if (!compositeRect_.contains(area) || !qFuzzyCompare(composite_.devicePixelRatio(), dpr)) {
    compositeRect_ = area;
    compositeValid_ = QRegion();
    const QSize size = area.size() * dpr;
    if (composite_.width() < size.width() || composite_.height() < size.height())
      composite_ = QImage(size.expandedTo(composite_.size()), QImage::Format_ARGB32_Premultiplied);
    composite_.setDevicePixelRatio(dpr);
  }
  if (!(QRegion(need) - compositeValid_).isEmpty()) {
    // All that is stale in sight at once: the frames painted next find it.
    const QRegion stale = QRegion(area) - compositeValid_;
    RenderComposite(stale);
    compositeValid_ += stale;
  }
  const QRect source((need.topLeft() - compositeRect_.topLeft()) * dpr, need.size() * dpr);
  painter.drawImage(QRectF(need.translated(-frame.pos())), composite_, QRectF(source));
  return true;
}

// The instruments in the region as the sheet shows them, each covering what
// it stacks over, without the sheet's background and without the
// instruments whose frames are dragged away.
void TEditPanel::RenderComposite(const QRegion& region) {
  if (region.isEmpty()) return;
  std::vector<QWidget*> leftOut;
  for (TEditComp* f : displaced_) leftOut.push_back(f->Element);
  RenderSheet(composite_, region.boundingRect().topLeft() - compositeRect_.topLeft(), region,
              leftOut);
}

// Renders the instruments in the region into target, the panel, the sheet's
// background and leftOut not drawn.
void TEditPanel::RenderSheet(QImage& target, QPoint at, const QRegion& region,
                             const std::vector<QWidget*>& leftOut) {
  QWidget* canvas = parentWidget();
  if (!canvas) return;
  renderingSnapshots_ = true;
  {
    TLeftOut out;
    out.Add(this);
    for (QWidget* w : leftOut) out.Add(w);
    const bool canvasOpaque = canvas->testAttribute(Qt::WA_OpaquePaintEvent);
    canvas->setAttribute(Qt::WA_OpaquePaintEvent);
    canvas->render(&target, at, region, QWidget::DrawChildren);
    canvas->setAttribute(Qt::WA_OpaquePaintEvent, canvasOpaque);
  }
  renderingSnapshots_ = false;
}

namespace {

// Installed on an instrument while the sheet is rendered for the
// snapshots: the instrument is drawn as always, on a cleared rectangle, and
// its rectangle is copied out of the rendering at once, before anything
// stacked above it is drawn over it. Overlapping instruments so each come
// out alone, from one rendering of the sheet.
class TSnapshotEffect final : public QGraphicsEffect {
 public:
  TSnapshotEffect(const QWidget* element, QImage& target, QPoint origin, qreal dpr,
                  QPixmap& snapshot, bool& taken)
      : element_(element),
        target_(target),
        origin_(origin),
        dpr_(dpr),
        snapshot_(snapshot),
        taken_(taken) {}

 protected:
  void draw(QPainter* painter) override {
    const QWidget* w = element_;
    // What a grab of the instrument alone starts from.
    painter->save();
    painter->setCompositionMode(QPainter::CompositionMode_Source);
    painter->fillRect(w->rect(), w->palette().brush(QPalette::Window));
    painter->restore();
    painter->save();
    // The toolkit places the instrument by the offset it painted at already:
    // with the painter translated there as well it would land twice as far.
    painter->resetTransform();
    drawSource(painter);
    painter->restore();
    const QRect device(((w->pos() - origin_) * dpr_), w->size() * dpr_);
    QPixmap p = QPixmap::fromImage(target_.copy(device));
    p.setDevicePixelRatio(dpr_);
    snapshot_ = std::move(p);
    taken_ = true;
  }

 private:
  const QWidget* element_;
  QImage& target_;
  QPoint origin_;
  qreal dpr_;
  QPixmap& snapshot_;
  bool& taken_;
};

}  // namespace

// A grab() settles the geometry of the whole window before it renders, so
// instruments grabbed one by one would each walk every widget of the
// program. The sheet is rendered once instead, only these instruments drawn,
// each copied out the moment it is drawn.
void TEditPanel::TakeSnapshots(const std::vector<TEditComp*>& frames) {
  QWidget* canvas = parentWidget();
  // Not again from inside a rendering (a resize the toolkit settles first).
  if (renderingSnapshots_ || !canvas || !canvas->isVisible()) return;
  std::vector<TEditComp*> items;
  QRegion region;
  QRect bounds;
  for (TEditComp* f : frames) {
    TQXElement* e = f->Element;
    if (!f->snapshotStale_ || e->parentWidget() != canvas || e->isHidden() ||
        !e->updatesEnabled() || e->size().isEmpty())
      continue;
    items.push_back(f);
    region += e->geometry();
    bounds |= e->geometry();
  }
  if (items.empty()) return;
  std::unordered_set<const QWidget*> taken;
  for (TEditComp* f : items) taken.insert(f->Element);
  // The other instruments there are not drawn at all.
  std::vector<QWidget*> others;
  for (QObject* o : canvas->children()) {
    if (!o->isWidgetType()) continue;
    auto* w = static_cast<QWidget*>(o);
    if (w != this && w->updatesEnabled() && w->geometry().intersects(bounds) && !taken.count(w))
      others.push_back(w);
  }
  const qreal dpr = devicePixelRatioF();
  // Rendered into kept memory: a fresh picture costs more in page faults
  // than its rendering.
  const QSize size = bounds.size() * dpr;
  if (layers_.width() < size.width() || layers_.height() < size.height())
    layers_ = QImage(size.expandedTo(layers_.size()), QImage::Format_ARGB32_Premultiplied);
  layers_.setDevicePixelRatio(dpr);
  auto flags = std::make_unique<bool[]>(items.size());
  // The effects repaint nothing while they are set and removed.
  auto setEffect = [](QWidget* e, QGraphicsEffect* effect) {
    const bool disabled = e->testAttribute(Qt::WA_UpdatesDisabled);
    e->setAttribute(Qt::WA_UpdatesDisabled);
    e->setGraphicsEffect(effect);
    e->setAttribute(Qt::WA_UpdatesDisabled, disabled);
  };
  for (size_t i = 0; i < items.size(); ++i) {
    TQXElement* e = items[i]->Element;
    flags[i] = false;
    setEffect(
        e, new TSnapshotEffect(e, layers_, bounds.topLeft(), dpr, items[i]->snapshot_, flags[i]));
  }
  RenderSheet(layers_, QPoint(), region, others);
  for (size_t i = 0; i < items.size(); ++i) {
    setEffect(items[i]->Element, nullptr);
    // One not drawn (none should be) is grabbed instead.
    if (flags[i]) items[i]->snapshotStale_ = false;
  }
}

void TEditPanel::Displace() {
  std::vector<TEditComp*> frames;
  for (const TSelected& s : Edit.Selection)
    if (!s.Frame->displaced_) frames.push_back(s.Frame);
  if (frames.empty()) return;
  // The selection lies on the current sheet's panel.
  TEditPanel* panel = frames.front()->panel_;
  for (TEditComp* f : frames) f->snapshotStale_ = true;
  panel->TakeSnapshots(frames);
  for (TEditComp* f : frames) {
    f->displaced_ = true;
    panel->displaced_.push_back(f);
    panel->Invalidate(f->Element->geometry());
    // The frames that stood over it show what was under it.
    panel->update(f->Element->geometry());
  }
}

void TEditPanel::Settle() {
  for (const TSelected& s : Edit.Selection)
    if (s.Frame->displaced_) s.Frame->FitToElement();
}

bool TEditPanel::renderingSnapshots_ = false;

void TEditPanel::Follow(TQXElement& element) {
  TEditComp* frame = element.EditComp;
  if (!frame) return;
  frame->FitToElement();
  // A selected frame's ring goes with it, whatever the setter calls next.
  for (const TSelected& s : Edit.Selection)
    if (s.Frame == frame) PlaceMark(s);
}

void TEditPanel::ForgetElement(TQXElement* element) {
  if (element && element->EditComp) delete element->EditComp;
}

// ---- selection --------------------------------------------------------------------------

bool TEditPanel::AddToSelection(TEditComp* frame) {
  if (!frame || static_cast<int>(Edit.Selection.size()) >= kMaxSelection) return false;
  for (const TSelected& s : Edit.Selection) {
    if (s.Frame == frame) return false;
  }
  auto* mark = new TSelectionMark(frame->Panel());
  Edit.Selection.push_back({frame, mark});
  PlaceMark(Edit.Selection.back());
  mark->show();
  mark->raise();
  return true;
}

void TEditPanel::SelectElement(TQXElement* element) {
  if (element && element->EditComp) AddToSelection(element->EditComp);
}

void TEditPanel::SelectElements(const std::vector<TQXElement*>& elements) {
  ClearSelection();
  if (CurrentSheet && CurrentSheet->EditPanel) CurrentSheet->EditPanel->SyncFrames();
  for (TQXElement* e : elements) {
    if (e && e->Sheet == CurrentSheet) SelectElement(e);
  }
}

void TEditPanel::ClearSelection() {
  for (TSelected& s : Edit.Selection) delete s.Mark.data();
  Edit.Selection.clear();
}

void TEditPanel::ForgetPanel(const TEditPanel* panel) {
  std::erase_if(Edit.Selection, [panel](TSelected& s) {
    if (s.Frame->Panel() != panel) return false;
    delete s.Mark.data();
    return true;
  });
  if (Edit.PopupTarget && Edit.PopupTarget->Panel() == panel) Edit.PopupTarget = nullptr;
}

void TEditPanel::UpdateSelection() {
  for (const TSelected& s : Edit.Selection) {
    PlaceMark(s);
    if (s.Mark) {
      s.Mark->show();
      s.Mark->raise();
    }
  }
}

int TEditPanel::SelectionCount() {
  return static_cast<int>(Edit.Selection.size());
}

TEditComp* TEditPanel::SelectedFrame(int index) {
  if (index < 0 || index >= SelectionCount()) return nullptr;
  return Edit.Selection[static_cast<size_t>(index)].Frame;
}

QWidget* TEditPanel::SelectionMark(int index) {
  if (index < 0 || index >= SelectionCount()) return nullptr;
  return Edit.Selection[static_cast<size_t>(index)].Mark.data();
}

TEditComp* TEditPanel::PopupTarget() {
  return Edit.PopupTarget;
}

TQXElement* TEditPanel::PopupElement() {
  return Edit.PopupTarget ? Edit.PopupTarget->Element : nullptr;
}

// ---- commands ------------------------------------------------------------------------------

void TEditPanel::DeleteSelected() {
  if (!EditMode || Edit.Selection.empty()) return;
  TPropertyEditor::HideListing();
  std::vector<QPointer<TQXElement>> doomed;
  for (const TSelected& s : Edit.Selection) doomed.emplace_back(s.Frame->Element);
  ClearSelection();
  // An element goes with its frame and its sub-elements, and leaves the
  // hub's lists on the way.
  for (const QPointer<TQXElement>& e : doomed) delete e.data();
  if (CurrentSheet) CurrentSheet->UpdateExtent();
}

void TEditPanel::CopySelected() {
  if (Edit.Selection.empty() || !CopyPaste) return;
  TQXElement* e = Edit.Selection.front().Frame->Element;
  if (TSheet::IndexOfElement(e) >= 0) CopyPaste->Copy(*e);
}

void TEditPanel::ElementToFront() {
  TEditComp* frame = Edit.PopupTarget;
  if (!frame || frame->Panel() != this || !Sheet) return;
  TQXElement* e = frame->Element;
  auto& list = Sheet->ElementList;
  if (std::erase(list, e) == 0) return;
  list.push_back(e);
  e->raise();
  std::erase(Frames, frame);
  Frames.push_back(frame);
  frame->raise();
  Invalidate(frame->geometry());
  frame->update();
  RaiseMarks();
  raise();
}

void TEditPanel::ElementToBack() {
  TEditComp* frame = Edit.PopupTarget;
  if (!frame || frame->Panel() != this || !Sheet) return;
  TQXElement* e = frame->Element;
  auto& list = Sheet->ElementList;
  if (std::erase(list, e) == 0) return;
  list.insert(list.begin(), e);
  e->lower();
  std::erase(Frames, frame);
  Frames.insert(Frames.begin(), frame);
  frame->lower();
  Invalidate(frame->geometry());
  update(frame->geometry());
  raise();
}

void TEditPanel::ApplyFramePosition(TEditComp& frame) {
  ApplyFrameBounds(frame, false);
}

bool TEditPanel::KeyDown(QKeyEvent* event) {
  if (!EditMode) return false;
  const bool ctrl = event->modifiers() & Qt::ControlModifier;
  // Taken even with nothing selected: the key would otherwise travel on
  // from the sheet to the run page and paste a second time.
  if (ctrl && event->key() == Qt::Key_V) {
    PasteElement();
    return true;
  }
  if (Edit.Selection.empty()) return false;
  // With a selection every key stops here, so a Ctrl+S or Ctrl+O meant for
  // the selected instruments neither saves nor opens a project.
  switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down: {
      const std::vector<TSelected> selected = Edit.Selection;
      for (const TSelected& s : selected)
        s.Frame->move(ArrowKeyTarget(s.Frame->pos(), event->key()));
      UpdateSelection();
      for (const TSelected& s : selected) ApplyFramePosition(*s.Frame);
      // The position rows of the shown listing follow.
      TPropertyEditor::RefreshListing();
      break;
    }
    case Qt::Key_Delete:
      DeleteSelected();
      break;
    case Qt::Key_C:
      if (ctrl) CopySelected();
      break;
    default:
      break;
  }
  return true;
}

// ---- mouse ---------------------------------------------------------------------------------

void TEditPanel::FrameMouseDown(TEditComp& frame, QMouseEvent* event) {
  if (!EditMode) return;
  FocusSheet();
  if (!(event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier))) ClearSelection();
  AddToSelection(&frame);
  Edit.LeftDown = event->button() == Qt::LeftButton;
  Edit.RightDown = event->button() == Qt::RightButton;
  Edit.Start = frame.pos() + event->position().toPoint();
  Edit.Moved = false;
}

void TEditPanel::FrameMouseMove(QPoint panelPos, Qt::KeyboardModifiers modifiers) {
  if (Edit.Selection.empty() || !(Edit.LeftDown || Edit.RightDown)) return;
  const QPoint delta = panelPos - Edit.Start;
  if (!Edit.Moved && DragStarted(delta)) {
    Edit.Moved = true;
    TPropertyEditor::HideListing();
    HideChannelTable();
  }
  if (!Edit.LeftDown || !Edit.Moved) return;
  Displace();
  const bool snap = modifiers & Qt::ControlModifier;
  for (const TSelected& s : Edit.Selection) {
    s.Frame->move(DragPosition(s.Frame->Element->pos(), delta, snap));
    if (s.Mark) s.Mark->hide();
  }
}

void TEditPanel::FrameMouseUp(TEditComp& frame, QMouseEvent* event) {
  if (!Edit.LeftDown && !Edit.RightDown) return;
  UpdateSelection();
  if (Edit.LeftDown && Edit.Moved) {
    const std::vector<TSelected> selected = Edit.Selection;
    for (const TSelected& s : selected) ApplyFrameBounds(*s.Frame, true);
    Settle();
  } else if (Edit.LeftDown) {
    HideChannelTable();
    if (Edit.Selection.size() == 1)
      TPropertyEditor::ShowElement(*Edit.Selection.front().Frame->Element);
    else
      TPropertyEditor::HideListing();
  } else if (!Edit.Moved) {
    TPropertyEditor::HideListing();
    HideChannelTable();
    Edit.PopupTarget = &frame;
    if (OnElementPopup) OnElementPopup(event->globalPosition().toPoint());
  }
  Edit.LeftDown = false;
  Edit.RightDown = false;
  FocusSheet();
}

void TEditPanel::mousePressEvent(QMouseEvent*) {
  if (!EditMode) return;
  ClearSelection();
  TPropertyEditor::HideListing();
  HideChannelTable();
  FocusSheet();
}

void TEditPanel::mouseMoveEvent(QMouseEvent* event) {
  FrameMouseMove(event->position().toPoint(), event->modifiers());
}

void TEditPanel::mouseReleaseEvent(QMouseEvent* event) {
  if (EditMode && event->button() == Qt::RightButton && OnEmptyPopup)
    OnEmptyPopup(event->globalPosition().toPoint());
}

// ---- painting and events ---------------------------------------------------------------------

void TEditPanel::paintEvent(QPaintEvent* event) {
  QPainter p(this);
  const QColor back = ColorToQColor(Background ? Background->EditColor : kSheetColor);
  const QColor major = ColorToQColor(0x808080);
  const QColor minor = ColorToQColor(0xC0C0C0);
  const QImage* bmp = Background && !Background->Bitmap.isNull() ? &Background->Bitmap : nullptr;
  // Only the parts to paint (the strips a closed panel uncovers), not their
  // bounding box: the lines are clipped around every frame, at a cost that
  // grows with their length.
  for (const QRect& part : event->region()) {
    const QRect r = part & rect();
    if (r.isEmpty()) continue;
    p.fillRect(r, back);
    if (bmp) {
      const QRect b = r & QRect(QPoint(0, 0), bmp->size());
      if (!b.isEmpty()) p.drawImage(b.topLeft(), *bmp, b);
    }
    for (int x = std::max(20, (r.left() + 19) / 20 * 20); x <= r.right(); x += 20) {
      p.setPen(x % 100 == 0 ? major : minor);
      p.drawLine(x, r.top(), x, r.bottom());
    }
    for (int y = std::max(20, (r.top() + 19) / 20 * 20); y <= r.bottom(); y += 20) {
      p.setPen(y % 100 == 0 ? major : minor);
      p.drawLine(r.left(), y, r.right(), y);
    }
  }
  // Over the grid, which would cross its text.
  if (Background) Background->PaintProblem(p);
}

bool TEditPanel::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::KeyPress:
      if (watched == Sheet) {
        // A key that an instrument's field passed on goes the way of the
        // run page's fields: not to edit mode.
        QWidget* focus = Sheet->window()->focusWidget();
        if (focus && focus != Sheet && Sheet->isAncestorOf(focus)) break;
        return KeyDown(static_cast<QKeyEvent*>(event));
      }
      break;
    case QEvent::ChildAdded:
      // A load raises the panel once at its end: per element it would grow
      // with the square of the element count. The frames of a load come
      // with its progress passes, some hundreds at a time.
      if (watched == parentWidget()) {
        QObject* child = static_cast<QChildEvent*>(event)->child();
        if (child != this && child->isWidgetType()) {
          if (!TSheet::InLoad()) raise();
          // The element is not whole yet: its frame comes once it is.
          if (!syncPending_) {
            syncPending_ = true;
            QMetaObject::invokeMethod(
                this,
                [this] {
                  if (syncPending_ && EditMode) SyncFrames();
                  syncPending_ = false;
                  if (TSheet::InLoad()) PrepareShow();
                },
                Qt::QueuedConnection);
          }
        }
      }
      break;
    case QEvent::ZOrderChange:
      if (watched != this && watched->parent() == parentWidget() && !TSheet::InLoad()) raise();
      break;
    default:
      break;
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace qx
