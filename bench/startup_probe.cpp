// A Qt generic plug-in that the start-up benchmark loads into the program it
// times (QT_PLUGIN_PATH, QT_QPA_GENERIC_PLUGINS=tronvelprobe), the bare
// yardstick and the shell alike. It writes three moments (steady clock, ns)
// to $TRONVEL_BENCH_STAMP and quits the application:
//   loop   the event loop's first wait, whatever is still queued;
//   paint  the main window's first paint event, as it begins;
//   frame  the first wait after the main window's first paint;
//   idle   the first wait after that paint from which the loop stays quiet
//          for kQuiet: what a user waits for;
// and how many paint events the main window itself took until then, of
// any region (under X11 the focused tool button is painted again when the
// window becomes active).
// Timers of half a second and more (the status-bar clock, delayed boxes) are
// not start-up work and do not break the quiet.
#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QFile>
#include <QGenericPlugin>
#include <QMainWindow>
#include <QPaintEvent>
#include <QTimer>
#include <QTimerEvent>
#include <chrono>

namespace {

constexpr qint64 kQuiet = 50'000'000;

qint64 now_ns() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

class StartupProbe : public QObject {
public:
    StartupProbe() {
        QCoreApplication::instance()->installEventFilter(this);
        connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this,
                &StartupProbe::about_to_block);
        check_.setInterval(10);
        connect(&check_, &QTimer::timeout, this, &StartupProbe::check);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &check_) return false;
        if (event->type() == QEvent::Timer && is_slow_timer(watched, event)) return false;
        idle_ = 0;
        if (event->type() == QEvent::Paint) {
            auto* widget = qobject_cast<QWidget*>(watched);
            if (widget && !painted_ && qobject_cast<QMainWindow*>(widget->window())) {
                painted_ = true;
                paint_ = now_ns();
                check_.start();
            }
            if (qobject_cast<QMainWindow*>(watched)) ++window_paints_;
        }
        return false;
    }

private:
    static bool is_slow_timer(QObject* receiver, QEvent* event) {
        const int id = static_cast<QTimerEvent*>(event)->timerId();
        for (const auto& timer : QAbstractEventDispatcher::instance()->registeredTimers(receiver))
            if (timer.timerId == id) return timer.interval >= 500;
        return false;
    }

    void about_to_block() {
        const qint64 t = now_ns();
        if (!loop_) loop_ = t;
        if (!painted_) return;
        if (!frame_) frame_ = t;
        if (!idle_) idle_ = t;
    }

    void check() {
        if (!idle_ || done_ || now_ns() - idle_ < kQuiet) return;
        done_ = true;
        QFile file(qEnvironmentVariable("TRONVEL_BENCH_STAMP"));
        if (file.open(QIODevice::WriteOnly))
            file.write(QByteArray::number(loop_) + ' ' + QByteArray::number(paint_) + ' ' +
                       QByteArray::number(frame_) + ' ' + QByteArray::number(idle_) + ' ' +
                       QByteArray::number(window_paints_));
        QCoreApplication::quit();
    }

    QTimer check_;
    bool painted_ = false;
    bool done_ = false;
    qint64 loop_ = 0;
    qint64 paint_ = 0;
    qint64 frame_ = 0;
    qint64 idle_ = 0;
    int window_paints_ = 0;
};

}  // namespace

class StartupProbePlugin : public QGenericPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "startup_probe.json")

public:
    QObject* create(const QString& key, const QString&) override {
        return key.compare(QLatin1String("tronvelprobe"), Qt::CaseInsensitive) == 0
                   ? new StartupProbe
                   : nullptr;
    }
};

#include "startup_probe.moc"
