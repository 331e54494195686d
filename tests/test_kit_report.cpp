// A calculator's own workbook, read back by openpyxl (a reader we did not
// write) and, for the number text, straight from the sheet's XML.
#include <tronvel/kit/report.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>
#include <clocale>
#include <limits>

#if defined(Q_OS_LINUX)
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "support/host_program.h"

#ifdef TRONVEL_XLSXWRITER_FILE
#include <tronvel/spreadsheet_writer.h>
#endif

using tronvel::kit::Report;

namespace {

// Every non-empty cell with its value, number format, bold and fill colour.
const char* const READER = R"PY(
import json, sys, zipfile, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
ws = wb.active
cells = {}
for row in ws.iter_rows():
    for c in row:
        if c.value is None: continue
        fill = c.fill.fgColor.rgb if c.fill.fill_type == 'solid' else None
        cells[c.coordinate] = {'v': c.value, 'fmt': c.number_format, 'bold': bool(c.font.b),
                               'fill': fill}
xml = zipfile.ZipFile(sys.argv[1]).read('xl/worksheets/sheet1.xml').decode()
widths = {k: d.width for k, d in ws.column_dimensions.items()}
print(json.dumps({'sheets': wb.sheetnames, 'cells': cells, 'xml': xml, 'widths': widths}))
)PY";

// Runs the READER script on the workbook and parses the JSON it prints. If Python fails, for
// example because openpyxl cannot open the file, the reason goes to *error and *out stays as it
// was. Callers look cells up by coordinate under "cells" and find the raw sheet text under "xml".
bool read_report(const QString& path, QJsonObject* out, QString* error) {
    // With -c the script's own text is the program, so the workbook's path arrives as sys.argv[1].
    const host_program::Run python =
        host_program::python({QStringLiteral("-c"), READER, host_program::path(path)});
    if (!python.ok()) {
        *error = python.failure();
        return false;
    }
    *out = QJsonDocument::fromJson(python.out).object();
    return true;
}

// Hidden entries are included so that a leftover temporary file with a leading dot would show up.
// The list is sorted by name, which lets the tests compare it with a fixed list.
QStringList entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

// The report most tests write. In the sheet the title and subtitle take rows 1 and 2, the inputs
// rows 5 and 6 under their heading, the column headers row 9, the results rows 10 to 12 and the
// note row 14. Adding an input or a row here moves the coordinates that layout_and_fills checks.
Report sample() {
    Report r;
    r.title = QStringLiteral("🚛 Вельтран — расчёт рейса");
    r.subtitle = QStringLiteral("14.03.2026 15:30");
    r.inputs = {{QStringLiteral("Рейсов"), 3.0},
                {QStringLiteral("Груз"), QStringLiteral("Щебень")}};
    r.columns = QStringList{"Тариф", "Выручка, ₽", "Рентабельность, %"};
    // An empty format leaves the column with the default for numbers, "#,##0.00", while "0.0"
    // replaces it in the third column.
    r.column_formats = QStringList{"", "", "0.0"};
    r.rows = {{QStringLiteral("За тонну"), 180000.0, 69.03},
              {QStringLiteral("Почасовая"), 207000.0, 70.46},
              {QStringLiteral("За т/км"), 1234.5, -3.5}};
    // Both indexes count from 0 within rows, so 1 is the sheet's row 11 and 2 is row 12.
    r.best_row = 1;
    r.worst_row = 2;
    r.note = QStringLiteral("Лучший тариф выделен зелёным");
    return r;
}

}  // namespace

// The tests write into a QTemporaryDir of their own and then inspect both the workbook and the
// folder around it, since a stray temporary file counts as a failure too. The C locale and the
// choice of writer library belong to the whole process, so a test that changes either puts it
// back.
class TestKitReport : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls init() before every test function and data row, and a skip here skips that
    // test.
    void init() {
        // qstrcmp gives 0 for equal names, so this is false just for refuses_without_writer, the
        // one test that has to run when the library is absent.
        const bool needs_writer = qstrcmp(QTest::currentTestFunction(), "refuses_without_writer");
        if (needs_writer && !tronvel::kit::report_writer_available())
            QSKIP("built without libxlsxwriter");
    }
    void layout_and_fills();
    void numbers_keep_a_point_under_a_comma_locale();
    void inputs_show_as_typed();
    void money_and_widths();
    void replaces_an_existing_file_in_one_step();
    void failure_leaves_nothing_behind();
    void refuses_without_writer();
#ifdef TRONVEL_XLSXWRITER_FILE
    // These two need the library's file name from the build, so they are declared and defined
    // under the same condition.
    void writer_fails_to_load_data();
    void writer_fails_to_load();
#endif
    void odd_targets_data();
    void odd_targets();
    void system_temp_folder_full();
    void non_finite_figures_are_not_written_data();
    void non_finite_figures_are_not_written();
};

// A valid long name is written (the temporary name once made it 267 bytes
// and the writer refused it in English); a link to a folder is refused in
// Russian and the folder left alone.
void TestKitReport::odd_targets_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("120 Cyrillic letters") << "long";
    QTest::newRow("link to a folder") << "folder link";
}

void TestKitReport::odd_targets() {
    QFETCH(QString, kind);
#ifdef Q_OS_WIN
    if (kind == "folder link") QSKIP("QFile::link makes a shortcut file on Windows, not a link");
#endif
    QTemporaryDir dir;
    // The letter U+0416 takes two bytes in UTF-8, so the name is 120 * 2 + 5 = 245 bytes. That
    // leaves 10 bytes below the limit, too few for a temporary name made by adding a long suffix
    // to this one.
    QString path = dir.filePath(QString(120, QChar(0x0416)) + QStringLiteral(".xlsx"));
#ifndef Q_OS_WIN
    // Near the 255 bytes a Linux name may have (Windows counts UTF-16 units).
    QCOMPARE(QFile::encodeName(QFileInfo(path).fileName()).size(), 245);
#endif
    const QString folder = dir.filePath(QStringLiteral("Музыка"));
    // The target becomes a link to a folder that holds "альбом". Writing through the link or
    // replacing it would show in one of the checks at the end.
    if (kind == "folder link") {
        QVERIFY(QDir().mkpath(folder + QStringLiteral("/альбом")));
        path = dir.filePath(QStringLiteral("r.xlsx"));
        QVERIFY(QFile::link(folder, path));
    }
    QString error;
    const bool written = tronvel::kit::write_report(sample(), path, &error);
    if (kind == "long") {
        QVERIFY2(written, qPrintable(error));
        QJsonObject book;
        QVERIFY2(read_report(path, &book, &error), qPrintable(error));
        // The workbook must be the sole entry, so whatever temporary file the writing used is
        // gone.
        QCOMPARE(entries(dir.path()), QStringList{QFileInfo(path).fileName()});
    } else {
        QVERIFY(!written);
        QVERIFY2(error.startsWith(QStringLiteral("Не удалось записать файл")), qPrintable(error));
        // After the refusal the link is still a link, the folder still holds its one entry, and
        // nothing new lies beside them.
        QVERIFY(QFileInfo(path).isSymLink());
        QCOMPARE(entries(folder), QStringList{QStringLiteral("альбом")});
        QCOMPARE(entries(dir.path()),
                 (QStringList{QStringLiteral("r.xlsx"), QStringLiteral("Музыка")}));
    }
}

// The system's temporary folder full: the workbook was once reported saved
// and replaced the earlier one with a file no reader opens. In a child with
// a private mount table, so that only it sees a full /tmp.
void TestKitReport::system_temp_folder_full() {
#if defined(Q_OS_LINUX)
    // The target must lie outside /tmp, which the child covers.
    QString base;
    // Takes the first candidate that is an existing folder outside /tmp. The canonical path is
    // compared because a link elsewhere could still lead into /tmp.
    for (const QString& candidate :
         {QStringLiteral(TRONVEL_BINARY_DIR), QStringLiteral("/dev/shm")})
        if (base.isEmpty() && QFileInfo(candidate).isDir() &&
            !QFileInfo(candidate).canonicalFilePath().startsWith(QStringLiteral("/tmp/")))
            base = candidate;
    if (base.isEmpty()) QSKIP("no folder outside /tmp to write into");
    QTemporaryDir dir(base + QStringLiteral("/kit-report-XXXXXX"));
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("r.xlsx"));
    // The child gets its own copy of the process, so what it mounts and fills cannot disturb the
    // other tests. It reports back through its exit code: 0 written, 1 refused, 77 mounting not
    // possible, 78 filler file not opened.
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        // The order matters. unshare gives the child its own mount table, marking "/" private
        // recursively stops later mounts from spreading back to the parent's, and only then is a
        // 16 KB tmpfs laid over /tmp. These calls need privileges that an ordinary user or a
        // container may lack, hence the separate exit code.
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tmpfs", "/tmp", "tmpfs", 0, "size=16k") != 0)
            ::_exit(77);
        QFile filler(QStringLiteral("/tmp/filler"));
        // Unbuffered, so that a full disk shows at once in write()'s result. With a buffer the
        // call could report success for bytes that never fit.
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) ::_exit(78);
        // Writes 4096-byte blocks until one no longer fits in full, which on a 16 KB file system
        // comes after a few rounds.
        while (filler.write(QByteArray(4096, 'x')) == 4096) {
        }
        // The child leaves through _exit, which runs no destructors. An ordinary return would
        // destroy its copy of the QTemporaryDir and delete the folder the parent is about to read,
        // and would also carry on with the remaining tests in a second process.
        QString why;
        ::_exit(tronvel::kit::write_report(sample(), path, &why) ? 0 : 1);
    }
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    // False if a signal ended the child, so a crash while writing fails here and is not mistaken
    // for an exit code.
    QVERIFY(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77) QSKIP("cannot mount over /tmp in a private namespace here");
    // The report must succeed although /tmp has no room, which means the writer must not depend on
    // that folder for its working files.
    QCOMPARE(WEXITSTATUS(status), 0);
    QJsonObject book;
    QString error;
    // Success is not taken on the child's word: the parent opens the workbook itself and looks for
    // the title.
    QVERIFY2(read_report(path, &book, &error), qPrintable(error));
    QCOMPARE(book["cells"].toObject()["A1"].toObject()["v"].toString(),
             QStringLiteral("🚛 Вельтран — расчёт рейса"));
#else
    QSKIP("private mount tables are a Linux matter");
#endif
}

// No INF or NaN cell: the export is refused, says why, and keeps the file
// that was there.
void TestKitReport::non_finite_figures_are_not_written_data() {
    QTest::addColumn<int>("where");  // 0 an input, 1 a result
    QTest::addColumn<double>("value");
    QTest::newRow("infinite input") << 0 << std::numeric_limits<double>::infinity();
    QTest::newRow("NaN result") << 1 << std::numeric_limits<double>::quiet_NaN();
    QTest::newRow("negative infinite result") << 1 << -std::numeric_limits<double>::infinity();
}

void TestKitReport::non_finite_figures_are_not_written() {
    QFETCH(int, where);
    QFETCH(double, value);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("r.xlsx"));
    {
        QFile old(path);
        // The inner block closes the file before the export starts, so the old contents are on
        // disk and no open handle stands in the way.
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old contents");
    }
    // Puts one bad number into a sound report, so nothing else can be the reason for the refusal.
    // rows[1][1] lies in the second column, "Выручка, ₽".
    Report r = sample();
    if (where == 0)
        r.inputs[0].second = value;
    else
        r.rows[1][1] = value;
    QString error;
    QVERIFY(!tronvel::kit::write_report(r, path, &error));
    // The message has to name the place: the input's label for an input, the column's header for a
    // result.
    QVERIFY2(error.contains(where == 0 ? QStringLiteral("Рейсов")
                                       : QStringLiteral("Выручка, ₽")),
             qPrintable(error));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // Reading the old bytes back shows that the figures were refused before the existing file was
    // touched.
    QCOMPARE(f.readAll(), QByteArray("old contents"));
    QCOMPARE(entries(dir.path()), QStringList{QStringLiteral("r.xlsx")});
}

// Checks each part of the sample at its expected cell, under a file name in Cyrillic.
void TestKitReport::layout_and_fills() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("отчёт.xlsx"));
    QString error;
    QVERIFY2(tronvel::kit::write_report(sample(), path, &error), qPrintable(error));
    QVERIFY(error.isEmpty());
    QCOMPARE(entries(dir.path()), QStringList{QStringLiteral("отчёт.xlsx")});

    QJsonObject book;
    QVERIFY2(read_report(path, &book, &error), qPrintable(error));
    const QJsonObject cells = book["cells"].toObject();
    // A missing cell yields an empty object and so an invalid QVariant, which lets a wrong
    // coordinate fail the comparison and not crash.
    auto v = [&](const char* at) { return cells[at].toObject()["v"].toVariant(); };
    // A cell without a solid fill has null in the JSON, which toString() turns into an empty
    // string. The plain row below is tested by that.
    auto fill = [&](const char* at) { return cells[at].toObject()["fill"].toString(); };
    QCOMPARE(v("A1").toString(), QStringLiteral("🚛 Вельтран — расчёт рейса"));
    QVERIFY(cells["A1"].toObject()["bold"].toBool());
    QCOMPARE(v("A2").toString(), QStringLiteral("14.03.2026 15:30"));
    // Row 3 is left blank after the subtitle, and row 7 likewise between the inputs and the
    // results.
    QCOMPARE(v("A4").toString(), QStringLiteral("Исходные данные"));
    QCOMPARE(v("A5").toString(), QStringLiteral("Рейсов"));
    QCOMPARE(v("B5").toDouble(), 3.0);
    QCOMPARE(v("B6").toString(), QStringLiteral("Щебень"));
    QCOMPARE(v("A8").toString(), QStringLiteral("Результаты"));
    QCOMPARE(v("A9").toString(), QStringLiteral("Тариф"));
    // Colours read as alpha, red, green, blue, so the leading FF is full opacity and the header's
    // colour is 1976D2.
    QCOMPARE(fill("A9"), QStringLiteral("FF1976D2"));
    QCOMPARE(v("B11").toDouble(), 207000.0);
    // The second column asked for no format and gets the default one with groups and two decimals,
    // while the third keeps its own "0.0".
    QCOMPARE(cells["B11"].toObject()["fmt"].toString(), QStringLiteral("#,##0.00"));
    QCOMPARE(cells["C11"].toObject()["fmt"].toString(), QStringLiteral("0.0"));
    // Best row green, worst red, the other plain, every cell of the row.
    for (const char* at : {"A11", "B11", "C11"}) QCOMPARE(fill(at), QStringLiteral("FFC8E6C9"));
    for (const char* at : {"A12", "B12", "C12"}) QCOMPARE(fill(at), QStringLiteral("FFFFCDD2"));
    for (const char* at : {"A10", "B10", "C10"}) QVERIFY(fill(at).isEmpty());
    QCOMPARE(v("C12").toDouble(), -3.5);
    QCOMPARE(v("A14").toString(), QStringLiteral("Лучший тариф выделен зелёным"));
}

// This report has neither subtitle nor result columns, so the inputs begin one row higher than in
// the sample, at row 4.
void TestKitReport::inputs_show_as_typed() {
    // A whole input must not read "25." in the spreadsheet, nor a density
    // lose its digits.
    Report r;
    r.title = QStringLiteral("Мерилан");
    r.inputs = {{QStringLiteral("Масса, т"), 25.0},
                {QStringLiteral("Плотность, т/м³"), 1.47},
                {QStringLiteral("Объём, м³"), 1234.5678}};
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("r.xlsx"));
    QString error;
    QVERIFY2(tronvel::kit::write_report(r, path, &error), qPrintable(error));
    QJsonObject book;
    QVERIFY2(read_report(path, &book, &error), qPrintable(error));
    const QJsonObject cells = book["cells"].toObject();
    // 25 is whole and gets a format without a decimal part. Under "#,##0.######" it would show a
    // bare decimal sign after the digits.
    QCOMPARE(cells["B4"].toObject()["fmt"].toString(), QStringLiteral("#,##0"));
    // The # places show a digit only where there is one, so 1.47 stays 1.47 without zeros after
    // it. The stored value, checked next, is not rounded either.
    QCOMPARE(cells["B5"].toObject()["fmt"].toString(), QStringLiteral("#,##0.######"));
    QCOMPARE(cells["B5"].toObject()["v"].toDouble(), 1.47);
    QCOMPARE(cells["B6"].toObject()["fmt"].toString(), QStringLiteral("#,##0.######"));
}

// Money reads with its kopecks and grouped, inputs and results alike; no
// header is cut.
void TestKitReport::money_and_widths() {
    Report r;
    r.title = QStringLiteral("⛽ Дизорат");
    // The first two labels carry the ruble sign and the third does not, and that decides the
    // format of an input without one of its own. The price 62.0 is whole and still needs its
    // kopecks, while 3 trips must stay "#,##0".
    r.inputs = {{QStringLiteral("Стоимость по норме, ₽"), 15454.95},
                {QStringLiteral("Цена, ₽/л"), 62.0},
                {QStringLiteral("Рейсов"), 3.0}};
    r.columns = QStringList{"Тариф", "Рентабельность (ЗП %), %",
                            "Прибыль при фиксированной ЗП, ₽"};
    r.column_formats = QStringList{"", "0.0", ""};
    // The second row is a money figure in a percentage column. ReportValue::formatted ties a
    // format to that one value to keep it from taking the column's "0.0".
    r.rows = {{QStringLiteral("За тонну"), 69.03, 124260.0},
              {QStringLiteral("Стоимость, ₽"),
               tronvel::kit::ReportValue::formatted(15454.95, QStringLiteral("#,##0.00")), 1.0}};
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("r.xlsx"));
    QString error;
    QVERIFY2(tronvel::kit::write_report(r, path, &error), qPrintable(error));
    QJsonObject book;
    QVERIFY2(read_report(path, &book, &error), qPrintable(error));
    const QJsonObject cells = book["cells"].toObject();
    QCOMPARE(cells["B4"].toObject()["fmt"].toString(), QStringLiteral("#,##0.00"));
    QCOMPARE(cells["B4"].toObject()["v"].toDouble(), 15454.95);
    QCOMPARE(cells["B5"].toObject()["fmt"].toString(), QStringLiteral("#,##0.00"));
    QCOMPARE(cells["B6"].toObject()["fmt"].toString(), QStringLiteral("#,##0"));
    // With three inputs in rows 4 to 6, the results heading is in row 8, the headers in row 9 and
    // the first result in row 10.
    QCOMPARE(cells["C10"].toObject()["fmt"].toString(), QStringLiteral("#,##0.00"));
    // A cell's own format wins over its column's "0.0": money keeps its kopecks.
    QCOMPARE(cells["B11"].toObject()["fmt"].toString(), QStringLiteral("#,##0.00"));
    QCOMPARE(cells["B11"].toObject()["v"].toDouble(), 15454.95);
    const QJsonObject widths = book["widths"].toObject();
    // Excel measures column width in characters, so a width no smaller than the text's length
    // leaves room for it. Column A is held to an input label and the other two to their headers.
    QVERIFY(widths["A"].toDouble() >=
            QStringLiteral("Стоимость по норме, ₽").size());
    QVERIFY(widths["B"].toDouble() >= QStringLiteral("Рентабельность (ЗП %), %").size());
    QVERIFY(widths["C"].toDouble() >=
            QStringLiteral("Прибыль при фиксированной ЗП, ₽").size());
}

// The library formats numbers in C, where printf follows the locale, and a decimal comma inside
// the XML would spoil the cell. The write therefore happens under a Russian locale, and the
// sheet's raw text is examined afterwards.
void TestKitReport::numbers_keep_a_point_under_a_comma_locale() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ru.xlsx"));
    // The C library's name for it: glibc's, or the Windows C runtime's.
    if (!std::setlocale(LC_ALL, "ru_RU.UTF-8") && !std::setlocale(LC_ALL, "Russian_Russia.1251"))
        QSKIP("this machine has no Russian C locale");
    // Proves that the locale in force prints 1.5 as "1,5". Without a real comma here the rest of
    // the test would pass without testing anything.
    char probe[16];
    std::snprintf(probe, sizeof probe, "%g", 1.5);
    QCOMPARE(QByteArray(probe), QByteArray("1,5"));  // the locale really has a comma
    QString error;
    const bool written = tronvel::kit::write_report(sample(), path, &error);
    // Formats again straight after the write and keeps the result, because the next step changes
    // the locale.
    std::snprintf(probe, sizeof probe, "%g", 1.5);
    const QByteArray after(probe);
    // Restored before the results are checked: a failed check leaves the function at once and
    // would hand the Russian locale to the tests after it.
    std::setlocale(LC_ALL, "C");
    QVERIFY2(written, qPrintable(error));
    QCOMPARE(after, QByteArray("1,5"));  // the writer's guard gave the locale back

    QJsonObject book;
    QVERIFY2(read_report(path, &book, &error), qPrintable(error));
    const QString xml = book["xml"].toString();
    // Looks at the text between the tags and not at the value openpyxl returns, since it is the
    // spelling of the number that matters here. 1234.5 and -3.5 both come from the sample's last
    // row.
    QVERIFY2(xml.contains(QStringLiteral("<v>1234.5</v>")), qPrintable(xml.left(2000)));
    QVERIFY(xml.contains(QStringLiteral("<v>-3.5</v>")));
    QVERIFY(!xml.contains(QStringLiteral("1234,5")));
}

void TestKitReport::replaces_an_existing_file_in_one_step() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("r.xlsx"));
    {
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old contents");
    }
    QString error;
    QVERIFY2(tronvel::kit::write_report(sample(), path, &error), qPrintable(error));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // An .xlsx file is a zip archive, which starts with "PK", so these two bytes show that the old
    // text is gone and a workbook has taken its place.
    QCOMPARE(f.read(2), QByteArray("PK"));
    // Neither a temporary file nor a backup of the old one may remain.
    QCOMPARE(entries(dir.path()), QStringList{QStringLiteral("r.xlsx")});
}

// Tries three targets that cannot be written: a name taken by a folder, a path whose folders do
// not exist, and an empty path. The folder listing must be the same at the end as after the first
// refusal.
void TestKitReport::failure_leaves_nothing_behind() {
    QTemporaryDir dir;
    // A folder where the file should be: the rename cannot put it there.
    const QString blocked = dir.filePath(QStringLiteral("занято.xlsx"));
    // The inner folder makes the blocking one non-empty, so it cannot be removed or replaced by a
    // plain rename.
    QVERIFY(QDir().mkpath(blocked + QStringLiteral("/inner")));
    QString error;
    QVERIFY(!tronvel::kit::write_report(sample(), blocked, &error));
    QVERIFY2(error.contains(QStringLiteral("занято.xlsx")), qPrintable(error));
    QCOMPARE(entries(dir.path()), QStringList{QStringLiteral("занято.xlsx")});
    QVERIFY(QFileInfo(blocked).isDir());

    // The export does not create the missing folders. The last listing would show "нет" if it did.
    const QString missing = dir.filePath(QStringLiteral("нет/такой/папки.xlsx"));
    QVERIFY(!tronvel::kit::write_report(sample(), missing, &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(!tronvel::kit::write_report(sample(), QString(), &error));
    QCOMPARE(entries(dir.path()), QStringList{QStringLiteral("занято.xlsx")});
}

// The counterpart of init(): this test runs only in a build without the library and skips itself
// otherwise. The refusal must be the very text that report_writer_missing_text() gives, and no
// file may appear.
void TestKitReport::refuses_without_writer() {
    if (tronvel::kit::report_writer_available()) QSKIP("built with libxlsxwriter");
    QTemporaryDir dir;
    QString error;
    QVERIFY(!tronvel::kit::write_report(sample(), dir.filePath(QStringLiteral("r.xlsx")), &error));
    QCOMPARE(error, tronvel::kit::report_writer_missing_text());
    QVERIFY(error.startsWith(QStringLiteral("Установите libxlsxwriter")));
    QVERIFY(entries(dir.path()).isEmpty());
}

#ifdef TRONVEL_XLSXWRITER_FILE
// A library lacking a function is refused as a missing one (a window made
// now disables its export); one that was there when the window was made and
// is gone at the export fails the report with the reason. Neither leaves a
// file.
void TestKitReport::writer_fails_to_load_data() {
    // The removed column picks the way of failing, and error is what the message must begin with,
    // not necessarily the whole of it.
    QTest::addColumn<bool>("removed");
    QTest::addColumn<QString>("error");
    QTest::newRow("lacking a styling function")
        << false << tronvel::kit::report_writer_missing_text();
    // Ends with a colon and a space because the loader's own reason follows, and that differs
    // between systems.
    QTest::newRow("removed since the window was made")
        << true << QStringLiteral("Не удалось загрузить libxlsxwriter: ");
}

void TestKitReport::writer_fails_to_load() {
    QFETCH(bool, removed);
    QFETCH(QString, error);
    // Holds a private copy of the library, so the removal below does not touch the installed one.
    QTemporaryDir lib;
    if (removed) {
        const QString copy = lib.filePath(QStringLiteral(TRONVEL_XLSXWRITER_FILE));
        QVERIFY(QFile::copy(tronvel::xlsx::library_file(), copy));
        tronvel::xlsx::use_library(copy);
        // Checked while the copy is still there. It shows that the later failure comes from the
        // removal and not from a copy that never worked, and that write_report cannot rely on this
        // earlier answer.
        QVERIFY(tronvel::kit::report_writer_available());
        QVERIFY(QFile::remove(copy));
    } else {
        // Here the file exists but lacks a function, so availability is already false before any
        // export is tried.
        tronvel::xlsx::use_library(QStringLiteral(TRONVEL_PARTIAL_WRITER));
        QVERIFY(!tronvel::kit::report_writer_available());
    }
    QTemporaryDir dir;
    QString why;
    const bool written =
        tronvel::kit::write_report(sample(), dir.filePath(QStringLiteral("r.xlsx")), &why);
    // The choice made by use_library outlives this function, so it is cleared before the checks: a
    // failing one returns at once and would leave later tests with a broken library.
    tronvel::xlsx::use_library(QString());
    QVERIFY(!written);
    QVERIFY2(why.startsWith(error), qPrintable(why));
    QVERIFY(entries(dir.path()).isEmpty());
}
#endif

// Starts the application object, runs init() and the tests in order of declaration, and returns
// the number of failures as the exit code.
QTEST_MAIN(TestKitReport)
#include "test_kit_report.moc"
