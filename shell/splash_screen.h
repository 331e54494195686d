#pragma once

#include <QSplashScreen>

// The start-up picture; painted once in the constructor, never redrawn.
class SplashScreen : public QSplashScreen {
    Q_OBJECT

public:
    SplashScreen();

    // Closes the splash once `window` is exposed, as QSplashScreen::finish
    // does, without its 10 ms sleep between looks at the window.
    void finish(QWidget* window);

    // The 800×500 picture itself.
    static QPixmap paint_picture();
};
