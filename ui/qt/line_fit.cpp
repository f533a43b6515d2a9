#include "ui/qt/line_fit.h"

#include <QFontMetricsF>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>
#include <algorithm>
#include <cmath>

namespace {

// QLineEdit's own free space on either side of the text, in pixels.
constexpr int kLineEditHorizontalMargin = 2;
constexpr int kCursorWidth = 1;

// The style option QLineEdit paints its frame with.
QStyleOptionFrame FrameOption(const QLineEdit& field) {
  QStyleOptionFrame option;
  option.initFrom(&field);
  option.rect = field.contentsRect();
  option.lineWidth = field.hasFrame()
                         ? field.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &field)
                         : 0;
  option.midLineWidth = 0;
  option.state |= QStyle::State_Sunken;
  if (field.isReadOnly()) option.state |= QStyle::State_ReadOnly;
  option.features = QStyleOptionFrame::None;
  return option;
}

}  // namespace

int TextAreaWidth(const QLineEdit& field) {
  const QStyleOptionFrame option = FrameOption(field);
  const QRect contents =
      field.style()->subElementRect(QStyle::SE_LineEditContents, &option, &field);
  return contents.marginsRemoved(field.textMargins()).width() - 2 * kLineEditHorizontalMargin;
}

bool ShowsWhole(const QLineEdit& field, const QString& text) {
  const QFontMetricsF metrics(field.font());
  const qreal advance = metrics.horizontalAdvance(text);
  // The ink of this text's own glyphs, not the font's deepest bearings: a
  // font with many glyphs has some that reach far past their advance.
  const QRectF ink = metrics.tightBoundingRect(text);
  const qreal extent = std::max(advance, ink.right()) - std::min<qreal>(0, ink.left());
  return static_cast<int>(std::ceil(extent)) + kCursorWidth <= TextAreaWidth(field);
}
