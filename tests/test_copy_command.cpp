// "📋 Копировать в Max": the clipboard text and the confirmation box.
#include <QClipboard>
#include <QPointer>
#include <QtTest>

#include "base/settings.h"
#include "history/copy_command.h"
#include "support/test_support.h"

using tronvel::Json;

// Lets QVariant hold a Json, so that addColumn and QFETCH can carry records as test data.
Q_DECLARE_METATYPE(Json)

class TestCopyCommand : public QObject {
    Q_OBJECT

private slots:
    void copies_and_confirms();
    void box_belongs_to_the_caller();
    void ignores_a_record_that_is_not_a_map_data();
    void ignores_a_record_that_is_not_a_map();
};

void TestCopyCommand::copies_and_confirms() {
    QWidget window;
    QApplication::clipboard()->setText(QStringLiteral("раньше"));
    const Json record = Json::parse(R"({"id": "20260314153005", "date": "14.03.2026 15:30",
        "module": "🎯 Флотиса", "description": "Игра", "result": "100 очков"})");

    test_support::BoxSeen box;
    // The box is modal and holds copy_to_max up until it is closed, so the helper that answers it
    // has to be in place before the call and stay alive through it.
    auto answer = test_support::answer_box(&box);
    tronvel::copy_to_max(record, &window);

    QVERIFY(box.seen);
    QCOMPARE(box.title, QStringLiteral("Готово"));
    QCOMPARE(box.text, QStringLiteral("✅ Сообщение скопировано в буфер обмена\n"
                                      "Откройте Max и вставьте (Ctrl+V)\n"
                                      "\n"
                                      "Отправляется самый дорогой вариант для заказчика."));
    QCOMPARE(box.icon, QMessageBox::Information);
    // The record has no params, so this is the generic message; it ends with the site address and
    // has no line feed after it.
    QCOMPARE(QApplication::clipboard()->text(),
             QStringLiteral("🚛 ТРОНВЕЛ v0.3.0\n\n📅 14.03.2026 15:30\n🔧 Модуль: 🎯 Флотиса\n"
                            "📝 Игра\n\n💰 Результат: 100 очков\n\n"
                            "🔗 Код расчёта: 20260314153005\n🌐 ") +
                 tronvel::settings::site_address());
}

void TestCopyCommand::box_belongs_to_the_caller() {
    QWidget window;
    QWidget* panel = new QWidget(&window);
    QPointer<QWidget> parent;
    bool seen = false;
    test_support::ModalAnswerer answer([&](QWidget* w) {
        seen = true;
        // Read before the box is closed, as the box may be gone afterwards.
        parent = w->parentWidget();
        w->close();
    });
    // An empty map is still a map, so the box appears. The panel is passed and not its window, so
    // that the check can tell the two apart.
    tronvel::copy_to_max(Json::object(), panel);
    QVERIFY(seen);
    QCOMPARE(parent.data(), panel);
}

void TestCopyCommand::ignores_a_record_that_is_not_a_map_data() {
    QTest::addColumn<Json>("record");
    QTest::newRow("null") << Json();
    QTest::newRow("array") << Json::parse(R"([{"module": "🚛 Вельтран"}])");
    QTest::newRow("text") << Json("🚛 Вельтран");
    QTest::newRow("number") << Json(5);
}

void TestCopyCommand::ignores_a_record_that_is_not_a_map() {
    QFETCH(Json, record);
    QWidget window;
    // This text has to survive: for the kinds listed above copy_to_max neither writes to the
    // clipboard nor shows a box.
    QApplication::clipboard()->setText(QStringLiteral("раньше"));
    test_support::BoxSeen box;
    auto answer = test_support::answer_box(&box);

    tronvel::copy_to_max(record, &window);
    // A box would have been answered while copy_to_max ran; give a late one
    // the chance to show as well.
    QTest::qWait(50);

    QVERIFY(!box.seen);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("раньше"));
}

QTEST_MAIN(TestCopyCommand)
#include "test_copy_command.moc"
