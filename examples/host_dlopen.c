/* A host program that loads libtavireport at run time, as plug-in hosts do, and calls
 * TaviReportPrint for the report named on the command line (empty: the report centre). The
 * database is the one of the Setting.ini beside this executable. The title is passed on as it
 * is, so it must already be GBK text (ASCII titles are).
 *
 *   cc host_dlopen.c -ldl -o host_dlopen
 *   ./host_dlopen libtavireport.so.1 [TITLE]
 */
#include <tavireport.h>

#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>

int main(int argc, char **argv)
{
    if (argc < 2) {
        fprintf(stderr, "usage: %s LIBRARY [TITLE]\n", argv[0]);
        return 2;
    }
    void *library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        fprintf(stderr, "%s\n", dlerror());
        return 2;
    }
    /* The pointer type comes from the header's declaration, so the two cannot drift apart. */
    __typeof__(TaviReportPrint) *print;
    /* POSIX's way to turn dlsym's object pointer into a function pointer. */
    *(void **)&print = dlsym(library, "TaviReportPrint");
    if (!print) {
        fprintf(stderr, "%s\n", dlerror());
        return 2;
    }
    char *selected = NULL;
    int32_t result = print(0, "", "", "", argc > 2 ? argv[2] : "", "", 0, &selected);
    printf("result %d\n", (int)result);
    if (result == 1 && selected)
        printf("selected %s\n", selected);
    free(selected);
    /* The library keeps Qt's state for the process; it is not unloaded. */
    return result < 0 ? 1 : 0;
}
