#pragma once

#include <QString>

namespace tronvel {

// Linux only (elsewhere the system's emoji come through another engine):
// before the application object exists, reads `fonts.conf` from `fonts_dir`
// (default: the `fonts` folder beside the executable) over the system's
// fontconfig setup, which puts the colour emoji font shipped there (the
// program's own emoji, with bitmaps at the sizes it draws) in front of the
// system's emoji font in every text's fallback; the system's still draws
// every other emoji.
// Returns false, and leaves fontconfig alone, when there is no such folder
// or fontconfig refuses it: the system's emoji font then serves.
bool use_bundled_emoji_font(const QString& fonts_dir = QString());

}  // namespace tronvel
