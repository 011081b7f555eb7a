// A read-only memo of coloured lines (module uRichMemo), drawn on its host
// widget rather than being widgets of its own. A text edit is five widgets
// (frame, viewport, scroll bar and its container, the host); a sheet of
// such hosts pays for every one of them at each show and hide. Here the host
// paints the lines and only the scroll bar is a widget.
//
// The text lives in a QTextDocument, so lines are added, counted, coloured
// and dropped from the top as with any document. Each line is laid out once
// at the memo's width as it comes (its glyphs are shaped again only where it
// is drawn), so the memo knows the rows of wrapped text it holds: it scrolls
// by rows as a text box does, and a page is the rows on the screen.
#pragma once

#include <QBasicTimer>
#include <QColor>
#include <QObject>
#include <QPoint>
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
  // Counts rows: its value is the top row in sight.
  QScrollBar* verticalScrollBar() const { return bar_; }
  // Shows the last row at the bottom, and follows new lines from then on.
  void ScrollToEnd();

  QString SelectedText() const;
  void Select(int anchor, int position);
  void SelectAll();
  void Copy() const;

  // The host's paint event calls this after its own painting.
  void Paint(QPainter& p) const;
  // The host's event() calls this first: true when the memo took the event.
  bool HandleEvent(QEvent* event);
  // The document position under a point of the host (a point above or
  // below the text area: on the row at its edge).
  int PositionAt(const QPoint& point) const;

 protected:
  void timerEvent(QTimerEvent* event) override;

 private:
  // What a drag selects: characters, or the whole words or lines it touches
  // (after a double or a triple click).
  enum class TUnit { Char, Word, Line };

  QWidget* host_;
  QTextDocument* doc_;
  TMemoLayout* layout_;
  QScrollBar* bar_;
  QTextCursor sel_;  // follows the document as lines come and go
  // The first character of the top row in sight: the view keeps its text
  // while lines come at the end and go at the top.
  QTextCursor top_;
  // The view shows the last row and goes on showing it as lines come.
  bool follow_ = true;
  bool adjusting_ = false;  // the memo, not the user, moves the scroll bar
  QRect rect_;
  QColor back_{Qt::white};
  bool selecting_ = false;
  TUnit unit_ = TUnit::Char;
  QTextCursor unitSel_;  // the word or line first clicked
  QPoint mouse_;         // the pointer while a drag selects
  QBasicTimer dragScroll_;
  // The last double click, to know a third click from a new one.
  QPoint doubleAt_;
  quint64 doubleTime_ = 0;
  bool doubleSeen_ = false;

  QRect View() const;      // the memo without its scroll bar
  QRect TextArea() const;  // where the lines go
  // The rows wholly in the text area, from the row first down (or from the
  // last row up when first is negative); at least 1.
  int RowsInSight(int first) const;
  void UpdateRange();
  void Relayout();
  // After rows came, went or changed: the range anew, then the last row in
  // sight when following, else the same text at the top.
  void Follow();
  void SetTopRow(int row);
  int TopRow() const;
  void OnValueChanged(int value);
  QTextCursor UnitAt(int position) const;
  void ExtendTo(const QPoint& point);
  void SetPrimary() const;
  void Repaint() const;
  void ShowMenu(const QPoint& global);
};

}  // namespace qx
