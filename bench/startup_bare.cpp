// The yardstick for the shell's start-up: a bare Qt program that opens one
// maximised QMainWindow and quits as soon as its event loop waits for events, stamping
// that moment (steady clock, ns) into $TRONVEL_BENCH_STAMP.
// With --splash it also shows a QSplashScreen and finishes it against the
// window first, as the shell does, and prints how long finish() took.
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMainWindow>
#include <QPixmap>
#include <QSplashScreen>
#include <chrono>
#include <cstdio>
#include <cstring>

namespace {
qint64 now_ns() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
}  // namespace

int main(int argc, char* argv[]) {
    const bool splash = argc > 1 && std::strcmp(argv[1], "--splash") == 0;
    QApplication app(argc, argv);

    QPixmap picture(800, 500);
    picture.fill(Qt::white);
    QSplashScreen* screen = nullptr;
    if (splash) {
        screen = new QSplashScreen(picture);
        screen->show();
        app.processEvents();
    }

    QMainWindow window;
    window.setMinimumSize(1200, 800);
    window.showMaximized();

    // Same rule as the shell's quitting test module: the loop runs once the
    // dispatcher is about to block (nested processEvents never blocks).
    qint64 loop_ns = 0;
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock,
                     &app, [&loop_ns] {
                         if (loop_ns) return;
                         loop_ns = now_ns();
                         QCoreApplication::quit();
                     });
    QObject::connect(&app, &QCoreApplication::aboutToQuit, [&loop_ns] {
        QFile file(qEnvironmentVariable("TRONVEL_BENCH_STAMP"));
        if (file.fileName().isEmpty() || !file.open(QIODevice::WriteOnly)) return;
        file.write(QByteArray::number(loop_ns));
    });

    if (screen) {
        QElapsedTimer timer;
        timer.start();
        screen->finish(&window);
        std::fprintf(stderr, "finish_ms %.3f\n", timer.nsecsElapsed() / 1e6);
        delete screen;
    }
    window.show();
    return app.exec();
}
