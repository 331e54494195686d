// No include runs upward: each folder of the shell includes only from the
// folders below it, the SDK from nothing of ours, the modules from the SDK
// and the kit alone (docs/architecture.md has the table).
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>

namespace {

// What each folder may include besides itself. The folders of the shell
// are named in quoted includes from the top of the tree; the SDK and the
// kit in angle brackets, as <tronvel/...> and <tronvel/kit/...>.
const QHash<QString, QSet<QString>>& allowed() {
    static const QHash<QString, QSet<QString>> table = {
        {"sdk", {}},
        {"base", {"sdk"}},
        {"store", {"sdk", "base"}},
        {"widgets", {"sdk", "base"}},
        {"module_host", {"sdk", "base", "store", "widgets"}},
        {"history", {"sdk", "base", "store", "widgets"}},
        {"shell", {"sdk", "base", "store", "widgets", "module_host", "history"}},
        {"app", {"sdk", "base", "store", "widgets", "module_host", "history", "shell"}},
        {"kit", {"sdk"}},
        {"module", {"sdk", "kit"}},
    };
    return table;
}

const QStringList SHELL_FOLDERS = {"base",    "store", "widgets", "module_host",
                                   "history", "shell", "app"};

// The layer a file of the tree belongs to, or empty for one the rule does
// not cover (tests, benchmarks, tools, docs).
QString layer_of(const QString& path) {
    const QString top = path.section(QLatin1Char('/'), 0, 0);
    if (SHELL_FOLDERS.contains(top) || top == QLatin1String("sdk")) return top;
    if (top == QLatin1String("modules"))
        return path.section(QLatin1Char('/'), 1, 1) == QLatin1String("kit")
                   ? QStringLiteral("kit")
                   : QStringLiteral("module");
    return {};
}

// The layer an include names, or empty for one outside the rule (Qt, the
// standard library, a header of the module's own folder, the generated
// build_config.h).
QString layer_named(const QString& include) {
    if (include.startsWith(QLatin1String("<tronvel/kit/"))) return QStringLiteral("kit");
    if (include.startsWith(QLatin1String("<tronvel/"))) return QStringLiteral("sdk");
    if (!include.startsWith(QLatin1Char('"'))) return {};
    const QString top = include.mid(1).section(QLatin1Char('/'), 0, 0);
    if (include.mid(1).contains(QLatin1Char('/')) && SHELL_FOLDERS.contains(top)) return top;
    return {};
}

// Why `path` may not include `include`; empty when it may.
QString violation(const QString& path, const QString& include) {
    const QString from = layer_of(path);
    const QString to = layer_named(include);
    if (from.isEmpty() || to.isEmpty() || from == to) return {};
    if (allowed().value(from).contains(to)) return {};
    return QStringLiteral("%1 (%2) includes %3 (%4)").arg(path, from, include, to);
}

}  // namespace

class TestIncludeLayers : public QObject {
    Q_OBJECT

private slots:
    void the_rule_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("include");
        QTest::addColumn<bool>("upward");
        QTest::newRow("store from base") << "store/json_write.cpp"
                                         << "\"base/settings.h\"" << false;
        QTest::newRow("store from a window") << "store/history_manager.cpp"
                                             << "\"history/history_window.h\"" << true;
        QTest::newRow("widgets from the shell") << "widgets/base_dialog.cpp"
                                                << "\"shell/main_window.h\"" << true;
        QTest::newRow("window from widgets") << "history/history_window.h"
                                             << "\"widgets/base_dialog.h\"" << false;
        QTest::newRow("window from module host") << "history/favorites_widget.cpp"
                                                 << "\"module_host/module_manager.h\"" << true;
        QTest::newRow("shell from the entry") << "shell/main_page.cpp"
                                              << "\"app/startup.h\"" << true;
        QTest::newRow("base from the SDK") << "base/logging.cpp"
                                           << "<tronvel/module_sdk.h>" << false;
        QTest::newRow("store from the kit") << "store/customer_message.cpp"
                                            << "<tronvel/kit/number_text.h>" << true;
        QTest::newRow("SDK from the kit") << "sdk/tronvel/json_map.h"
                                          << "<tronvel/kit/params.h>" << true;
        QTest::newRow("SDK from the store") << "sdk/tronvel/module_sdk.h"
                                            << "\"store/record.h\"" << true;
        QTest::newRow("module from the kit") << "modules/veltran/veltran_form.cpp"
                                             << "<tronvel/kit/params.h>" << false;
        QTest::newRow("module from its own folder") << "modules/flotisa/ui/field_widget.cpp"
                                                    << "\"engine/board.h\"" << false;
        QTest::newRow("module from the shell") << "modules/ordium/ordium_form.cpp"
                                               << "\"shell/main_window.h\"" << true;
        QTest::newRow("kit from the store") << "modules/kit/src/params.cpp"
                                            << "\"store/json_io.h\"" << true;
        QTest::newRow("tests may include anything") << "tests/test_veltran.cpp"
                                                    << "\"shell/main_window.h\"" << false;
    }

    void the_rule() {
        QFETCH(QString, path);
        QFETCH(QString, include);
        QFETCH(bool, upward);
        QCOMPARE(!violation(path, include).isEmpty(), upward);
    }

    void no_include_runs_upward() {
        const QString root = QStringLiteral(TRONVEL_SOURCE_DIR);
        static const QRegularExpression include_line(
            QStringLiteral("^\\s*#\\s*include\\s*([<\"][^>\"]+[>\"])"));
        QStringList found;
        QSet<QString> layers_read;
        for (const QString& top : SHELL_FOLDERS + QStringList{"sdk", "modules"}) {
            QDirIterator it(root + QLatin1Char('/') + top, {"*.h", "*.cpp"}, QDir::Files,
                            QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString file = it.next();
                const QString path = QDir(root).relativeFilePath(file);
                QFile f(file);
                QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(path));
                layers_read.insert(layer_of(path));
                int number = 0;
                for (const QByteArray& line : f.readAll().split('\n')) {
                    ++number;
                    const auto match = include_line.match(QString::fromUtf8(line));
                    if (!match.hasMatch()) continue;
                    const QString why = violation(path, match.captured(1));
                    if (!why.isEmpty()) found << QStringLiteral("%1, line %2").arg(why).arg(number);
                }
            }
        }
        // A tree read from the wrong place would pass with nothing found.
        for (const QString& layer : allowed().keys())
            QVERIFY2(layers_read.contains(layer), qPrintable(layer + " was not read"));
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
    }
};

QTEST_GUILESS_MAIN(TestIncludeLayers)
#include "test_include_layers.moc"
