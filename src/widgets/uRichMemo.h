// A read-only memo of coloured lines (module uRichMemo), drawn on its host
// widget rather than being widgets of its own. A text edit is five widgets
// (frame, viewport, scroll bar and its container, the host); a sheet of
// such hosts pays for every one of them at each show and hide. Here the host
// paints the lines and only the scroll bar is a widget.
//
// The text lives in a QTextDocument, so lines are added, counted, coloured
// and dropped from the top as with any document; the memo lays out and
// draws only the lines in sight, wrapped at its width.
#pragma once

#include <QColor>
#include <QObject>
#include <QRect>
#include <QTextCursor>

class QEvent;
class QFont;
class QPainter;
class QPoint;
class QScrollBar;
class QTextDocument;
class QWidget;

namespace qx {

class TMemoLayout;

class TRichMemo final : public QObject {
 public:
  // Drawn on host, which forwards its paint and input events (Paint,
  // HandleEvent). The host takes the keys on a click or Tab, as a text box
  // does, for copying and scrolling.
  explicit TRichMemo(QWidget* host);

  QTextDocument* document() const { return doc_; }
  QString toPlainText() const;
  void clear();

  // The memo's place on the host; the scroll bar takes its right edge.
  void SetGeometry(const QRect& r);
  QRect Geometry() const { return rect_; }
  QFont Font() const;
  void SetFont(const QFont& font);
  QColor Background() const { return back_; }
  void SetBackground(const QColor& color);
  QScrollBar* verticalScrollBar() const { return bar_; }
  // Shows the last line at the bottom.
  void ScrollToEnd();

  QString SelectedText() const;
  void Select(int anchor, int position);
  void SelectAll();
  void Copy() const;

  // The host's paint event calls this after its own painting.
  void Paint(QPainter& p) const;
  // The host's event() calls this first: true when the memo took the event.
  bool HandleEvent(QEvent* event);
  // The document position under a point of the host.
  int PositionAt(const QPoint& point) const;

 private:
  QWidget* host_;
  QTextDocument* doc_;
  TMemoLayout* layout_;
  QScrollBar* bar_;
  QTextCursor sel_;  // follows the document as lines come and go
  QRect rect_;
  QColor back_{Qt::white};
  bool selecting_ = false;

  QRect View() const;      // the memo without its scroll bar
  QRect TextArea() const;  // where the lines go
  void UpdateRange();
  void Relayout();
  void Repaint() const;
  void ShowMenu(const QPoint& global);
};

}  // namespace qx
