// Form1 in Qt Widgets: every widget is made from the control table in
// form.h, and the buttons run the commands of commands.h.
#pragma once

#include <QMap>
#include <QWidget>

#include "ui/commands.h"
#include "ui/form.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

class MainWindow : public QWidget, public ui::FormView {
  Q_OBJECT

 public:
  explicit MainWindow(QWidget* parent = nullptr);

  // ui::FormView: texts are UTF-8 on the commands' side.
  std::string Text(ui::ControlId control) const override;
  void SetText(ui::ControlId control, std::string_view text) override;
  void Close() override;

 private:
  QWidget* ParentOf(const ui::ControlSpec& control);
  QWidget* CreateControl(const ui::ControlSpec& control);
  QGroupBox* CreateFrame(const ui::ControlSpec& control);
  QLabel* CreateLabel(const ui::ControlSpec& control);
  QLineEdit* CreateField(const ui::ControlSpec& control);
  QPushButton* CreateButton(const ui::ControlSpec& control);
  void PlaceWidget(QWidget* widget, const ui::ControlSpec& control);
  void SetTabOrder();

  QMap<ui::ControlId, QWidget*> widgets_;
  QMap<ui::ControlId, QLineEdit*> fields_;
};
