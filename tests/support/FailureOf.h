#pragma once

#include "base/Result.h"

#include <QString>

#include <optional>

// A Result's failure text, or nothing when it succeeded: lets a test compare the whole answer in one
// QCOMPARE, which prints the unexpected text when it fails.
template<typename T> std::optional<QString> failureOf(const Result<T>& result)
{
    if (result.ok())
        return std::nullopt;
    return result.error();
}
