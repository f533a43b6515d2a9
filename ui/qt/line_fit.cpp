#include "ui/qt/line_fit.h"

#include <QFontMetrics>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>
#include <algorithm>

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
  const QFontMetrics metrics(field.font());
  const int overhangs =
      std::max(0, -metrics.minLeftBearing()) + std::max(0, -metrics.minRightBearing());
  return metrics.horizontalAdvance(text) + kCursorWidth + overhangs <= TextAreaWidth(field);
}
