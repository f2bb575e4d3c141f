// Feeds arbitrary JSON objects to the argument conversion of the command bridge and checks that
// every reader either converts a value that really is in its range or fails with a well-formed error.
#include "host/CommandArguments.h"

#include <QJsonDocument>

#include <cstdint>
#include <cstdlib>

using namespace Qt::StringLiterals;

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

void checkError(const CommandArguments& args, const QString& key)
{
    check(args.error().has_value());
    const QString prefix = u"invalid args `"_s + key + u"` for command `fuzz`: "_s;
    check(args.error()->startsWith(prefix));
    const QString reason = args.error()->mid(prefix.size());
    check(reason.startsWith(u"invalid type: "_s) || reason.startsWith(u"invalid value: "_s)
        || reason == u"command fuzz missing required key "_s + key);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QJsonDocument document
        = QJsonDocument::fromJson(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    const QJsonObject object = document.object();
    QStringList keys = object.keys();
    keys.append(u"absent"_s);

    for (const QString& key : keys) {
        const QJsonValue value = object.value(key);
        {
            CommandArguments args(u"fuzz"_s, object);
            if (const auto n = args.unsigned32(key))
                check(value.isDouble() && value.toDouble() == double(*n) && !args.error());
            else
                checkError(args, key);
        }
        {
            CommandArguments args(u"fuzz"_s, object);
            if (const auto n = args.unsigned8(key))
                check(value.isDouble() && value.toDouble() == double(*n) && !args.error());
            else
                checkError(args, key);
        }
        {
            CommandArguments args(u"fuzz"_s, object);
            if (const auto text = args.text(key))
                check(value.isString() && value.toString() == *text);
            else
                checkError(args, key);
        }
        {
            CommandArguments args(u"fuzz"_s, object);
            if (const auto text = args.optionalText(key))
                check(text->has_value() ? value.toString() == **text : (value.isNull() || value.isUndefined()));
            else
                checkError(args, key);
        }
    }
    return 0;
}
