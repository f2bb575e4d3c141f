#pragma once

#include <QByteArray>
#include <QString>

// A text as a JSON string literal in UTF-8: in double quotes, with the quotation mark, the
// backslash and the control characters U+0000 to U+001F escaped (\" \\ \b \f \n \r \t, the others
// as \u00XX in lower-case hex) and every other character written unchanged. A lone surrogate,
// which UTF-8 cannot carry, comes out as "?".
QByteArray jsonString(const QString& text);
