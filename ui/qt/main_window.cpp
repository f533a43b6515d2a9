#include "ui/qt/main_window.h"

#include <QApplication>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <vector>

#include "ui/qt/line_fit.h"

namespace {

// Qt's device-independent pixels are pixels at 96 dpi; the platform scales
// them on high-dpi screens.
constexpr int kLogicalDpi = 96;

QString FromUtf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

int Pixels(int twips) {
  return ui::TwipsToPixels(twips, kLogicalDpi);
}

QRect PixelRect(const ui::TwipsRect& place) {
  return QRect(Pixels(place.Left), Pixels(place.Top), Pixels(place.Width), Pixels(place.Height));
}

QColor FromBgr(std::uint32_t bgr) {
  return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

// Liberation Sans has Arial's metrics, so the texts fill the fields the same
// where Arial is not installed. Set on every control: the desktop's default
// font is wider than the one the layout was made for.
QFont FontFrom(const ui::FontSpec& spec) {
  QFont font;
  font.setFamilies({FromUtf8(spec.Face), QStringLiteral("Liberation Sans")});
  font.setStyleHint(QFont::SansSerif);
  font.setPointSizeF(spec.PointSize);
  font.setBold(spec.Bold);
  font.setItalic(spec.Italic);
  return font;
}

// QLineEdit drops its selection when it loses the focus; this one puts it
// back, so it stays shown.
class SelectionKeepingLineEdit : public QLineEdit {
 public:
  using QLineEdit::QLineEdit;

 protected:
  void focusOutEvent(QFocusEvent* event) override {
    const int start = selectionStart();
    const int length = selectionLength();
    const bool cursorAtStart = cursorPosition() == start;
    QLineEdit::focusOutEvent(event);
    if (start < 0 || hasSelectedText()) return;
    if (cursorAtStart) {
      setSelection(start + length, -length);
    } else {
      setSelection(start, length);
    }
  }
};

}  // namespace

MainWindow::MainWindow(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(FromUtf8(ui::kForm.Caption));
  // A close box and no minimise or maximise box.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);
  const QRect client = PixelRect(ui::kForm.ClientPlace);
  setFixedSize(client.size());
  setGeometry(client);
  setFont(FontFrom(ui::kDialogFont));
  // The fields' context menus and the tooltips are windows of their own and
  // take the application's font, not the window's: the same small font for
  // them, never whatever the system falls back to.
  QApplication::setFont(font());

  for (const ui::ControlSpec& control : ui::kControls) {
    QWidget* widget = CreateControl(control);
    widget->setObjectName(FromUtf8(control.Name));
    widget->setAccessibleName(FromUtf8(control.AccessibleName));
    widget->setFont(FontFrom(ui::FontOf(control)));
    PlaceWidget(widget, control);
    // Earlier controls lie on top: each new one goes below those before it.
    widget->lower();
    widgets_.insert(control.Id, widget);
  }
  SetTabOrder();
  widgets_.value(ui::TabCycle().front())->setFocus();
}

std::string MainWindow::Text(ui::ControlId control) const {
  const QLineEdit* field = fields_.value(control);
  return field ? field->text().toStdString() : std::string();
}

void MainWindow::SetText(ui::ControlId control, std::string_view text) {
  QLineEdit* field = fields_.value(control);
  if (!field) return;
  const QString shown = FromUtf8(text);
  field->setText(shown);
  // Show the start of a text longer than the field, as typed texts are read.
  field->setCursorPosition(0);
  // A result the field cannot show whole (a much wider font installed) is
  // there whole when the mouse rests on it.
  if (field->isReadOnly()) field->setToolTip(ShowsWhole(*field, shown) ? QString() : shown);
}

void MainWindow::Close() {
  close();
}

QWidget* MainWindow::ParentOf(const ui::ControlSpec& control) {
  return control.Parent == ui::ControlId::Form1 ? this : widgets_.value(control.Parent);
}

QWidget* MainWindow::CreateControl(const ui::ControlSpec& control) {
  switch (control.Kind) {
    case ui::ControlKind::Frame:
      return CreateFrame(control);
    case ui::ControlKind::Label:
      return CreateLabel(control);
    case ui::ControlKind::TextField:
      return CreateField(control);
    case ui::ControlKind::Button:
      return CreateButton(control);
  }
  return nullptr;
}

QGroupBox* MainWindow::CreateFrame(const ui::ControlSpec& control) {
  return new QGroupBox(FromUtf8(control.StartText), ParentOf(control));
}

QLabel* MainWindow::CreateLabel(const ui::ControlSpec& control) {
  auto* label = new QLabel(FromUtf8(control.StartText), ParentOf(control));
  label->setTextFormat(Qt::PlainText);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  return label;
}

QLineEdit* MainWindow::CreateField(const ui::ControlSpec& control) {
  QLineEdit* field = control.KeepsSelection ? new SelectionKeepingLineEdit(ParentOf(control))
                                            : new QLineEdit(ParentOf(control));
  field->setText(FromUtf8(control.StartText));
  field->setReadOnly(control.ReadOnly);
  // QLineEdit cuts what the program writes to maxLength too, so only the
  // input fields carry their limit: results are always shown whole.
  if (!control.ReadOnly && control.MaxLength > 0) field->setMaxLength(control.MaxLength);
  field->setAlignment(control.Centred ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter);
  if (control.BlueText) {
    // Only the text colour: the background stays that of the input fields.
    QPalette palette = field->palette();
    palette.setColor(QPalette::Text, FromBgr(ui::kBlueTextBgr));
    field->setPalette(palette);
  }
  field->setFocusPolicy(control.TabStop ? Qt::StrongFocus : Qt::ClickFocus);
  field->setCursorPosition(0);
  fields_.insert(control.Id, field);
  return field;
}

QPushButton* MainWindow::CreateButton(const ui::ControlSpec& control) {
  auto* button = new QPushButton(FromUtf8(control.StartText), ParentOf(control));
  // Enter and Esc press no button.
  button->setAutoDefault(false);
  button->setDefault(false);
  button->setFocusPolicy(control.TabStop ? Qt::StrongFocus : Qt::ClickFocus);
  connect(button, &QPushButton::clicked, this, [this, id = control.Id] { ui::Click(id, *this); });
  return button;
}

// Places are in client twips; Frame1's children are placed relative to it.
void MainWindow::PlaceWidget(QWidget* widget, const ui::ControlSpec& control) {
  QRect place = PixelRect(control.Place);
  if (control.Parent != ui::ControlId::Form1) {
    place.translate(-PixelRect(ui::Control(control.Parent).Place).topLeft());
  }
  widget->setGeometry(place);
}

// The focus chain follows the tab indices, so Tab from a control that is no
// tab stop goes on to the next tab stop after it.
void MainWindow::SetTabOrder() {
  std::vector<const ui::ControlSpec*> focusable;
  for (const ui::ControlSpec& control : ui::kControls) {
    if (control.Kind == ui::ControlKind::TextField || control.Kind == ui::ControlKind::Button) {
      focusable.push_back(&control);
    }
  }
  std::sort(focusable.begin(), focusable.end(),
            [](const auto* a, const auto* b) { return a->TabIndex < b->TabIndex; });
  for (std::size_t i = 1; i < focusable.size(); ++i) {
    setTabOrder(widgets_.value(focusable[i - 1]->Id), widgets_.value(focusable[i]->Id));
  }
}
