#include "app/logging.h"
#include "app/settings.h"
#include "app/startup.h"
#include "app/user_folders.h"
#include "shell/icon.h"
#include "shell/main_window.h"
#include "shell/splash_screen.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char* argv[]) {
    tronvel::start_logging();
    tronvel::fix_excel_availability();

    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Тронвел"));
    app.setOrganizationName(QStringLiteral("Velkaro"));
    app.setWindowIcon(create_icon());
    set_app_font(app);

    SplashScreen splash;
    splash.show();
    app.processEvents();
    QTimer::singleShot(2000, Qt::PreciseTimer, &splash, &QWidget::close);

    MainWindow window;
    splash.finish(&window);
    window.show();
    return app.exec();
}
