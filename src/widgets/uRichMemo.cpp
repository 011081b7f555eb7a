#include "widgets/uRichMemo.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QStyle>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextLayout>
#include <QTimerEvent>
#include <QWheelEvent>
#include <algorithm>
#include <iterator>
#include <utility>

namespace qx {

namespace {
constexpr int kMargin = 4;  // around the text, as a text edit keeps it
}  // namespace

// Lays every line out as it comes, at the memo's width, and gives the
// document the rows it takes as the block's line count: the document keeps
// their sums, so the block of any row and the first row of any block are
// found without walking the lines.
class TMemoLayout final : public QAbstractTextDocumentLayout {
 public:
  explicit TMemoLayout(QTextDocument* doc) : QAbstractTextDocumentLayout(doc) {}

  qreal width = 1;

  void LayOut(QTextBlock b) const {
    QTextLayout* tl = b.layout();
    QTextOption option = document()->defaultTextOption();
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    tl->setTextOption(option);
    // Only the lines drawn keep their shaped glyphs (Paint): a long run
    // through a large line limit would hold them for every line.
    tl->setCacheEnabled(false);
    tl->beginLayout();
    qreal y = 0;
    for (QTextLine line = tl->createLine(); line.isValid(); line = tl->createLine()) {
      line.setLineWidth(width);
      line.setPosition(QPointF(0, y));
      y += line.height();
    }
    tl->endLayout();
    const int rows = std::max(1, tl->lineCount());
    if (b.lineCount() != rows) b.setLineCount(rows);
  }

  void LayOutAll() const {
    for (QTextBlock b = document()->begin(); b.isValid(); b = b.next()) LayOut(b);
  }

  // The block's layout at this width.
  QTextLayout* Laid(const QTextBlock& b) const {
    QTextLayout* tl = b.layout();
    if (tl->lineCount() == 0 || tl->lineAt(0).width() != width) LayOut(b);
    return tl;
  }

  // The block of a row and the row; a row beyond the text is its last.
  std::pair<QTextBlock, QTextLine> Row(int row) const {
    const QTextDocument* doc = document();
    row = std::clamp(row, 0, doc->lineCount() - 1);
    const QTextBlock b = doc->findBlockByLineNumber(row);
    const QTextLayout* tl = Laid(b);
    return {b, tl->lineAt(std::min(row - b.firstLineNumber(), tl->lineCount() - 1))};
  }

  static qreal Height(const QTextLayout* tl) {
    const QTextLine last = tl->lineAt(tl->lineCount() - 1);
    return last.isValid() ? last.y() + last.height() : 0;
  }

  void draw(QPainter*, const PaintContext&) override {}
  int hitTest(const QPointF&, Qt::HitTestAccuracy) const override { return -1; }
  int pageCount() const override { return 1; }
  QSizeF documentSize() const override { return {width, 0}; }
  QRectF frameBoundingRect(QTextFrame*) const override { return {}; }
  QRectF blockBoundingRect(const QTextBlock& b) const override {
    return {0, 0, width, Height(Laid(b))};
  }

 protected:
  void documentChanged(int from, int /*removed*/, int added) override {
    QTextDocument* doc = document();
    QTextBlock b = doc->findBlock(from);
    // Lines beyond the limit are dropped off the top right after this.
    const int keep = doc->maximumBlockCount();
    if (keep > 0 && b.isValid() && b.blockNumber() < doc->blockCount() - keep)
      b = doc->findBlockByNumber(doc->blockCount() - keep);
    for (; b.isValid() && b.position() <= from + added; b = b.next()) LayOut(b);
  }
};

TRichMemo::TRichMemo(QWidget* host) : QObject(host), host_(host), doc_(new QTextDocument(this)) {
  layout_ = new TMemoLayout(doc_);
  doc_->setDocumentLayout(layout_);
  doc_->setUndoRedoEnabled(false);
  sel_ = QTextCursor(doc_);
  unitSel_ = QTextCursor(doc_);
  top_ = QTextCursor(doc_);
  // A line added after an empty last line at the top stays below it.
  top_.setKeepPositionOnInsert(true);
  bar_ = new QScrollBar(Qt::Vertical, host);
  bar_->setCursor(Qt::ArrowCursor);  // not the host's text cursor
  bar_->setRange(0, 0);
  connect(bar_, &QScrollBar::valueChanged, this, [this](int value) { OnValueChanged(value); });
  connect(doc_, &QTextDocument::contentsChanged, this, [this] { Follow(); });
  host->setFocusPolicy(Qt::StrongFocus);
  host->setCursor(Qt::IBeamCursor);
}

QString TRichMemo::toPlainText() const {
  return doc_->toPlainText();
}

void TRichMemo::clear() {
  doc_->clear();
}

QRect TRichMemo::View() const {
  return rect_.adjusted(0, 0, -bar_->width(), 0);
}

QRect TRichMemo::TextArea() const {
  return View().adjusted(kMargin, kMargin, -kMargin, -kMargin);
}

void TRichMemo::SetGeometry(const QRect& r) {
  rect_ = r;
  const int w = std::min(r.width(), host_->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
  bar_->setGeometry(r.right() + 1 - w, r.top(), w, r.height());
  Relayout();
}

QFont TRichMemo::Font() const {
  return doc_->defaultFont();
}

void TRichMemo::SetFont(const QFont& font) {
  doc_->setDefaultFont(font);  // the document has every block laid out anew
  Follow();
}

void TRichMemo::SetBackground(const QColor& color) {
  back_ = color;
  Repaint();
}

void TRichMemo::Relayout() {
  const qreal width = std::max(1, TextArea().width());
  if (width != layout_->width) {
    layout_->width = width;
    layout_->LayOutAll();
  }
  Follow();
}

int TRichMemo::RowsInSight(int first) const {
  const qreal height = TextArea().height();
  int rows = 0;
  qreal used = 0;
  const auto fits = [&](const QTextLine& line) {
    used += line.height();
    if (used > height) return false;
    ++rows;
    return true;
  };
  if (first < 0) {
    for (QTextBlock b = doc_->lastBlock(); b.isValid(); b = b.previous()) {
      const QTextLayout* tl = layout_->Laid(b);
      for (int i = tl->lineCount() - 1; i >= 0; --i)
        if (!fits(tl->lineAt(i))) return std::max(1, rows);
    }
    return std::max(1, rows);
  }
  auto [b, line] = layout_->Row(first);
  for (int i = line.isValid() ? line.lineNumber() : 0; b.isValid(); b = b.next(), i = 0) {
    const QTextLayout* tl = layout_->Laid(b);
    for (; i < tl->lineCount(); ++i)
      if (!fits(tl->lineAt(i))) return std::max(1, rows);
  }
  return std::max(1, rows);
}

// The range runs over rows: the last value shows the last row at the
// bottom, with as many whole rows above it as fit.
void TRichMemo::UpdateRange() {
  const QScopedValueRollback guard(adjusting_, true);
  bar_->setRange(0, std::max(0, doc_->lineCount() - RowsInSight(-1)));
}

void TRichMemo::Follow() {
  UpdateRange();
  SetTopRow(follow_ ? bar_->maximum() : TopRow());
}

void TRichMemo::ScrollToEnd() {
  follow_ = true;
  Follow();
}

int TRichMemo::TopRow() const {
  const QTextBlock b = top_.block();
  const QTextLine line = layout_->Laid(b)->lineForTextPosition(top_.positionInBlock());
  return b.firstLineNumber() + (line.isValid() ? line.lineNumber() : 0);
}

void TRichMemo::SetTopRow(int row) {
  {
    const QScopedValueRollback guard(adjusting_, true);
    bar_->setValue(row);
  }
  const int value = bar_->value();
  // Kept inside its row: widths and fonts changed one after the other
  // keep the text that was at the top.
  if (TopRow() != value) {
    const auto [b, line] = layout_->Row(value);
    top_.setPosition(b.position() + (line.isValid() ? line.textStart() : 0));
  }
  // Scrolled to the end, the view follows new lines again.
  follow_ = value >= bar_->maximum();
  // A page is what is on the screen.
  bar_->setPageStep(RowsInSight(value));
  Repaint();
}

void TRichMemo::OnValueChanged(int value) {
  if (!adjusting_) SetTopRow(value);  // the user scrolled
}

void TRichMemo::Repaint() const {
  host_->update(rect_);
}

QString TRichMemo::SelectedText() const {
  return sel_.selection().toPlainText();
}

void TRichMemo::Select(int anchor, int position) {
  const int last = doc_->characterCount() - 1;
  sel_.setPosition(std::clamp(anchor, 0, last));
  sel_.setPosition(std::clamp(position, 0, last), QTextCursor::KeepAnchor);
  Repaint();
}

void TRichMemo::SelectAll() {
  Select(0, doc_->characterCount() - 1);
  SetPrimary();
}

void TRichMemo::Copy() const {
  if (!sel_.hasSelection()) return;
  QApplication::clipboard()->setText(SelectedText());
}

// What is selected is there to paste with the middle button, on systems
// that have such a selection.
void TRichMemo::SetPrimary() const {
  QClipboard* clip = QApplication::clipboard();
  if (sel_.hasSelection() && clip->supportsSelection())
    clip->setText(SelectedText(), QClipboard::Selection);
}

void TRichMemo::Paint(QPainter& p) const {
  if (rect_.isEmpty()) return;
  const QRect view = View();
  p.save();
  p.fillRect(view, back_);
  const QRect area = TextArea();
  // The rows above the top one stay out of the margin.
  const QRect clip(view.left(), area.top(), view.width(), view.bottom() + 1 - area.top());
  p.setClipRect(clip);
  const QPalette& pal = host_->palette();
  const int selStart = sel_.selectionStart(), selEnd = sel_.selectionEnd();
  auto [b, row] = layout_->Row(bar_->value());
  qreal y = area.top() - (row.isValid() ? row.y() : 0);
  for (; b.isValid() && y <= clip.bottom(); b = b.next()) {
    QTextLayout* tl = layout_->Laid(b);
    tl->setCacheEnabled(true);  // drawn again at every tick while in sight
    QList<QTextLayout::FormatRange> selection;
    const int from = std::max(selStart, b.position());
    const int to = std::min(selEnd, b.position() + b.length());
    if (from < to) {
      QTextLayout::FormatRange r;
      r.start = from - b.position();
      r.length = to - from;
      r.format.setBackground(pal.brush(QPalette::Highlight));
      r.format.setForeground(pal.brush(QPalette::HighlightedText));
      selection.append(r);
    }
    tl->draw(&p, QPointF(area.left(), y), selection, clip);
    y += TMemoLayout::Height(tl);
  }
  p.restore();
}

int TRichMemo::PositionAt(const QPoint& point) const {
  const QRect area = TextArea();
  const qreal x = point.x() - area.left();
  const int y = std::clamp(point.y(), area.top(), std::max(area.top(), area.bottom()));
  auto [b, row] = layout_->Row(bar_->value());
  qreal top = area.top() - (row.isValid() ? row.y() : 0);
  for (;; b = b.next()) {
    const QTextLayout* tl = layout_->Laid(b);
    const bool last = !b.next().isValid();
    for (int i = 0; i < tl->lineCount(); ++i) {
      const QTextLine line = tl->lineAt(i);
      if (y < top + line.y() + line.height() || (last && i == tl->lineCount() - 1))
        return b.position() + line.xToCursor(x);
    }
    if (last) return b.position();
    top += TMemoLayout::Height(tl);
  }
}

// The word or the line (with its line end, as a text box selects it) at
// position, or position alone.
QTextCursor TRichMemo::UnitAt(int position) const {
  QTextCursor c(doc_);
  c.setPosition(position);
  if (unit_ == TUnit::Word) {
    c.select(QTextCursor::WordUnderCursor);
  } else if (unit_ == TUnit::Line) {
    c.movePosition(QTextCursor::StartOfBlock);
    c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    c.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
  }
  return c;
}

// A drag after a double or triple click takes whole words or lines, the
// first one always among them.
void TRichMemo::ExtendTo(const QPoint& point) {
  const int pos = PositionAt(point);
  if (unit_ == TUnit::Char) {
    Select(sel_.anchor(), pos);
    return;
  }
  const QTextCursor at = UnitAt(pos);
  if (at.selectionStart() < unitSel_.selectionStart())
    Select(unitSel_.selectionEnd(), at.selectionStart());
  else
    Select(unitSel_.selectionStart(), std::max(at.selectionEnd(), unitSel_.selectionEnd()));
}

// While a drag is held beyond the top or bottom edge the view goes on
// scrolling, the faster the farther away, and the selection with it.
void TRichMemo::timerEvent(QTimerEvent* event) {
  if (event->timerId() != dragScroll_.timerId()) {
    QObject::timerEvent(event);
    return;
  }
  const QRect area = TextArea();
  const int rowHeight = std::max(1, QFontMetrics(Font()).height());
  int rows = 0;
  if (mouse_.y() < area.top())
    rows = -1 - (area.top() - mouse_.y()) / rowHeight;
  else if (mouse_.y() > area.bottom())
    rows = 1 + (mouse_.y() - area.bottom()) / rowHeight;
  // The release may have gone elsewhere (the host hidden meanwhile).
  if (!(QGuiApplication::mouseButtons() & Qt::LeftButton)) selecting_ = false;
  if (rows == 0 || !selecting_) {
    dragScroll_.stop();
    return;
  }
  bar_->setValue(bar_->value() + rows);
  ExtendTo(mouse_);
}

void TRichMemo::ShowMenu(const QPoint& global) {
  auto* menu = new QMenu(host_);
  menu->setAttribute(Qt::WA_DeleteOnClose);
  // The toolkit's own words, so its catalogue translates them.
  QAction* copy = menu->addAction(QCoreApplication::translate("QWidgetTextControl", "&Copy"), this,
                                  [this] { Copy(); });
  copy->setShortcut(QKeySequence::Copy);
  copy->setEnabled(sel_.hasSelection());
  menu->addSeparator();
  QAction* all = menu->addAction(QCoreApplication::translate("QWidgetTextControl", "Select All"),
                                 this, [this] { SelectAll(); });
  all->setShortcut(QKeySequence::SelectAll);
  all->setEnabled(!doc_->isEmpty());
  menu->popup(global);
}

bool TRichMemo::HandleEvent(QEvent* event) {
  const QRect view = View();
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
      auto* e = static_cast<QMouseEvent*>(event);
      const QPoint at = e->position().toPoint();
      if (e->button() != Qt::LeftButton || !view.contains(at)) return false;
      const int pos = PositionAt(at);
      const bool twice = event->type() == QEvent::MouseButtonDblClick;
      // A third click soon after a double click, where that was.
      const bool thrice = !twice && doubleSeen_ &&
                          e->timestamp() - doubleTime_ <
                              static_cast<quint64>(QApplication::doubleClickInterval()) &&
                          (at - doubleAt_).manhattanLength() < QApplication::startDragDistance();
      doubleSeen_ = twice;
      doubleAt_ = at;
      doubleTime_ = e->timestamp();
      if (twice || thrice) {
        unit_ = twice ? TUnit::Word : TUnit::Line;
        unitSel_ = UnitAt(pos);
        Select(unitSel_.anchor(), unitSel_.position());
      } else {
        unit_ = TUnit::Char;
        Select((e->modifiers() & Qt::ShiftModifier) ? sel_.anchor() : pos, pos);
      }
      selecting_ = true;
      mouse_ = at;
      return true;
    }
    case QEvent::MouseMove: {
      if (!selecting_) return false;
      auto* e = static_cast<QMouseEvent*>(event);
      mouse_ = e->position().toPoint();
      ExtendTo(mouse_);
      const QRect area = TextArea();
      if (mouse_.y() >= area.top() && mouse_.y() <= area.bottom())
        dragScroll_.stop();
      else if (!dragScroll_.isActive())
        dragScroll_.start(50, this);
      return true;
    }
    case QEvent::MouseButtonRelease: {
      if (!selecting_) return false;
      selecting_ = false;
      dragScroll_.stop();
      SetPrimary();
      return true;
    }
    case QEvent::Wheel: {
      auto* e = static_cast<QWheelEvent*>(event);
      if (!view.contains(e->position().toPoint())) return false;
      QCoreApplication::sendEvent(bar_, event);
      return true;
    }
    case QEvent::ShortcutOverride: {
      // Copy and select-all belong to the memo while it has the keys.
      auto* e = static_cast<QKeyEvent*>(event);
      if (e->matches(QKeySequence::Copy) || e->matches(QKeySequence::SelectAll)) {
        e->accept();
        return true;
      }
      return false;
    }
    case QEvent::KeyPress: {
      auto* e = static_cast<QKeyEvent*>(event);
      static constexpr std::pair<QKeySequence::StandardKey, QAbstractSlider::SliderAction>
          kScrollKeys[] = {
              {QKeySequence::MoveToPreviousLine, QAbstractSlider::SliderSingleStepSub},
              {QKeySequence::MoveToNextLine, QAbstractSlider::SliderSingleStepAdd},
              {QKeySequence::MoveToPreviousPage, QAbstractSlider::SliderPageStepSub},
              {QKeySequence::MoveToNextPage, QAbstractSlider::SliderPageStepAdd},
              {QKeySequence::MoveToStartOfDocument, QAbstractSlider::SliderToMinimum},
              {QKeySequence::MoveToEndOfDocument, QAbstractSlider::SliderToMaximum},
          };
      if (e->matches(QKeySequence::Copy)) {
        Copy();
      } else if (e->matches(QKeySequence::SelectAll)) {
        SelectAll();
      } else {
        const auto* k = std::find_if(std::begin(kScrollKeys), std::end(kScrollKeys),
                                     [e](const auto& k) { return e->matches(k.first); });
        if (k == std::end(kScrollKeys)) return false;
        bar_->triggerAction(k->second);
      }
      e->accept();
      return true;
    }
    case QEvent::ContextMenu: {
      auto* e = static_cast<QContextMenuEvent*>(event);
      if (!view.contains(e->pos())) return false;
      ShowMenu(e->globalPos());
      return true;
    }
    default:
      return false;
  }
}

}  // namespace qx
