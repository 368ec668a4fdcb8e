#pragma once

#include <QString>
#include <cstdint>

// Rules of the users page that do not need the widgets.
namespace UserRules {

constexpr int kMinPasswordLength = 8;
constexpr int kMaxPasswordLength = 32;

// At least two of the classes upper-case letter, lower-case letter, digit and
// punctuation, and a length of 8 to 32 characters (UTF-16 units).
bool PasswordLengthValid(const QString &password);
int PasswordClassCount(const QString &password);
bool PasswordAcceptable(const QString &password);

struct RoleButtons {
    bool admin = false;      // AdminButton
    bool sEngineer = false;  // SEngineerButton (shift lead engineer)
    bool engineer = false;   // EngineerButton
    bool watcher = false;    // WatcherButton
};

struct RightMasks {
    uint32_t admin = 0;
    uint32_t edit = 0;
    uint32_t watch = 0;
};

RightMasks MasksFromRoles(const RoleButtons &roles);

} // namespace UserRules

// The export path as it is written: ".zip" is added when the zip filter was used
// and the name does not already end in ".zip" (case-sensitive).
QString ZipPathWithExtension(const QString &path, bool zipFilterSelected);
