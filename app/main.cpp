/*
 * Brings the program up in a fixed order and then runs the event loop. Logging starts first so
 * that later steps can report, and the emoji font is set before the application object exists.
 * Icon, font and translations follow, then a splash screen covers the building of the main window.
 * Each startup_step marks the end of the step before it.
 */
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <exception>
#include <memory>

#include "app/application.h"
#include "app/emoji_font.h"
#include "app/startup.h"
#include "base/logging.h"
#include "base/settings.h"
#include "base/startup_steps.h"
#include "base/user_folders.h"
#include "shell/main_window.h"
#include "shell/splash_screen.h"
#include "widgets/icon.h"

int main(int argc, char* argv[]) {
    using tronvel::startup_step;
    startup_step("main entered");
    tronvel::start_logging();
    tronvel::fix_excel_availability();
    startup_step("logging");

    tronvel::use_bundled_emoji_font();
    startup_step("emoji font");
    Application app(argc, argv);
    app.setApplicationName(QStringLiteral("Тронвел"));
    app.setOrganizationName(QStringLiteral("Velkaro"));
    // Docks and task bars match the window to its desktop entry by this.
    QGuiApplication::setDesktopFileName(QStringLiteral("ru.tronvel.Tronvel"));
    startup_step("application object");
    app.setWindowIcon(create_icon());
    startup_step("icon");
    set_app_font(app);
    startup_step("font");
    tronvel::load_qt_translations(app);
    startup_step("translations");

    SplashScreen splash;
    splash.show();
    // The event loop is not running yet; without this call the splash might not be painted before
    // the main window's constructor takes over the thread.
    app.processEvents();
    startup_step("splash");
    QTimer::singleShot(2000, Qt::PreciseTimer, &splash, &QWidget::close);

    // The main window's construction fails only when the user folders cannot
    // be made; say why instead of ending silently.
    std::unique_ptr<MainWindow> window;
    // The constructor is called directly, not from an event handler, so Application::notify would
    // not catch what it throws.
    try {
        window = std::make_unique<MainWindow>();
    } catch (const std::exception& e) {
        const QString why = QString::fromUtf8(e.what());
        tronvel::logging::error(tronvel::logging::MAIN,
                                QStringLiteral("Не удалось запустить программу: ") + why);
        splash.close();
        QMessageBox::critical(nullptr, QStringLiteral("Ошибка"),
                              QStringLiteral("Не удалось запустить программу:\n") + why);
        return 1;
    }
    splash.finish(window.get());
    window->show();
    startup_step("splash finished, window shown");
    return app.exec();
}
