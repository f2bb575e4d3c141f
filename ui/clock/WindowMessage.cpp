/*
 * Shows a message card with an OK button over a dimmed window and holds back mouse presses until
 * it is answered. open() fills in the texts, places the card, removes the `hidden` mark and
 * settles stacking and focus; dismiss() restores the mark and emits dismissed(). The title is
 * painted by the card itself, while the text and button are child widgets in its layout. Dimming
 * and placement share one area: the cover rectangle, or the whole widget when that is empty.
 */
#include "ui/clock/WindowMessage.h"

#include "i18n/widgets/TextMarkers.h"
#include "ui/style/ClockPainting.h"
#include "ui/style/Fonts.h"
#include "ui/style/Marks.h"
#include "ui/style/Palette.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
constexpr int kCardWidth = 400;
constexpr int kCardPadding = 22;
const QString kProductName = u"Lerchruf"_s;
} // namespace

// The card: a small clock body with the title bar, drawn as the clock draws its own.
class MessageCard final : public QWidget
{
public:
    explicit MessageCard(QWidget* parent)
        : QWidget(parent)
    {
        setObjectName(u"message-card"_s);
    }

    QString title = kProductName;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 10, 10);
        // The clip rounds the corners of the body and the title bar alike.
        painter.setClipPath(shape);
        ClockPainting::paintBody(painter, QRectF(rect()));
        ClockPainting::paintTitleBar(painter, QRectF(rect()), title);
    }
};

namespace {
// The selectors match the object names given in the constructor, so a name changed in one place
// must change in the other.
QString okStyleSheet()
{
    return uR"(
#message-ok {
    color: #4fc3f7; background: rgba(79, 195, 247, 0.12);
    border: 1px solid rgba(79, 195, 247, 0.45); border-radius: 6px;
    padding: 8px 28px;
}
#message-ok:hover { background: rgba(79, 195, 247, 0.22); }
#message-ok:focus { border-color: #4fc3f7; }
#message-text { color: #e0e0e0; background: transparent; }
)"_s;
}

} // namespace

WindowMessage::WindowMessage(Translate translate, QWidget* window)
    : QWidget(window)
    , m_translate(std::move(translate))
{
    setObjectName(u"window-message"_s);
    setProperty(Marks::kKeepsClick, true); // answering a message leaves the settings panel open
    setStyleSheet(okStyleSheet());

    m_card = new MessageCard(this);
    auto* layout = new QVBoxLayout(m_card);
    // The title bar is painted, not laid out, so the top margin has to keep its height free.
    layout->setContentsMargins(kCardPadding, ClockPainting::kTitleBarHeight + kCardPadding, kCardPadding, kCardPadding);
    layout->setSpacing(20);
    m_text = new QLabel;
    m_text->setObjectName(u"message-text"_s);
    m_text->setWordWrap(true);
    m_text->setAlignment(Qt::AlignCenter);
    // Characters such as < and & in a message appear as written instead of being read as markup.
    m_text->setTextFormat(Qt::PlainText);
    m_text->setFont(Fonts::interface(15));
    layout->addWidget(m_text);
    m_ok = new QPushButton;
    m_ok->setObjectName(u"message-ok"_s);
    m_ok->setAutoDefault(true);
    m_ok->setCursor(Qt::PointingHandCursor);
    m_ok->setFont(Fonts::digit(13, 700));
    TextMarkers::text(m_ok, u"ok"_s, m_translate);
    connect(m_ok, &QPushButton::clicked, this, &WindowMessage::dismiss);
    layout->addWidget(m_ok, 0, Qt::AlignHCenter);

    if (window)
        setGeometry(window->rect());
    Marks::set(this, "hidden", true);
}

void WindowMessage::open(const QString& text, const QString& title)
{
    m_text->setText(text);
    // An empty title falls back to the default, so the title of an earlier message never lingers.
    m_card->title = title.isEmpty() ? kProductName : title;
    // The title is a plain field; assigning it schedules no repaint.
    m_card->update();
    if (parentWidget())
        setGeometry(parentWidget()->rect());
    // Called directly because a geometry of unchanged size brings no resize event, yet a new text
    // can need another card height.
    placeCard();
    Marks::set(this, "hidden", false);
    raise();
    // Raised after this widget, so it ends up above the message.
    if (m_keepUnder)
        m_keepUnder->raise();
    // Enter or Space answer it, as in a dialog; the keyboard stays in the window. Under a ringing
    // overlay the keyboard stays on Snooze and Stop.
    if (!m_keepUnder || m_keepUnder->isHidden())
        m_ok->setFocus(Qt::OtherFocusReason);
}

void WindowMessage::dismiss()
{
    // A repeated call does nothing, so dismissed() is emitted once for each opening.
    if (!isOpen())
        return;
    // Marked before the signal, so a directly connected slot already finds the message closed and
    // can open the next one.
    Marks::set(this, "hidden", true);
    emit dismissed();
}

bool WindowMessage::isOpen() const
{
    return !Marks::has(this, "hidden");
}

QString WindowMessage::text() const
{
    return m_text->text();
}

QString WindowMessage::title() const
{
    return m_card->title;
}

void WindowMessage::placeCard()
{
    const QRect area = m_cover.isEmpty() ? rect() : m_cover;
    // Leaves 20 px at either side of a narrow area: 800 px wide gives a 400 px card, 300 px gives
    // 260.
    const int width = std::min(kCardWidth, area.width() - 40);
    // The wrapped text makes the height depend on the width chosen above; the cap keeps a long
    // message's card within the area.
    const int height = std::min(m_card->layout()->heightForWidth(width), area.height() - 20);
    m_card->setGeometry(area.x() + (area.width() - width) / 2, area.y() + (area.height() - height) / 2, width, height);
}

void WindowMessage::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath dim;
    dim.addRoundedRect(QRectF(m_cover.isEmpty() ? rect() : m_cover), 12, 12);
    painter.fillPath(dim, QColor(0, 0, 0, 150));
}

void WindowMessage::mousePressEvent(QMouseEvent* event)
{
    event->accept(); // the controls beneath wait for the answer
}

void WindowMessage::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
}

void WindowMessage::resizeEvent(QResizeEvent*)
{
    placeCard();
}
