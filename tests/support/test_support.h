#pragma once

// Small helpers shared by the test programs.

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QLocale>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

#include "base/logging.h"
#include "base/user_folders.h"
#include "store/record.h"
#include "support/host_program.h"

namespace test_support {

// One shared record per element of a JSON array (elements that are not maps
// too), as a store list holds them.
inline tronvel::RecordList records(const char* json_array) {
    tronvel::RecordList out;
    for (const tronvel::Json& element : tronvel::Json::parse(json_array))
        out.push_back(tronvel::make_record(element));
    return out;
}

// Builds the user root folder on a fresh temporary folder for as long as it
// lives, so that no test touches the user's own (HOME would not do: Windows
// ignores it). A child process gets path() handed over by the test.
class TempHome {
public:
    TempHome() {
        tronvel::testing::set_home_folder(dir_.path());
        // The user's own data folder and module folders are not the test's.
        for (const char* name : {"XDG_DATA_HOME", "TRONVEL_MODULE_PATH"}) {
            saved_ << qgetenv(name);
            qunsetenv(name);
        }
    }
    ~TempHome() {
        tronvel::testing::set_home_folder(QString());
        int i = 0;
        for (const char* name : {"XDG_DATA_HOME", "TRONVEL_MODULE_PATH"}) {
            if (!saved_[i].isNull()) qputenv(name, saved_[i]);
            ++i;
        }
    }
    QString path() const { return dir_.path(); }
    QString root() const { return QDir(dir_.path()).filePath(QStringLiteral("Documents/Тронвел")); }
    QString data() const { return QDir(root()).filePath(QStringLiteral("data")); }

private:
    QTemporaryDir dir_;
    QList<QByteArray> saved_;
};

// Qt fixes the system locale once per process, from LC_ALL and the like.
// A row that needs another one runs in a child of the same test program
// under `lc_all`: true here when the child ran the row and passed; in the
// child itself, false (go on with the row). `ok` and `output` tell the
// caller how the child ended.
//
// Windows takes the system locale from the user's settings, not from
// LC_ALL. Wine takes it from LC_ALL of the Unix process, which a Windows
// parent cannot set for a Windows child: there the child is started by the
// host's shell through the Wine loader that scripts/windows/wine-run names.
// Wine keeps the user's locale settings once per prefix, rewritten by every
// process that starts under another locale, so such tests run alone there
// (RUN_SERIAL, tests/CMakeLists.txt).
inline QString why_no_child_under_locale() {
#ifdef Q_OS_WIN
    if (!host_program::under_wine())
        return QStringLiteral("on Windows the system locale is the user's setting, not LC_ALL");
    if (qEnvironmentVariableIsEmpty("TRONVEL_WINE_LOADER"))
        return QStringLiteral(
            "a child under another locale needs the Wine loader in TRONVEL_WINE_LOADER "
            "(scripts/windows/wine-run sets it)");
#endif
    return {};
}

inline bool ran_in_child_under(const QByteArray& lc_all, bool* ok, QString* output) {
    if (qgetenv("LC_ALL") == lc_all) return false;
    const QString row = QString::fromLatin1(QTest::currentTestFunction()) + QLatin1Char(':') +
                        QString::fromUtf8(QTest::currentDataTag());
#ifdef Q_OS_WIN
    // Wine names the files on the host in the character set of the host's
    // locale: one the host has not installed leaves ASCII, and no Cyrillic
    // folder can be made. The child gets the locale compiled for itself.
    QTemporaryDir locales;
    const host_program::Run child = host_program::run(
        QStringLiteral("/bin/sh"),
        {QStringLiteral("-c"),
         // LOCPATH is a list split at colons, and Wine's drive folders have one.
         QStringLiteral("LOCPATH=$(cd \"$LOCPATH\" && pwd -P) && "
                        "localedef -i \"${LC_ALL%%.*}\" -f \"${LC_ALL#*.}\" \"$LOCPATH/$LC_ALL\" "
                        ">/dev/null 2>&1; exec \"$0\" \"$@\""),
         qEnvironmentVariable("TRONVEL_WINE_LOADER"),
         QDir::toNativeSeparators(QCoreApplication::applicationFilePath()), row},
        {}, 120000,
        {QStringLiteral("LC_ALL=") + QString::fromLatin1(lc_all),
         QStringLiteral("LOCPATH=") + host_program::path(locales.path()),
         // Wine hands QT_ settings to a Windows program from WINEQT_ ones.
         QStringLiteral("WINEQT_QPA_PLATFORM=offscreen")});
    *output = QString::fromUtf8(child.out + child.err);
    *ok = child.ok() && output->contains(QStringLiteral("Totals: "));
    if (!child.finished) *output += QStringLiteral("\n(the child ") + child.failure() + ')';
    return true;
#else
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QString::fromLatin1(lc_all));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {row});
    const bool finished = child.waitForFinished(120000);
    *output = QString::fromUtf8(child.readAll());
    *ok = finished && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0 &&
          output->contains(QStringLiteral("Totals: "));
    return true;
#endif
}

// Used as the first lines of a row with a column `system_locale` (empty: as
// the test runs): runs the row in a child under that locale, and in the
// child checks that the locale does write digits of its own.
#define TEST_SUPPORT_UNDER_SYSTEM_LOCALE(system_locale)                                   \
    if (!(system_locale).isEmpty()) {                                                     \
        const QString no_child = test_support::why_no_child_under_locale();               \
        if (!no_child.isEmpty()) QSKIP(qPrintable(no_child));                             \
        bool child_ok = false;                                                            \
        QString child_output;                                                             \
        if (test_support::ran_in_child_under(system_locale, &child_ok, &child_output)) {  \
            QVERIFY2(child_ok, qPrintable(child_output));                                 \
            return;                                                                       \
        }                                                                                 \
        QVERIFY2(QLocale::system().toString(1234567890) != QLatin1String("1234567890") && \
                     !QLocale::system().toString(1234567890).contains(QLatin1Char('1')),  \
                 qPrintable(QLocale::system().name()));                                   \
    }

// Collects the formatted log lines written while it lives.
class LogCapture {
public:
    LogCapture()
        : handle_(tronvel::logging::add_sink([this](const QString& line) { lines_ << line; })) {}
    ~LogCapture() { tronvel::logging::remove_sink(handle_); }
    const QStringList& lines() const { return lines_; }
    // The message parts ("main - INFO - text" → "main - INFO - text"), no time.
    QStringList messages() const {
        QStringList out;
        for (const QString& l : lines_) out << l.mid(26);  // after "YYYY-MM-DD hh:mm:ss,mmm - "
        return out;
    }
    void clear() { lines_.clear(); }

private:
    int handle_;
    QStringList lines_;
};

// Answers the next modal widget (a message box or a dialog) once it is up:
// `answer` gets the widget and must close it. Poll-based, so it works for
// boxes opened by exec() anywhere down the call stack.
class ModalAnswerer : public QObject {
public:
    using Answer = std::function<void(QWidget*)>;
    explicit ModalAnswerer(Answer answer) : answer_(std::move(answer)) {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, this, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || modal == last_) return;
            last_ = modal;
            seen_ = true;
            timer_.stop();
            answer_(modal);
        });
        timer_.start();
    }
    bool seen() const { return seen_; }

private:
    Answer answer_;
    QTimer timer_;
    QPointer<QWidget> last_;
    bool seen_ = false;
};

// Facts of a message box, for checks after it was answered.
struct BoxSeen {
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons = QMessageBox::NoButton;
    bool seen = false;
};

// Answers the next message box with `button` and records what it showed.
inline std::unique_ptr<ModalAnswerer> answer_box(
    BoxSeen* out, QMessageBox::StandardButton button = QMessageBox::Ok) {
    return std::make_unique<ModalAnswerer>([out, button](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        if (!box) {
            w->close();
            return;
        }
        if (out) {
            out->title = box->windowTitle();
            out->text = box->text();
            out->icon = box->icon();
            out->buttons = box->standardButtons();
            out->seen = true;
        }
        if (QAbstractButton* b = box->button(button))
            b->click();
        else
            box->reject();
    });
}

}  // namespace test_support
