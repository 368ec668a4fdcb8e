#include "windowhelpers.h"

#include <memory>

#include "FileLogger.h"

namespace {

#ifdef _WIN32
const char kAppLogger[] = "Admin";
#else
const char kAppLogger[] = "Pult";
#endif

} // namespace

void WindowLog(const char *area, const QString &text)
{
    if (const std::shared_ptr<FileLogger> logger = FileLoggerHelper::GetLoggerStatic(kAppLogger))
        logger->SaveMessage(-1, area, text.toUtf8().constData());
}

bool WindowLogOn()
{
    return FileLoggerHelper::GetLoggerStatic(kAppLogger) != nullptr;
}
