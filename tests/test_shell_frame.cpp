// The shell's frame: icon and splash pictures, dialog placement, the main
// window's menus, toolbar, status bar, clock and the spreadsheet warning.

#include <QAction>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QStyle>
#include <QSysInfo>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QtTest>
#include <optional>

#include "base/settings.h"
#include "shell/main_window.h"
#include "shell/splash_screen.h"
#include "support/test_support.h"
#include "widgets/base_dialog.h"
#include "widgets/icon.h"

#ifdef Q_OS_WIN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

namespace {

// A process that waits a minute, and the name and machine that a lock file
// of it carries: what QLockFile compares (on Windows the image's base name,
// case as the system gives it, and COMPUTERNAME).
void start_waiting_process(QProcess& process) {
#ifdef Q_OS_WIN
    // ping sends its first request at once and the rest a second apart, so 61 requests last about
    // 60 seconds. The loopback address keeps it off the network.
    process.start(QStringLiteral("ping"),
                  {QStringLiteral("-n"), QStringLiteral("61"), QStringLiteral("127.0.0.1")});
#else
    process.start(QStringLiteral("sleep"), {QStringLiteral("60")});
#endif
}

// Returns the image's base name on Windows, or an empty array when the process cannot be opened or
// its path cannot be read, which second_instance() checks for. Elsewhere the answer is fixed and
// has to match the command that start_waiting_process() runs.
QByteArray process_name(qint64 pid) {
#ifdef Q_OS_WIN
    QString image;
    if (HANDLE h = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, DWORD(pid))) {
        // The size goes in as the buffer's capacity in characters and comes back as the path's
        // length without the terminating null, so the string is built from exactly that many
        // characters.
        wchar_t buffer[MAX_PATH];
        DWORD size = MAX_PATH;
        if (QueryFullProcessImageNameW(h, 0, buffer, &size))
            image = QString::fromWCharArray(buffer, int(size));
        CloseHandle(h);
    }
    // Drops the folder and the last suffix only: a path ending in PING.EXE gives PING. With no
    // path read, the result is empty.
    return QFileInfo(image).completeBaseName().toUtf8();
#else
    Q_UNUSED(pid);
    return "sleep";
#endif
}

// Whether the process's own module list can be read yet: QLockFile names a
// process through it, and counts one it cannot name yet (just started, its
// loader not done) as still running.
bool process_started_up(qint64 pid) {
#ifdef Q_OS_WIN
    using ModuleFileName = DWORD(WINAPI*)(HANDLE, HMODULE, LPWSTR, DWORD);
    // The function is looked up at run time. The step through a plain function pointer keeps the
    // compiler from warning about a cast between unlike function types.
    const auto module_file_name = reinterpret_cast<ModuleFileName>(reinterpret_cast<void (*)()>(
        GetProcAddress(GetModuleHandleW(L"kernel32"), "K32GetModuleFileNameExW")));
    // Without the function there is nothing to wait for, so the caller's polling ends at once and
    // does not run into its timeout.
    if (!module_file_name) return true;
    // Stays 0 when the process cannot be opened or its module list is not ready, which makes the
    // answer false and lets QTRY_VERIFY in second_instance() ask again.
    DWORD length = 0;
    // Reading a module's file name looks into the other process's memory, so this needs more
    // rights than the limited query in process_name().
    if (HANDLE h = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, DWORD(pid))) {
        wchar_t buffer[MAX_PATH];
        // A null module asks for the path of the process's own executable.
        length = module_file_name(h, nullptr, buffer, MAX_PATH);
        CloseHandle(h);
    }
    return length > 0;
#else
    Q_UNUSED(pid);
    return true;
#endif
}

// Third line of the lock file that second_instance() writes. It has to come from the same source
// as QLockFile's own, or the lock would look as if another computer had made it.
QByteArray machine_name() {
#ifdef Q_OS_WIN
    return qgetenv("COMPUTERNAME");
#else
    return QSysInfo::machineHostName().toUtf8();
#endif
}

QColor pixel(const QImage& image, int x, int y) {
    return image.pixelColor(x, y);
}

// The menu's items in order, with "---" for each separator, so that one list comparison covers
// texts, order and grouping.
QStringList item_texts(QMenu* menu) {
    QStringList out;
    for (QAction* a : menu->actions())
        out << (a->isSeparator() ? QStringLiteral("---") : a->text());
    return out;
}

// Compares the whole text, emoji included, and returns the first match or null. Separators are not
// skipped, but their text does not equal any of the titles looked up here.
QAction* find_action(QMenu* menu, const QString& text) {
    for (QAction* a : menu->actions())
        if (a->text() == text) return a;
    return nullptr;
}

// Whether an image-format plug-in has been loaded into this process; empty
// where the process's mappings cannot be read.
std::optional<bool> image_plugins_loaded() {
    // Only systems with a Linux-style /proc have this file; elsewhere the open fails and the
    // caller gets "unknown" and not "no".
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly)) return std::nullopt;
    // A loaded plug-in is a mapped file, listed with its path, and Qt keeps its image plug-ins in
    // a folder named imageformats.
    return maps.readAll().contains("/imageformats/");
}

}  // namespace

// Checks the shell from outside, through real widgets. QtTest runs the slots in the order declared
// here, and a slot ending in _data supplies the rows for its namesake. The order matters to
// extension_icons_wait_to_be_used(): an image plug-in loaded by an earlier case stays in the
// process and turns its main check into a warning. Each case that builds a MainWindow creates a
// TempHome first, so that the window finds its data folder there.
class TestShellFrame : public QObject {
    Q_OBJECT

private slots:
    void icon_pixels_data();
    void icon_pixels();
    void icons_are_separate();
    void splash_pixels_data();
    void splash_pixels();
    void center_on_parent_data();
    void center_on_parent();
    void dialog_without_parent_stays();
    void dialog_recentred_when_shown_again();
    void dialog_has_no_help_button();

    void window_frame();
    void extension_icons_wait_to_be_used();
    void menus_and_items();
    void view_items_hide_and_show();
    void clock_text_and_ticks_data();
    void clock_text_and_ticks();
    void help_menu_links_data();
    void help_menu_links();
    void excel_warning_data();
    void excel_warning();
    void second_instance_data();
    void second_instance();
    void minimum_fits_the_screen_data();
    void minimum_fits_the_screen();
    void exit_closes_module_windows();

private:
    // One folder shared by the windows of all cases. Nothing is put into it, which is why
    // window_frame() can expect a count of 0 modules and menus_and_items() an empty calculators
    // menu.
    QTemporaryDir empty_modules_;
};

// Sample points in a 64×64 picture, so 63 is the last row and column. A colour with alpha 0 means
// "nothing painted here".
void TestShellFrame::icon_pixels_data() {
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<QColor>("color");
    QTest::newRow("top left corner") << 0 << 0 << QColor(0, 0, 0, 0);
    QTest::newRow("bottom right corner") << 63 << 63 << QColor(0, 0, 0, 0);
    QTest::newRow("above the cab") << 32 << 10 << QColor(0, 0, 0, 0);
    QTest::newRow("body") << 32 << 38 << QColor("#1976D2");
    QTest::newRow("cab") << 32 << 25 << QColor("#333333");
    QTest::newRow("left wheel") << 20 << 50 << QColor("#333333");
    QTest::newRow("right wheel") << 44 << 50 << QColor("#333333");
    QTest::newRow("left lamp") << 11 << 38 << QColor("#FFC107");
    QTest::newRow("right lamp") << 53 << 38 << QColor("#FFC107");
}

void TestShellFrame::icon_pixels() {
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(QColor, color);
    const QIcon icon = create_icon();
    // Exactly one size: with more, pixmap(64, 64) might not show the picture that the sample
    // points were chosen for.
    QCOMPARE(icon.availableSizes(), QList<QSize>{QSize(64, 64)});
    const QImage image = icon.pixmap(64, 64).toImage();
    QCOMPARE(image.size(), QSize(64, 64));
    QVERIFY(image.hasAlphaChannel());
    const QColor got = pixel(image, x, y);
    // The colour channels of a fully transparent pixel carry no meaning, so only its alpha is
    // compared; painted points must match in alpha too.
    if (color.alpha() == 0)
        QCOMPARE(got.alpha(), 0);
    else
        QCOMPARE(got.rgba(), color.rgba());
}

void TestShellFrame::icons_are_separate() {
    const QIcon a = create_icon();
    const QIcon b = create_icon();
    // Copies of one QIcon share their cache key, so different keys show that each call built an
    // icon of its own. The next check shows that the pictures are still equal.
    QVERIFY(a.cacheKey() != b.cacheKey());
    QCOMPARE(a.pixmap(64, 64).toImage(), b.pixmap(64, 64).toImage());
    // A larger request is not enlarged: the main page and the about dialog
    // show it at 64×64.
    QCOMPARE(a.pixmap(80, 80).size(), QSize(64, 64));
}

void TestShellFrame::splash_pixels_data() {
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<QColor>("color");
    // Points in the 800×500 picture. Both ends of the green bar are sampled just inside it, at x
    // 204 and 596, and the ring at x 201, three pixels left of the first, so a small shift of the
    // bar shows up.
    QTest::newRow("background") << 5 << 5 << QColor("#1976D2");
    QTest::newRow("lorry body") << 420 << 200 << QColor("#FFFFFF");
    QTest::newRow("cab") << 220 << 170 << QColor("#F5F5F5");
    QTest::newRow("middle wheel") << 330 << 240 << QColor("#333333");
    QTest::newRow("front lamp") << 487 << 197 << QColor("#FFC107");
    QTest::newRow("green bar start") << 204 << 445 << QColor("#4CAF50");
    QTest::newRow("green bar middle") << 400 << 445 << QColor("#4CAF50");
    QTest::newRow("green bar end") << 596 << 445 << QColor("#4CAF50");
    QTest::newRow("amber ring") << 201 << 445 << QColor("#FFC107");
}

void TestShellFrame::splash_pixels() {
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(QColor, color);
    const QImage image = SplashScreen::paint_picture().toImage();
    QCOMPARE(image.size(), QSize(800, 500));
    // rgb() leaves alpha out, so unlike icon_pixels() this compares the colour alone.
    QCOMPARE(pixel(image, x, y).rgb(), color.rgb());
}

void TestShellFrame::center_on_parent_data() {
    QTest::addColumn<QRect>("parent");
    QTest::addColumn<QSize>("dialog");
    QTest::addColumn<QPoint>("expected");
    // The expected corner is the parent's corner plus half the difference in size: (600 - 500) / 2
    // = 50, so x is 100 + 50 = 150, and equal heights leave y at 50.
    QTest::newRow("100 px narrower")
        << QRect(100, 50, 600, 400) << QSize(500, 400) << QPoint(150, 50);
    // A negative odd difference rounds down, not towards zero: 600 - 701 = -101, half of it goes
    // to -51, and 100 - 51 = 49. Plain C++ integer division would give -50 and x 50.
    QTest::newRow("101 px wider") << QRect(100, 50, 600, 400) << QSize(701, 400) << QPoint(49, 50);
    // A positive odd difference rounds down as well: 301 / 2 gives 150 and 201 / 2 gives 100.
    QTest::newRow("odd difference") << QRect(0, 0, 601, 401) << QSize(300, 200) << QPoint(150, 100);
    // The same rounding vertically: 300 - 303 = -3, half of it goes to -2, and 20 - 2 = 18.
    QTest::newRow("taller by 3") << QRect(10, 20, 400, 300) << QSize(400, 303) << QPoint(10, 18);
    QTest::newRow("equal") << QRect(7, 9, 300, 300) << QSize(300, 300) << QPoint(7, 9);
}

void TestShellFrame::center_on_parent() {
    QFETCH(QRect, parent);
    QFETCH(QSize, dialog);
    QFETCH(QPoint, expected);
    QWidget owner;
    // Neither widget is shown, so no window manager can move them and the geometry read back is
    // what the calculation set.
    owner.setGeometry(parent);
    BaseDialog d(&owner);
    d.resize(dialog);
    d.center_on_parent();
    QCOMPARE(d.geometry().topLeft(), expected);
}

void TestShellFrame::dialog_without_parent_stays() {
    BaseDialog d;
    d.setGeometry(QRect(33, 44, 200, 100));
    // With no parent there is nothing to centre on: the call must leave the position as it was.
    d.center_on_parent();
    QCOMPARE(d.geometry().topLeft(), QPoint(33, 44));
}

void TestShellFrame::dialog_recentred_when_shown_again() {
    QWidget owner;
    owner.setGeometry(QRect(100, 100, 800, 600));
    BaseDialog d(&owner);
    d.resize(400, 200);
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    // Half of 800 - 400 and half of 600 - 200 are both 200, which puts the dialog at (300, 300).
    const QPoint centre(100 + 200, 100 + 200);
    // move() places the frame; pos() reads it back.
    QTRY_COMPARE(d.pos(), centre);
    d.hide();
    // Moved away while hidden, so the second show has to centre it again. Without this the check
    // below would pass on the position left from the first show.
    d.move(5, 5);
    d.show();
    QTRY_COMPARE(d.pos(), centre);
    d.hide();
}

void TestShellFrame::dialog_has_no_help_button() {
    QWidget owner;
    BaseDialog d(&owner);
    QVERIFY(!(d.windowFlags() & Qt::WindowContextHelpButtonHint));
    QVERIFY(!d.windowIcon().isNull());
    // Compared by picture, because create_icon() gives each icon its own cache key.
    QCOMPARE(d.windowIcon().pixmap(64, 64).toImage(), create_icon().pixmap(64, 64).toImage());
}

void TestShellFrame::window_frame() {
    test_support::TempHome home;
    MainWindow w(empty_modules_.path());
    QCOMPARE(w.windowTitle(), QStringLiteral("🚛 Тронвел v0.3.0"));
    QCOMPARE(w.version, QStringLiteral("0.3.0"));
    QCOMPARE(w.script_dir, QDir::toNativeSeparators(home.root()));
    // The expected size comes from the same function and the screen the test runs on, so this
    // holds on a small display too. The function's own figures are checked in
    // minimum_fits_the_screen().
    QCOMPARE(w.minimumSize(),
             MainWindow::fitting_minimum_size(w.screen()->availableGeometry().size(),
                                              w.style()->pixelMetric(QStyle::PM_TitleBarHeight)));
    QVERIFY(w.isVisible());
    QVERIFY(w.windowState() & Qt::WindowMaximized);
    QCOMPARE(w.status_bar->currentMessage(), QStringLiteral("Готов к работе"));
    QCOMPARE(w.modules_label->text(), QStringLiteral("0 модулей загружено"));
    QCOMPARE(w.toolbar->windowTitle(), QStringLiteral("Панель инструментов"));
    QCOMPARE(w.toolbar->iconSize(), QSize(24, 24));
    QVERIFY(w.toolbar->isMovable());
    QCOMPARE(w.toolBarArea(w.toolbar), Qt::TopToolBarArea);
    QCOMPARE(w.palette().color(QPalette::Highlight), QColor(42, 130, 218));
    QCOMPARE(w.palette().color(QPalette::AlternateBase), QColor(245, 245, 245));

    // Host members reach a module through properties; the store is a
    // HistoryStore to it.
    QCOMPARE(w.property("version").toString(), QStringLiteral("0.3.0"));
    QVERIFY(tronvel::history_store(&w) != nullptr);
    // Looked up by property name, as a module would do it; the pointer must be the window's own
    // member.
    QCOMPARE(tronvel::host_member<QMenu>(&w, "calc_menu"), w.calc_menu);
    QCOMPARE(tronvel::host_member<QLabel>(&w, "modules_label"), w.modules_label);

    // The toolbar's button and version label, left to right around a spacer.
    const QList<QAction*> tools = w.toolbar->actions();
    // Three actions: the button at 0, the spacer at 1 and the version label at 2.
    // widgetForAction() gives the widget behind each, and the casts yield null for one of another
    // type.
    QCOMPARE(tools.size(), 3);
    auto* button = qobject_cast<QPushButton*>(w.toolbar->widgetForAction(tools.at(0)));
    QVERIFY(button);
    QCOMPARE(button->text(), QStringLiteral("🧩 Управление модулями"));
    QCOMPARE(button->minimumHeight(), 35);
    auto* version = qobject_cast<QLabel*>(w.toolbar->widgetForAction(tools.at(2)));
    QVERIFY(version);
    QCOMPARE(version->text(), QStringLiteral("  v0.3.0  "));
}

// The bars' extension buttons show only when a bar overflows; their icon,
// read from an image file, is read when it is first wanted, and is then the
// application style's own.
void TestShellFrame::extension_icons_wait_to_be_used() {
    test_support::TempHome home;
    // Has to be read before the window exists. A plug-in stays mapped once loaded, so only a "no"
    // here followed by a "yes" afterwards can be put down to building the window.
    const std::optional<bool> loaded_before = image_plugins_loaded();
    MainWindow w(empty_modules_.path());
    if (!loaded_before)
        qWarning("the process's mappings cannot be read: image plug-ins not checked");
    else if (*loaded_before)
        qWarning("an earlier case loaded the image plug-ins: not checked");
    else
        QVERIFY2(!image_plugins_loaded().value_or(false),
                 "making the window loaded the image-format plug-ins");

    // Asked for only after the plug-in check, since fetching and drawing this icon may itself load
    // an image plug-in.
    const QIcon own =
        QApplication::style()->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton);
    QVERIFY(!own.isNull());
    // The object names that Qt itself gives to the two extension buttons; the buttons exist even
    // while nothing overflows.
    const QList<QPair<QWidget*, QString>> bars{
        {w.menuBar(), QStringLiteral("qt_menubar_ext_button")},
        {w.toolbar, QStringLiteral("qt_toolbar_ext_button")}};
    for (const auto& bar : bars) {
        auto* button = bar.first->findChild<QToolButton*>(bar.second);
        QVERIFY2(button, qPrintable(bar.second));
        const QIcon shown = button->icon();
        QVERIFY(!shown.isNull());
        for (QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled, QIcon::Active, QIcon::Selected}) {
            QCOMPARE(shown.availableSizes(mode), own.availableSizes(mode));
            // Square sizes from small to large, then one wide and one tall, so that fitting into
            // an unequal rectangle is compared as well.
            for (const QSize& size : {QSize(8, 8), QSize(12, 12), QSize(16, 16), QSize(24, 24),
                                      QSize(32, 32), QSize(64, 64), QSize(20, 7), QSize(5, 30)}) {
                QCOMPARE(shown.actualSize(size, mode), own.actualSize(size, mode));
                QCOMPARE(shown.pixmap(size, mode).toImage(), own.pixmap(size, mode).toImage());
                // A new QImage has undefined pixels, so both are cleared before drawing. Filling
                // one detaches it from the data that the copy shares, and the two are then
                // independent.
                QImage drawn(size, QImage::Format_ARGB32_Premultiplied), expected = drawn;
                drawn.fill(Qt::transparent);
                expected.fill(Qt::transparent);
                QPainter on_drawn(&drawn), on_expected(&expected);
                shown.paint(&on_drawn, QRect(QPoint(), size), Qt::AlignCenter, mode);
                own.paint(&on_expected, QRect(QPoint(), size), Qt::AlignCenter, mode);
                // Painting must be finished on both images before they are compared.
                on_drawn.end();
                on_expected.end();
                QCOMPARE(drawn, expected);
            }
        }
    }
}

void TestShellFrame::menus_and_items() {
    test_support::TempHome home;
    MainWindow w(empty_modules_.path());
    QStringList titles;
    QList<QMenu*> menus;
    // Collects titles and menus side by side, so the indexes below follow the order of the titles:
    // 0 file, 1 calculators, 2 view, 3 help, 4 games.
    for (QAction* a : w.menuBar()->actions()) {
        titles << a->text();
        menus << a->menu();
    }
    QCOMPARE(titles,
             (QStringList{QStringLiteral("📁 Файл"), QStringLiteral("🧮 Калькуляторы"),
                          QStringLiteral("👁️ Вид"), QStringLiteral("❓ Справка"),
                          QStringLiteral("🎮 Игры")}));
    QCOMPARE(menus.at(1), w.calc_menu);
    QCOMPARE(item_texts(menus.at(0)),
             (QStringList{QStringLiteral("🧩 Управление модулями"),
                          QStringLiteral("---"), QStringLiteral("📜 Вся история"),
                          QStringLiteral("📊 Экспорт истории в Excel"), QStringLiteral("---"),
                          QStringLiteral("❌ Выход")}));
    // Empty because the module folder is empty.
    QVERIFY(item_texts(menus.at(1)).isEmpty());
    QCOMPARE(item_texts(menus.at(2)), (QStringList{QStringLiteral("Показать панель инструментов"),
                                                   QStringLiteral("Показать строку состояния")}));
    QCOMPARE(item_texts(menus.at(3)),
             (QStringList{QStringLiteral("📚 Справка"),
                          QStringLiteral("ℹ️ О программе"), QStringLiteral("---"),
                          QStringLiteral("🌐 Сайт программы"), QStringLiteral("📱 Группа ВК")}));
    QVERIFY(item_texts(menus.at(4)).isEmpty());

    QCOMPARE(find_action(menus.at(0), QStringLiteral("❌ Выход"))->shortcut(),
             QKeySequence(QStringLiteral("Ctrl+Q")));
    QCOMPARE(find_action(menus.at(3), QStringLiteral("📚 Справка"))->shortcut(),
             QKeySequence(Qt::Key_F1));
    for (QMenu* menu : menus)
        for (QAction* a : menu->actions()) {
            // Window-wide shortcuts work wherever the focus is inside the window. The parent check
            // makes sure each action is owned by its menu or by the window and goes away with it.
            QCOMPARE(a->shortcutContext(), Qt::WindowShortcut);
            QVERIFY(a->parent() == menu || a->parent() == &w);
        }

    // Ctrl+Q closes the window.
    QSignalSpy closed(find_action(menus.at(0), QStringLiteral("❌ Выход")), &QAction::triggered);
    find_action(menus.at(0), QStringLiteral("❌ Выход"))->trigger();
    QCOMPARE(closed.count(), 1);
    QVERIFY(!w.isVisible());
}

void TestShellFrame::view_items_hide_and_show() {
    test_support::TempHome home;
    MainWindow w(empty_modules_.path());
    QMenu* view = w.menuBar()->actions().at(2)->menu();
    QAction* tools = find_action(view, QStringLiteral("Показать панель инструментов"));
    QAction* status = find_action(view, QStringLiteral("Показать строку состояния"));
    QVERIFY(tools->isCheckable() && tools->isChecked());
    QVERIFY(status->isCheckable() && status->isChecked());

    tools->trigger();
    QVERIFY(!tools->isChecked());
    // isHidden() reports the bar's own state, whatever its parents do.
    QVERIFY(w.toolbar->isHidden());
    tools->trigger();
    QVERIFY(!w.toolbar->isHidden());

    status->trigger();
    QVERIFY(w.status_bar->isHidden());
    // isVisible() also turns false when a parent is hidden, so it shows that the clock goes and
    // comes back with the status bar.
    QVERIFY(!w.time_label->isVisible());
    status->trigger();
    QVERIFY(!w.status_bar->isHidden());
    QVERIFY(w.time_label->isVisible());
}

void TestShellFrame::clock_text_and_ticks_data() {
    QTest::addColumn<QByteArray>("system_locale");
    // An empty name leaves the locale the test was started with.
    QTest::newRow("as run") << QByteArray();
    // Digits of its own: the clock must keep 0 to 9.
    QTest::newRow("Arabic") << QByteArray("ar_EG.UTF-8");
}

void TestShellFrame::clock_text_and_ticks() {
    QFETCH(QByteArray, system_locale);
    // Set before the window is built, so that the first clock text is already made under this
    // locale.
    TEST_SUPPORT_UNDER_SYSTEM_LOCALE(system_locale);
    test_support::TempHome home;
    MainWindow w(empty_modules_.path());
    // Two spaces, a time from 00:00:00 to 23:59:59, two spaces. The classes list 0 to 9
    // explicitly, so digits of another script do not match.
    const QRegularExpression form(QStringLiteral("^  ([01][0-9]|2[0-3]):[0-5][0-9]:[0-5][0-9]  $"));
    const QString first = w.time_label->text();
    QVERIFY2(form.match(first).hasMatch(), qPrintable(first));
    QCOMPARE(w.timer->interval(), 1000);
    QVERIFY(w.timer->isActive());
    // The text changes each second; 2500 ms leaves room for two ticks and a late one.
    QTRY_VERIFY_WITH_TIMEOUT(w.time_label->text() != first, 2500);
    QVERIFY(form.match(w.time_label->text()).hasMatch());
}

// Receives what the desktop would open in a browser.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    // Addresses in the order they were opened; the test expects exactly one.
    QList<QUrl> urls;
public slots:
    // Has to be a slot taking a QUrl: QDesktopServices finds it by the name "open" given to
    // setUrlHandler().
    void open(const QUrl& url) { urls << url; }
};

void TestShellFrame::help_menu_links_data() {
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("url");
    // The site setting holds a host name alone, so the scheme is put in front here, while the
    // community setting is already a whole address.
    QTest::newRow("site") << QStringLiteral("🌐 Сайт программы")
                          << QStringLiteral("https://") + tronvel::settings::site_address();
    QTest::newRow("community") << QStringLiteral("📱 Группа ВК")
                               << tronvel::settings::community_url();
}

void TestShellFrame::help_menu_links() {
    QFETCH(QString, item);
    QFETCH(QString, url);
    test_support::TempHome home;
    MainWindow w(empty_modules_.path());
    UrlCatcher catcher;
    // Both schemes are caught, so that no real browser opens even if an item used the other one.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
    QDesktopServices::setUrlHandler(QStringLiteral("http"), &catcher, "open");
    find_action(w.menuBar()->actions().at(3)->menu(), item)->trigger();
    // The handlers are removed before the comparison, because a failing QCOMPARE returns at once
    // and would leave them pointing at a destroyed local object.
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    QCOMPARE(catcher.urls, QList<QUrl>{QUrl(url)});
    // The site setting is a bare host name.
    QVERIFY(!tronvel::settings::site_address().contains(QLatin1Char('/')));
}

void TestShellFrame::excel_warning_data() {
    QTest::addColumn<bool>("available");
    QTest::newRow("writer missing") << false;
    QTest::newRow("writer present") << true;
}

void TestShellFrame::excel_warning() {
    QFETCH(bool, available);
    test_support::TempHome home;
    // The flag is global to the program. It is set before the window is built and put back before
    // the first check after the wait, since a failing check returns from the function and would
    // pass the changed value on to later cases.
    const bool saved = tronvel::EXCEL_AVAILABLE;
    tronvel::EXCEL_AVAILABLE = available;

    int boxes = 0;
    // -1 means that no box has been seen yet; only the first one sets the time.
    qint64 first_at = -1;
    QString title, text;
    QElapsedTimer clock;
    QTimer watch;
    watch.setInterval(20);
    MainWindow w(empty_modules_.path());
    // The box is due 3000 ms after the window was built, however long
    // building took (a sanitizer build takes seconds).
    clock.start();
    // Polls every 20 ms. The timer keeps firing inside a modal box's own event loop, so the box
    // can be read and closed from here even while the code that opened it is waiting.
    connect(&watch, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        ++boxes;
        if (first_at < 0) first_at = clock.elapsed();
        title = box->windowTitle();
        text = box->text();
        QCOMPARE(box->icon(), QMessageBox::Information);
        QCOMPARE(box->parentWidget(), &w);
        // Closes the box, so that the next poll does not count it again: the counter then gives
        // boxes, not polls.
        box->accept();
    });
    watch.start();
    // 1500 ms more than the box needs, enough for a slow start or a second box. With the writer
    // present the same wait shows that none comes.
    QTest::qWait(4500);
    tronvel::EXCEL_AVAILABLE = saved;

    if (available) {
        QCOMPARE(boxes, 0);
        return;
    }
    QCOMPARE(boxes, 1);
    // Not at once; the wait above bounds it from above. A coarse timer may
    // fire up to 5 % early.
    QVERIFY2(first_at >= 2850, qPrintable(QString::number(first_at)));
    QCOMPARE(title, QStringLiteral("Экспорт в Excel"));
    QCOMPARE(text, QStringLiteral("📊 Для экспорта в Excel требуется библиотека libxlsxwriter\n\n") +
                       tronvel::settings::spreadsheet_install_command());
}

// Another program on the same data folder: said at start in a box and the
// log, and kept in the status bar. A lock whose process is gone, or whose
// number another program now has, is taken over silently.
void TestShellFrame::second_instance_data() {
    QTest::addColumn<QString>("owner");
    // The text picks the branch in second_instance(): "gone" ends the process before the window
    // starts, "reused" writes another program's name, and "running" leaves both as they are.
    QTest::newRow("running") << "running";
    QTest::newRow("process gone") << "gone";
    QTest::newRow("number reused by another program") << "reused";
}

void TestShellFrame::second_instance() {
    QFETCH(QString, owner);
    test_support::TempHome home;
    test_support::LogCapture log;
    // The lock file is written before the window exists, so its folder has to be made here.
    QVERIFY(QDir().mkpath(home.data()));
    QProcess other;
    // A real process is needed, because the lock is judged by whether its number belongs to
    // something alive.
    start_waiting_process(other);
    QVERIFY(other.waitForStarted());
    const qint64 pid = other.processId();
    QTRY_VERIFY(process_started_up(pid));
    // Read while the process still runs: once it has ended, its image can no longer be looked up.
    const QByteArray name = process_name(pid);
    QVERIFY(!name.isEmpty());
    if (owner == "gone") {
        other.kill();
        // Waiting matters as much as killing: on Unix an ended child keeps its number until its
        // parent has collected it, and would still count as alive.
        other.waitForFinished();
    }
    // What a running program writes: its number, its name, its machine.
    const QString lock = home.data() + QStringLiteral("/.tronvel.lock");
    {
        // The block closes the file, so its content is written out before the window looks at it.
        QFile f(lock);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // For process 4321 on Linux the lines are 4321, sleep and the host name. In the "reused"
        // case the second is tronvel, which does not match the program that really has the number.
        f.write(QByteArray::number(pid) + '\n' + (owner == "reused" ? "tronvel" : name) + '\n' +
                machine_name() + '\n');
    }
    test_support::BoxSeen box;
    // Set up before the window is built, so that a box opened at start meets something to answer
    // it.
    auto answer = test_support::answer_box(&box);
    MainWindow w(empty_modules_.path());
    // Null when the window made no such label, which is what the two takeover cases expect.
    auto* label = w.status_bar->findChild<QLabel*>(QStringLiteral("other_instance_label"));
    if (owner == "running") {
        QVERIFY(label);
        QCOMPARE(
            label->text(),
            QStringLiteral("⚠️ Запущен второй Тронвел (процесс %1)")
                .arg(pid));
        // Polled, as the box may come only after the constructor has returned.
        QTRY_VERIFY(box.seen);
        QCOMPARE(box.title, QStringLiteral("Ошибка"));
        QVERIFY(box.text.contains(QString::number(pid)));
        QVERIFY(log.messages().contains(
            QStringLiteral("main - WARNING - Тронвел уже запущен с этой же папкой данных (процесс "
                           "%1): история и избранное одного окна затрут изменения другого")
                .arg(pid)));
    } else {
        QVERIFY(!label);
        // Runs the event loop briefly, so that a box opened late would still be noticed.
        QTest::qWait(50);
        QVERIFY(!box.seen);
        QFile f(lock);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The first line now holds this process's own number: the window has replaced the stale
        // lock, not merely ignored it.
        QCOMPARE(f.readLine().trimmed(), QByteArray::number(QCoreApplication::applicationPid()));
    }
    // Does nothing more in the "gone" case. If a check above returns early, the QProcess
    // destructor ends the child.
    other.kill();
    other.waitForFinished();
}

// Creates the QApplication that the widgets need. It may stand before the last definitions, since
// it needs only the class declaration above.
QTEST_MAIN(TestShellFrame)
void TestShellFrame::minimum_fits_the_screen_data() {
    QTest::addColumn<QSize>("available");
    QTest::addColumn<int>("title_bar");
    QTest::addColumn<QSize>("minimum");
    // The minimum is 1200×800, cut to the available width and to the available height less the
    // title bar. Here 1040 - 30 = 1010 leaves room for all of it.
    QTest::newRow("full HD") << QSize(1920, 1040) << 30 << QSize(1200, 800);
    // The boundary: 830 - 30 is exactly 800, so nothing is cut.
    QTest::newRow("just room") << QSize(1200, 830) << 30 << QSize(1200, 800);
    // 1366 × 768 less a 40 px task bar: the status bar stays on screen.
    QTest::newRow("laptop 1366 x 768") << QSize(1366, 728) << 30 << QSize(1200, 698);
    // Both sides are cut: the width to 1024 and the height to 570 - 30 = 540.
    QTest::newRow("netbook") << QSize(1024, 570) << 30 << QSize(1024, 540);
}

void TestShellFrame::minimum_fits_the_screen() {
    QFETCH(QSize, available);
    QFETCH(int, title_bar);
    QFETCH(QSize, minimum);
    QCOMPARE(MainWindow::fitting_minimum_size(available, title_bar), minimum);
}

// "❌ Выход" ends the program: a module's own window must not keep it running.
void TestShellFrame::exit_closes_module_windows() {
    test_support::TempHome home;
    MainWindow w(empty_modules_.path());
    // It has no parent, so closing the main window would not hide it by itself; the exit action
    // has to see to it.
    QWidget module_window;
    module_window.show();
    QAction* exit = nullptr;
    // Searches everything the window owns, not one menu, so it does not depend on where the item
    // stands.
    for (QAction* a : w.findChildren<QAction*>())
        if (a->text() == QStringLiteral("❌ Выход")) exit = a;
    QVERIFY(exit);
    QCOMPARE(exit->shortcut(), QKeySequence(QStringLiteral("Ctrl+Q")));
    exit->trigger();
    QVERIFY(!w.isVisible());
    QVERIFY(!module_window.isVisible());
}

#include "test_shell_frame.moc"
