// Opens "🚛 Вельтран" from the build's modules folder in the real shell,
// fills in the help card's example, computes, and shows the window; with a
// file name, also saves the window's own picture there.
//   snap_veltran [OUT.png] [tonnes|cubic|loss|favourite]
// "favourite" saves it as a favourite and pictures the main window.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include "base/user_folders.h"
#include "module_host/module_contract.h"
#include "shell/main_page.h"
#include "shell/main_window.h"

int main(int argc, char* argv[]) {
    QTemporaryDir home;
    // Set before the application and the shell exist, so that paths worked out while they start
    // already point into the temporary folder.
    tronvel::testing::set_home_folder(home.path());
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    const QString variant = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("tonnes");

    MainWindow shell(QStringLiteral(TRONVEL_BINARY_DIR "/modules"));
    QObject* module = tronvel::main_page::find_module(shell.module_manager->available_modules,
                                                      QStringLiteral("🚛 Вельтран"));
    // A module that is not found ends the program with code 1, before anything is filled in or
    // pictured.
    if (!module) return 1;
    tronvel::contract::call(module, "run");
    QWidget* window = tronvel::contract::widget_property(module, "window");
    // Finds a line edit by its object name and fills it; a name that matches no line edit is
    // passed over silently, leaving that field as it was.
    auto set = [window](const char* name, const QString& text) {
        if (auto* e = window->findChild<QLineEdit*>(QLatin1String(name))) e->setText(text);
    };
    set("point_a", QStringLiteral("Малодегтярский карьер"));
    set("point_b", QStringLiteral("Арти"));
    set("cargo", QStringLiteral("Щебень"));
    window->findChild<QCheckBox*>(QStringLiteral("with_base"))->setChecked(true);
    set("base_a", QStringLiteral("160"));
    set("distance_ab", QStringLiteral("134"));
    set("b_base", QStringLiteral("70"));
    set("b_a", QStringLiteral("134"));
    set("trip_count", QStringLiteral("3"));
    set("volume", QStringLiteral("25"));
    set("fuel_rate", QStringLiteral("30"));
    set("fuel_price", QStringLiteral("62"));
    set("rate_ton", QStringLiteral("2 400"));
    set("rate_tkm", QStringLiteral("18"));
    set("hours", QStringLiteral("45"));
    set("rate_hourly", QStringLiteral("4 600"));
    set("driver_percent", QStringLiteral("20"));
    set("driver_fixed", QStringLiteral("5 000"));
    set("days", QStringLiteral("2"));
    set("daily_rate", QStringLiteral("1 500"));
    // The variants change only some of the values set above; "tonnes", and any word not tested for
    // here, keeps them all.
    if (variant == QLatin1String("cubic")) {
        window->findChild<QComboBox*>(QStringLiteral("unit"))->setCurrentIndex(1);
        auto* material = window->findChild<QComboBox*>(QStringLiteral("material"));
        material->setCurrentIndex(5);
        // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user,
        // so the signal is raised by hand for whatever is connected to it.
        QMetaObject::invokeMethod(material, "activated", Q_ARG(int, 5));
        set("volume", QStringLiteral("17"));
    } else if (variant == QLatin1String("loss")) {
        set("rate_ton", QStringLiteral("200"));
        set("volume", QStringLiteral("-5"));
    }
    window->findChild<QPushButton*>(QStringLiteral("calculate_button"))->click();
    if (variant == QLatin1String("loss")) {
        set("volume", QStringLiteral("25"));
        // The "loss" variant calculates twice, first with volume -5 and then with 25, both at 200
        // per ton. The text put into rate_tkm afterwards is not followed by another click.
        window->findChild<QPushButton*>(QStringLiteral("calculate_button"))->click();
        set("rate_tkm", QStringLiteral("двадцать"));
    }
    // The timer's lambda holds this variable by reference, so it pictures whichever window is set
    // here by the time it fires.
    QWidget* pictured = window;
    if (variant == QLatin1String("favourite")) {
        // Clicked after the calculation and before the window is hidden; the shell is shown only
        // in this variant.
        window->findChild<QPushButton*>(QStringLiteral("favorite_button"))->click();
        window->hide();
        shell.show();
        pictured = &shell;
    }
    // Without a file name no timer is started, so the window stays up instead of the program
    // quitting by itself.
    if (!out.isEmpty())
        QTimer::singleShot(1500, [&] {
            pictured->grab().save(out);
            app.quit();
        });
    return app.exec();
}
