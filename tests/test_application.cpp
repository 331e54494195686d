// The application object: exceptions out of event handlers (module code in
// timers and slots) are logged, shown in one box, and the program goes on.

#include <QMessageBox>
#include <QPushButton>
#include <QtTest>
#include <functional>
#include <stdexcept>

#include "app/application.h"
#include "fixtures/modules/module_test_support.h"
#include "module_host/module_contract.h"
#include "shell/main_page.h"
#include "shell/main_window.h"
#include "support/test_support.h"

using test_support::LogCapture;

namespace {

const QString ERROR = QStringLiteral("main - ERROR - ");
const QEvent::Type THROW_EVENT = QEvent::Type(QEvent::User + 1);

// Throws from its event handler what its owner asked for.
class Thrower : public QObject {
    Q_OBJECT

public:
    enum class Kind { Std, Other };
    Thrower(Kind kind, QObject* parent) : QObject(parent), kind_(kind) {}

    bool event(QEvent* e) override {
        if (e->type() != THROW_EVENT) return QObject::event(e);
        if (kind_ == Kind::Std) throw std::runtime_error("сбой обработчика");
        throw 42;
    }

private:
    Kind kind_;
};

// Every message box that comes up. A box runs its own event loop, so the
// watch acts from a timer inside it: it notes the box and closes it once
// `close_when` says so (at once by default).
class BoxWatch : public QObject {
public:
    struct Seen {
        QString title;
        QString text;
        QMessageBox::Icon icon;
    };

    BoxWatch() {
        timer_.setInterval(5);
        connect(&timer_, &QTimer::timeout, this, [this] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                auto* box = qobject_cast<QMessageBox*>(widget);
                if (!box || !box->isVisible()) continue;
                if (!known_.contains(box)) {
                    known_ << box;
                    seen << Seen{box->windowTitle(), box->text(), box->icon()};
                    // How it looks, when asked for; not an assertion on pixels.
                    const QString out = qEnvironmentVariable("TRONVEL_SCREENSHOT_DIR");
                    if (!out.isEmpty())
                        box->grab().save(QDir(out).filePath(QStringLiteral("error_box.png")));
                }
                if (!close_when || close_when()) box->button(QMessageBox::Ok)->click();
            }
        });
        timer_.start();
    }
    bool box_open() const {
        for (const QPointer<QMessageBox>& box : known_)
            if (box && box->isVisible()) return true;
        return false;
    }

    std::function<bool()> close_when;
    QList<Seen> seen;

private:
    QTimer timer_;
    QList<QPointer<QMessageBox>> known_;
};

QPushButton* launch_button(QWidget* root, const QString& name) {
    for (QPushButton* button : root->findChildren<QPushButton*>())
        if (button->text() == QStringLiteral("▶ Запустить ") + name) return button;
    return nullptr;
}

int ticks(const QObject* module) {
    return module->property("timer_ticks").toInt();
}

}  // namespace

class TestApplication : public QObject {
    Q_OBJECT

private slots:
    void throwing_timer_is_contained();
    void error_is_logged_and_shown_data();
    void error_is_logged_and_shown();
    void one_box_per_source_and_none_while_one_is_up();
    void error_at_quit_is_logged();
    void throwing_destructor_at_exit_is_logged();
};

// The program with a module whose timer throws at every tick: one box, a
// bounded log, and the next module still launches.
void TestApplication::throwing_timer_is_contained() {
    test_support::TempHome home;
    module_test::PluginFolder folder;
    QVERIFY(folder.add("timer", "pool/timer_throws") && folder.add("calc", "mixed/calc"));
    LogCapture log;
    MainWindow window(folder.path());
    window.show();
    const QString name = QStringLiteral("⏱️ Сбойный таймер");
    QObject* module =
        tronvel::main_page::find_module(window.module_manager->available_modules, name);
    QVERIFY(module);
    BoxWatch watch;

    // The box stays up until the timer has thrown 20 more times.
    int at_box = -1;
    watch.close_when = [&] {
        if (at_box < 0) at_box = ticks(module);
        return ticks(module) > at_box + 20;
    };
    launch_button(window.main_content, name)->click();
    QTRY_VERIFY(at_box >= 0 && !watch.box_open());
    QCOMPARE(watch.seen.size(), 1);
    QCOMPARE(watch.seen[0].title, QStringLiteral("Ошибка"));
    QCOMPARE(watch.seen[0].icon, QMessageBox::Critical);
    QVERIFY2(watch.seen[0].text.contains(name) &&
                 watch.seen[0].text.contains(QStringLiteral("сбой таймера")),
             qPrintable(watch.seen[0].text));
    // After it, the timer goes on throwing, and no second box comes.
    const int at_close = ticks(module);
    QTRY_VERIFY(ticks(module) > at_close + 20);
    QCOMPARE(watch.seen.size(), 1);

    // Logged with the module and the receiver's class, and not at every tick.
    const QString line = ERROR + QStringLiteral("Ошибка модуля ") + name +
                         QStringLiteral(" в обработчике события (QTimer): сбой таймера");
    const QStringList errors = log.messages().filter(ERROR);
    QCOMPARE(errors.size(), Application::MAX_LOGGED_PER_SOURCE);
    QCOMPARE(errors.first(), line);
    QCOMPARE(errors.last(),
             line + QStringLiteral(" (дальнейшие ошибки этого источника не записываются)"));

    // The program goes on: another module launches from its card.
    QObject* calc = tronvel::main_page::find_module(window.module_manager->available_modules,
                                                    QStringLiteral("🧮 Счётчик"));
    launch_button(window.main_content, QStringLiteral("🧮 Счётчик"))->click();
    QCOMPARE(calc->property("run_count").toInt(), 1);
    QTRY_VERIFY(tronvel::contract::widget_property(calc, "window")->isVisible());
    QVERIFY(window.isVisible());
}

void TestApplication::error_is_logged_and_shown_data() {
    // Sources are boxed once per run: every row has one of its own.
    QTest::addColumn<QString>("module");  // empty: the object belongs to no module
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("box_text");

    QTest::newRow("std::exception in a module's object")
        << "🧪 Свой" << int(Thrower::Kind::Std)
        << "Ошибка модуля 🧪 Свой в обработчике события "
           "(Thrower): "
           "сбой "
           "обработчика"
        << "Модуль 🧪 Свой завершился с ошибкой:\nсбой "
           "обработчика\n\nПрограмма "
           "продолжает "
           "работу.";
    QTest::newRow("something else thrown")
        << "🧪 Другой" << int(Thrower::Kind::Other)
        << "Ошибка модуля 🧪 Другой в обработчике события "
           "(Thrower): неизвестная "
           "ошибка"
        << "Модуль 🧪 Другой завершился с "
           "ошибкой:\nнеизвестная ошибка\n\nПрограмма "
           "продолжает "
           "работу.";
    QTest::newRow("outside any module")
        << "" << int(Thrower::Kind::Std)
        << "Ошибка в обработчике события (Thrower): сбой обработчика"
        << "Произошла ошибка:\nсбой обработчика\n\nПрограмма продолжает работу.";
}

void TestApplication::error_is_logged_and_shown() {
    QFETCH(QString, module);
    QFETCH(int, kind);
    QFETCH(QString, line);
    QFETCH(QString, box_text);

    // A stand-in module: what the shell reads of one is its display_name.
    QObject owner;
    if (!module.isEmpty()) owner.setProperty("display_name", module);
    auto* thrower = new Thrower(Thrower::Kind(kind), &owner);

    BoxWatch watch;
    LogCapture log;
    QCoreApplication::postEvent(thrower, new QEvent(THROW_EVENT));
    QTRY_COMPARE(watch.seen.size(), 1);
    QTRY_VERIFY(!watch.box_open());
    QCOMPARE(log.messages(), QStringList{ERROR + line});
    QCOMPARE(watch.seen[0].title, QStringLiteral("Ошибка"));
    QCOMPARE(watch.seen[0].text, box_text);
}

// A second source's error while a box is up is logged without a box; after
// the box, a source already shown gets none, one not yet shown gets its own.
void TestApplication::one_box_per_source_and_none_while_one_is_up() {
    QObject first;
    first.setProperty("display_name", QStringLiteral("🅰️ Первый"));
    QObject second;
    second.setProperty("display_name", QStringLiteral("🅱️ Второй"));
    auto* a = new Thrower(Thrower::Kind::Std, &first);
    auto* b = new Thrower(Thrower::Kind::Std, &second);
    BoxWatch watch;
    LogCapture log;
    const auto logged = [&log] { return log.messages().filter(ERROR).size(); };

    // While a's box is up: an error of b, and one more of a.
    bool thrown_while_up = false;
    watch.close_when = [&] {
        if (!thrown_while_up) {
            thrown_while_up = true;
            QCoreApplication::postEvent(b, new QEvent(THROW_EVENT));
            QCoreApplication::postEvent(a, new QEvent(THROW_EVENT));
        }
        return logged() == 3;
    };
    QCoreApplication::postEvent(a, new QEvent(THROW_EVENT));
    QTRY_VERIFY(thrown_while_up && !watch.box_open());
    QCOMPARE(watch.seen.size(), 1);
    QVERIFY(watch.seen[0].text.contains(QStringLiteral("🅰️ Первый")));

    // After it: a again, no box; b, not shown yet, gets its own.
    watch.close_when = nullptr;
    QCoreApplication::postEvent(a, new QEvent(THROW_EVENT));
    QTRY_COMPARE(logged(), 4);
    QCoreApplication::postEvent(b, new QEvent(THROW_EVENT));
    QTRY_COMPARE(watch.seen.size(), 2);
    QVERIFY(watch.seen[1].text.contains(QStringLiteral("🅱️ Второй")));
    QTRY_VERIFY(!watch.box_open());
    QCOMPARE(logged(), 5);
    QCOMPARE(watch.seen.size(), 2);
}

// aboutToQuit comes after the event loop, out of notify's reach: the program
// logs what its handler threw and ends with 1 instead of aborting.
void TestApplication::error_at_quit_is_logged() {
    module_test::ProgramCopy program;
    QVERIFY(program.ok());
    QVERIFY(program.add("quit", "pool/quit_throws") && program.add("calc", "mixed/calc"));
    const auto run = program.run(false);
    QVERIFY2(run.started && !run.crashed, qPrintable(run.err));
    QCOMPARE(run.exit_code, 1);
    QVERIFY2(
        run.err.contains(
            " - main - ERROR - Ошибка в обработчике завершения программы: сбой при завершении"),
        qPrintable(run.err));
}

// A module whose destructor throws when the window goes at exit: no
// handler can catch that (destructors do not let it out), so the program
// logs it before it ends, rather than aborting without a word.
void TestApplication::throwing_destructor_at_exit_is_logged() {
    module_test::ProgramCopy program;
    QVERIFY(program.ok());
    QVERIFY(program.add("dtor", "pool/dtor_throws"));
    const auto run = program.run(false);
    QVERIFY2(run.started && !run.crashed, qPrintable(run.err));
    QCOMPARE(run.exit_code, 1);
    QVERIFY2(run.err.contains(" - main - ERROR - Программа остановлена необработанным "
                              "исключением: сбой в деструкторе"),
             qPrintable(run.err));
}

// The program's own application object, not the plain one QTEST_MAIN makes.
int main(int argc, char** argv) {
    Application app(argc, argv);
    TestApplication test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_application.moc"
