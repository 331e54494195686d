// tronvel::save_calculation over the shell's own store: the record the store
// kept, repeats, favourites that can be removed again, and saves that did
// not reach the disk.
#include <tronvel/module_sdk.h>

#include <QDir>
#include <QFile>
#include <QtTest>
#include <memory>

#include "store/history_manager.h"
#include "support/test_support.h"

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

using tronvel::Json;
using tronvel::Record;

namespace {

Record rec(const char* text) {
    return tronvel::make_record(Json::parse(text));
}

}  // namespace

// The host's members as the shell's main window offers them.
class StoreHost : public QObject {
    Q_OBJECT
    Q_PROPERTY(QObject* history_manager READ store_object)
    Q_PROPERTY(QObject* favorites_widget READ panel_object)

public:
    StoreHost() : store(nullptr, [] { return QDateTime(QDate(2026, 3, 14), QTime(15, 30, 5)); }) {}
    HistoryManager store;
    int refreshes = 0;
    Q_INVOKABLE void refresh() { ++refreshes; }

private:
    QObject* store_object() { return &store; }
    QObject* panel_object() { return this; }
};

class TestSaveCalculation : public QObject {
    Q_OBJECT

private slots:
    void saves_and_stamps() {
        test_support::TempHome home;
        StoreHost host;
        const Record first = rec(R"({"module": "🧪", "params": {"a": 1}})");
        const tronvel::SavedCalculation saved = tronvel::save_calculation(&host, first);
        QVERIFY2(saved.saved(), qPrintable(saved.error));
        QCOMPARE(saved.record, first);
        QCOMPARE(QString::fromStdString((*first)["id"].get<std::string>()),
                 QStringLiteral("20260314153005"));
        QCOMPARE(QString::fromStdString((*first)["date"].get<std::string>()),
                 QStringLiteral("14.03.2026 15:30"));
        QVERIFY(!saved.favourite);
        QVERIFY(host.store.get_favorites().empty());
        QCOMPARE(host.refreshes, 0);
    }

    // The second press of a button with the same params: the store drops
    // the new record, the helper hands back the entry it kept, and the
    // favourite made of it has an id, so that it can be removed again.
    void repeat_gives_the_kept_entry() {
        test_support::TempHome home;
        StoreHost host;
        const Record first = rec(R"({"params": {"a": 1, "b": [2.0, "x"]}})");
        QVERIFY(tronvel::save_calculation(&host, first).saved());
        // Equal params: other key order, 2 as an integer.
        const Record again = rec(R"({"params": {"b": [2, "x"], "a": 1.0}})");
        const tronvel::SavedCalculation saved = tronvel::save_calculation(&host, again, true);
        QVERIFY2(saved.saved(), qPrintable(saved.error));
        QCOMPARE(saved.record, first);
        QVERIFY(!again->contains("id"));
        QVERIFY(saved.favourite && saved.new_favourite);
        QCOMPARE(host.store.get_favorites().size(), size_t(1));
        QCOMPARE(host.store.get_favorites().front(), first);
        QCOMPARE(host.refreshes, 1);

        // Again as a favourite: already one, nothing added.
        const tronvel::SavedCalculation third =
            tronvel::save_calculation(&host, rec(R"({"params": {"a": 1, "b": [2, "x"]}})"), true);
        QVERIFY(third.saved() && third.favourite && !third.new_favourite);
        QCOMPARE(host.store.get_favorites().size(), size_t(1));
        QCOMPARE(host.refreshes, 1);

        host.store.remove_from_favorites((*first)["id"].get<std::string>());
        QVERIFY(host.store.get_favorites().empty());
    }

    // A save that stays in memory says why; the next good save clears it.
    void not_on_disk_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("favourite");
        QTest::newRow("history") << QStringLiteral("recent_calculations.json") << false;
        QTest::newRow("favourites") << QStringLiteral("favorites.json") << true;
    }
    void not_on_disk() {
#ifndef Q_OS_UNIX
        QSKIP("needs a pipe in place of the file");
#else
        QFETCH(QString, file);
        QFETCH(bool, favourite);
        test_support::TempHome home;
        test_support::LogCapture log;
        StoreHost host;
        // The store leaves a pipe alone and writes nothing over it.
        const QString path = QDir(home.data()).filePath(file);
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);

        const Record record = rec(R"({"params": {"a": 1}})");
        const tronvel::SavedCalculation saved = tronvel::save_calculation(&host, record, favourite);
        QVERIFY(!saved.saved());
        QCOMPARE(saved.record, record);  // kept in memory all the same
        QVERIFY2(saved.error.contains(QStringLiteral("не обычный файл")), qPrintable(saved.error));

        // A repeat is not on disk either.
        QVERIFY(
            !tronvel::save_calculation(&host, rec(R"({"params": {"a": 1}})"), favourite).saved());

        QVERIFY(QFile::remove(path));
        const tronvel::SavedCalculation next =
            tronvel::save_calculation(&host, rec(R"({"params": {"a": 2}})"), favourite);
        QVERIFY2(next.saved(), qPrintable(next.error));
#endif
    }

    void refused_data() {
        QTest::addColumn<bool>("with_store");
        QTest::addColumn<QString>("error");
        QTest::newRow("no store") << false << QStringLiteral("история недоступна");
        QTest::newRow("not a map") << true << QStringLiteral("запись не является JSON-объектом");
    }
    void refused() {
        QFETCH(bool, with_store);
        QFETCH(QString, error);
        test_support::TempHome home;
        StoreHost with;
        QObject without;
        const tronvel::SavedCalculation saved = tronvel::save_calculation(
            with_store ? static_cast<QObject*>(&with) : &without, rec("[1]"), true);
        QVERIFY(!saved.record && !saved.saved() && !saved.favourite);
        QCOMPARE(saved.error, error);
        QVERIFY(with.store.get_all_history().empty() && with.store.get_favorites().empty());
    }

    // A newest entry without an id (a file edited by hand) is not made a
    // favourite: it could never be removed again.
    void kept_entry_without_id() {
        test_support::TempHome home;
        QVERIFY(QDir().mkpath(home.data()));
        QFile file(QDir(home.data()).filePath(QStringLiteral("recent_calculations.json")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(R"([{"params": {"a": 1}}])");
        file.close();
        StoreHost host;
        const tronvel::SavedCalculation saved =
            tronvel::save_calculation(&host, rec(R"({"params": {"a": 1}})"), true);
        QVERIFY(saved.record && !saved.saved() && !saved.favourite);
        QVERIFY(host.store.get_favorites().empty());
    }
};

QTEST_GUILESS_MAIN(TestSaveCalculation)
#include "test_save_calculation.moc"
