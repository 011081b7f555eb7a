// Text display (module uQXRemoteLabel): the last text received on one
// channel, centred and word-wrapped; an initial text before any arrives.
#pragma once

#include <QPointer>

#include "editing/uQXControls.h"
#include "instruments/uElementLabels.h"

namespace qx {

class TEEListing;

class TQXRemoteLabel : public TQXElement {
  Q_OBJECT

 public:
  explicit TQXRemoteLabel(QWidget* owner);
  static TQXRemoteLabel* ElemCreate();
  static void InitFileSet(TFLSetList& sets);
  // The property listing of the class (start-up and language change).
  static void InitListing();
  static QPointer<TEEListing> Listing;
  static const TFLSet* ClassSet;

  void UpdateDisplay() override;
  void ResetValue() override;
  void PanelResize() override;
  TQXElement* Clone() override { return CloneAs<TQXRemoteLabel>(); }

  std::string GetInitText() const { return InitText; }
  void SetInitText(const std::string& value);
  TFontDesc GetFont() const;
  void SetFont(const TFontDesc& value);
  const TElementText* Label() const { return &label_; }
  // A text as the display shows it: CR LF, a lone CR and LF each start a
  // new line (a CR LF arrives as a lone CR, the collector drops its LF).
  // The text itself is kept as received.
  static QString ShownLines(const std::string& text);

  std::string InitText;  // a new one's in the language in force

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  // Drawn by the display itself; received text is never markup.
  TElementText label_;
  TColor fontColor_ = 0;
};

}  // namespace qx
