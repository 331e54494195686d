// Shows the splash screen on the real display and saves the screen to the
// PNG named on the command line (for looking at it under Xvfb).
#include <QApplication>
#include <QScreen>
#include <QTimer>

#include "shell/splash_screen.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("splash.png");
    SplashScreen splash;
    QTimer::singleShot(800, [&] {
        QApplication::primaryScreen()->grabWindow(0).save(out);
        app.quit();
    });
    return app.exec();
}
