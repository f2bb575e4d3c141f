#pragma once

#include "base/Translate.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QPushButton;

// A message inside the window, in the clock's look (`window-message`): the clock dimmed, and over
// it a small clock body with a title bar (the product's name unless given), the text and an "OK"
// button (`message-ok`).
// It covers the whole window while open and takes the clicks that land on it, so the controls
// beneath wait, but it is an ordinary layer of the window: it never holds the keyboard or the
// pointer of the application, and a layer stacked above it (the ringing overlay) stays reachable.
// OK and Escape (routed by the window's owner) close it.
//
// Only one message shows at a time: a new one replaces the text of the one open.
class WindowMessage final : public QWidget
{
    Q_OBJECT
public:
    // Covers `window` (its parent); starts closed.
    WindowMessage(Translate translate, QWidget* window);

    // Shows the text under the title (empty: the product's name), raised over the window's other
    // layers but under the one given to keepUnder.
    void open(const QString& text, const QString& title = {});
    // Closes it (Escape, OK).
    void dismiss();
    bool isOpen() const;
    QString text() const;
    QString title() const;

    // The layer that must stay above every message (the ringing overlay).
    void keepUnder(QWidget* layer) { m_keepUnder = layer; }
    // The clock's rectangle in the window: the part that is dimmed while a message is open. Empty:
    // the whole window.
    void setCover(const QRect& clockRect) { m_cover = clockRect; }

signals:
    void dismissed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeCard();

    Translate m_translate;
    QPointer<QWidget> m_keepUnder;
    QRect m_cover;
    class MessageCard* m_card = nullptr;
    QLabel* m_text = nullptr;
    QPushButton* m_ok = nullptr;
};
