#include "app/emoji_font.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef TRONVEL_HAVE_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

namespace tronvel {

bool use_bundled_emoji_font(const QString& fonts_dir) {
#ifdef TRONVEL_HAVE_FONTCONFIG
    // No application object yet: the executable's folder from the kernel.
    const QString dir =
        fonts_dir.isEmpty()
            ? QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath())
                      .absolutePath() +
                  QStringLiteral("/fonts")
            : fonts_dir;
    const QString file = QDir(dir).absoluteFilePath(QStringLiteral("fonts.conf"));
    if (!QFileInfo(file).isFile()) return false;
    // The configuration fontconfig would load anyway (FONTCONFIG_FILE and
    // all), then ours over it; Qt takes the current one when it first asks.
    // Only a complaining parse reports a broken file as a failure.
    FcConfig* config = FcInitLoadConfig();
    if (!config) return false;
    const QByteArray path = QFile::encodeName(file);
    const bool ok =
        FcConfigParseAndLoad(config, reinterpret_cast<const FcChar8*>(path.constData()), FcTrue) &&
        FcConfigBuildFonts(config) && FcConfigSetCurrent(config);
    // Once current, the configuration lives as long as the process (older
    // fontconfig takes no reference of its own in FcConfigSetCurrent).
    if (!ok) FcConfigDestroy(config);
    return ok;
#else
    Q_UNUSED(fonts_dir);
    return false;
#endif
}

}  // namespace tronvel
