#include "shell/splash_screen.h"

#include <QColor>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFont>
#include <QPainter>
#include <QPen>
#include <QPixmap>
#include <QThread>
#include <QWidget>
#include <QWindow>

#include "base/settings.h"

QPixmap SplashScreen::paint_picture() {
    QPixmap pixmap(800, 500);
    pixmap.fill(QColor("#1976D2"));

    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);

    // The lorry: body, cab, three wheels, two lamps.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor("#FFFFFF"));
    painter.drawRoundedRect(320, 180, 160, 70, 15, 15);
    painter.setBrush(QColor("#F5F5F5"));
    painter.drawRoundedRect(200, 150, 140, 100, 10, 10);
    painter.setBrush(QColor("#333333"));
    painter.drawEllipse(230, 220, 40, 40);
    painter.drawEllipse(430, 220, 40, 40);
    painter.drawEllipse(310, 220, 40, 40);
    painter.setBrush(QColor("#FFC107"));
    painter.drawEllipse(480, 190, 15, 15);
    painter.drawEllipse(170, 190, 15, 15);

    painter.setPen(QPen(QColor("#FFFFFF"), 1));
    painter.setFont(QFont(QStringLiteral("Arial"), 36, QFont::Bold));
    painter.drawText(QRect(0, 280, 800, 60), Qt::AlignCenter, QStringLiteral("Тронвел"));
    painter.setFont(QFont(QStringLiteral("Arial"), 16));
    painter.drawText(QRect(0, 330, 800, 40), Qt::AlignCenter, QStringLiteral("Версия 0.3.0"));
    painter.setFont(QFont(QStringLiteral("Arial"), 12));
    painter.drawText(QRect(0, 370, 800, 30), Qt::AlignCenter,
                     QStringLiteral("Сборник калькуляторов для перевозчика"));
    painter.setFont(QFont(QStringLiteral("Arial"), 10));
    painter.drawText(QRect(0, 420, 800, 30), Qt::AlignCenter,
                     QStringLiteral("Загрузка модулей..."));

    // A full bar that never moves: amber ring with a white outline, green inside.
    painter.setPen(QPen(QColor("#FFFFFF"), 1));
    painter.drawRect(200, 435, 400, 20);
    painter.fillRect(202, 437, 396, 16, QColor("#4CAF50"));

    painter.setFont(QFont(QStringLiteral("Arial"), 9));
    painter.drawText(QRect(0, 475, 800, 20), Qt::AlignCenter, tronvel::settings::maker_notice());

    painter.end();
    return pixmap;
}

SplashScreen::SplashScreen() : QSplashScreen() {
    setPixmap(paint_picture());
    show();
}

void SplashScreen::finish(QWidget* window) {
    // QSplashScreen::finish sleeps 10 ms whenever the window is not exposed
    // yet, even when the expose event is already queued and one round of
    // events is all it takes. So: the same wait, looking again at once.
    if (window) {
        // The window's children were shown and laid out from the queue; an
        // expose taken in the middle of that paints a half-laid window, and
        // the whole window is painted again once the layout settles.
        QCoreApplication::sendPostedEvents();
        if (!window->windowHandle()) window->createWinId();
        const QWindow* handle = window->windowHandle();
        QElapsedTimer waited;
        waited.start();
        while (handle && !handle->isExposed() && waited.elapsed() < 1000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, int(1000 - waited.elapsed()));
            if (!handle->isExposed()) QThread::msleep(1);
        }
    }
    QSplashScreen::finish(window);
}
