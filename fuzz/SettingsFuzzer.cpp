// The settings reader over any file content (GBK, UTF-8, a byte-order mark, broken bytes), the
// decryption of the local password text, and the server connection string built from its values:
// a value can never add or change an attribute of the connection string.
#include "FuzzInput.h"
#include "entry/ConnectDatabase.h"
#include "services/IniFile.h"
#include "services/crypto/SettingCipher.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

using namespace tavi;

namespace {

// The attributes of an ODBC connection string: key=value;… with {…} values where "}}" is "}".
QList<QPair<QString, QString>> attributes(const QString &s, bool *ok)
{
    // Splits s into key and value pairs and sets *ok to false at the first malformed point,
    // returning the pairs read so far. Example: "A={x}}y};B=2" gives ("A","x}y") and ("B","2")
    // with ok true.
    QList<QPair<QString, QString>> out;
    qsizetype i = 0;
    *ok = true;
    while (i < s.size()) {
        const qsizetype eq = s.indexOf(u'=', i);
        // Text left over with no '=' cannot be an attribute.
        if (eq < 0) {
            *ok = false;
            return out;
        }
        const QString key = s.mid(i, eq - i);
        QString value;
        i = eq + 1;
        if (i < s.size() && s[i] == u'{') {
            ++i;
            for (;;) {
                // A brace value that is never closed is malformed.
                if (i >= s.size()) {
                    *ok = false;
                    return out;
                }
                if (s[i] == u'}') {
                    // A doubled brace is a literal '}'; a single one closes the value.
                    if (i + 1 < s.size() && s[i + 1] == u'}') {
                        value += u'}';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                value += s[i++];
            }
        } else {
            const qsizetype end = s.indexOf(u';', i);
            // A value without braces runs to the next ';' or to the end of the string.
            value = s.mid(i, end < 0 ? -1 : end - i);
            i = end < 0 ? s.size() : end;
        }
        out << qMakePair(key, value);
        if (i < s.size()) {
            // After a value only ';' may follow: "A={x}y" fails here. A trailing ';' simply ends
            // the loop.
            if (s[i] != u';') {
                *ok = false;
                return out;
            }
            ++i;
        }
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The directory and file path persist across inputs; each input truncates and rewrites the
    // same file.
    static QTemporaryDir dir;
    static const QString path = dir.filePath(QStringLiteral("Setting.ini"));
    fuzz::FuzzInput input(data, size);
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        file.write(input.rest());
    }
    const IniFile ini(path);
    const QString fm = QStringLiteral("FrmMain");
    const QString server = ini.value(fm, QStringLiteral("StrDbServer"), QString());
    const QString database = ini.value(fm, QStringLiteral("StrDbName"), QString());
    const QString user = ini.value(fm, QStringLiteral("StrDbUser"), QString());
    const QString password = ini.value(fm, QStringLiteral("StrDbPsw"), QString());
    // Decryption may throw a std::exception on bad text; only a crash or hang counts as failure.
    try {
        (void)DecryptSettingText(
            ini.value(QStringLiteral("Db"), QStringLiteral("AccDbPsw"), QString()));
    } catch (const std::exception &) {
    }
    (void)LocalDatabasePath(
        QStringLiteral("/app"),
        ini.value(QStringLiteral("Db"), QStringLiteral("AccDbName"), QString()));

    bool ok = false;
    const auto attrs = attributes(ServerConnectionString(server, database, user, password), &ok);
    QStringList keys;
    for (const auto &a : attrs)
        keys << a.first;
    // Port is expected only when the server text has something after its first comma: "host,1433"
    // expects Port, while "host" or "host, " does not.
    const QStringList expected =
        !server.section(u',', 1).trimmed().isEmpty()
            ? QStringList{QStringLiteral("DRIVER"),      QStringLiteral("Server"),
                          QStringLiteral("Port"),        QStringLiteral("Database"),
                          QStringLiteral("TDS_Version"), QStringLiteral("ClientCharset"),
                          QStringLiteral("UID"),         QStringLiteral("PWD")}
            : QStringList{QStringLiteral("DRIVER"),
                          QStringLiteral("Server"),
                          QStringLiteral("Database"),
                          QStringLiteral("TDS_Version"),
                          QStringLiteral("ClientCharset"),
                          QStringLiteral("UID"),
                          QStringLiteral("PWD")};
    // PWD is last, UID just before it, and Database four places back in both lists: index 3 of 8
    // or index 2 of 7.
    const int pwd = int(expected.size()) - 1;
    if (!ok || keys != expected || attrs[pwd].second != password || attrs[pwd - 1].second != user ||
        attrs[pwd - 4].second != database) {
        std::fprintf(stderr, "a setting changed the connection string's attributes\n");
        std::abort();
    }
    return 0;
}
