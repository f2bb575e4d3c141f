#include "i18n/Placeholders.h"

namespace {

bool isNameChar(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'_';
}

} // namespace

QString fillPlaceholders(const QString& text, const QVariantMap& values)
{
    if (values.isEmpty() || !text.contains(u'{'))
        return text;

    QString filled;
    filled.reserve(text.size());
    const qsizetype length = text.size();
    qsizetype i = 0;
    while (i < length) {
        if (text[i] == u'{') {
            qsizetype end = i + 1;
            while (end < length && isNameChar(text[end]))
                ++end;
            if (end > i + 1 && end < length && text[end] == u'}') {
                const auto value = values.constFind(text.sliced(i + 1, end - i - 1));
                if (value != values.cend() && !value->isNull())
                    filled += value->toString();
                else
                    filled += QStringView(text).sliced(i, end + 1 - i);
                i = end + 1;
                continue;
            }
        }
        filled += text[i];
        ++i;
    }
    return filled;
}
