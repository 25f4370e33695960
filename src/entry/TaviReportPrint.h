#pragma once

#include <tavireport.h>
#include <cstdint>
#include "OptionParts.h"

#if defined(_WIN32)
#define TAVI_EXPORT __declspec(dllexport)
#define TAVI_CALL __stdcall
#else
#define TAVI_EXPORT __attribute__((visibility("default")))
#define TAVI_CALL
#endif

// TaviReportPrint is declared for hosts in <tavireport.h>; the definition adds the export.
