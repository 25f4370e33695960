/* A host program linked with libtavireport: opens the report centre, or the report named on the
 * command line, on the database of the Setting.ini beside this executable, and prints the result
 * code and the value a selection list handed back.
 *
 *   cc host.c $(pkg-config --cflags --libs tavireport) -o host
 *   ./host                 the report centre
 *   ./host 客人住宿明细     one report
 */
#include <tavireport.h>

#include <iconv.h>
#include <locale.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* The library takes and gives GBK text; this program's are in the locale's UTF-8. */
static char *convert(const char *text, const char *to, const char *from)
{
    iconv_t cd = iconv_open(to, from);
    size_t inLeft = strlen(text), outLeft = 4 * inLeft + 1;
    char *out = calloc(outLeft, 1), *in = (char *)text, *next = out;
    if (cd == (iconv_t)-1 || !out || iconv(cd, &in, &inLeft, &next, &outLeft) == (size_t)-1) {
        fprintf(stderr, "cannot convert \"%s\" from %s to %s\n", text, from, to);
        exit(2);
    }
    iconv_close(cd);
    return out;
}

int main(int argc, char **argv)
{
    setlocale(LC_ALL, "");
    char *title = convert(argc > 1 ? argv[1] : "", "GBK", "UTF-8");
    char *option = convert(argc > 2 ? argv[2] : "", "GBK", "UTF-8");
    char *user = convert("前台", "GBK", "UTF-8");
    char *office = convert("海景酒店", "GBK", "UTF-8");
    char *selected = NULL;

    int32_t result = TaviReportPrint(0, user, office, "", title, option, 0, &selected);

    printf("result %d\n", (int)result);
    if (result == 1 && selected) {
        char *text = convert(selected, "UTF-8", "GBK");
        printf("selected %s\n", text);
        free(text);
    }
    free(selected); /* the library's text is the host's to free */
    free(title);
    free(option);
    free(user);
    free(office);
    return result < 0 ? 1 : 0;
}
