// Runs every test class of the dialogs area, each in a fresh temporary
// working directory.

#include "DialogTestRegistry.h"
#include "applicationsetup.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

namespace DialogTestRegistry {

// Collects the test classes and runs them one after another, adding up their failures. The list is
// a local static, built on first call, because registrations run during static initialisation,
// before main().
std::vector<Factory>& Factories()
{
    static std::vector<Factory> factories;
    return factories;
}

bool Add(Factory factory)
{
    Factories().push_back(std::move(factory));
    return true;
}

} // namespace DialogTestRegistry

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setAttribute(Qt::AA_Use96Dpi, true);
    ApplicationSetup::Prepare(&app);
    const QString start = QDir::currentPath();
    int failures = 0;
    for (const auto& factory : DialogTestRegistry::Factories()) {
        QTemporaryDir work;
        if (!work.isValid() || !QDir::setCurrent(work.path()))
            return 1;
        std::unique_ptr<QObject> test = factory();
        // qExec returns the number of failed tests; the sum becomes 0 or 1, as large exit codes
        // can be cut off.
        failures += QTest::qExec(test.get(), argc, argv);
        // Leaves the directory before work's destructor removes it.
        QDir::setCurrent(start);
    }
    return failures == 0 ? 0 : 1;
}
