#pragma once

// A small tmpfs mounted over a folder for as long as it lives, to fill a
// disk on purpose. Needs the right to mount (root in the test machines);
// ok() tells whether it worked, so a test can skip where it cannot.
#include <QByteArray>
#include <QFile>
#include <QString>

#ifdef Q_OS_LINUX
#include <sys/mount.h>
#endif

namespace test_support {

class TmpfsMount {
public:
    TmpfsMount(const QString& folder, int kib) : folder_(QFile::encodeName(folder)) {
#ifdef Q_OS_LINUX
        const QByteArray options = "size=" + QByteArray::number(kib) + "k";
        ok_ = ::mount("tmpfs", folder_.constData(), "tmpfs", 0, options.constData()) == 0;
#else
        Q_UNUSED(kib);
#endif
    }
    ~TmpfsMount() {
#ifdef Q_OS_LINUX
        if (ok_) ::umount2(folder_.constData(), MNT_DETACH);
#endif
    }
    TmpfsMount(const TmpfsMount&) = delete;
    TmpfsMount& operator=(const TmpfsMount&) = delete;
    bool ok() const {
        return ok_;
    }

private:
    QByteArray folder_;
    bool ok_ = false;
};

}  // namespace test_support
