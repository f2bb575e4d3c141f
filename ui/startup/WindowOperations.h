#pragma once

#include <QString>

#include <functional>
#include <optional>

// The interface's only handle on its host window. Both operations complete later, never blocking
// the interface, and may fail: `done` receives std::nullopt on success or the error text. Nothing
// else in the interface can move, resize or retitle the window.
class WindowOperations
{
public:
    using Done = std::function<void(const std::optional<QString>& error)>;

    virtual ~WindowOperations() = default;
    // Closes the window, which ends the application.
    virtual void close(Done done) = 0;
    // Starts moving the window with the pointer whose primary button is down; the window follows
    // it until the button is released.
    virtual void startMove(Done done) = 0;
};
