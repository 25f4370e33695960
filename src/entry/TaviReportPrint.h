#pragma once

#include <tavireport.h>
#include <QString>
#include <cstdint>

#if defined(_WIN32)
#define TAVI_EXPORT __declspec(dllexport)
#define TAVI_CALL __stdcall
#else
#define TAVI_EXPORT __attribute__((visibility("default")))
#define TAVI_CALL
#endif

// TaviReportPrint is declared for hosts in <tavireport.h>; the definition adds the export.

namespace tavi {

/// How the option argument splits into the runner's mode and pre-filter.
struct OptionParts
{
    QString modeArg;
    QString preFilter;
};
OptionParts splitOption(const QString &option);

}  // namespace tavi
