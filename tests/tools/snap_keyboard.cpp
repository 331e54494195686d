// Saves what a keyboard user sees, for looking at it: the history window
// with a row button focused, its delete question, the export's save dialog
// and the main page with a launch button focused. Usage:
//   snap_keyboard OUT_FOLDER [MODULES_FOLDER]
// Runs under a home of its own; Qt's Russian texts are loaded as the
// program loads them.
#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>

#include "app/startup.h"
#include "base/user_folders.h"
#include "history/history_window.h"
#include "shell/main_window.h"
#include "store/history_manager.h"

namespace {

void save(QWidget* w, const QString& folder, const char* name) {
    w->grab().save(QDir(folder).filePath(QLatin1String(name)));
}

QPushButton* row_button(HistoryWindow* window, int row, const char* name) {
    QWidget* cell = window->history_table->cellWidget(row, 5);
    return cell ? cell->findChild<QPushButton*>(QLatin1String(name)) : nullptr;
}

}  // namespace

int main(int argc, char* argv[]) {
    QTemporaryDir home;
    tronvel::testing::set_home_folder(home.path());
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    const QString modules = argc > 2 ? QString::fromLocal8Bit(argv[2]) : home.path();
    set_app_font(app);
    tronvel::load_qt_translations(app);

    MainWindow window(modules);
    for (
        const char* json :
        {R"j({"id": "1", "date": "14.03.2026 15:30", "module": "🚛 Вельтран", "description": "Щебень 75 т, 3 рейса, карьер → Арти, база в Красноуфимске, обратно порожняком", "result": "207,000.00 ₽ (За т/км)", "params": {}})j",
         R"j({"id": "2", "date": "14.03.2026 16:05", "module": "📦 Мерилан", "description": "Песок 20 м³ → т", "result": "30.00 т", "params": {}})j"}) {
        window.history_manager->history.push_back(tronvel::make_record(tronvel::Json::parse(json)));
    }

    // One step per modal window, in order.
    int step = 0;
    QTimer driver;
    driver.setInterval(100);
    QObject::connect(&driver, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        auto* history = qobject_cast<HistoryWindow*>(modal);
        if (step == 0 && history) {
            QApplication::setActiveWindow(history);
            if (QPushButton* b = row_button(history, 0, "row_copy")) b->setFocus();
            history->history_table->setToolTip(QString());
            ++step;
        } else if (step == 1 && history) {
            save(history, out, "history_focus.png");
            ++step;
            // Clicked outside this timer's handler: the question runs a loop
            // of its own, in which this timer must fire again.
            if (QPushButton* b = row_button(history, 0, "row_delete"))
                QTimer::singleShot(0, b, &QPushButton::click);
        } else if (step == 2 && qobject_cast<QMessageBox*>(modal)) {
            save(modal, out, "delete_question.png");
            ++step;
            QTimer::singleShot(0, static_cast<QMessageBox*>(modal)->button(QMessageBox::No),
                               &QAbstractButton::click);
        } else if (step == 3 && history) {
            ++step;
            history->reject();
        } else if (step == 5 && modal && !qobject_cast<QMessageBox*>(modal)) {
            save(modal, out, "save_dialog.png");
            ++step;
            modal->close();
        } else if (step == 7) {
            QApplication::setActiveWindow(&window);
            window.resize(1400, 1000);
            const auto launches = window.findChildren<QPushButton*>(QStringLiteral("card_launch"));
            if (!launches.isEmpty()) {
                launches.first()->setFocus();
                if (auto* area = window.findChild<QScrollArea*>())
                    area->ensureWidgetVisible(launches.first());
            }
            ++step;
        } else if (step == 8) {
            save(&window, out, "main_focus.png");
            // A plain button under the window's own style.
            for (QPushButton* b : window.findChildren<QPushButton*>())
                if (b->text().contains(QStringLiteral("Вся история"))) b->setFocus();
            ++step;
        } else if (step == 9) {
            save(&window, out, "main_plain_focus.png");
            app.quit();
        }
    });
    driver.start();
    QTimer::singleShot(300, [&] {
        window.show_full_history();
        step = 5;
        window.export_to_excel();
        step = 7;
    });
    return app.exec();
}
