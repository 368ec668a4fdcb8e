// The application's log: one logger, named after the program ("Pult" on
// Linux, "Admin" on Windows), shared by the window, the bridge and the
// command thread.
#pragma once

#include <QString>

#include <memory>

#include "FileLogger.h"

#ifdef _WIN32
inline constexpr char kAppLogger[] = "Admin";
#else
inline constexpr char kAppLogger[] = "Pult";
#endif

// Writes one line in the given area when the rules file lets it through.
inline void AppLog(const char* area, const QString& text)
{
    if (const std::shared_ptr<FileLogger> logger = FileLoggerHelper::GetLoggerStatic(kAppLogger))
        logger->SaveMessage(-1, area, text.toUtf8().constData());
}

// Whether the application's log writes anything at all.
inline bool AppLogOn()
{
    return FileLoggerHelper::GetLoggerStatic(kAppLogger) != nullptr;
}
