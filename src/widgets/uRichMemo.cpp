#include "widgets/uRichMemo.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextLayout>
#include <QWheelEvent>
#include <algorithm>
#include <iterator>
#include <utility>

namespace qx {

namespace {
constexpr int kMargin = 4;  // around the text, as a text edit keeps it
}  // namespace

// Lays out only the blocks asked for, at the memo's width; a changed block
// is laid out anew the next time it is drawn.
class TMemoLayout final : public QAbstractTextDocumentLayout {
 public:
  explicit TMemoLayout(QTextDocument* doc) : QAbstractTextDocumentLayout(doc) {}

  qreal width = 1;

  // The block's height, laid out first unless it is at this width.
  qreal Height(const QTextBlock& b) const {
    QTextLayout* tl = b.layout();
    if (tl->lineCount() == 0 || tl->lineAt(0).width() != width) {
      QTextOption option = document()->defaultTextOption();
      option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
      tl->setTextOption(option);
      tl->setCacheEnabled(true);
      tl->beginLayout();
      qreal y = 0;
      for (QTextLine line = tl->createLine(); line.isValid(); line = tl->createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += line.height();
      }
      tl->endLayout();
    }
    const QTextLine last = tl->lineAt(tl->lineCount() - 1);
    return last.isValid() ? last.y() + last.height() : 0;
  }

  void draw(QPainter*, const PaintContext&) override {}
  int hitTest(const QPointF&, Qt::HitTestAccuracy) const override { return -1; }
  int pageCount() const override { return 1; }
  QSizeF documentSize() const override { return {width, 0}; }
  QRectF frameBoundingRect(QTextFrame*) const override { return {}; }
  QRectF blockBoundingRect(const QTextBlock& b) const override {
    return {0, 0, width, Height(b)};
  }

 protected:
  void documentChanged(int from, int /*removed*/, int added) override {
    QTextDocument* doc = document();
    const QTextBlock end = doc->findBlock(std::max(0, from + added - 1));
    for (QTextBlock b = doc->findBlock(from); b.isValid(); b = b.next()) {
      b.clearLayout();
      if (b == end) break;
    }
  }
};

TRichMemo::TRichMemo(QWidget* host)
    : QObject(host), host_(host), doc_(new QTextDocument(this)) {
  layout_ = new TMemoLayout(doc_);
  doc_->setDocumentLayout(layout_);
  doc_->setUndoRedoEnabled(false);
  sel_ = QTextCursor(doc_);
  bar_ = new QScrollBar(Qt::Vertical, host);
  bar_->setCursor(Qt::ArrowCursor);  // not the host's text cursor
  bar_->setRange(0, 0);
  connect(bar_, &QScrollBar::valueChanged, this, [this] { Repaint(); });
  connect(doc_, &QTextDocument::contentsChanged, this, [this] {
    UpdateRange();
    Repaint();
  });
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
  Relayout();
}

void TRichMemo::SetBackground(const QColor& color) {
  back_ = color;
  Repaint();
}

void TRichMemo::Relayout() {
  // A block laid out at another width is laid out anew as it is drawn.
  layout_->width = std::max(1, TextArea().width());
  const bool atEnd = bar_->value() >= bar_->maximum();
  UpdateRange();
  if (atEnd) bar_->setValue(bar_->maximum());
  Repaint();
}

// The range runs over blocks: the last value shows the last block at the
// bottom, with as many whole blocks above it as fit.
void TRichMemo::UpdateRange() {
  const int height = TextArea().height();
  int fit = 0;
  qreal used = 0;
  for (QTextBlock b = doc_->lastBlock(); b.isValid(); b = b.previous()) {
    used += layout_->Height(b);
    if (used > height && fit > 0) break;
    ++fit;
  }
  bar_->setRange(0, doc_->blockCount() - fit);
  bar_->setPageStep(std::max(1, fit));
}

void TRichMemo::ScrollToEnd() {
  UpdateRange();
  bar_->setValue(bar_->maximum());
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
}

void TRichMemo::Copy() const {
  if (!sel_.hasSelection()) return;
  QApplication::clipboard()->setText(SelectedText());
}

void TRichMemo::Paint(QPainter& p) const {
  if (rect_.isEmpty()) return;
  const QRect view = View();
  p.save();
  p.fillRect(view, back_);
  p.setClipRect(view);
  const QRect area = TextArea();
  const QPalette& pal = host_->palette();
  const int selStart = sel_.selectionStart(), selEnd = sel_.selectionEnd();
  qreal y = area.top();
  for (QTextBlock b = doc_->findBlockByNumber(bar_->value()); b.isValid() && y <= area.bottom();
       b = b.next()) {
    const qreal h = layout_->Height(b);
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
    b.layout()->draw(&p, QPointF(area.left(), y), selection, view);
    y += h;
  }
  p.restore();
}

int TRichMemo::PositionAt(const QPoint& point) const {
  const QRect area = TextArea();
  QTextBlock b = doc_->findBlockByNumber(bar_->value());
  if (point.y() < area.top()) return b.position();
  qreal y = area.top();
  for (; b.isValid(); b = b.next()) {
    const qreal h = layout_->Height(b);
    if (point.y() < y + h || !b.next().isValid()) {
      const QTextLayout* tl = b.layout();
      for (int i = 0; i < tl->lineCount(); ++i) {
        const QTextLine line = tl->lineAt(i);
        if (point.y() < y + line.y() + line.height() || i == tl->lineCount() - 1)
          return b.position() + line.xToCursor(point.x() - area.left());
      }
      return b.position();
    }
    y += h;
  }
  return doc_->characterCount() - 1;
}

void TRichMemo::ShowMenu(const QPoint& global) {
  auto* menu = new QMenu(host_);
  menu->setAttribute(Qt::WA_DeleteOnClose);
  // The toolkit's own words, so its catalogue translates them.
  QAction* copy = menu->addAction(QCoreApplication::translate("QWidgetTextControl", "&Copy"),
                                  this, [this] { Copy(); });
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
      if (event->type() == QEvent::MouseButtonDblClick) {
        QTextCursor word(doc_);
        word.setPosition(pos);
        word.select(QTextCursor::WordUnderCursor);
        Select(word.anchor(), word.position());
      } else if (e->modifiers() & Qt::ShiftModifier) {
        Select(sel_.anchor(), pos);
      } else {
        Select(pos, pos);
      }
      selecting_ = event->type() == QEvent::MouseButtonPress;
      return true;
    }
    case QEvent::MouseMove: {
      if (!selecting_) return false;
      auto* e = static_cast<QMouseEvent*>(event);
      const QPoint at = e->position().toPoint();
      // Dragged past an edge: the lines beyond come into sight.
      const QRect area = TextArea();
      if (at.y() < area.top())
        bar_->triggerAction(QAbstractSlider::SliderSingleStepSub);
      else if (at.y() > area.bottom())
        bar_->triggerAction(QAbstractSlider::SliderSingleStepAdd);
      Select(sel_.anchor(), PositionAt(at));
      return true;
    }
    case QEvent::MouseButtonRelease: {
      if (!selecting_) return false;
      selecting_ = false;
      QClipboard* clip = QApplication::clipboard();
      if (sel_.hasSelection() && clip->supportsSelection())
        clip->setText(SelectedText(), QClipboard::Selection);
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
