#include "ui/settings/WrappingRow.h"

#include <QBoxLayout>
#include <QEvent>

namespace {
constexpr int kWrappedSpacing = 8; // between the main control and the companion's own line
}

WrappingRow::WrappingRow(QWidget* main, QWidget* companion, int spacing, int mainMinimum, QWidget* parent)
    : QWidget(parent)
    , m_layout(new QBoxLayout(QBoxLayout::LeftToRight, this))
    , m_companion(companion)
    , m_spacing(spacing)
    , m_mainMinimum(mainMinimum)
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(spacing);
    m_layout->addWidget(main, 1);
    m_layout->addWidget(companion, 0, Qt::AlignLeft | Qt::AlignVCenter);
}

bool WrappingRow::isWrapped() const
{
    return m_layout->direction() == QBoxLayout::TopToBottom;
}

bool WrappingRow::event(QEvent* event)
{
    // LayoutRequest: the companion's text (and so its width) changed; Resize: the row's width did.
    if (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Resize)
        arrange();
    return QWidget::event(event);
}

void WrappingRow::arrange()
{
    // Decided from the row's width and the companion's wish only, never from the current
    // arrangement, so that switching cannot swing back and forth.
    const bool wrap = width() - m_spacing - m_companion->sizeHint().width() < m_mainMinimum;
    if (wrap == isWrapped())
        return;
    m_layout->setDirection(wrap ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    m_layout->setSpacing(wrap ? kWrappedSpacing : m_spacing);
}
