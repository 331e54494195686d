// Renders the application icon at build time from the program's own
// create_icon: PNG files for the desktop's icon theme and one .ico for the
// Windows resource. The program itself ships no image files.
//
//   render_icons <out dir> <icon name>
//
// writes <out>/hicolor/<n>x<n>/apps/<icon name>.png and <out>/<icon name>.ico
#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPixmap>
#include <QSaveFile>
#include <QVector>
#include <QtEndian>
#include <cstdio>

#include "widgets/icon.h"

namespace {

// The picture is painted at 64 px; larger sizes would only be blown up.
const int SIZES[] = {16, 22, 24, 32, 48, 64};
const int ICO_SIZES[] = {16, 24, 32, 48, 64};

QByteArray png_of(const QIcon& icon, int size) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    const QPixmap pixmap = icon.pixmap(size, size);
    if (pixmap.width() != size || pixmap.height() != size || !pixmap.save(&buffer, "PNG"))
        return {};
    return bytes;
}

bool write_file(const QString& path, const QByteArray& bytes) {
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) return false;
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

void put16(QByteArray& out, quint16 v) {
    v = qToLittleEndian(v);
    out.append(reinterpret_cast<const char*>(&v), 2);
}

void put32(QByteArray& out, quint32 v) {
    v = qToLittleEndian(v);
    out.append(reinterpret_cast<const char*>(&v), 4);
}

// An icon directory whose entries are PNG images (read by Windows Vista and
// later, and by the resource compiler as they are).
QByteArray ico_of(const QVector<QPair<int, QByteArray>>& images) {
    QByteArray out;
    put16(out, 0);  // reserved
    put16(out, 1);  // type: icon
    put16(out, quint16(images.size()));
    quint32 offset = 6 + 16 * quint32(images.size());
    for (const auto& image : images) {
        out.append(char(image.first >= 256 ? 0 : image.first));  // width
        out.append(char(image.first >= 256 ? 0 : image.first));  // height
        out.append(char(0));                                     // palette size
        out.append(char(0));                                     // reserved
        put16(out, 1);                                           // planes
        put16(out, 32);                                          // bits per pixel
        put32(out, quint32(image.second.size()));
        put32(out, offset);
        offset += quint32(image.second.size());
    }
    for (const auto& image : images) out.append(image.second);
    return out;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: render_icons <out dir> <icon name>\n");
        return 2;
    }
    // A build step: no screen is needed to paint into a pixmap.
    int qt_argc = 3;
    char platform_flag[] = "-platform";
    char platform_name[] = "offscreen";
    char* qt_argv[] = {argv[0], platform_flag, platform_name, nullptr};
    QGuiApplication app(qt_argc, qt_argv);

    const QString out = QString::fromLocal8Bit(argv[1]);
    const QString name = QString::fromLocal8Bit(argv[2]);
    const QIcon icon = create_icon();

    for (int size : SIZES) {
        const QByteArray png = png_of(icon, size);
        const QString path =
            QStringLiteral("%1/hicolor/%2x%2/apps/%3.png").arg(out).arg(size).arg(name);
        if (png.isEmpty() || !write_file(path, png)) {
            std::fprintf(stderr, "render_icons: cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    QVector<QPair<int, QByteArray>> images;
    for (int size : ICO_SIZES) {
        images.append({size, png_of(icon, size)});
        if (images.last().second.isEmpty()) {
            std::fprintf(stderr, "render_icons: cannot paint %d px\n", size);
            return 1;
        }
    }
    const QString ico = QStringLiteral("%1/%2.ico").arg(out, name);
    if (!write_file(ico, ico_of(images))) {
        std::fprintf(stderr, "render_icons: cannot write %s\n", qPrintable(ico));
        return 1;
    }
    return 0;
}
