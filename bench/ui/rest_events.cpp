// Counts what the real application does on its main thread while it sits at rest: every event
// delivered there (by type and receiver), and for each paint, the widget and the pixels it repaints.
// It runs the real program (the shell's run(), the same wiring as `lerchruf`) and watches it from a
// start-up function with an application-wide event filter, so nothing in the program changes.
// Usage: ui_rest_events [settle seconds, default 10] [counted seconds, default 10]
// Run it on a display (e.g. under xvfb-run) with a throw-away XDG_CONFIG_HOME, and with no other
// instance of the application running (it claims the single instance like the application does).

#include "shell/Run.h"

#include <QApplication>
#include <QEvent>
#include <QMap>
#include <QMetaEnum>
#include <QPaintEvent>
#include <QTextStream>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdlib>

namespace {

int settleSeconds = 10;
int countedSeconds = 10;

QString describe(const QObject* object)
{
    QString name = QString::fromLatin1(object->metaObject()->className());
    if (!object->objectName().isEmpty())
        name += u'#' + object->objectName();
    if (const auto* timer = qobject_cast<const QTimer*>(object)) {
        name += QStringLiteral("(%1 ms)").arg(timer->interval());
        if (object->parent())
            name += QStringLiteral(" of ") + QString::fromLatin1(object->parent()->metaObject()->className());
    }
    return name;
}

struct PaintFigures
{
    int paints = 0;
    qint64 pixels = 0; // summed over the rectangles of every paint region
    QRect bounds; // union of all painted regions, in the widget's coordinates
};

class RestWatcher : public QObject
{
public:
    RestWatcher()
    {
        QTimer::singleShot(settleSeconds * 1000, this, [this] { m_counting = true; });
        QTimer::singleShot((settleSeconds + countedSeconds) * 1000, this, [this] {
            m_counting = false;
            report();
            QCoreApplication::quit();
        });
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!m_counting)
            return false;
        const QString receiver = describe(watched);
        ++m_events[QString::fromLatin1(QMetaEnum::fromType<QEvent::Type>().valueToKey(event->type())) + u' '
            + receiver];
        if (event->type() == QEvent::Paint) {
            PaintFigures& figures = m_paints[receiver];
            const QRegion& region = static_cast<QPaintEvent*>(event)->region();
            ++figures.paints;
            for (const QRect& rect : region)
                figures.pixels += qint64(rect.width()) * rect.height();
            figures.bounds |= region.boundingRect();
        }
        return false;
    }

private:
    void report() const
    {
        QTextStream out(stdout);
        const double seconds = countedSeconds;
        out << "Main-thread events per second at rest (over " << countedSeconds << " s after " << settleSeconds
            << " s):\n";
        QList<std::pair<int, QString>> events;
        for (auto it = m_events.cbegin(); it != m_events.cend(); ++it)
            events.append({it.value(), it.key()});
        std::sort(events.begin(), events.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
        for (const auto& [count, what] : events)
            out << QString::number(count / seconds, 'f', 1).rightJustified(8) << "  " << what << '\n';
        out << "\nPaints per second at rest, pixels per paint, union of the painted rectangles:\n";
        for (auto it = m_paints.cbegin(); it != m_paints.cend(); ++it) {
            const PaintFigures& f = it.value();
            const QRect& b = f.bounds;
            out << QString::number(f.paints / seconds, 'f', 1).rightJustified(8) << "  "
                << QString::number(f.pixels / std::max(1, f.paints)).rightJustified(8) << " px  "
                << QStringLiteral("%1x%2+%3+%4").arg(b.width()).arg(b.height()).arg(b.x()).arg(b.y()).leftJustified(18)
                << it.key() << '\n';
        }
        out.flush();
    }

    bool m_counting = false;
    QMap<QString, int> m_events;
    QMap<QString, PaintFigures> m_paints;
};

void watchRest()
{
    // Parented to the application, so it goes when run() tears the application down.
    auto* watcher = new RestWatcher;
    watcher->setParent(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(watcher);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(watchRest)

int main(int argc, char** argv)
{
    if (argc > 1)
        settleSeconds = std::max(0, std::atoi(argv[1]));
    if (argc > 2)
        countedSeconds = std::max(1, std::atoi(argv[2]));
    return run();
}
