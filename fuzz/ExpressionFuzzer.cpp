// The expression evaluator over any GBK text and variable values: it may refuse a value with
// EvalError but never crash, hang or recurse without bound.
#include "FuzzInput.h"
#include "tools/EvalError.h"
#include "tools/TExprParser.h"

using namespace tavi;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::FuzzInput input(data, size);
    TExprParser parser;
    parser.setNowSource([] { return QDateTime(QDate(2026, 12, 11), QTime(10, 0)); });
    const uint8_t kind = input.choice();
    const QByteArray name = input.part();
    const QByteArray value = input.part();
    if (!name.isEmpty()) {
        switch (kind % 4) {
        case 0:
            parser.SetVariable(name, Variant::fromText(value));
            break;
        case 1:
            parser.SetVariable(name, Variant::fromDouble(value.toDouble()));
            break;
        case 2:
            parser.SetVariable(name, Variant::fromInt64(value.toLongLong()));
            break;
        default:
            parser.SetVariable(name, Variant::fromDays(value.toDouble()));
        }
    }
    parser.SetExpression(input.rest());
    try {
        parser.Parse();
        (void)parser.Evaluate();
    } catch (const EvalError &) {
    }
    return 0;
}
