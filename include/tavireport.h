/* TaviReport: the report centre of a hotel management program, as a shared library
 * (libtavireport.so.1). Link with -ltavireport (pkg-config tavireport, or CMake's
 * find_package(TaviReport) and the target TaviReport::tavireport), or dlopen() the library and
 * look the one exported function up by name. */
#ifndef TAVIREPORT_H
#define TAVIREPORT_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Opens the host's database, brings the report definition tables up to date and shows one modal
 * window: the report centre, the room-state view or one report. The call is self-contained and
 * returns when the window closes; calls must not overlap, and all run on the host's thread.
 *
 * The database comes from Setting.ini in the folder of the host executable. A host that is no
 * Qt widgets program gets an application object for the length of the call. All texts are
 * zero-terminated GBK; a null pointer counts as empty text.
 *
 * dbType       0: a local database file; any other value: Microsoft SQL Server through ODBC.
 * userName     the logged-in user of the host (account-set lookup, printouts).
 * officeName   the business (hotel) name, printed in report titles.
 * reserved     not used; pass "" or NULL.
 * title        empty or blanks: the report centre; exactly "未来房态图" (in GBK): the room-state
 *              view; any other text: the report of that title.
 * option       for a report: its selection mode, or "NONULTI:" followed by a pre-filter
 *              condition for the rows offered.
 * toolbarFlag  1 asks the report centre for its tool bar; no visible effect.
 * selected     receives, only when the result is 1, the value chosen in an information-selection
 *              report (the id of the chosen row, or the ids of the ticked rows separated by
 *              commas) as a malloc()'ed GBK text the host releases with free(). May be NULL.
 *
 * The platform's C calling convention. Result: -1 when the database could not be opened (the reason
 * has been shown); 1 when an information-selection report was closed with OK; otherwise 0 (also
 * when no report has the title). */
int32_t TaviReportPrint(int32_t dbType, const char *userName, const char *officeName,
                        const char *reserved, const char *title, const char *option,
                        int32_t toolbarFlag, char **selected);

#ifdef __cplusplus
}
#endif

#endif
