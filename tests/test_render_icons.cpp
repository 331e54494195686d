// The icon files painted at build time: PNG files of the icon theme and the
// .ico of the Windows resource, both read back and held against create_icon.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include "widgets/icon.h"

namespace {

// Runs the render_icons program once into a temporary folder, then reads back the PNG files and
// the .ico it left there and compares them pixel by pixel with what create_icon paints in this
// process. initTestCase has to pass before the two tests mean anything, since both look for their
// files under out_. NAME goes to the program as an argument and is also the base name of the files
// looked for.
const char* const NAME = "ru.tronvel.Tronvel";

QImage expected(int size) {
    // Both sides of a comparison are brought to ARGB32, so that a mere difference in storage
    // format cannot make equal pictures unequal.
    return create_icon().pixmap(size, size).toImage().convertToFormat(QImage::Format_ARGB32);
}

quint16 u16(const QByteArray& b, int at) {
    return qFromLittleEndian<quint16>(reinterpret_cast<const uchar*>(b.constData() + at));
}

quint32 u32(const QByteArray& b, int at) {
    return qFromLittleEndian<quint32>(reinterpret_cast<const uchar*>(b.constData() + at));
}

}  // namespace

class TestRenderIcons : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void theme_png_data();
    void theme_png();
    void windows_ico();

private:
    QTemporaryDir out_;
};

void TestRenderIcons::initTestCase() {
    QProcess p;
    // Error output is merged in so that readAll below can show it when the run fails.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral(TRONVEL_BINARY_DIR "/render_icons"),
            {out_.path(), QString::fromLatin1(NAME)});
    QVERIFY(p.waitForFinished(60000));
    QVERIFY2(p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0, p.readAll().constData());
}

void TestRenderIcons::theme_png_data() {
    QTest::addColumn<int>("size");
    for (int size : {16, 22, 24, 32, 48, 64}) QTest::addRow("%d px", size) << size;
}

void TestRenderIcons::theme_png() {
    QFETCH(int, size);
    const QString path =
        QStringLiteral("%1/hicolor/%2x%2/apps/%3.png").arg(out_.path()).arg(size).arg(NAME);
    QImage image(path, "PNG");
    QVERIFY2(!image.isNull(), qPrintable(path));
    QCOMPARE(image.size(), QSize(size, size));
    QVERIFY(image.hasAlphaChannel());
    // The very picture the program paints, corners left transparent.
    QCOMPARE(image.convertToFormat(QImage::Format_ARGB32), expected(size));
    QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
}

void TestRenderIcons::windows_ico() {
    QFile file(QStringLiteral("%1/%2.ico").arg(out_.path(), QString::fromLatin1(NAME)));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray ico = file.readAll();
    QVERIFY(ico.size() > 6);
    QCOMPARE(u16(ico, 0), quint16(0));  // reserved
    QCOMPARE(u16(ico, 2), quint16(1));  // an icon, not a cursor
    const int count = u16(ico, 4);
    QVERIFY(ico.size() >= 6 + 16 * count);

    QList<int> sizes;
    // With five images the directory ends at 6 + 16 * 5 = 86, so the first offset has to be 86.
    quint32 next = 6 + 16 * quint32(count);  // images follow the directory, in order
    for (int i = 0; i < count; ++i) {
        const int entry = 6 + 16 * i;
        // One byte cannot hold 256, so 0 stands for it; the height check maps 256 back to 0 the
        // same way.
        const int width = uchar(ico[entry]) == 0 ? 256 : uchar(ico[entry]);
        QCOMPARE(int(uchar(ico[entry + 1])), width % 256);
        QCOMPARE(u16(ico, entry + 6), quint16(32));  // bits per pixel
        const quint32 bytes = u32(ico, entry + 8);
        const quint32 offset = u32(ico, entry + 12);
        QCOMPARE(offset, next);
        QVERIFY(offset + bytes <= quint32(ico.size()));
        next = offset + bytes;
        const QImage image = QImage::fromData(ico.mid(int(offset), int(bytes)), "PNG");
        QCOMPARE(image.size(), QSize(width, width));
        QCOMPARE(image.convertToFormat(QImage::Format_ARGB32), expected(width));
        sizes << width;
    }
    // No bytes may trail the last image.
    QCOMPARE(next, quint32(ico.size()));
    QCOMPARE(sizes, (QList<int>{16, 24, 32, 48, 64}));
}

// Pixmaps need a GUI application object, which this main creates.
QTEST_MAIN(TestRenderIcons)
#include "test_render_icons.moc"
