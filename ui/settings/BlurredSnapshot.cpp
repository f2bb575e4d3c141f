#include "ui/settings/BlurredSnapshot.h"

#include <QGraphicsBlurEffect>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QPainter>
#include <QWidget>

QImage blurredSnapshot(QWidget* widget, qreal radius)
{
    const QPixmap shot = widget->grab();
    QGraphicsScene scene;
    QGraphicsPixmapItem* item = scene.addPixmap(shot);
    auto* blur = new QGraphicsBlurEffect; // owned by the item
    blur->setBlurRadius(radius);
    blur->setBlurHints(QGraphicsBlurEffect::QualityHint);
    item->setGraphicsEffect(blur);

    QImage result(shot.size(), QImage::Format_ARGB32_Premultiplied);
    result.setDevicePixelRatio(shot.devicePixelRatio());
    result.fill(Qt::transparent);
    QPainter painter(&result);
    const QRectF area(QPointF(0, 0), shot.deviceIndependentSize());
    scene.render(&painter, area, area);
    return result;
}
