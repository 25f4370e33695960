// Display formats and their spreadsheet translation over any pattern and value: a pattern that
// cannot be read shows the value unformatted, and nothing crashes or hangs.
#include "FuzzInput.h"
#include "tools/DisplayFormat.h"
#include "tools/ExcelNumberFormat.h"

#include <QDateTime>

#include <algorithm>
#include <cstring>

using namespace tavi;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::FuzzInput input(data, size);
    const uint8_t kind = input.choice();
    const QString pattern = input.text();
    const QByteArray raw = input.rest();
    QVariant value;
    switch (kind % 5) {
    case 0: {
        double d = 0;
        std::memcpy(&d, raw.constData(), std::min<size_t>(sizeof d, size_t(raw.size())));
        value = d;  // every bit pattern, NaN and infinities included
        break;
    }
    case 1: {
        qint64 i = 0;
        std::memcpy(&i, raw.constData(), std::min<size_t>(sizeof i, size_t(raw.size())));
        value = i;
        break;
    }
    case 2: {
        qint64 ms = 0;
        std::memcpy(&ms, raw.constData(), std::min<size_t>(sizeof ms, size_t(raw.size())));
        value = QDateTime::fromMSecsSinceEpoch(ms % (400LL * 365 * 86400000), Qt::UTC);
        break;
    }
    case 3:
        value = QString::fromUtf8(raw);
        break;
    default:
        break;  // NULL
    }
    (void)DisplayFormat::format(value, pattern);
    (void)DisplayFormat(pattern).text(value);
    (void)DisplayFormat::plain(value);
    (void)ExcelNumberFormat::fromDisplayFormat(pattern, kind & 0x80);
    return 0;
}
