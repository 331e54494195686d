// The help window and the about dialog: their documents, links and frames.

#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextTable>
#include <QUrl>
#include <QtTest>
#include <optional>

#include "base/settings.h"
#include "shell/about_dialog.h"
#include "shell/help_window.h"

namespace {

// Catches every web address handed to the desktop, so that no browser starts.
class UrlRecorder : public QObject {
    Q_OBJECT

public:
    // Holds the addresses in the order they arrived. init() empties it before each test run, so a
    // test can compare the whole list and prove both the address and the number of calls.
    QList<QUrl> opened;

public slots:
    // The desktop services call this slot by its name, given as the text "open" in initTestCase().
    // Renaming it or changing its QUrl parameter still compiles, but the addresses would no longer
    // arrive here.
    void open(const QUrl& url) { opened << url; }
};

// What find_link() reports about a match: the target as written in the page, the visible text of
// the matched fragment and a place to click.
struct Link {
    QString href;
    QString text;
    QTextCursor cursor;  // inside the link
};

// Walks the blocks in document order, table cells included, and takes the first fragment whose
// target equals `href` exactly, so a link inside the page has to be asked for with its '#'. A link
// whose text has mixed formatting consists of several fragments and only its first piece is
// returned; a test that compares the text therefore also proves that the link is one piece.
std::optional<Link> find_link(const QTextDocument* doc, const QString& href) {
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            if (f.charFormat().anchorHref() != href) continue;
            // QTextCursor accepts only a non-const document. The cursor serves to find positions
            // and the tests make no edits through it, so the caller's document stays as it was.
            QTextCursor c(const_cast<QTextDocument*>(doc));
            // The middle of the fragment keeps a click away from its edges, where the neighbouring
            // text begins: a fragment at position 120 with 10 characters gives 125.
            c.setPosition(f.position() + f.length() / 2);
            return Link{href, f.text(), c};
        }
    }
    return std::nullopt;
}

// The fragment whose text is exactly `text`.
std::optional<QTextFragment> find_fragment(const QTextDocument* doc, const QString& text) {
    // A fragment is a run of characters with one format. A match therefore also proves that the
    // text is formatted apart from its neighbours; words that merely occur inside a longer run are
    // not found. With several equal fragments the first one counts.
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().text() == text) return it.fragment();
    return std::nullopt;
}

// The block of the heading of the given level that carries the anchor `name`.
std::optional<QTextBlock> find_anchored_heading(const QTextDocument* doc, int level,
                                                const QString& name) {
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        // Ordinary paragraphs have heading level 0, so asking for level 1 or higher passes over
        // them.
        if (b.blockFormat().headingLevel() != level) continue;
        // The anchor name can sit on a single fragment of the heading, so the whole block is
        // searched and not just its start.
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().anchorNames().contains(name)) return b;
    }
    return std::nullopt;
}

// Line breaks inside a block come out as U+2028; plain text wants '\n'.
QString plain(QString s) {
    s.replace(QChar::LineSeparator, QLatin1Char('\n'));
    // A selection that spans several blocks separates them with U+2029. Two paragraphs "a" and "b"
    // selected together thus come out as "a\nb".
    s.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return s;
}

// The text of a table cell whose row starts with `first_cell`.
QString cell_right_of(const QTextDocument* doc, const QString& first_cell, int column = 1) {
    // Looks for a block whose whole text is `first_cell`, makes sure that it stands in column 0 of
    // a table, and reads the cell in the same row at `column`. The same words in running text or
    // in another column are passed over.
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        QTextCursor c(b);
        // The table is null for a cursor outside a table, which is the case for ordinary
        // paragraphs, so it must be tested before cellAt() is used.
        QTextTable* table = c.currentTable();
        if (!table || b.text() != first_cell) continue;
        const QTextTableCell cell = table->cellAt(c);
        if (cell.column() != 0) continue;
        const QTextTableCell right = table->cellAt(cell.row(), column);
        // The selection runs from the first to the last cursor position of the cell, so a cell
        // with several lines or paragraphs is returned whole.
        QTextCursor sel = right.firstCursorPosition();
        sel.setPosition(right.lastCursorPosition().position(), QTextCursor::KeepAnchor);
        return plain(sel.selectedText());
    }
    // No such row: the empty string differs from a non-empty expected text, so the comparison in
    // the calling test fails.
    return QString();
}

// cursorRect() is given in viewport coordinates, so it is compared with the viewport's own
// rectangle. Only the centre counts: a line cut by the edge still passes while its middle is
// visible.
bool on_screen(QTextBrowser* browser, const QTextCursor& cursor) {
    return browser->viewport()->rect().contains(browser->cursorRect(cursor).center());
}

// Does not scroll, so the link must already be visible. A failed check returns from this helper
// alone: the test is marked as failed, but the caller runs on to its next line.
void click_at_cursor(QTextBrowser* browser, const QTextCursor& cursor) {
    QVERIFY2(on_screen(browser, cursor), "link is not on screen");
    // The click goes to the viewport, whose coordinates cursorRect() uses, and not to the browser
    // widget with its frame around it.
    QTest::mouseClick(browser->viewport(), Qt::LeftButton, Qt::NoModifier,
                      browser->cursorRect(cursor).center());
}

// Scrolls so that the cursor's line is in the middle of the view, or as near
// as the scroll range allows; true once it is on screen. The view lays a
// long page out in steps from the event loop, so the range may still grow.
bool bring_into_view(QTextBrowser* browser, const QTextCursor& cursor) {
    QScrollBar* bar = browser->verticalScrollBar();
    const QRect r = browser->cursorRect(cursor);
    // The cursor's place is relative to the current scroll position, so that position is added
    // back. With the bar at 200, the line at 700 and a view 500 high, the new value is 200 + 700 -
    // 250 = 650; the bar itself limits it to its range.
    bar->setValue(bar->value() + r.center().y() - browser->viewport()->height() / 2);
    return on_screen(browser, cursor);
}

}  // namespace

// Qt Test runs the private slots as tests, and a slot ending in _data supplies the rows for the
// slot of the same name. The recorder is a member so that it lives as long as the handlers
// registered for it.
class TestHelpAbout : public QObject {
    Q_OBJECT

    UrlRecorder recorder;

private slots:
    // Runs once before the tests. From here on, addresses with these three schemes go to the
    // recorder. Files are included so that a link mistaken for a local path would be noticed as
    // well.
    void initTestCase() {
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &recorder, "open");
        QDesktopServices::setUrlHandler(QStringLiteral("http"), &recorder, "open");
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &recorder, "open");
    }
    // Runs before each test and each data row, so that an address opened in one row is not counted
    // in the next.
    void init() { recorder.opened.clear(); }
    // The registrations refer to the recorder, which goes away with this object, so they are
    // withdrawn first.
    void cleanupTestCase() {
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    }

    // Every mark of both templates has a value; a misspelt one would stand
    // in the page as it is.
    void no_mark_left_data() {
        QTest::addColumn<bool>("help");
        QTest::newRow("help") << true;
        QTest::newRow("about") << false;
    }
    void no_mark_left() {
        QFETCH(bool, help);
        // Both templates are checked as finished HTML text, before a viewer parses it and could
        // hide a leftover mark inside a tag.
        const QString page = help ? HelpWindow::document() : AboutDialog::document();
        QVERIFY2(!page.contains(QStringLiteral("{{")) && !page.contains(QStringLiteral("}}")),
                 qPrintable(page.mid(page.indexOf(QStringLiteral("{{")), 40)));
        // The layout breaks between tags are gone.
        QVERIFY(!page.contains(QRegularExpression(QStringLiteral(">\\s*\\n\\s*<"))));
    }

    // The entry in the contents and the section heading have separate columns because their letter
    // case may differ, as in the first row. The anchor is given without the '#', which the test
    // adds for the link.
    void contents_links_scroll_to_their_sections_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("anchor");
        QTest::addColumn<QString>("heading");
        QTest::newRow("modules") << "🧮 КАЛЬКУЛЯТОРЫ (основные модули)"
                                 << "modules"
                                 << "🧮 КАЛЬКУЛЯТОРЫ (ОСНОВНЫЕ МОДУЛИ)";
        QTest::newRow("games") << "🎮 ИГРЫ (для отдыха)"
                               << "games"
                               << "🎮 ИГРЫ (ДЛЯ ОТДЫХА)";
        QTest::newRow("history") << "💾 СОХРАНЕНИЕ РЕЗУЛЬТАТОВ"
                                 << "history"
                                 << "💾 СОХРАНЕНИЕ РЕЗУЛЬТАТОВ";
        QTest::newRow("export") << "📊 ЭКСПОРТ В EXCEL"
                                << "export"
                                << "📊 ЭКСПОРТ В EXCEL";
        QTest::newRow("messenger") << "📤 ОТПРАВКА В MESSENGER"
                                   << "messenger"
                                   << "📤 ОТПРАВКА В MESSENGER";
        QTest::newRow("hotkeys") << "⌨️ ГОРЯЧИЕ КЛАВИШИ"
                                 << "hotkeys"
                                 << "⌨️ ГОРЯЧИЕ КЛАВИШИ";
        QTest::newRow("changelog") << "🔄 ИСТОРИЯ ИЗМЕНЕНИЙ"
                                   << "changelog"
                                   << "🔄 ИСТОРИЯ ИЗМЕНЕНИЙ";
        QTest::newRow("author") << "👨💻 О РАЗРАБОТЧИКЕ"
                                << "author"
                                << "👨💻 О РАЗРАБОТЧИКЕ";
    }
    void contents_links_scroll_to_their_sections() {
        QFETCH(QString, entry);
        QFETCH(QString, anchor);
        QFETCH(QString, heading);

        // Each row gets a new window, so the page starts at the top and no earlier click has moved
        // it.
        HelpWindow help;
        help.show();
        // The positions of the links are taken from the shown window, so the test waits until it
        // is really on screen.
        QVERIFY(QTest::qWaitForWindowExposed(&help));
        QTextBrowser* browser = help.browser;
        const QTextDocument* doc = browser->document();

        const auto link = find_link(doc, QLatin1Char('#') + anchor);
        QVERIFY2(link, "no contents entry links to this anchor");
        QCOMPARE(link->text, entry);

        // Sections are headings of level 2; the module cards further down in the page use level 3.
        // The anchor has to be on the heading itself and not merely near it.
        const auto target = find_anchored_heading(doc, 2, anchor);
        QVERIFY2(target, "no section heading carries this anchor");
        QCOMPARE(target->text(), heading);

        QScrollBar* bar = browser->verticalScrollBar();
        // Starting from zero makes the later check for a value above zero proof that the click did
        // the scrolling. It also means that the contents entry has to be visible without
        // scrolling.
        QCOMPARE(bar->value(), 0);
        click_at_cursor(browser, link->cursor);

        QVERIFY(bar->value() > 0);
        // Just the top left corner of the heading is checked, because a jump to an anchor may put
        // the line right at the upper edge of the view.
        const QRect at = browser->cursorRect(QTextCursor(*target));
        QVERIFY2(browser->viewport()->rect().contains(at.topLeft()), "heading is not on screen");
        // The fragment in the source shows that the viewer followed the link itself, and the empty
        // recorder shows that the desktop was not asked to.
        QCOMPARE(browser->source().fragment(), anchor);
        QVERIFY(recorder.opened.isEmpty());
    }

    // The viewer marks an anchor on the first code unit of its heading; an
    // emoji cut in half there shows as two broken glyphs.
    void no_character_is_cut_in_half_data() {
        QTest::addColumn<bool>("help");
        QTest::newRow("help") << true;
        QTest::newRow("about") << false;
    }
    void no_character_is_cut_in_half() {
        QFETCH(bool, help);
        // The dialog owns its browser, so the plain pointer beside it is valid for as long as
        // `dialog` holds the object.
        std::unique_ptr<QDialog> dialog;
        QTextBrowser* browser = nullptr;
        if (help) {
            auto* w = new HelpWindow;
            browser = w->browser;
            dialog.reset(w);
        } else {
            auto* w = new AboutDialog;
            browser = w->browser;
            dialog.reset(w);
        }
        const QTextDocument* doc = browser->document();
        for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
            for (auto it = b.begin(); !it.atEnd(); ++it) {
                // An emoji such as U+1F9EE takes two code units, D83E and DDEE. If a format ended
                // between them, one fragment would end in the high half and the next begin with
                // the low half. Fragments are never empty, so front() and back() have a character
                // to return.
                const QString t = it.fragment().text();
                QVERIFY2(!t.front().isLowSurrogate() && !t.back().isHighSurrogate(),
                         qPrintable(QStringLiteral("cut in: ") + b.text()));
            }
    }

    // The site and community links open in the desktop's browser and leave
    // the viewer where it was.
    void web_links_open_outside_data() {
        QTest::addColumn<bool>("help");
        QTest::addColumn<QString>("href");
        QTest::addColumn<QString>("text");
        namespace s = tronvel::settings;
        // The site address is shown without its scheme, so target and visible text differ here;
        // for the community link the same string serves as both.
        const QString site = QStringLiteral("https://") + s::site_address();
        QTest::newRow("help site") << true << site << s::site_address();
        QTest::newRow("help community") << true << s::community_url() << s::community_url();
        QTest::newRow("about site") << false << site << s::site_address();
        QTest::newRow("about community") << false << s::community_url() << s::community_url();
    }
    void web_links_open_outside() {
        QFETCH(bool, help);
        QFETCH(QString, href);
        QFETCH(QString, text);

        std::unique_ptr<QDialog> dialog;
        QTextBrowser* browser = nullptr;
        if (help) {
            auto* w = new HelpWindow;
            browser = w->browser;
            dialog.reset(w);
        } else {
            auto* w = new AboutDialog;
            browser = w->browser;
            dialog.reset(w);
        }
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));

        const auto link = find_link(browser->document(), href);
        QVERIFY2(link, "no link with this target");
        QCOMPARE(link->text, text);

        // Repeated until it succeeds: while the page is still being laid out the scroll range may
        // be too short to reach the link, and each attempt works out the position anew.
        QTRY_VERIFY(bring_into_view(browser, link->cursor));
        // Position, source and text are noted after the scrolling and before the click, so that
        // whatever differs afterwards was caused by the click.
        const int scrolled = browser->verticalScrollBar()->value();
        const QUrl source = browser->source();
        const QString page = browser->toPlainText();
        click_at_cursor(browser, link->cursor);

        // The whole list is compared, so a link that was opened twice fails just like one that was
        // not opened.
        QCOMPARE(recorder.opened, QList<QUrl>{QUrl(href)});
        QCOMPARE(browser->source(), source);
        QCOMPARE(browser->verticalScrollBar()->value(), scrolled);
        QCOMPARE(browser->toPlainText(), page);
    }

    // The name column holds the start of the heading with its emoji, and the colour column is the
    // background of the badge. Colours are in small letters because QColor::name() returns them
    // so.
    void help_cards_headings_and_badges_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("badge");
        QTest::addColumn<QString>("colour");
        QTest::newRow("Вельтран") << "🚛 Вельтран"
                                  << "ОСНОВНОЙ"
                                  << "#1976d2";
        QTest::newRow("Мерилан") << "📦 Мерилан"
                                 << "ПЕРЕСЧЕТ"
                                 << "#2e7d32";
        QTest::newRow("Тарисвел") << "🛣️ Тарисвел"
                                  << "СРАВНЕНИЕ"
                                  << "#1976d2";
        QTest::newRow("Дизорат") << "⛽ Дизорат"
                                 << "УЧЕТ"
                                 << "#f57c00";
        QTest::newRow("Ордиум") << "📊 Ордиум"
                                << "АНАЛИТИКА"
                                << "#1976d2";
        QTest::newRow("Флотиса") << "🎯 Флотиса"
                                 << "ИГРА"
                                 << "#ffa000";
        QTest::newRow("Картуна") << "🎲 Картуна"
                                 << "ИГРА"
                                 << "#ffa000";
    }
    void help_cards_headings_and_badges() {
        QFETCH(QString, name);
        QFETCH(QString, badge);
        QFETCH(QString, colour);

        QTextDocument doc;
        // The HTML is loaded into a bare document: text and formats can be read from it without a
        // window or a layout.
        doc.setHtml(HelpWindow::document());
        std::optional<QTextBlock> heading;
        // The badge follows the name in the same heading, so the name is matched as a beginning.
        // The exact comparison below then requires one space between the two and nothing after the
        // badge.
        for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
            if (b.blockFormat().headingLevel() == 3 && b.text().startsWith(name)) heading = b;
        QVERIFY2(heading, "no card heading for this module");
        QCOMPARE(heading->text(), name + QLatin1Char(' ') + badge);

        std::optional<QTextCharFormat> badge_format;
        // The badge has to be a fragment of its own; if it had the same format as the name, the
        // two would be one run and no fragment would match.
        for (auto it = heading->begin(); !it.atEnd(); ++it)
            if (it.fragment().text() == badge) badge_format = it.fragment().charFormat();
        QVERIFY2(badge_format, "badge is not a piece of its own");
        QCOMPARE(badge_format->background().color().name(), colour);
        QCOMPARE(badge_format->foreground().color().name(), QStringLiteral("#ffffff"));
        QCOMPARE(badge_format->fontWeight(), int(QFont::Bold));
    }

    // Each text must be a complete fragment of the page. For the rows with a single symbol, the
    // first fragment that consists of just that symbol is the one whose colour is compared.
    void help_coloured_texts_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("colour");
        QTest::newRow("cheap") << "🔴 (невыгодный)"
                               << "#b02a37";
        QTest::newRow("dear") << "🟢 (выгодный)"
                              << "#2e7d32";
        QTest::newRow("over use") << "+5.2 л (перерасход)"
                                  << "#c41e3a";
        QTest::newRow("over cost") << "+322 ₽"
                                   << "#c41e3a";
        QTest::newRow("high") << "🟢 ВЫСОКАЯ"
                              << "#2e7d32";
        QTest::newRow("middle") << "🟡 СРЕДНЯЯ"
                                << "#f57c00";
        QTest::newRow("low") << "🔴 НИЗКАЯ"
                             << "#c41e3a";
        QTest::newRow("own ship") << "🟦"
                                  << "#2c3e50";
        QTest::newRow("hit") << "💥"
                             << "#c41e3a";
        QTest::newRow("sunk") << "💀"
                              << "#8b0000";
        QTest::newRow("miss") << "•"
                              << "#666666";
    }
    void help_coloured_texts() {
        QFETCH(QString, text);
        QFETCH(QString, colour);
        QTextDocument doc;
        doc.setHtml(HelpWindow::document());
        const auto piece = find_fragment(&doc, text);
        QVERIFY2(piece, "text is not a piece of its own");
        QCOMPARE(piece->charFormat().foreground().color().name(), colour);
    }

    void help_texts() {
        QTextDocument doc;
        doc.setHtml(HelpWindow::document());
        const QString text = plain(doc.toPlainText());

        // Comparing the example as one string with its line breaks proves the order of the lines
        // as well as their words.
        QVERIFY(text.contains(QStringLiteral(
            "✅ ПРИМЕР СООБЩЕНИЯ (Вельтран):\n"
            "🚛 ВЕЛЬТРАН - РАСЧЕТ СТОИМОСТИ РЕЙСА\n"
            "📅 14.03.2026 15:30\n"
            "📍 Маршрут: Малодегтярский Карьер → Арти\n"
            "📦 Груз: Щебень, 75.0 т (3 рейса)\n"
            "⛽ Топливо: 16,740 ₽\n"
            "💰 СТОИМОСТЬ ПЕРЕВОЗКИ: 207,000.00 ₽ (почасовой "
            "тариф)")));

        QCOMPARE(cell_right_of(&doc, QStringLiteral("0.3.0")),
                 QStringLiteral("✅ Полностью переработана логика Вельтран\n"
                                "✅ Исправлен расчет тонно-километров (убрано деление на 1000)\n"
                                "✅ Добавлено сравнение двух вариантов зарплаты водителя\n"
                                "✅ Исправлен расчет суточных (только за дни)\n"
                                "✅ Добавлен экспорт в Excel из модуля\n"
                                "✅ Добавлены игры: Флотиса, Картуна\n"
                                "✅ Добавлен модуль Ордиум\n"
                                "✅ Обновлена подробная справка"));
        QCOMPARE(cell_right_of(&doc, QStringLiteral("0.2.0")),
                 QStringLiteral("✅ Добавлены модули \"Мерилан\" и \"Тарисвел\"\n"
                                "✅ Добавлено избранное и история"));
        QCOMPARE(cell_right_of(&doc, QStringLiteral("0.1.0")),
                 QStringLiteral("✅ Первый релиз с базовым функционалом"));

        namespace s = tronvel::settings;
        // The lead-in and the command are built from the settings, so this test follows a change
        // of the library there without being edited.
        const QString lead =
            QStringLiteral("📌 Требуется библиотека ") + s::spreadsheet_library() + QLatin1Char(':');
        const auto bold = find_fragment(&doc, lead);
        QVERIFY2(bold, "the note's lead-in is not a piece of its own");
        QCOMPARE(bold->charFormat().fontWeight(), int(QFont::Bold));
        // The trailing line break requires the command to end its line, with nothing added behind
        // it.
        QVERIFY(text.contains(lead + QLatin1Char(' ') + s::spreadsheet_install_command() +
                              QLatin1Char('\n')));

        QVERIFY(text.contains(QStringLiteral(
            "В каждом калькуляторе есть кнопка ⭐ В избранное. Сохраненные расчеты")));
        QVERIFY(text.contains(QStringLiteral(
            "Кнопка 📋 Копировать в Max (или 📋 Копировать таблицу) формирует красивое")));
        QVERIFY(text.contains(
            QStringLiteral("Кнопка \"ЕЩЁ\" — взять карту, \"ХВАТИТ\" — закончить ход")));
        // The page text must show the '>' itself, so this also catches a character that was
        // escaped once too often in the HTML.
        QVERIFY(text.contains(QStringLiteral("Перебор (>21) — проигрыш")));
        QCOMPARE(cell_right_of(&doc, QStringLiteral("Разработчик:")),
                 AboutDialog::developer_contact());
        QCOMPARE(cell_right_of(&doc, QStringLiteral("Поддержка:")), AboutDialog::support_contact());
    }

    void about_texts() {
        QTextDocument doc;
        doc.setHtml(AboutDialog::document());
        const QString text = plain(doc.toPlainText());
        namespace s = tronvel::settings;
        // Each label is followed by its value on the next line and then by an empty line, hence
        // the double line breaks between the groups.
        QVERIFY(text.contains(QStringLiteral("👨💻 Разработчик:\n") +
                              AboutDialog::developer_contact() + QStringLiteral("\n\n🌐 Сайт:\n") +
                              s::site_address() + QStringLiteral("\n\n📱 Группа ВК:\n") +
                              s::community_url()));
        QVERIFY(text.contains(QStringLiteral("💳 Поддержка:\n") + AboutDialog::support_contact()));
        QVERIFY(text.contains(QStringLiteral(
            "🚛 Вельтран • 📦 Мерилан • 🛣️ Тарисвел\n"
            "⛽ Дизорат • 📊 Ордиум • 🎮 Флотиса • 🎲 Картуна")));
        QVERIFY(
            text.contains(QStringLiteral("✅ Исправлен расчет тонно-километров\n"
                                         "✅ Добавлено сравнение двух вариантов зарплаты "
                                         "водителя\n✅ Исправлен расчет суточных\n")));
        // The notice has to be the very end of the text; even a blank line after it would fail
        // here.
        QVERIFY(text.endsWith(s::maker_notice()));
        const auto footer = find_fragment(&doc, s::maker_notice());
        QVERIFY(footer);
        QCOMPARE(footer->charFormat().foreground().color().name(), QStringLiteral("#666666"));
    }

    void frames() {
        HelpWindow help;
        QCOMPARE(help.windowTitle(), QStringLiteral("📚 Полная справка - Тронвел"));
        QCOMPARE(help.header->text(), QStringLiteral("📚 ПОЛНАЯ СПРАВКА - ТРОНВЕЛ v0.3.0"));
        QCOMPARE(help.close_button->text(), QStringLiteral("📚 Закрыть справку"));
        QVERIFY(help.browser->openExternalLinks());
        QVERIFY(!(help.windowFlags() & Qt::WindowContextHelpButtonHint));
        help.show();
        QVERIFY(QTest::qWaitForWindowExposed(&help));
        help.resize(900, 600);
        // 1200 by 850 is the lower limit: a request for 900 by 600 ends there, while the request
        // for 1400 by 950 below is met in full.
        QCOMPARE(help.size(), QSize(1200, 850));
        help.resize(1400, 950);
        QCOMPARE(help.size(), QSize(1400, 950));

        AboutDialog about;
        QCOMPARE(about.windowTitle(), QStringLiteral("ℹ️ О программе"));
        QCOMPARE(about.title_label->text(), QStringLiteral("🚛 Тронвел"));
        QCOMPARE(about.version_label->text(), QStringLiteral("Версия 0.3.0"));
        // The argument selects the form of pixmap() that returns a value instead of a pointer, so
        // a label without a picture gives an empty size and not a null pointer.
        QCOMPARE(about.icon_label->pixmap(Qt::ReturnByValue).size(), QSize(64, 64));
        QVERIFY(about.browser->openExternalLinks());
        QVERIFY(!(about.windowFlags() & Qt::WindowContextHelpButtonHint));
        const QList<QAbstractButton*> buttons = about.button_box->buttons();
        QCOMPARE(buttons.size(), 1);
        QCOMPARE(buttons.first()->text(), QStringLiteral("Закрыть"));
        about.show();
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        QCOMPARE(about.size(), QSize(650, 550));
        // This dialog has a fixed size, so it is asked for a larger and a smaller one and must
        // keep 650 by 550 both times.
        for (const QSize& s : {QSize(900, 700), QSize(500, 400)}) {
            about.resize(s);
            QCOMPARE(about.size(), QSize(650, 550));
        }
    }

    void closing_data() {
        QTest::addColumn<bool>("help");
        QTest::addColumn<bool>("escape");
        QTest::addColumn<int>("result");
        QTest::newRow("help button") << true << false << int(QDialog::Accepted);
        QTest::newRow("help escape") << true << true << int(QDialog::Rejected);
        QTest::newRow("about button") << false << false << int(QDialog::Accepted);
        QTest::newRow("about escape") << false << true << int(QDialog::Rejected);
    }
    void closing() {
        QFETCH(bool, help);
        QFETCH(bool, escape);
        QFETCH(int, result);
        std::unique_ptr<QDialog> dialog;
        QAbstractButton* button = nullptr;
        if (help) {
            auto* w = new HelpWindow;
            button = w->close_button;
            dialog.reset(w);
        } else {
            auto* w = new AboutDialog;
            button = w->button_box->buttons().first();
            dialog.reset(w);
        }
        // A new dialog already has the result 0, which equals Rejected. With -1 set first, the
        // Escape rows pass only if closing really stored a result.
        dialog->setResult(-1);
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        if (escape)
            QTest::keyClick(dialog.get(), Qt::Key_Escape);
        else
            QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(!dialog->isVisible());
        QCOMPARE(dialog->result(), result);
    }

    // Pictures to look at: run under a real display with TRONVEL_SHOTS set
    // to a folder (QT_QPA_PLATFORM=xcb under Xvfb).
    void screenshots() {
        const QString out = qEnvironmentVariable("TRONVEL_SHOTS");
        if (out.isEmpty()) QSKIP("TRONVEL_SHOTS is not set");
        QDir().mkpath(out);
        const QDir dir(out);

        // One picture per screenful of the document.
        const auto shoot = [&dir](QDialog* dialog, QTextBrowser* browser, const QString& name) {
            dialog->show();
            QVERIFY(QTest::qWaitForWindowExposed(dialog));
            QTest::qWait(300);
            QScrollBar* bar = browser->verticalScrollBar();
            // Each step is 40 pixels shorter than the view, so neighbouring pictures overlap and a
            // line cut at the edge is whole in one of them. A view 640 high moves on by 600.
            const int page = browser->viewport()->height() - 40;
            for (int i = 0;; ++i) {
                QTest::qWait(100);
                // The number is padded to two digits, as in help_00.png and help_01.png, which
                // keeps the files in page order when sorted by name.
                const QString file =
                    QStringLiteral("%1_%2.png").arg(name).arg(i, 2, 10, QLatin1Char('0'));
                QVERIFY(dialog->grab().save(dir.filePath(file)));
                if (bar->value() >= bar->maximum()) break;
                bar->setValue(bar->value() + page);
            }
        };
        AboutDialog about;
        shoot(&about, about.browser, QStringLiteral("about"));
        HelpWindow help;
        shoot(&help, help.browser, QStringLiteral("help"));
    }
};

// The tests create widgets, so they need the main function that sets up a full QApplication.
QTEST_MAIN(TestHelpAbout)
#include "test_help_about.moc"
