#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QWidget;

// One picture the screenshot program takes: a widget in one typical state.
// make() builds and prepares the widget; the program shows it, lets it lay
// itself out, runs shown() when given (for states that need a laid-out
// widget, such as a row under the mouse) and saves <name>.png.
struct Screenshot {
    QString name;
    std::function<std::unique_ptr<QWidget>()> make;
    std::function<void(QWidget*)> shown = {};
};

// Screenshots register themselves from any .cpp file of this folder:
//
//   static const bool registered = ScreenshotRegistry::Add({
//       {"main_window", [] { return std::make_unique<MainWindow>(); }},
//   });
namespace ScreenshotRegistry {
bool Add(std::vector<Screenshot> shots);
const std::vector<Screenshot>& All();
} // namespace ScreenshotRegistry
