#pragma once

#include <QSplashScreen>

// The start-up picture; painted once in the constructor, never redrawn.
class SplashScreen : public QSplashScreen {
    Q_OBJECT

public:
    SplashScreen();

    // The 800×500 picture itself.
    static QPixmap paint_picture();
};
