#pragma once

#include <QString>

// The product name shown in the menu bar and the About box; the window title uses the same name.
inline const QString productName = QStringLiteral("Lerchruf");
