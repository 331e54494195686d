// The colour emoji font the build derives and the program loads before its
// application object: it holds the emoji of the program's own sources, the
// texts' emoji come from it, it draws them as the system's font does at
// every size the program uses, and every other emoji still comes from the
// system's font.
#include <QApplication>
#include <QFile>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPainter>
#include <QProcess>
#include <QRawFont>
#include <QTemporaryDir>
#include <QTextLayout>
#include <QtTest>
#include <cstdio>
#include <cstring>

#include "app/emoji_font.h"

namespace {

const QString kFonts = QStringLiteral(TRONVEL_BINARY_DIR "/fonts");
const QString kFamily = QStringLiteral("Tronvel Color Emoji");
const QString kSystemFamily = QStringLiteral("Noto Color Emoji");
const QStringList kEmoji{"🚛", "⭐", "✅", "📂", "🛣️"};
// 9pt, 10pt, 11pt and 12pt at 96 dpi, the style sheets' 14, 16 and 24 px,
// two between the strikes and one above them.
const QList<qreal> kSizes{12.0, 13.333, 14.667, 16.0, 18.0, 24.0, 28.0, 40.0};
constexpr int kCell = 96;
bool loaded = false;

// Families of the runs of `text` laid out in `font`, in order.
QStringList run_families(const QString& text, const QFont& font) {
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    QStringList out;
    for (const QGlyphRun& run : layout.glyphRuns()) out << run.rawFont().familyName();
    return out;
}

QImage image_96dpi(int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.setDotsPerMeterX(3780);
    image.setDotsPerMeterY(3780);
    image.fill(Qt::transparent);
    return image;
}

// Every emoji at every size, one cell each, row by size, and the advance of
// each: in the program's text font, so that the emoji come through the
// fallback as they do in the program.
struct Drawn {
    QImage atlas;
    QVector<qreal> advances;
};

Drawn draw_all() {
    Drawn out{image_96dpi(kCell * kEmoji.size(), kCell * kSizes.size()), {}};
    QPainter painter(&out.atlas);
    for (int row = 0; row < kSizes.size(); ++row) {
        QFont font(QStringLiteral("Segoe UI"));
        font.setPointSizeF(kSizes[row] * 72 / 96);
        painter.setFont(font);
        const QFontMetricsF metrics(font, &out.atlas);
        for (int column = 0; column < kEmoji.size(); ++column) {
            painter.drawText(QPointF(column * kCell + 8, row * kCell + 64), kEmoji[column]);
            out.advances << metrics.horizontalAdvance(kEmoji[column]);
        }
    }
    return out;
}

QRect opaque_box(const QImage& image) {
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 64) box |= QRect(x, y, 1, 1);
    return box;
}

// Mean difference of the four channels over `box`, 0 to 255.
double mean_difference(const QImage& a, const QImage& b, const QRect& box) {
    double sum = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            sum += qAbs(qRed(p) - qRed(q)) + qAbs(qGreen(p) - qGreen(q)) +
                   qAbs(qBlue(p) - qBlue(q)) + qAbs(qAlpha(p) - qAlpha(q));
        }
    return sum / (4.0 * box.width() * box.height());
}

double mean_chroma(const QImage& image, const QRect& box) {
    double sum = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x) {
            const QRgb p = image.pixel(x, y);
            sum +=
                qMax(qRed(p), qMax(qGreen(p), qBlue(p))) - qMin(qRed(p), qMin(qGreen(p), qBlue(p)));
        }
    return sum / (double(box.width()) * box.height());
}

}  // namespace

class TestEmojiFont : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void texts_take_their_emoji_from_it_data();
    void texts_take_their_emoji_from_it();
    void it_holds_every_emoji_the_sources_draw();
    void other_emoji_come_from_the_system_font();
    void draws_like_the_system_font_data();
    void draws_like_the_system_font();
    void a_folder_it_cannot_use_changes_nothing_data();
    void a_folder_it_cannot_use_changes_nothing();

private:
    QTemporaryDir dir_;
    Drawn ours_, system_;
    QString system_error_;
};

// The system's font as a program without ours sees it, drawn by a child of
// this test that does not load the bundled configuration.
void TestEmojiFont::initTestCase() {
    if (!loaded) return;
    ours_ = draw_all();
    ours_.atlas = ours_.atlas.convertToFormat(QImage::Format_ARGB32);  // as read back from PNG
    QProcess child;
    const QString atlas = dir_.filePath(QStringLiteral("system.png"));
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--draw-system"), atlas});
    if (!child.waitForFinished(60000) || child.exitCode() != 0) {
        system_error_ = QString::fromLocal8Bit(child.readAllStandardError());
        return;
    }
    system_.atlas = QImage(atlas).convertToFormat(QImage::Format_ARGB32);
    for (const QByteArray& line : child.readAllStandardOutput().split('\n'))
        if (!line.isEmpty()) system_.advances << line.toDouble();
}

void TestEmojiFont::init() {
    if (!loaded) QSKIP("this build made no emoji font (see app/CMakeLists.txt)");
}

void TestEmojiFont::texts_take_their_emoji_from_it_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("pixel_size");
    QTest::newRow("favourite, 10pt") << QStringLiteral("⭐ [14.03.2026] 🚛 Вельтран: рейс") << 13;
    QTest::newRow("card title, 16px") << QStringLiteral("🛣️ Тарисвел") << 16;
    QTest::newRow("button, 11pt") << QStringLiteral("▶ Запустить 🎲 Картуна") << 15;
    QTest::newRow("card title, large") << QStringLiteral("🎯 Флотиса") << 40;
}

void TestEmojiFont::texts_take_their_emoji_from_it() {
    QFETCH(QString, text);
    QFETCH(int, pixel_size);
    QFont font(QStringLiteral("Segoe UI"));
    font.setPixelSize(pixel_size);
    const QStringList families = run_families(text, font);
    QVERIFY2(families.contains(kFamily), qPrintable(families.join(", ")));
    QVERIFY2(!families.contains(kSystemFamily), qPrintable(families.join(", ")));
    QVERIFY2(families.size() > families.count(kFamily), "the letters must stay in a text font");
}

void TestEmojiFont::it_holds_every_emoji_the_sources_draw() {
    QFile listing(QStringLiteral(TRONVEL_BINARY_DIR "/generated/emoji_list.txt"));
    QVERIFY(listing.open(QIODevice::ReadOnly));
    const QRawFont font(kFonts + QStringLiteral("/TronvelColorEmoji.ttf"), 16);
    QVERIFY(font.isValid());
    int listed = 0;
    for (const QByteArray& line : listing.readAll().split('\n')) {
        if (line.isEmpty()) continue;
        ++listed;
        const uint code = line.mid(2, line.indexOf(' ') - 2).toUInt(nullptr, 16);
        QVERIFY2(font.supportsCharacter(code), line.constData());
    }
    // An empty list would pass the loop: the module names alone hold seven.
    QVERIFY2(listed >= 7, qPrintable(QString::number(listed)));
}

void TestEmojiFont::other_emoji_come_from_the_system_font() {
    QFont font(QStringLiteral("Segoe UI"));
    font.setPixelSize(24);
    const QStringList families = run_families(QStringLiteral("🦩 Фламинго"), font);
    QVERIFY2(families.contains(kSystemFamily), qPrintable(families.join(", ")));
    QVERIFY2(!families.contains(kFamily), qPrintable(families.join(", ")));
}

void TestEmojiFont::draws_like_the_system_font_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    for (int row = 0; row < kSizes.size(); ++row)
        for (int column = 0; column < kEmoji.size(); ++column)
            QTest::addRow("%s %.1fpx", qPrintable(kEmoji[column]), kSizes[row]) << row << column;
}

void TestEmojiFont::draws_like_the_system_font() {
    QFETCH(int, row);
    QFETCH(int, column);
    QVERIFY2(system_error_.isEmpty(), qPrintable(system_error_));
    QCOMPARE(system_.advances.size(), ours_.advances.size());
    const qreal a = ours_.advances[row * kEmoji.size() + column];
    const qreal b = system_.advances[row * kEmoji.size() + column];
    // Qt scales the system font's one 109 px strike by a factor rounded down
    // to 1/64, which draws it a pixel smaller at odd sizes (12 px in 13 px
    // text); ours follows the size asked for. So: at most a pixel of height,
    // which is 136/128 of a pixel of advance.
    QVERIFY2(qAbs(a - b) <= 136.0 / 128,
             qPrintable(QStringLiteral("advance %1 against %2").arg(a).arg(b)));

    const QRect cell(column * kCell, row * kCell, kCell, kCell);
    const QImage mine = ours_.atlas.copy(cell), theirs = system_.atlas.copy(cell);
    const QRect box = opaque_box(mine), expected = opaque_box(theirs);
    QVERIFY(!expected.isEmpty());
    // The same place, at most a pixel off on any side.
    const int offsets[] = {box.left() - expected.left(), box.top() - expected.top(),
                           box.right() - expected.right(), box.bottom() - expected.bottom()};
    for (int d : offsets)
        QVERIFY2(qAbs(d) <= 1, qPrintable(QStringLiteral("edge off by %1").arg(d)));
    // The same picture, in colour: resampled once more than the system's,
    // so not identical; another emoji in its place differs several times more.
    const double difference = mean_difference(mine, theirs, expected);
    const int other = (column + 1) % kEmoji.size();
    const double elsewhere = mean_difference(
        ours_.atlas.copy(cell.translated((other - column) * kCell, 0)), theirs, expected);
    QVERIFY2(difference < 32 && difference * 2 < elsewhere,
             qPrintable(
                 QStringLiteral("difference %1, another emoji %2").arg(difference).arg(elsewhere)));
    QVERIFY(mean_chroma(mine, expected) > 10);
}

void TestEmojiFont::a_folder_it_cannot_use_changes_nothing_data() {
    QTest::addColumn<QByteArray>("conf");  // empty: no fonts.conf at all
    QTest::newRow("no folder") << QByteArray();
    QTest::newRow("broken fonts.conf") << QByteArray("<fontconfig><dir>unclosed");
    // Ours without the font: nothing would stand in front of the system's.
    QFile ours(kFonts + QStringLiteral("/fonts.conf"));
    QTest::newRow("fonts.conf without the font")
        << (ours.open(QIODevice::ReadOnly) ? ours.readAll() : QByteArray("<fontconfig/>"));
}

void TestEmojiFont::a_folder_it_cannot_use_changes_nothing() {
    QFETCH(QByteArray, conf);
    QTemporaryDir dir;
    QString folder = dir.filePath(QStringLiteral("missing"));
    if (!conf.isEmpty()) {
        folder = dir.path();
        QFile file(dir.filePath(QStringLiteral("fonts.conf")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(conf);
    }
    QVERIFY(!tronvel::use_bundled_emoji_font(folder));
    QFont font(QStringLiteral("Segoe UI"));
    font.setPixelSize(16);
    QVERIFY(run_families(QStringLiteral("🚛 Вельтран"), font).contains(kFamily));
}

int main(int argc, char* argv[]) {
    // --draw-system PATH (what the test compares with) or --draw-bundled PATH
    // (to look at): the atlas as a PNG, the advances on standard output.
    const bool system = argc == 3 && std::strcmp(argv[1], "--draw-system") == 0;
    if (system || (argc == 3 && std::strcmp(argv[1], "--draw-bundled") == 0)) {
        if (!system) tronvel::use_bundled_emoji_font(kFonts);
        QApplication app(argc, argv);
        const Drawn drawn = draw_all();
        // Not printf: the application object has applied the locale's decimal comma.
        QByteArray text;
        for (qreal advance : drawn.advances) text += QByteArray::number(advance) + '\n';
        std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
        return drawn.atlas.save(QString::fromLocal8Bit(argv[2])) ? 0 : 1;
    }
    loaded = tronvel::use_bundled_emoji_font(kFonts);
    QApplication app(argc, argv);
    TestEmojiFont test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_emoji_font.moc"
