// The rules of the card game over fixed decks, the deck itself and replays
// from a seed.
#include <QtTest>
#include <climits>
#include <set>
#include <utility>

#include "kartuna_game.h"

using namespace kartuna;

Q_DECLARE_METATYPE(kartuna::Outcome)

namespace {

// "A 10 5 9": ranks in dealing order (player, dealer, player, dealer, then
// whoever draws); suits go round so that the cards differ.
std::vector<Card> stack(const QString& ranks) {
    const Suit suits[] = {Suit::Spades, Suit::Hearts, Suit::Diamonds, Suit::Clubs};
    std::vector<Card> cards;
    int n = 0;
    for (const QString& token : ranks.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        Rank rank;
        if (token == QLatin1String("J"))
            rank = Rank::Jack;
        else if (token == QLatin1String("Q"))
            rank = Rank::Queen;
        else if (token == QLatin1String("K"))
            rank = Rank::King;
        else if (token == QLatin1String("A"))
            rank = Rank::Ace;
        else
            rank = static_cast<Rank>(token.toInt());
        cards.push_back({rank, suits[n++ % 4]});
    }
    return cards;
}

// Never asked for in the fixed games: a fresh deck there is a fault.
std::uint32_t no_random() {
    QTest::qFail("a fresh deck was shuffled", __FILE__, __LINE__);
    return 0;
}

// Pads a short stack to the size at which no fresh deck is needed.
std::vector<Card> padded(const QString& ranks, std::size_t size = Deck::kLowMark) {
    std::vector<Card> cards = stack(ranks);
    while (cards.size() < size) cards.push_back({Rank::Two, Suit::Clubs});
    return cards;
}

std::vector<Card> draw_all(Deck& deck, std::size_t n) {
    std::vector<Card> out;
    for (std::size_t i = 0; i < n; ++i) out.push_back(deck.draw());
    return out;
}

}  // namespace

class TestKartunaEngine : public QObject {
    Q_OBJECT

private slots:
    void card_values_data();
    void card_values();
    void rounds_data();
    void rounds();
    void moves_out_of_turn();
    void deck_running_low_data();
    void deck_running_low();
    void fresh_deck_is_a_shuffled_full_deck();
    void replays_from_a_seed();
    void score_stops_at_the_top();
};

void TestKartunaEngine::card_values_data() {
    QTest::addColumn<QString>("ranks");
    QTest::addColumn<int>("total");
    QTest::newRow("numbers count their number") << "2 3 4 5 6 7 8 9 10" << 54;
    QTest::newRow("Валет 2") << "J" << 2;
    QTest::newRow("Дама 3") << "Q" << 3;
    QTest::newRow("Король 4") << "K" << 4;
    QTest::newRow("Туз 11") << "A" << 11;
    QTest::newRow("two Aces stay 22") << "A A" << 22;
    QTest::newRow("a whole deck") << "2 3 4 5 6 7 8 9 10 J Q K A" << 74;
}

void TestKartunaEngine::card_values() {
    QFETCH(QString, ranks);
    QFETCH(int, total);
    QCOMPARE(hand_total(stack(ranks)), total);
}

void TestKartunaEngine::rounds_data() {
    // deck: dealing order P D P D, then the player's cards, then the
    // dealer's. moves: h takes a card, s stands.
    QTest::addColumn<QString>("deck");
    QTest::addColumn<QString>("moves");
    QTest::addColumn<Outcome>("outcome");
    QTest::addColumn<int>("player");
    QTest::addColumn<int>("dealer");
    QTest::addColumn<int>("dealer_cards");

    QTest::newRow("natural 21 stands at once and wins") << "A 5 10 9 3"
                                                        << "" << Outcome::Win << 21 << 17 << 3;
    QTest::newRow("natural 21 against a drawn 21 is a draw")
        << "A 6 10 5 10"
        << "" << Outcome::Draw << 21 << 21 << 3;
    QTest::newRow("two Aces dealt are over 21") << "A 10 A 5"
                                                << "" << Outcome::Loss << 22 << 15 << 2;
    QTest::newRow("bust loses at once, the dealer draws nothing")
        << "10 7 9 8 5"
        << "h" << Outcome::Loss << 24 << 15 << 2;
    QTest::newRow("dealer stops at 17") << "10 9 8 5 3 10"
                                        << "s" << Outcome::Win << 18 << 17 << 3;
    QTest::newRow("dealer dealt 17 draws nothing") << "10 10 6 7"
                                                   << "s" << Outcome::Loss << 16 << 17 << 2;
    QTest::newRow("dealer draws at 16") << "10 10 8 6 2"
                                        << "s" << Outcome::Draw << 18 << 18 << 3;
    QTest::newRow("equal totals are a draw") << "10 10 9 9"
                                             << "s" << Outcome::Draw << 19 << 19 << 2;
    QTest::newRow("dealer bust") << "10 10 5 6 8"
                                 << "s" << Outcome::Win << 15 << 24 << 3;
    QTest::newRow("hidden two Aces are the dealer's bust") << "5 A 7 A"
                                                           << "s" << Outcome::Win << 12 << 22 << 2;
    QTest::newRow("taking to exactly 21 ends the turn") << "10 10 5 7 6"
                                                        << "h" << Outcome::Win << 21 << 17 << 2;
    QTest::newRow("picture cards count little") << "K A Q 4 J 10 2"
                                                << "hhs" << Outcome::Win << 19 << 17 << 3;
    QTest::newRow("fewer points lose") << "10 10 7 9"
                                       << "s" << Outcome::Loss << 17 << 19 << 2;
}

void TestKartunaEngine::rounds() {
    QFETCH(QString, deck);
    QFETCH(QString, moves);
    QFETCH(Outcome, outcome);
    QFETCH(int, player);
    QFETCH(int, dealer);
    QFETCH(int, dealer_cards);

    const std::vector<Card> cards = padded(deck);
    KartunaGame game{Deck(cards, no_random)};
    QVERIFY(game.deal());
    for (QChar move : moves) {
        QVERIFY2(game.player_turn(), "the round ended before the moves ran out");
        QVERIFY(move == QLatin1Char('h') ? game.hit() : game.stand());
    }
    QVERIFY(game.finished());
    QVERIFY(!game.player_turn());
    QCOMPARE(game.outcome(), outcome);
    QCOMPARE(game.player_total(), player);
    QCOMPARE(game.dealer_total(), dealer);
    QCOMPARE(int(game.dealer_cards().size()), dealer_cards);
    QCOMPARE(game.player_bust(), player > 21);
    QCOMPARE(game.dealer_bust(), dealer > 21);
    // Exactly the cards of the stack were dealt, in order.
    QCOMPARE(game.deck().remaining(), cards.size() - game.player_cards().size() - dealer_cards);
    QCOMPARE(game.player_cards()[0], cards[0]);
    QCOMPARE(game.dealer_cards()[0], cards[1]);
    QCOMPARE(game.player_cards()[1], cards[2]);
    QCOMPARE(game.dealer_cards()[1], cards[3]);
}

void TestKartunaEngine::moves_out_of_turn() {
    KartunaGame game{Deck(padded("10 10 5 7 9 9 4 3", Deck::kLowMark + 4), no_random)};
    // Before the first deal nothing but a deal is taken.
    QVERIFY(!game.hit());
    QVERIFY(!game.stand());
    QVERIFY(game.deal());
    QVERIFY(game.dealer_hidden());
    QCOMPARE(game.dealer_shown_total(), 10);
    QCOMPARE(game.dealer_total(), 17);
    // No fresh deal while the player is to move: the round cannot be thrown away.
    QVERIFY(!game.deal());
    QCOMPARE(game.player_total(), 15);
    QVERIFY(game.stand());
    QVERIFY(!game.dealer_hidden());
    QCOMPARE(game.dealer_shown_total(), 17);
    QCOMPARE(game.outcome(), Outcome::Loss);
    // A finished round takes no more moves and its outcome stays.
    QVERIFY(!game.hit());
    QVERIFY(!game.stand());
    QCOMPARE(game.outcome(), Outcome::Loss);
    QVERIFY(game.deal());
    QCOMPARE(game.outcome(), Outcome::None);
    QCOMPARE(game.player_total(), 13);
    QCOMPARE(game.dealer_total(), 12);
}

void TestKartunaEngine::deck_running_low_data() {
    QTest::addColumn<int>("left");
    QTest::addColumn<bool>("fresh");
    QTest::newRow("16 left: a fresh deck") << 16 << true;
    QTest::newRow("17 left: the same deck") << 17 << false;
    QTest::newRow("empty: a fresh deck") << 0 << true;
}

void TestKartunaEngine::deck_running_low() {
    QFETCH(int, left);
    QFETCH(bool, fresh);
    std::vector<Card> cards(static_cast<std::size_t>(left), Card{Rank::Five, Suit::Hearts});
    KartunaGame game{Deck(cards, seeded_source(7))};
    QVERIFY(game.deal());
    QCOMPARE(game.deck().shuffles(), fresh ? 1 : 0);
    QCOMPARE(game.deck().remaining(), (fresh ? 52u : std::size_t(left)) - 4);
    if (!fresh) QCOMPARE(game.player_total(), 10);

    // A deck that runs dry while drawing is replaced, never read past its end.
    Deck short_deck(stack("3 4"), seeded_source(7));
    const std::vector<Card> drawn = draw_all(short_deck, 3);
    QCOMPARE(drawn[1].rank, Rank::Four);
    QCOMPARE(short_deck.shuffles(), 1);
    QCOMPARE(short_deck.remaining(), 51u);
}

void TestKartunaEngine::fresh_deck_is_a_shuffled_full_deck() {
    Deck deck(seeded_source(2026));
    const std::vector<Card> dealt = draw_all(deck, 52);
    QCOMPARE(deck.shuffles(), 1);
    std::set<std::pair<int, int>> seen;
    for (const Card& card : dealt) seen.insert({int(card.rank), int(card.suit)});
    QCOMPARE(int(seen.size()), 52);
    QVERIFY2(dealt != ordered_deck(), "the deck was not shuffled");
    // The next card comes from a new deck.
    deck.draw();
    QCOMPARE(deck.shuffles(), 2);
}

void TestKartunaEngine::replays_from_a_seed() {
    // The same seed and the same moves give the same games, round after
    // round across fresh decks; another seed gives other ones.
    auto play = [](std::uint32_t seed) {
        KartunaGame game{Deck(seeded_source(seed))};
        std::vector<Card> seen;
        for (int round = 0; round < 40; ++round) {
            game.deal();
            while (game.player_turn() && game.player_total() < 17) game.hit();
            game.stand();
            seen.insert(seen.end(), game.player_cards().begin(), game.player_cards().end());
            seen.insert(seen.end(), game.dealer_cards().begin(), game.dealer_cards().end());
        }
        return std::make_pair(seen, game.deck().shuffles());
    };
    const auto first = play(12345);
    const auto again = play(12345);
    QVERIFY(first.second > 2);  // the replay spans several decks
    QVERIFY(first.first == again.first);
    QVERIFY(first.first != play(54321).first);

    // Pinned: the first cards of seed 1 must not change with the library or
    // the platform. Worked out apart, with a MT19937 and the same
    // Fisher-Yates written in Python.
    Deck deck(seeded_source(1));
    const std::vector<Card> head = draw_all(deck, 3);
    QCOMPARE(QString::fromStdString(card_name(head[0]) + ", " + card_name(head[1]) + ", " +
                                    card_name(head[2])),
             QStringLiteral("Дама ♣, Валет ♥, Валет ♣"));
}

// A count at the largest int stays there (it wrapped to −2147483648 and
// was shown and saved so); the other counts still go up.
void TestKartunaEngine::score_stops_at_the_top() {
    Score score{INT_MAX - 1, INT_MAX, 0};
    for (Outcome outcome : {Outcome::Win, Outcome::Win, Outcome::Loss, Outcome::Draw})
        score.add(outcome);
    QCOMPARE(score, (Score{INT_MAX, INT_MAX, 1}));
}

QTEST_GUILESS_MAIN(TestKartunaEngine)
#include "test_kartuna_engine.moc"
