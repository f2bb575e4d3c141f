#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

class FocusMark;

// The rule that keeps the keyboard on what a person sees, over the window's layers: the clock face,
// the settings panel, the editor, the window's message and the ringing overlay, from bottom to top.
//
// Reach: the top open layer, and beneath it what no open layer covers: the face's buttons lie below
// an open panel and stay reachable; the editor and the overlay cover the whole window, so nothing
// beneath them is. A control is a stop when it is shown, enabled and takes Tab focus; the stops run
// in the order of the widget tree (which is the reading order of the layouts), the upper layer
// first, except that the settings button leads the face's stops. A control inside a focus proxy's
// owner (the spin box's text field) counts as its owner.
//
// At rest: when the window first shows, the focus rests on the window's content, on no control, so
// that no key acts on anything until Tab (the settings button) or Shift+Tab (the last stop) picks
// one. A layer that closes gives the focus back to the rest as it gives it back to a control.
//
// Keys: Tab and Shift+Tab go round the stops of the reach and never leave it. A key for a control
// out of reach (hidden, or covered) never arrives: the focus goes to the reach's home instead.
// Return and Enter press a focused button (Space does so by itself). Escape is left alone: the
// interface routes it.
//
// Focus hand-back: when the overlay shows, the focus goes to its first stop (Snooze, or Stop when
// Snooze is hidden) and comes back when it hides; when the editor opens it takes the focus (its
// focus proxy, the first field) and gives it back to the control that opened it on closing; a
// message takes it (its OK button) unless the overlay covers it, and gives it back on closing; when
// the panel closes while holding the focus, the focus goes to the settings button. A control that
// is hidden while holding the focus (a list row drawn anew) hands it to its successor: the stop
// with the same object name and `alarmId`, else the reach's home. The home of the face is the
// settings button, of another layer its focus proxy, else its first stop.
//
// The control with the focus carries the focus mark (FocusMark) while the keyboard is in use: from
// a key press in the window until the next mouse press there, so a person who clicks sees no ring.
//
// Runs on the interface thread; it watches the application's key, show and hide events.
class KeyboardRule final : public QObject
{
    Q_OBJECT
public:
    struct Parts
    {
        QWidget* root = nullptr;
        QWidget* face = nullptr;
        QWidget* settingsButton = nullptr;
        QWidget* overlay = nullptr;
        std::function<QWidget*()> panel; // may return null (not built yet)
        std::function<QWidget*()> editor; // may return null
        QWidget* message = nullptr; // the window's message; may be null
    };

    explicit KeyboardRule(Parts parts, QObject* parent = nullptr);

    // The stops the keyboard reaches now, in Tab order.
    std::vector<QWidget*> stops() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Layer
    {
        QWidget* widget = nullptr;
        bool open = false;
    };
    // Bottom to top: face, panel, editor, message, overlay.
    std::vector<Layer> layers() const;
    bool inWindow(const QObject* object) const;
    // Shown, enabled, in an open layer, and its centre under no open layer above that one.
    bool reachable(QWidget* widget) const;
    static bool holdsFocus(const QWidget* widget);
    // The window's content itself: where the focus rests before the first key, on no control.
    bool atRest(const QWidget* widget) const;
    // Lets the focus rest on the content when the window has no control to give it to yet.
    void restUnlessFocused();
    QWidget* layerHome(QWidget* layer) const;
    // The stop that stands for widget (itself, or the owner whose focus proxy it is); null if none.
    QWidget* stopFor(QWidget* widget, const std::vector<QWidget*>& stops) const;
    QWidget* home() const;
    void moveFocus(bool forward);
    void focusOn(QWidget* target, Qt::FocusReason reason);
    void layerShown(QWidget* layer);
    void layerHidden(QWidget* layer);
    void focusHolderHidden(QWidget* holder);
    void settleFocus();
    void placeMark();

    struct Remembered
    {
        QPointer<QWidget> widget;
        QString name;
        QString alarmId;
    };
    static Remembered remember(QWidget* widget);
    QWidget* recall(const Remembered& remembered) const;

    Parts m_parts;
    Remembered m_beforeRing;
    Remembered m_editorOpener;
    Remembered m_messageOpener;
    // Where the focus goes once the layer changes and Qt's own move have settled.
    Remembered m_pending;
    bool m_pendingSet = false;
    bool m_settleQueued = false;
    bool m_keyboardInUse = false;
    QPointer<FocusMark> m_mark;
};
