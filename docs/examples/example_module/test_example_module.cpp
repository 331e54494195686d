// The example module on the SDK's fake host, loaded from its file as the
// shell loads it: what it saves, a repeated save, a save that does not reach
// the disk, and a saved calculation re-opened.
#include <tronvel/fake_host.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>
#include <memory>

// QtTest calls init before each test slot and cleanup after it, so each test starts with a new
// host and a newly loaded module. Tests type into the window's fields and press its buttons by
// object name, then compare the host's store and the status label with what they expect.
class TestExampleModule : public QObject {
    Q_OBJECT

private slots:
    void init() {
        host = std::make_unique<tronvel::testing::FakeHost>();
        QString why;
        module.reset(tronvel::testing::load_module(EXAMPLE_MODULE_FILE, host.get(), &why));
        QVERIFY2(module, qPrintable(why));
        // Called by name through the meta-object, so the test needs no header of the module's
        // class.
        QVERIFY(QMetaObject::invokeMethod(module.get(), "run"));
        window = module->property("widget").value<QWidget*>();
        QVERIFY(window);
    }
    void cleanup() {
        // The module was loaded with a raw pointer to the host, so it goes first.
        module.reset();
        host.reset();
    }

    void saves_what_it_shows() {
        // Only the mass changes; the rate stays at its default 350, so the total is 12.5 * 350 =
        // 4375.
        set_field(0, QStringLiteral("12,5"));
        click("calculate_button");
        const tronvel::RecordList& history = host->store.get_all_history();
        QCOMPARE(history.size(), size_t(1));
        const tronvel::Json& saved = *history.front();
        QCOMPARE(saved["module"].get<std::string>(), std::string("🧪 Пример"));
        QCOMPARE(saved["params"]["total"].get<double>(), 12.5 * 350);
        QVERIFY(status().startsWith(QStringLiteral("✅ Сохранено в историю · 14.03.2026 15:30")));
    }

    // The second press keeps one entry; its favourite has an id.
    void repeated_save_gives_a_removable_favourite() {
        // Both fields keep their defaults, so the two presses concern the same calculation.
        click("calculate_button");
        click("favorite_button");
        QCOMPARE(host->store.get_all_history().size(), size_t(1));
        QCOMPARE(host->store.get_favorites().size(), size_t(1));
        QVERIFY(host->store.get_favorites().front()->contains("id"));
        QCOMPARE(host->favorites_refreshes, 1);
    }

    void unsaved_is_not_called_saved() {
        host->store.fail_saves = true;
        click("calculate_button");
        QVERIFY2(status().contains(QStringLiteral("не сохранено")), qPrintable(status()));
    }

    void reopens_a_saved_calculation() {
        set_field(0, QStringLiteral("7"));
        click("calculate_button");
        const tronvel::Record saved = host->store.get_all_history().front();
        // Overwrites the 7, so the check below passes only if loading really restores the field.
        set_field(0, QStringLiteral("1"));
        QVERIFY(
            QMetaObject::invokeMethod(window, "load_calculation", Q_ARG(tronvel::Record, saved)));
        QCOMPARE(window->findChildren<QLineEdit*>().value(0)->text(), QStringLiteral("7"));
        QCOMPARE(host->store.get_all_history().size(), size_t(1));  // re-opening saves nothing
    }

private:
    void set_field(int index, const QString& text) {
        // value() gives null for an index out of range. A failed QVERIFY leaves only this helper,
        // and the calling test runs on.
        QLineEdit* field = window->findChildren<QLineEdit*>().value(index);
        QVERIFY(field);
        field->setText(text);
    }
    void click(const char* name) {
        auto* button = window->findChild<QPushButton*>(QLatin1String(name));
        QVERIFY(button);
        button->click();
    }
    QString status() const {
        auto* label = window->findChild<QLabel*>(QStringLiteral("status_label"));
        // A missing label gives an empty string, which fails the callers' text checks.
        return label ? label->text() : QString();
    }

    std::unique_ptr<tronvel::testing::FakeHost> host;
    std::unique_ptr<QObject> module;
    QWidget* window = nullptr;
};

QTEST_MAIN(TestExampleModule)
#include "test_example_module.moc"
