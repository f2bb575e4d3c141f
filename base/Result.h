#pragma once

#include <QString>

#include <optional>
#include <utility>

// The answer of an operation that can fail with a message for a person: a value (none for
// Result<void>), or the text that says what went wrong. Commands answer the interface with
// CommandReply instead, which is what travels over the command bridge.
//
//     Result<> createDirectories(const QString& path);   // return {}; or return Failure {text};
//     if (const Result<> made = createDirectories(path); !made)
//         return Failure {made.error()};
struct Failure
{
    QString error;
};

template<typename T = void> class [[nodiscard]] Result
{
public:
    Result(T value)
        : m_value(std::move(value))
    { }
    Result(Failure failure)
        : m_error(std::move(failure.error))
    { }

    bool ok() const { return m_value.has_value(); }
    explicit operator bool() const { return ok(); }
    // Only when ok().
    const T& value() const& { return *m_value; }
    T& value() & { return *m_value; }
    T&& value() && { return std::move(*m_value); }
    // Empty when ok().
    const QString& error() const { return m_error; }

private:
    std::optional<T> m_value;
    QString m_error;
};

template<> class [[nodiscard]] Result<void>
{
public:
    Result() = default;
    Result(Failure failure)
        : m_ok(false)
        , m_error(std::move(failure.error))
    { }

    bool ok() const { return m_ok; }
    explicit operator bool() const { return ok(); }
    // Empty when ok().
    const QString& error() const { return m_error; }

private:
    bool m_ok = true;
    QString m_error;
};
