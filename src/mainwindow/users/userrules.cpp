#include "userrules.h"

namespace UserRules {

bool PasswordLengthValid(const QString &password)
{
    return password.size() >= kMinPasswordLength && password.size() <= kMaxPasswordLength;
}

int PasswordClassCount(const QString &password)
{
    bool upper = false, lower = false, digit = false, punct = false;
    for (const QChar c : password) {
        const QChar::Category cat = c.category();
        if (cat == QChar::Letter_Uppercase)
            upper = true;
        else if (cat == QChar::Letter_Lowercase)
            lower = true;
        else if (cat == QChar::Number_DecimalDigit)
            digit = true;
        else if (c.isPunct())
            punct = true;
    }
    return int(upper) + int(lower) + int(digit) + int(punct);
}

bool PasswordAcceptable(const QString &password)
{
    return !password.isEmpty() && PasswordLengthValid(password) && PasswordClassCount(password) >= 2;
}

RightMasks MasksFromRoles(const RoleButtons &r)
{
    RightMasks m;
    if (r.sEngineer)
        m.admin = r.admin ? 0x1F : 0x0F;
    else
        m.admin = r.admin ? 0x13 : 0;
    m.edit = r.engineer ? 3 : (r.watcher ? 1 : 0);
    if (r.sEngineer)
        m.watch = r.engineer ? 7 : 5;
    else
        m.watch = r.engineer ? 3 : (r.watcher ? 1 : 0);
    return m;
}

} // namespace UserRules

QString ZipPathWithExtension(const QString &path, bool zipFilterSelected)
{
    if (zipFilterSelected && !path.endsWith(QLatin1String(".zip"), Qt::CaseSensitive))
        return path + QLatin1String(".zip");
    return path;
}
