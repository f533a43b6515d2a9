// Qt's own texts (the fields' context menu, standard dialogs) in Slovak, as
// the rest of the window, whatever the user's locale.
#pragma once

#include <QString>

class QTranslator;

// Where the system keeps Qt's translations: /usr/share/qt6/translations on
// Debian (package qt6-translations-l10n).
QString QtTranslationsDirectory();

// Loads qtbase_sk.qm from the directory into the translator and installs it.
// Returns false, and changes nothing, when it is missing: Qt's texts then
// stay English.
bool InstallSlovakQtTranslation(QTranslator& translator,
                                const QString& directory = QtTranslationsDirectory());
