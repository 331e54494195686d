#include "app/emoji_font.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef TRONVEL_HAVE_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

namespace tronvel {

#ifdef TRONVEL_HAVE_FONTCONFIG
namespace {

// The configuration sets the system's emoji font aside for ours: without
// ours in it, emoji would have no colour font at all.
bool has_bundled_font(FcConfig* config) {
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("Tronvel Color Emoji"));
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
    FcFontSet* fonts = FcFontList(config, pattern, objects);
    const bool found = fonts && fonts->nfont > 0;
    if (fonts) FcFontSetDestroy(fonts);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    return found;
}

}  // namespace
#endif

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
        FcConfigBuildFonts(config) && has_bundled_font(config) && FcConfigSetCurrent(config);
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
