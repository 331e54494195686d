// Opens the game window on a seeded deck, plays the given moves and, when
// asked, saves the window to a PNG: for looking at it as a user would.
//
//   kartuna_snap SEED MOVES [OUT.png]
//   MOVES: h takes a card, s stands, r opens the rules, - nothing
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include "kartuna_window.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    if (argc < 3) {
        qWarning("kartuna_snap SEED MOVES [OUT.png]");
        return 2;
    }
    const auto seed = static_cast<std::uint32_t>(QString::fromLocal8Bit(argv[1]).toUInt());
    const QString moves = QString::fromLocal8Bit(argv[2]);
    const QString out = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QString();

    // A score of earlier evenings, so the counter shows something.
    QTemporaryDir root;
    const QString path = kartuna::ScoreFile::path_in(root.path());
    kartuna::ScoreFile(path).save(kartuna::Score{12, 15, 3});

    kartuna::KartunaWindow window(kartuna::KartunaGame{kartuna::Deck(kartuna::seeded_source(seed))},
                                  path);
    window.show();
    for (QChar move : moves) {
        if (move == QLatin1Char('h')) window.hit();
        if (move == QLatin1Char('s')) window.stand();
        if (move == QLatin1Char('r'))
            for (QPushButton* button : window.findChildren<QPushButton*>())
                if (button->text() == QStringLiteral("📚 Встроенные правила")) button->click();
    }
    if (!out.isEmpty())
        QTimer::singleShot(400, [&] {
            window.grab().save(out);
            app.quit();
        });
    return app.exec();
}
