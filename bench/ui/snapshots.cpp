// Renders the clock as the user sees it into PNG files, for looking at the drawing and for the
// README: 07:30 in 24-hour display, 13:07 in 12-hour display with an alarm set, and ringing.
// Usage: ui_snapshots <output folder>   (run with QT_QPA_PLATFORM=offscreen)

#include "ui/clock/ClockFaceView.h"
#include "ui/clock/RingingOverlay.h"
#include "ui/style/Fonts.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QTextStream>

using namespace Qt::StringLiterals;

namespace {

struct Window
{
    QWidget root;
    ClockFaceView* face;
    RingingOverlay* overlay;

    Window()
    {
        root.setAttribute(Qt::WA_TranslucentBackground);
        root.setFixedSize(700, 650);
        face = new ClockFaceView(&root);
        face->move(5, (650 - ClockFaceView::kHeight) / 2);
        overlay = new RingingOverlay(&root);
        overlay->setGeometry(root.rect());
        root.show();
    }
};

void save(QWidget& widget, const QString& path)
{
    QApplication::processEvents();
    widget.grab().save(path);
    QTextStream(stdout) << path << '\n';
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    Fonts::loadBundled();
    const QDir out(argc > 1 ? QString::fromLocal8Bit(argv[1]) : u"."_s);

    QElapsedTimer timer;
    timer.start();
    {
        Window window;
        window.face->setUse24HourFormat(true);
        window.face->showTime(QDateTime(QDate(2025, 3, 3), QTime(7, 30)));
        window.face->setNextAlarmText(u"No alarm set"_s, false);
        save(window.root, out.filePath(u"clock-0730-24h.png"_s));
    }
    {
        Window window;
        window.face->setUse24HourFormat(false);
        window.face->showTime(QDateTime(QDate(2025, 3, 5), QTime(13, 7)));
        window.face->setNextAlarmText(u"Tomorrow, 06:45"_s, true);
        save(window.root, out.filePath(u"clock-1307-12h-alarm.png"_s));
    }
    {
        Window window;
        window.face->showTime(QDateTime(QDate(2025, 3, 3), QTime(13, 30)));
        window.overlay->showAlarm(QJsonObject {{u"time"_s, u"13:30"_s}, {u"label"_s, u"Wake up"_s},
            {u"snooze"_s, QJsonObject {{u"enabled"_s, true}, {u"duration"_s, 9}}}});
        save(window.root, out.filePath(u"clock-ringing.png"_s));
    }
    QTextStream(stdout) << "rendered in ms: " << timer.elapsed() << '\n';
    return 0;
}
