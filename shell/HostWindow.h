#pragma once

#include "WindowOperations.h"

#include <QPoint>
#include <QPointer>
#include <QWidget>

struct AppContext;

// The one window: frameless, without shadow, see-through, fixed at its configured size, centred on
// its screen when created; minimizable, not resizable. Closing it ends the application. It holds the
// interface's content and offers the interface its two window operations.
class HostWindow final : public QWidget, public WindowOperations
{
    Q_OBJECT
public:
    explicit HostWindow(const AppContext& context, QWidget* parent = nullptr);

    // Puts the interface's content into the window as its child (whoever is destroyed first, the
    // content's owner or the window, takes it down).
    void setContent(QWidget* content);
    // Brings the window to the front (a second start asked for it).
    void activate();

    void close(Done done) override;
    void startMove(Done done) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void centreOnScreen();
    void endPointerMove();

    // Fallback move where the window manager refuses a system move: follow the pointer until the
    // primary button is released.
    bool m_followingPointer = false;
    bool m_painted = false;
    QPoint m_pointerOffset;
};
