#pragma once

#include <QObject>

#include <functional>
#include <memory>
#include <vector>

// Test classes register themselves; main() runs each in its own working directory.
namespace DialogTestRegistry {
using Factory = std::function<std::unique_ptr<QObject>()>;
bool Add(Factory factory);
std::vector<Factory>& Factories();
} // namespace DialogTestRegistry

#define TARVIK_DIALOG_TEST(Class) \
    static const bool Class##_registered = DialogTestRegistry::Add([] { return std::make_unique<Class>(); })
