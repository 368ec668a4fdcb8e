#pragma once

#include <QString>
#include <QStringList>

class QCoreApplication;

// What every program that shows the interface (the program itself, its tests,
// the screenshot program) does right after making the application object, so
// that they all draw the same pixels.
namespace ApplicationSetup {

// The font family every form and delegate names.
inline const char kFontFamily[] = "Ubuntu";

// Registers the bundled faces of the interface's font (regular, medium, bold)
// with the application's font database. Returns how many faces were
// registered; a second call registers nothing more and returns the same number.
// Needs a QGuiApplication.
int RegisterBundledFonts();

// Where Qt's own translations are looked for: Qt's installed translations
// folder, then "translations" beside the executable.
QStringList QtTranslationDirs();

// Installs Qt's Russian translations (its file dialogs, its overwrite question
// and the other texts Qt shows itself) into the application. The translators
// are children of the application. Returns false when no catalogue was found;
// Qt's own texts then stay English, nothing else changes.
bool InstallQtTranslations(QCoreApplication* app);

// Both of the above.
void Prepare(QCoreApplication* app);

} // namespace ApplicationSetup
