#pragma once

#include <QString>
#include <QVariantMap>

// Replaces each {name} in text (name: one or more ASCII letters, digits or underscores) by the value
// stored under that name, as text. A name missing from values, or holding a null value, stays as
// written, braces included; 0 and the empty text are values and are inserted. Everything outside
// placeholders is copied unchanged, and inserted values are not scanned again.
QString fillPlaceholders(const QString& text, const QVariantMap& values);
