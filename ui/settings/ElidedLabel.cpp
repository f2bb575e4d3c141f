#include "ui/settings/ElidedLabel.h"

#include <QPainter>
#include <QStyle>

namespace {
QString oneLine(QString text)
{
    const QChar breaks[] = {QChar(u'\n'), QChar(u'\r'), QChar(QChar::LineSeparator), QChar(QChar::ParagraphSeparator)};
    for (const QChar breakChar : breaks)
        text.replace(breakChar, QLatin1Char(' '));
    return text;
}
} // namespace

ElidedLabel::ElidedLabel(const QString& objectName, const QString& text, QWidget* parent)
    : QLabel(text, parent)
{
    setObjectName(objectName);
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    // The layout may give it any width; the rest of the row keeps what it needs.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

QString ElidedLabel::shownText() const
{
    return fontMetrics().elidedText(
        oneLine(text()), Qt::ElideRight, std::max(0, contentsRect().width() - 2 * margin()));
}

QSize ElidedLabel::minimumSizeHint() const
{
    return {0, QLabel::minimumSizeHint().height()};
}

void ElidedLabel::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event); // background and border of the style; the text is drawn here
    QPainter painter(this);
    const QRect room = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    style()->drawItemText(
        &painter, room, static_cast<int>(alignment()), palette(), isEnabled(), shownText(), foregroundRole());
}

void ElidedLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    setToolTip(shownText() == oneLine(text()) ? QString() : text());
}
