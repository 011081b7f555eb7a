// Edit mode (module uEditPanel).
//
// Each sheet has an edit panel: an overlay that fills the sheet and is shown
// only in edit mode. On it every instrument has an edit frame that shows a
// snapshot of the instrument and catches the mouse, so the instruments
// themselves never react while the user arranges them. Moves act on the
// frames first and reach the instruments when the mouse is released. The
// selection is program-wide, holds frames of the current sheet only and at
// most 100 of them.
#pragma once

#include <QImage>
#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QRegion>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <vector>

class QKeyEvent;
class QMouseEvent;
class QPainter;

namespace qx {

class TQXElement;
class TSheet;
class TSheetBckgnd;
class TEditPanel;

inline constexpr int32_t kEditGrid = 10;
inline constexpr int32_t kDragThreshold = 4;
inline constexpr int kMaxSelection = 100;
inline constexpr int32_t kMarkWidth = 3;

// ---- rules of moving and marking --------------------------------------------

// The left/up arrow: the next grid line below pos. An instrument at the
// sheet's edge (0) stays there; one already beyond it (a drag can put it
// there) goes on to the next line, as from anywhere else.
int32_t GridLineBefore(int32_t pos);
// The right/down arrow: the next grid line above pos.
int32_t GridLineAfter(int32_t pos);
// Where an arrow key moves a frame whose top-left is pos; pos for any other key.
QPoint ArrowKeyTarget(QPoint pos, int key);
// The Ctrl drag: pos cut to a multiple of the grid toward zero (-15 gives -10).
int32_t SnapTowardZero(int32_t pos);
// A mouse offset that has left the click threshold starts a move.
bool DragStarted(QPoint delta);
// Where a dragged frame stands: its instrument's position plus the offset,
// each coordinate snapped when Ctrl is held.
QPoint DragPosition(QPoint elementPos, QPoint delta, bool snap);
// A selection mark: the frame grown on every side, shaped to a ring.
QRect MarkRect(const QRect& frame);
QRegion MarkShape(QSize size);

// ---- the edit frame -----------------------------------------------------------

class TEditComp : public QWidget {
  Q_OBJECT

 public:
  TEditComp(TEditPanel* panel, TQXElement* element);
  ~TEditComp() override;

  TQXElement* const Element;
  TEditPanel* Panel() const { return panel_; }
  // Bounds of the element; the picture follows when next painted.
  void FitToElement();
  // The instrument alone, as a grab of it shows it.
  const QPixmap& Snapshot();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  friend class TEditPanel;
  TEditPanel* panel_;
  QPixmap snapshot_;
  bool snapshotStale_ = true;
  // Dragged away from its instrument: it shows its snapshot, and the
  // panel's picture of the sheet leaves the instrument out.
  bool displaced_ = false;
};

// ---- the edit panel ---------------------------------------------------------------

class TEditPanel : public QWidget {
  Q_OBJECT

 public:
  // canvas: the sheet's scrolled area, which the panel covers.
  TEditPanel(QWidget* canvas, TSheetBckgnd* background);
  ~TEditPanel() override;

  TSheet* Sheet = nullptr;
  std::vector<TEditComp*> Frames;  // stacking order, bottom first
  TSheetBckgnd* const Background;

  // Start-up.
  static void Init();
  // Switches every sheet's edit mode (EditMode follows).
  static void SetEditMode(bool on);
  // Gives every instrument of the sheet a frame and fits every frame.
  void UpdateFrames();
  // After a load: the panel over the loaded elements, their frames made.
  void SettleAfterLoad();
  // While the instruments are rendered for the frames the sheet paints no
  // background of its own.
  static bool RenderingSnapshots() { return renderingSnapshots_; }
  static void ClearSelection();
  // Re-places and shows the mark of every selected frame.
  static void UpdateSelection();
  // The element's edit frame follows its bounds.
  static void Follow(TQXElement& element);
  // An element is going: no selection or frame may keep it.
  static void ForgetElement(TQXElement* element);
  // The panel's sheet has left the program (its frames are freed with their
  // instruments): nothing selected or aimed at stays on it.
  static void ForgetPanel(const TEditPanel* panel);
  // Makes exactly these elements (of the current sheet) the selection.
  static void SelectElements(const std::vector<TQXElement*>& elements);
  // Adds the element's frame to the selection, when it has one.
  static void SelectElement(TQXElement* element);
  // Refused at 100 frames or for a frame already selected.
  static bool AddToSelection(TEditComp* frame);
  // Destroys every selected instrument (edit mode only).
  static void DeleteSelected();
  // Copies the first selected instrument, when it still stands on a sheet.
  static void CopySelected();
  // The popup target's instrument to the top or the bottom of its sheet:
  // stacking and the element list (saving order) alike.
  void ElementToFront();
  void ElementToBack();
  static void ApplyFramePosition(TEditComp& frame);
  // Keys of the sheet area in edit mode; true when taken.
  static bool KeyDown(QKeyEvent* event);

  // ---- what the selection holds ----
  static int SelectionCount();
  static TEditComp* SelectedFrame(int index);
  static QWidget* SelectionMark(int index);
  static TEditComp* PopupTarget();
  static TQXElement* PopupElement();

  // ---- filled by the shell ----
  // The run page's element popup and empty-area popup, at a global position.
  static std::function<void(QPoint)> OnElementPopup;
  static std::function<void(QPoint)> OnEmptyPopup;
  static std::function<void()> OnHideChannelTable;

  // ---- mouse (frames forward theirs) ----
  static void FrameMouseDown(TEditComp& frame, QMouseEvent* event);
  static void FrameMouseMove(QPoint panelPos, Qt::KeyboardModifiers modifiers);
  static void FrameMouseUp(TEditComp& frame, QMouseEvent* event);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  friend class TEditComp;
  void SyncFrames();
  void RestackFrames();
  // The part of the panel the sheet shows.
  QRect VisibleArea() const;
  // ---- what the frames show ----
  // The frames show the sheet as it looks, from one picture of the
  // instruments in sight (the composite), rendered where it went stale and
  // painted by each frame only where the frame is seen: as cheap as the sheet
  // on the Run page. A frame dragged away from its instrument shows the
  // instrument alone (its snapshot) and leaves a hole in the composite.
  void Invalidate(const QRect& area);
  void InvalidateAll();
  // Paints the part of the frame (frame coordinates) from the composite;
  // false when the composite cannot show it (out of sight).
  bool DrawFromComposite(QPainter& painter, const TEditComp& frame, const QRect& part);
  void RenderComposite(const QRegion& region);
  void RenderSheet(QImage& target, QPoint at, const QRegion& region,
                   const std::vector<QWidget*>& leftOut);
  // The snapshots of these frames, all from one rendering.
  void TakeSnapshots(const std::vector<TEditComp*>& frames);
  // Dragging starts: the selected frames show their snapshots.
  static void Displace();
  // Every frame shows its instrument where it stands again.
  static void Settle();
  QImage composite_;
  QRect compositeRect_;     // what composite_ holds, in the panel's coordinates
  QRegion compositeValid_;  // the part of it that is current
  std::vector<TEditComp*> displaced_;
  QImage layers_;  // where the snapshots are rendered, kept between them
  static bool renderingSnapshots_;
  bool syncPending_ = false;
  // During a load: what showing the new instruments and frames will need.
  void PrepareShow();
  size_t prepared_ = 0;  // elements of the list prepared so far
};

}  // namespace qx
