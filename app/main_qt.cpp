// Start-up on Linux: shows Form1 with its stored texts and runs the event
// loop until the window is closed.
#include <QApplication>
#include <QIcon>
#include <QTranslator>

#include "ui/qt/main_window.h"
#include "ui/qt/translation.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("precislovanie"));
  QApplication::setApplicationVersion(QStringLiteral(PRECISLOVANIE_VERSION_TEXT));
  QApplication::setDesktopFileName(QStringLiteral("precislovanie"));
  QIcon icon;
  icon.addFile(QStringLiteral(":/precislovanie/icon-16.png"));
  icon.addFile(QStringLiteral(":/precislovanie/icon-32.png"));
  QApplication::setWindowIcon(icon);
  QTranslator qtTexts;
  InstallSlovakQtTranslation(qtTexts);

  MainWindow window;
  window.show();
  return app.exec();
}
