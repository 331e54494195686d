// The game window driven by clicks on its real buttons, and the plug-in as
// the shell loads it.
#include <tronvel/module_sdk.h>

#include <QFontDatabase>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMessageBox>
#include <QPluginLoader>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include "card_widget.h"
#include "kartuna_window.h"

using namespace kartuna;

namespace {

// toInt gives 0 for a letter, which leads on to the letter cases; a token that is none of A, K and
// Q becomes a Jack. Suits go round from spades, so the fifth card is a spade again.
std::vector<Card> stack(const QString& ranks) {
    const Suit suits[] = {Suit::Spades, Suit::Hearts, Suit::Diamonds, Suit::Clubs};
    std::vector<Card> cards;
    int n = 0;
    for (const QString& token : ranks.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const int number = token.toInt();
        const Rank rank = number                        ? static_cast<Rank>(number)
                          : token == QLatin1String("A") ? Rank::Ace
                          : token == QLatin1String("K") ? Rank::King
                          : token == QLatin1String("Q") ? Rank::Queen
                                                        : Rank::Jack;
        cards.push_back({rank, suits[n++ % 4]});
    }
    // Enough below the stack for a second round from the same deck.
    while (cards.size() < 2 * Deck::kLowMark) cards.push_back({Rank::Nine, Suit::Clubs});
    return cards;
}

KartunaGame game_of(const QString& ranks) {
    return KartunaGame{Deck(stack(ranks), seeded_source(1))};
}

// Buttons are found by their full visible text, emoji included, so a changed caption shows up here
// as null.
QPushButton* button(QWidget* window, const QString& text) {
    for (QPushButton* b : window->findChildren<QPushButton*>())
        if (b->text() == text) return b;
    return nullptr;
}

// A click on a hidden or disabled button would have no effect, so both are ruled out first. The
// window must have been shown by then. As QVERIFY2 returns from this helper alone, a failed click
// is recorded and the test goes on.
void click(QWidget* window, const QString& text) {
    QPushButton* b = button(window, text);
    QVERIFY2(b, qPrintable(text));
    QVERIFY2(b->isVisible() && b->isEnabled(), qPrintable(text));
    QTest::mouseClick(b, Qt::LeftButton);
}

// The cards shown in a hand, by class name: the plug-in's classes are its own.
QList<QWidget*> hand(QWidget* window, const char* name) {
    // Direct children, so that widgets nested in a card are not counted. An unknown row name gives
    // an empty list, the same as a hand without cards.
    QList<QWidget*> cards;
    if (auto* row = window->findChild<QWidget*>(QLatin1String(name)))
        for (QWidget* w : row->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            if (QByteArray(w->metaObject()->className()) == "kartuna::CardWidget") cards << w;
    return cards;
}

// A missing label yields a text with its name in it, so a comparison fails with a telling message
// instead of reading through a null pointer.
QString label(QWidget* window, const char* name) {
    auto* l = window->findChild<QLabel*>(QLatin1String(name));
    return l ? l->text() : QStringLiteral("<no %1>").arg(QLatin1String(name));
}

// Smoothed glyph edges blend the ink with the background, so each channel may be off by up to 23.
// For the red 196, 30, 58 that accepts red 173 to 219, green 7 to 53 and blue 35 to 81. One
// matching pixel is enough.
bool shows_colour(QWidget* widget, QColor ink) {
    const QImage image = widget->grab().toImage();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (qAbs(c.red() - ink.red()) < 24 && qAbs(c.green() - ink.green()) < 24 &&
                qAbs(c.blue() - ink.blue()) < 24)
                return true;
        }
    return false;
}

// Reads the JSON without ScoreFile, as an independent look at the file. An absent or unreadable
// file gives an empty object, whose counts read as 0.
QJsonObject score_on_disk(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

// A history store that only counts what it is handed.
class CountingStore : public QObject, public tronvel::HistoryStore {
    Q_OBJECT
    Q_INTERFACES(tronvel::HistoryStore)

public:
    // Both ways of adding raise the same counter, so one check for 0 covers history and favorites.
    void add_to_history(const tronvel::Record&) override { ++added; }
    bool add_to_favorites(const tronvel::Record&) override { return ++added, true; }
    const tronvel::RecordList& get_all_history() const override { return none_; }
    const tronvel::RecordList& get_favorites() const override { return none_; }
    int added = 0;

private:
    // A member, because the getters hand out references that must outlive the call.
    tronvel::RecordList none_;
};

}  // namespace

// The tests open a window on a stacked deck, press buttons by their captions and read the answer
// from widgets looked up by object name; where the score matters it is checked in the window and
// on disk. The plug-in test goes through the meta-object system instead, with a random deck.
class TestKartunaWindow : public QObject {
    Q_OBJECT

private slots:
    void init();
    void round_played_by_clicks();
    void suits_in_their_colours();
    void outcomes_data();
    void outcomes();
    void score_kept_between_windows();
    void score_reset_asks_first();
    void broken_score_file_starts_again();
    void reopening();
    void rules();
    void plugin_as_the_shell_loads_it();

private:
    std::unique_ptr<QTemporaryDir> root_;
    QString score_path_;
};

// A new folder before each test and each data row: the windows begin at a zero score unless the
// test saves one.
void TestKartunaWindow::init() {
    root_ = std::make_unique<QTemporaryDir>();
    QVERIFY(root_->isValid());
    score_path_ = ScoreFile::path_in(root_->path());
}

void TestKartunaWindow::round_played_by_clicks() {
    // Player 10♠ 5♦, dealer 10♥ and 6♣ face down; the player takes 4♠ and
    // stands on 19; the dealer shows 16, draws 8♥ and is over.
    KartunaWindow window(game_of("10 10 5 6 4 8"), score_path_);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QCOMPARE(hand(&window, "player_hand").size(), 2);
    QList<QWidget*> dealer = hand(&window, "dealer_hand");
    QCOMPARE(dealer.size(), 2);
    // The cast relies on hand having matched the class name, and on the window being linked into
    // this test rather than loaded as a plug-in.
    QVERIFY(static_cast<CardWidget*>(dealer[0])->face_up());
    QVERIFY(!static_cast<CardWidget*>(dealer[1])->face_up());
    // The total must not give the hidden 6 away, so it shows 10 and a question mark instead of 16.
    QCOMPARE(label(&window, "dealer_total"), QStringLiteral("🤖 Дилер: 10 + ?"));
    QCOMPARE(label(&window, "player_total"), QStringLiteral("👤 Вы: 15"));
    QVERIFY(button(&window, QStringLiteral("ЕЩЁ"))->isEnabled());
    QVERIFY(!button(&window, QStringLiteral("🔄 Новая раздача"))->isEnabled());

    click(&window, QStringLiteral("ЕЩЁ"));
    QList<QWidget*> mine = hand(&window, "player_hand");
    QCOMPARE(mine.size(), 3);
    QCOMPARE(static_cast<CardWidget*>(mine[2])->card(), (Card{Rank::Four, Suit::Spades}));
    QCOMPARE(label(&window, "player_total"), QStringLiteral("👤 Вы: 19"));

    click(&window, QStringLiteral("ХВАТИТ"));
    dealer = hand(&window, "dealer_hand");
    QCOMPARE(dealer.size(), 3);
    for (QWidget* card : dealer) QVERIFY(static_cast<CardWidget*>(card)->face_up());
    QCOMPARE(label(&window, "dealer_total"), QStringLiteral("🤖 Дилер: 24"));
    QCOMPARE(label(&window, "outcome_label"), QStringLiteral("🏆 Вы выиграли"));
    QVERIFY(label(&window, "detail_label").contains(QStringLiteral("Перебор")));
    QVERIFY(!button(&window, QStringLiteral("ЕЩЁ"))->isEnabled());
    QVERIFY(!button(&window, QStringLiteral("ХВАТИТ"))->isEnabled());
    QVERIFY(button(&window, QStringLiteral("🔄 Новая раздача"))->isEnabled());
    QVERIFY(label(&window, "score_label").startsWith(QStringLiteral("📊 Счёт: 🏆 1")));
    QCOMPARE(window.score(), (Score{1, 0, 0}));
    // The score is already on disk while the window is still open; saving does not wait for it to
    // close.
    QCOMPARE(score_on_disk(score_path_).value(QLatin1String("wins")).toInt(), 1);

    // The next round from the same deck.
    click(&window, QStringLiteral("🔄 Новая раздача"));
    // The six named cards are used up, so both sides get nines from the padding: 18 each, no
    // natural 21, and the turn is the player's.
    QCOMPARE(hand(&window, "player_hand").size(), 2);
    QCOMPARE(label(&window, "outcome_label"), QStringLiteral("👉 Ваш ход"));
    QVERIFY(button(&window, QStringLiteral("ХВАТИТ"))->isEnabled());
    QCOMPARE(window.score(), (Score{1, 0, 0}));
}

// Hearts in red, spades in black: the rank and the suit are drawn as text.
void TestKartunaWindow::suits_in_their_colours() {
#if defined(Q_OS_WIN)
    // Qt's offscreen platform on Windows takes fonts only from QT_QPA_FONTDIR
    // or its own lib/fonts folder, not from the system's.
    if (QFontDatabase().families().isEmpty())
        QSKIP("no fonts for the offscreen platform here (set QT_QPA_FONTDIR)");
#endif
    // Player 10♠ 5♦, dealer 10♥ and 6♣ face down.
    KartunaWindow window(game_of("10 10 5 6 4 8"), score_path_);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QColor red(0xC4, 0x1E, 0x3A);
    // Cards go to player and dealer in turn, with suits going round, so the dealer's first card is
    // the 10♥ and the player's first the 10♠.
    QVERIFY(shows_colour(hand(&window, "dealer_hand")[0], red));
    QVERIFY(!shows_colour(hand(&window, "player_hand")[0], red));
}

void TestKartunaWindow::outcomes_data() {
    QTest::addColumn<QString>("deck");
    QTest::addColumn<QStringList>("clicks");
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<bool>("bust");
    QTest::addColumn<QString>("key");

    const QString hit = QStringLiteral("ЕЩЁ");
    const QString stand = QStringLiteral("ХВАТИТ");
    QTest::newRow("player over 21")
        << "10 7 9 8 5" << QStringList{hit} << QStringLiteral("😞 Вы проиграли") << true << "losses";
    // An Ace is 11, so 11 + 10 is 21 on the deal; the dealer goes from 14 to 17 and loses.
    QTest::newRow("natural 21 needs no click")
        << "A 5 10 9 3" << QStringList{} << QStringLiteral("🏆 Вы выиграли") << false << "wins";
    QTest::newRow("equal totals") << "10 10 9 9" << QStringList{stand}
                                  << QStringLiteral("🤝 Ничья") << false << "draws";
    QTest::newRow("dealer nearer") << "10 10 7 9" << QStringList{stand}
                                   << QStringLiteral("😞 Вы проиграли") << false << "losses";
}

void TestKartunaWindow::outcomes() {
    QFETCH(QString, deck);
    QFETCH(QStringList, clicks);
    QFETCH(QString, outcome);
    QFETCH(bool, bust);
    QFETCH(QString, key);

    KartunaWindow window(game_of(deck), score_path_);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    for (const QString& text : clicks) click(&window, text);
    QCOMPARE(label(&window, "outcome_label"), outcome);
    // Compared with bust in both directions: the word must also be absent when nobody went over.
    QCOMPARE(label(&window, "detail_label").contains(QStringLiteral("Перебор")), bust);
    QVERIFY(button(&window, QStringLiteral("🔄 Новая раздача"))->isEnabled());
    const QJsonObject saved = score_on_disk(score_path_);
    QCOMPARE(saved.value(key).toInt(), 1);
    // The sum of 1 shows that the round was counted once and under no other key.
    QCOMPARE(saved.value(QLatin1String("wins")).toInt() +
                 saved.value(QLatin1String("losses")).toInt() +
                 saved.value(QLatin1String("draws")).toInt(),
             1);
}

void TestKartunaWindow::score_kept_between_windows() {
    {
        // The inner block destroys the first window, so the second can know of the draw just from
        // the file.
        KartunaWindow window(game_of("10 10 9 9"), score_path_);
        window.show();
        click(&window, QStringLiteral("ХВАТИТ"));
        QCOMPARE(window.score(), (Score{0, 0, 1}));
    }
    KartunaWindow window(game_of("10 7 9 8 5"), score_path_);
    window.show();
    QCOMPARE(window.score(), (Score{0, 0, 1}));
    QCOMPARE(label(&window, "score_label"),
             QStringLiteral("📊 Счёт: 🏆 0   😞 0   🤝 1"));
    click(&window, QStringLiteral("ЕЩЁ"));
    QCOMPARE(label(&window, "score_label"),
             QStringLiteral("📊 Счёт: 🏆 0   😞 1   🤝 1"));
    QCOMPARE(ScoreFile(score_path_).load(), (Score{0, 1, 1}));
}

// The question is answered by whoever clicks first: No keeps the score,
// Yes sets it and its file to nothing.
void TestKartunaWindow::score_reset_asks_first() {
    QVERIFY(ScoreFile(score_path_).save(Score{3, 2, 1}));
    KartunaWindow window(game_of("10 10 9 9"), score_path_);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // No comes first: it must leave 3, 2, 1 in place, which Yes then clears. The other way round
    // nothing would be left to keep.
    for (const QMessageBox::StandardButton answer : {QMessageBox::No, QMessageBox::Yes}) {
        QString asked;
        // The click does not return until the question is answered, as the box runs an event loop
        // of its own. The timer is therefore set beforehand and fires inside that loop. If no box
        // is up, asked stays empty and the check after the click fails.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            asked = box->windowTitle() + QLatin1Char('|') + box->text();
            box->button(answer)->click();
        });
        click(&window, QStringLiteral("↺ Сбросить счёт"));
        QVERIFY2(asked.startsWith(QStringLiteral("Подтверждение|Сбросить счёт?")),
                 qPrintable(asked));
        const Score expected = answer == QMessageBox::Yes ? Score() : Score{3, 2, 1};
        QCOMPARE(window.score(), expected);
        QCOMPARE(ScoreFile(score_path_).load(), expected);
        QCOMPARE(label(&window, "score_label"),
                 QStringLiteral("📊 Счёт: 🏆 %1   😞 %2   🤝 %3")
                     .arg(expected.wins)
                     .arg(expected.losses)
                     .arg(expected.draws));
    }
    // The round goes on and counts from nothing.
    click(&window, QStringLiteral("ХВАТИТ"));
    // The open round is untouched by the reset: 19 against 19 is a draw and becomes the first one
    // counted.
    QCOMPARE(ScoreFile(score_path_).load(), (Score{0, 0, 1}));
}

void TestKartunaWindow::broken_score_file_starts_again() {
    QVERIFY(QDir().mkpath(QFileInfo(score_path_).absolutePath()));
    {
        // The block closes the file, and so flushes it, before the window reads it.
        QFile file(score_path_);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("{\"wins\": 5, \"losses\"");
    }
    KartunaWindow window(game_of("10 10 9 9"), score_path_);
    window.show();
    QCOMPARE(window.score(), Score());
    const QStringList aside = QDir(QFileInfo(score_path_).absolutePath())
                                  .entryList({QStringLiteral("kartuna_score.json.broken-*")});
    QCOMPARE(aside.size(), 1);
    click(&window, QStringLiteral("ХВАТИТ"));
    QCOMPARE(ScoreFile(score_path_).load(), (Score{0, 0, 1}));
}

void TestKartunaWindow::reopening() {
    // Two rounds are stacked: 10 5 against 10 7, then 9 4 against 9 3. The dealer stands on 17 and
    // draws nothing, so the second round starts exactly at the fifth card.
    KartunaWindow window(game_of("10 10 5 7 9 9 4 3"), score_path_);
    // Nothing is dealt before the window opens.
    QCOMPARE(hand(&window, "player_hand").size(), 0);
    window.show();
    QCOMPARE(label(&window, "player_total"), QStringLiteral("👤 Вы: 15"));

    // Closed mid-round: the same round is there again, not counted.
    window.close();
    window.show();
    QCOMPARE(label(&window, "player_total"), QStringLiteral("👤 Вы: 15"));
    QCOMPARE(window.score(), Score());

    // Closed after the end: opening deals the next round.
    click(&window, QStringLiteral("ХВАТИТ"));
    QCOMPARE(window.score(), (Score{0, 1, 0}));
    window.close();
    window.show();
    QCOMPARE(label(&window, "player_total"), QStringLiteral("👤 Вы: 13"));
    QCOMPARE(label(&window, "outcome_label"), QStringLiteral("👉 Ваш ход"));
}

void TestKartunaWindow::rules() {
    KartunaWindow window(game_of("10 10 5 7"), score_path_);
    window.show();
    auto* panel = window.findChild<QLabel*>(QStringLiteral("rules_panel"));
    QVERIFY(panel);
    QVERIFY(!panel->isVisible());
    click(&window, QStringLiteral("📚 Встроенные правила"));
    QVERIFY(panel->isVisible());
    for (const char* text :
         {"🃏 ЗНАЧЕНИЕ КАРТ:", "<td>Король</td><td>4</td>", "<td>Туз</td><td>11</td>",
          "Дилер берет до 17 очков", "Перебор (&gt;21) — проигрыш"})
        QVERIFY2(panel->text().contains(QString::fromUtf8(text)), text);
    // The game goes on under the rules.
    QVERIFY(button(&window, QStringLiteral("ЕЩЁ"))->isEnabled());
    click(&window, QStringLiteral("📚 Встроенные правила"));
    QVERIFY(!panel->isVisible());
}

void TestKartunaWindow::plugin_as_the_shell_loads_it() {
    QPluginLoader loader(QStringLiteral(TRONVEL_BINARY_DIR) +
                         QStringLiteral("/modules/kartuna/module"));
    QObject* root = loader.instance();
    QVERIFY2(root, qPrintable(loader.errorString()));
    auto* library = qobject_cast<tronvel::ModuleLibrary*>(root);
    QVERIFY(library);
    const QList<const QMetaObject*> classes = library->module_classes();
    QCOMPARE(classes.size(), 1);
    QVERIFY(classes[0]->indexOfProperty("display_name") >= 0);

    QObject host;
    CountingStore store;
    // The module gets its surroundings from properties of the host: the root folder for the score
    // and a history store. The store is handed over as a bare QObject pointer, so it has to
    // outlive the module.
    host.setProperty("script_dir", root_->path());
    host.setProperty("history_manager", QVariant::fromValue<QObject*>(&store));
    // newInstance works through the meta-object and finds just constructors marked Q_INVOKABLE; it
    // returns null when none takes a QObject pointer.
    QObject* module = classes[0]->newInstance(Q_ARG(QObject*, &host));
    QVERIFY(module);
    QCOMPARE(module->property("display_name").toString(), QStringLiteral("🎲 Картуна"));
    QCOMPARE(module->property("menu_category").toString(), QStringLiteral("games"));
    QVERIFY(!module->property("description").toString().isEmpty());
    QVERIFY(!module->property("window").value<QWidget*>());

    QVERIFY(QMetaObject::invokeMethod(module, "run"));
    // QPointer turns null when the window is destroyed, which the last check of this test depends
    // on.
    QPointer<QWidget> window = module->property("window").value<QWidget*>();
    QVERIFY(window);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QCOMPARE(window->windowTitle(), QStringLiteral("🎲 Картуна"));
    QCOMPARE(hand(window, "player_hand").size(), 2);
    // The deck is random: a natural 21 ends the turn at once and the dealer
    // may draw.
    if (label(window, "outcome_label") == QStringLiteral("👉 Ваш ход"))
        QCOMPARE(hand(window, "dealer_hand").size(), 2);
    else
        QVERIFY(hand(window, "dealer_hand").size() >= 2);

    // A second run brings the same window forward, with the same round.
    const QString dealt = label(window, "player_total");
    QVERIFY(QMetaObject::invokeMethod(module, "run"));
    // The same pointer rules out a second window, and the unchanged total speaks against a new
    // deal.
    QCOMPARE(module->property("window").value<QWidget*>(), window.data());
    QCOMPARE(label(window, "player_total"), dealt);

    // Play to the end by clicks; the score lands under the user root folder,
    // nothing in the history.
    if (button(window, QStringLiteral("ХВАТИТ"))->isEnabled())
        click(window, QStringLiteral("ХВАТИТ"));
    QVERIFY(QStringList({QStringLiteral("🏆 Вы выиграли"), QStringLiteral("😞 Вы проиграли"),
                         QStringLiteral("🤝 Ничья")})
                .contains(label(window, "outcome_label")));
    // The test worked this path out with path_in, while the module was given script_dir; finding
    // the score here shows that both arrive at the same file.
    const Score saved = ScoreFile(score_path_).load();
    QCOMPARE(saved.wins + saved.losses + saved.draws, 1);
    QCOMPARE(store.added, 0);

    delete module;
    // Deleting the module must take its window with it.
    QVERIFY(!window);
}

// Widgets need a QApplication, which QTEST_MAIN sets up; the guiless variant would not do.
QTEST_MAIN(TestKartunaWindow)
#include "test_kartuna_window.moc"
