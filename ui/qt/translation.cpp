/*
 * Loads Qt's Slovak texts and registers them application-wide; the application does not own the
 * translator, which must outlive their use.
 */
#include "ui/qt/translation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

QString QtTranslationsDirectory() {
  return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
}

bool InstallSlovakQtTranslation(QTranslator& translator, const QString& directory) {
  if (!translator.load(QStringLiteral("qtbase_sk"), directory)) return false;
  return QCoreApplication::installTranslator(&translator);
}
