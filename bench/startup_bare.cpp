// The yardstick for the shell's start-up: a bare Qt program that opens one
// maximised QMainWindow and runs its event loop. The start-up probe plug-in
// times it and quits it, as it does the shell.
// With --splash it also shows a QSplashScreen and finishes it against the
// window first, as the shell does.
#include <QApplication>
#include <QMainWindow>
#include <QPixmap>
#include <QSplashScreen>
#include <cstring>
#include <memory>

#include "base/startup_steps.h"

int main(int argc, char* argv[]) {
    using tronvel::startup_step;
    startup_step("main entered");
    const bool splash = argc > 1 && std::strcmp(argv[1], "--splash") == 0;
    QApplication app(argc, argv);
    startup_step("application object");

    std::unique_ptr<QSplashScreen> screen;
    if (splash) {
        QPixmap picture(800, 500);
        picture.fill(Qt::white);
        screen = std::make_unique<QSplashScreen>(picture);
        screen->show();
        app.processEvents();
        startup_step("splash");
    }

    QMainWindow window;
    window.setMinimumSize(1200, 800);
    window.showMaximized();
    startup_step("window maximised");
    if (screen) screen->finish(&window);
    window.show();
    startup_step("splash finished, window shown");
    return app.exec();
}
