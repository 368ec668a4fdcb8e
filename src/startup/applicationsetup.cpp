#include "applicationsetup.h"

#include <QCoreApplication>
#include <QDir>
#include <QFontDatabase>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace ApplicationSetup {

namespace {

const char* const kBundledFaces[] = {
    ":/fonts/Ubuntu-Regular.ttf",
    ":/fonts/Ubuntu-Medium.ttf",
    ":/fonts/Ubuntu-Bold.ttf",
};

// qtbase holds the texts of the widgets and dialogs the program uses; the
// catalogue "qt_ru" only forwards to it and to modules the program lacks.
const char kQtCatalogue[] = "qtbase";

} // namespace

int RegisterBundledFonts()
{
    static int registered = -1;
    if (registered >= 0)
        return registered;
    registered = 0;
    for (const char* face : kBundledFaces) {
        if (QFontDatabase::addApplicationFont(QString::fromLatin1(face)) >= 0)
            ++registered;
        else
            qWarning("cannot register the bundled font %s", face);
    }
    return registered;
}

QStringList QtTranslationDirs()
{
    QStringList dirs{QLibraryInfo::location(QLibraryInfo::TranslationsPath)};
    const QString besideProgram = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("translations"));
    if (!dirs.contains(besideProgram))
        dirs << besideProgram;
    return dirs;
}

bool InstallQtTranslations(QCoreApplication* app)
{
    // The interface is Russian whatever the machine's locale says.
    const QLocale russian(QLocale::Russian, QLocale::Russia);
    for (const QString& dir : QtTranslationDirs()) {
        auto* translator = new QTranslator(app);
        if (translator->load(russian, QString::fromLatin1(kQtCatalogue), QStringLiteral("_"), dir) &&
            app->installTranslator(translator))
            return true;
        delete translator;
    }
    return false;
}

void Prepare(QCoreApplication* app)
{
    RegisterBundledFonts();
    if (!InstallQtTranslations(app))
        qWarning("Qt's Russian translations were not found; Qt's own dialogs stay in English");
}

} // namespace ApplicationSetup
