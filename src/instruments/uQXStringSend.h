// Text sender (module uQXStringSend): a one-line text field and a send
// button; the button or Enter sends the text as "#<ch>S<text>;".
#pragma once

#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRect>
#include <memory>

#include "editing/uQXControls.h"
#include "instruments/uElementLabels.h"
#include "instruments/uSenderField.h"

namespace qx {

class TEEListing;

class TQXStringSend : public TQXAnimElement {
  Q_OBJECT

 public:
  explicit TQXStringSend(QWidget* owner);
  static TQXStringSend* ElemCreate();
  static void InitFileSet(TFLSetList& sets);
  static void InitListing();
  static QPointer<TEEListing> Listing;
  static const TFLSet* ClassSet;

  void UpdateCaption() override;
  void SourceChanged() override { UpdateCaption(); }
  void PanelResize() override;
  TQXElement* Clone() override { return CloneAs<TQXStringSend>(); }

  // Sends the field's text as it stands.
  void Send();

  bool GetShowName() const { return ShowName; }
  void SetShowName(bool value);
  bool GetShowSource() const { return ShowSource; }
  void SetShowSource(bool value);
  TFontDesc GetFont() const;
  void SetFont(const TFontDesc& value);
  TColor GetEditBackColor() const { return editBackColor_; }
  void SetEditBackColor(TColor value);
  std::string GetEditText() const;
  void SetEditText(const std::string& value);

  // The field and the button, made now if they are not yet.
  TSenderField* Edit() const { return parts_->Field(); }
  QPushButton* SendButton() const { return parts_->Button(); }
  // The grey field under the edit field and the button, in the element.
  QRect FieldShape() const { return shape_; }
  QLabel* CaptionLabel() const { return label_->Label(); }
  // The glyph as shown on the button.
  const QImage& Glyph() const { return glyph_; }

  bool ShowSource = false;
  bool ShowName = false;
  int32_t CaptionHeight = 0;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  // ShowName or ShowSource: the element grows or shrinks by the caption line
  // when the line comes or goes.
  void SetCaptionFlag(bool& flag, bool value);
  // Painted by the element: a widget of its own for a grey rectangle cost
  // its making, polish and painting, a panel of thousands at a time.
  QRect shape_;
  TSenderParts* parts_;                   // made when first needed
  std::unique_ptr<TElementLabel> label_;  // made when first shown
  QImage glyphSource_;
  QImage glyph_;
  TColor fontColor_ = 0;
  TColor editBackColor_ = 0xFFFFFF;
};

}  // namespace qx
