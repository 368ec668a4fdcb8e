// Grabs every registered window and dialog in its typical states to PNG
// files, for a reviewer to look at. Run it with QT_QPA_PLATFORM=offscreen:
//
//   screenshots [output directory] [name filter]
//
// It runs in a fresh temporary working directory, so the forms find no
// ./tarvikadmin.ini unless a screenshot writes one.

#include "ScreenshotRegistry.h"
#include "applicationsetup.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>
#include <QWidget>

#include <cstdio>

namespace ScreenshotRegistry {

static std::vector<Screenshot>& Storage()
{
    static std::vector<Screenshot> shots;
    return shots;
}

bool Add(std::vector<Screenshot> shots)
{
    for (auto& shot : shots)
        Storage().push_back(std::move(shot));
    return true;
}

const std::vector<Screenshot>& All()
{
    return Storage();
}

} // namespace ScreenshotRegistry

int main(int argc, char** argv)
{
    QApplication::setOrganizationName(QStringLiteral("Dolmir"));
    QApplication::setApplicationName(QStringLiteral("TarvikAdmin"));
    QApplication app(argc, argv);
    // The bundled font and Qt's translations, as the program itself has them.
    ApplicationSetup::Prepare(&app);

    const QStringList args = app.arguments();
    const QString outDir = QFileInfo(args.size() > 1 ? args.at(1) : QStringLiteral("screenshots")).absoluteFilePath();
    const QString filter = args.size() > 2 ? args.at(2) : QString();
    if (!QDir().mkpath(outDir)) {
        std::fprintf(stderr, "cannot create %s\n", qPrintable(outDir));
        return 1;
    }

    const QString startDir = QDir::currentPath();
    QTemporaryDir work;
    if (!work.isValid() || !QDir::setCurrent(work.path())) {
        std::fprintf(stderr, "cannot enter a temporary working directory\n");
        return 1;
    }

    QTextStream out(stdout);
    int failures = 0;
    for (const Screenshot& shot : ScreenshotRegistry::All()) {
        if (!filter.isEmpty() && !shot.name.contains(filter))
            continue;
        std::unique_ptr<QWidget> widget = shot.make();
        widget->show();
        QApplication::processEvents();
        QApplication::processEvents();
        if (shot.shown) {
            shot.shown(widget.get());
            QApplication::processEvents();
        }
        const QString file = outDir + QLatin1Char('/') + shot.name + QStringLiteral(".png");
        if (widget->grab().save(file)) {
            out << file << '\n';
        } else {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
            ++failures;
        }
        out.flush();
    }
    // Windows removes no folder that is a working directory.
    QDir::setCurrent(startDir);
    return failures == 0 ? 0 : 1;
}
