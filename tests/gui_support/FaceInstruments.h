// The display and sender instruments set up as a user would to try their
// faces: a name, a source, a unit and a negative number of many digits.
// sep is the decimal separator in force, as the user types it into a
// sender; the displays take their number as a value.
#pragma once

#include <string>

#include "instruments/uQXBargraph.h"
#include "instruments/uQXNumericDisp.h"
#include "instruments/uQXNumericOut.h"
#include "instruments/uQXStringSend.h"

namespace qx::test {

inline constexpr double kManyDigitsNegative = -123456789.123;

inline TQXElement* NumericDisplayFace(const std::string& /*sep*/) {
  auto* d = TQXNumericDisp::ElemCreate();
  d->SetDenom("Drehzahl");
  d->SetShowName(true);
  d->SetSource("#1");
  d->SetShowSource(true);
  d->SetUnit("mV");
  d->SetShowUnit(true);
  d->SetDecimals(3);
  d->SetValue(kManyDigitsNegative);
  d->UpdateDisplay();
  return d;
}

inline TQXElement* NumericSenderFace(const std::string& sep) {
  auto* n = TQXNumericOut::ElemCreate();
  n->SetDenom("Drehzahl");
  n->SetShowName(true);
  n->SetSource("#2");
  n->SetShowSource(true);
  n->SetUnit("mV");
  n->SetShowUnit(true);
  n->SetEditText("-123456789" + sep + "123");
  return n;
}

inline TQXElement* TextSenderFace(const std::string& sep) {
  auto* s = TQXStringSend::ElemCreate();
  s->SetDenom("Kommando");
  s->SetShowName(true);
  s->SetSource("#3");
  s->SetShowSource(true);
  s->SetEditText("-123456789" + sep + "123 mV");
  return s;
}

// Vertical is the bar graph's own orientation.
inline TQXElement* BarGraphFace(bool vertical) {
  auto* g = TQXBargraph::ElemCreate();
  if (!vertical) g->SetOrientation(0);
  g->SetDenom("Pegel");
  g->SetShowName(true);
  g->SetUnit("mV");
  g->SetShowUnit(true);
  // The range first: the scale, switched on, takes the room its numbers need.
  g->SetMinScale(-100000);
  g->SetMaxScale(100000000);
  g->SetShowMarks(true);
  g->SetValue(-1234567.891);
  g->UpdateDisplay();
  return g;
}

}  // namespace qx::test
