/*
 * Builds the start page: a scrolling column with logo and version, an optional favourites widget,
 * an info box, the module cards and a footer. build_main_page calls the other builders in that
 * order and parents their widgets to the page content. The modules pass through display_order, and
 * each card takes its texts from the module contract and from feature_lines. The display name is
 * the key throughout: it decides order, colours and feature list. A click on a card's button hands
 * the module and its name to the Launch callback. WrappedLabel caches text heights, which the
 * layouts ask for repeatedly.
 */
#include "shell/main_page.h"

#include <tronvel/known_names.h>

#include <QEvent>
#include <QFont>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QMargins>
#include <QPair>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTextDocument>
#include <QVBoxLayout>
#include <QVector>

#include "base/settings.h"
#include "module_host/module_contract.h"
#include "module_host/name_elision.h"
#include "widgets/button_style.h"
#include "widgets/icon.h"

namespace tronvel::main_page {

namespace {

// The QFrame selector also matches the labels inside a card, since QLabel derives from QFrame. A
// label's own sheet wins only for the properties it sets: a feature line keeps its padding of 2px
// 0 but takes border, background and margin from here.
const QString GAME_CARD_STYLE = QStringLiteral(
    "QFrame { background-color: #fef7e0; border: 2px solid #FFA000; border-radius: 10px;"
    " margin: 5px; padding: 15px; }"
    "QFrame:hover { background-color: #fff3cd; border: 2px solid #FF8F00; }");
const QString CARD_STYLE = QStringLiteral(
    "QFrame { background-color: white; border: 1px solid #1976D2; border-radius: 10px;"
    " margin: 5px; padding: 15px; }"
    "QFrame:hover { background-color: #f5f5f5; border: 2px solid #FFA000; }");
// Must stay above the two button styles: objects at namespace scope are initialised from top to
// bottom within a file, and both read this string while being built.
const QString LAUNCH_BUTTON_LOOK = QStringLiteral(
    "border-radius: 5px; font-size: 11pt; font-weight: bold; padding: 8px; margin-top: 5px;");
const QString GAME_BUTTON_STYLE =
    style::filled_button(QStringLiteral("QPushButton"), "#FFA000", "#FF8F00", LAUNCH_BUTTON_LOOK);
const QString BUTTON_STYLE =
    style::filled_button(QStringLiteral("QPushButton"), "#1976D2", "#1565C0", LAUNCH_BUTTON_LOOK);

// A word-wrapped label that remembers its height for the last few widths.
// QLabel lays its text out again at every height-for-width query, and while the
// window takes its size the page's layouts ask the same widths over and over;
// with a colour emoji font every layout decodes the emoji bitmaps anew.
class WrappedLabel : public QLabel {
public:
    WrappedLabel(const QString& text, QWidget* parent) : QLabel(text, parent) { setWordWrap(true); }

    // Works in steps: drop the cache if the inputs changed, look for this exact width, try the
    // one-line shortcut, and only then let QLabel measure. If 300 pixels gave the one-line height
    // of 20, a query for 420 returns 20 without a layout, while one for 250 is measured.
    int heightForWidth(int width) const override {
        const Inputs now = inputs();
        // QLabel's setters are not virtual, so a new text or margin cannot be caught when it is
        // set. It is noticed here instead, at the next query, before a stale height can be
        // returned.
        if (!(now == inputs_)) {
            inputs_ = now;
            heights_.clear();
            one_line_ = -1;
        }
        for (const auto& known : heights_) {
            if (known.first == width) return known.second;
        }
        // Greedy wrapping never takes more lines at a greater width: once a
        // width holds the whole text on one line, every wider one gives that
        // same line, and the layouts ask for many such widths.
        if (is_plain_line()) {
            for (const auto& known : heights_) {
                if (known.first <= width && known.second == one_line_height()) return known.second;
            }
        }
        const int height = QLabel::heightForWidth(width);
        // The oldest entry makes room, so a ninth width pushes out the first one measured. A hit
        // does not move its entry, and answers from the one-line shortcut are not stored.
        if (heights_.size() == MAX_WIDTHS) heights_.removeFirst();
        heights_.append({width, height});
        return height;
    }

protected:
    // Covers changes that can alter the text's height while the values in Inputs compare equal,
    // such as a move to a screen with another resolution. The cache is emptied before QLabel sees
    // the event, so that a height asked for during its handling is measured anew.
    bool event(QEvent* e) override {
        switch (e->type()) {
            case QEvent::FontChange:
            case QEvent::StyleChange:
            case QEvent::ContentsRectChange:
            case QEvent::ScreenChangeInternal:
                heights_.clear();
                one_line_ = -1;
                break;
            default:
                break;
        }
        return QLabel::event(e);
    }

private:
    static constexpr int MAX_WIDTHS = 8;

    // Everything besides the width that the text's height depends on.
    struct Inputs {
        QString text;
        QFont font;
        QMargins margins;
        Qt::Alignment alignment;
        int margin = 0;
        int indent = 0;
        int minimum_width = 0;
        int minimum_height = 0;
        bool wrap = false;
        // Has to compare every member. One that is added to the struct but left out here could
        // change without the cached heights being dropped.
        bool operator==(const Inputs& o) const {
            return text == o.text && font == o.font && margins == o.margins &&
                   alignment == o.alignment && margin == o.margin && indent == o.indent &&
                   minimum_width == o.minimum_width && minimum_height == o.minimum_height &&
                   wrap == o.wrap;
        }
    };

    // Plain text without line breaks of its own: one line at any width that
    // is wide enough.
    bool is_plain_line() const {
        const QString shown = text();
        // In AutoText mode QLabel makes the same mightBeRichText test, so this agrees with how the
        // text will be drawn. Rich text is left out because its tags can break lines or insert
        // other content, which defeats the one-line reasoning.
        if (textFormat() == Qt::RichText ||
            (textFormat() == Qt::AutoText && Qt::mightBeRichText(shown)))
            return false;
        return !shown.contains(QLatin1Char('\n')) && !shown.contains(QChar::LineSeparator) &&
               !shown.contains(QChar::ParagraphSeparator);
    }

    // The height at an unbounded width. QLabel's minimum height is that very
    // layout, unless its preferred height is less, which more lines never
    // are; so a text label hands it over without laying the text out again.
    int one_line_height() const {
        // A negative value means not measured yet; it is set again wherever heights_ is cleared.
        if (one_line_ < 0) {
            // minimumSizeHint() polishes a label that is not polished yet. That can change its
            // font and so, through event(), empty heights_ while heightForWidth is looping over
            // it; hence the check for the polished state.
            const bool text_only =
                testAttribute(Qt::WA_WState_Polished) && !pixmap() && !picture() && !movie();
            one_line_ =
                text_only ? minimumSizeHint().height() : QLabel::heightForWidth(QWIDGETSIZE_MAX);
        }
        return one_line_;
    }

    Inputs inputs() const {
        // Aggregate initialisation: the values must stand in the order in which Inputs declares
        // its members.
        return {text(),   font(),         contentsMargins(), alignment(), margin(),
                indent(), minimumWidth(), minimumHeight(),   wordWrap()};
    }

    // The three cache fields belong together: heights_ and one_line_ hold only for the state
    // recorded in inputs_. They are mutable because heightForWidth is const in QLabel.
    mutable Inputs inputs_;
    // Pairs of width and height, oldest first, at most MAX_WIDTHS of them.
    mutable QVector<QPair<int, int>> heights_;
    mutable int one_line_ = -1;
};

QLabel* styled_label(const QString& text, const char* name, const QString& style, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setStyleSheet(style);
    return label;
}

// The widths a module's name may take on its card.
constexpr int MAX_ICON_WIDTH = 200;
// Also limits the launch button's caption, where the words before the name count towards the 600
// pixels.
constexpr int MAX_TITLE_WIDTH = 600;

// Cuts the label's one-line text to `width` pixels of the font its style
// sheet gives it; the whole name then goes to the tooltip.
void elide_to(QLabel* label, int width, const QString& whole_name) {
    // The font from a style sheet reaches font() only once the widget is polished. Without this
    // call the text would be measured in the default font and cut at the wrong place.
    label->ensurePolished();
    const QString shown = elided_name(label->text(), label->font(), width);
    // A text that fits is left alone and gets no tooltip. The full name comes in separately
    // because the icon label holds just the first word of it.
    if (shown == label->text()) return;
    label->setText(shown);
    label->setToolTip(whole_name);
}

QLabel* wrapped_label(const QString& text, const char* name, const QString& style,
                      QWidget* parent) {
    auto* label = new WrappedLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    // Without a sheet of its own the label is dressed by its ancestors' rules alone, as the text
    // in the info box is.
    if (!style.isEmpty()) label->setStyleSheet(style);
    return label;
}

// Returns a layout without a parent whose labels already belong to `parent`. The caller has to add
// it to a layout installed on that same widget, as build_main_page does with the page content.
QLayout* build_header(QWidget* parent, const QString& version) {
    auto* header = new QHBoxLayout;
    auto* logo = new QLabel(parent);
    logo->setObjectName(QStringLiteral("page_logo"));
    // The icon is painted at 64×64; asking for more does not enlarge it.
    logo->setPixmap(create_icon().pixmap(80, 80));
    header->addWidget(logo);

    auto* texts = new QVBoxLayout;
    texts->addWidget(styled_label(
        QStringLiteral("Тронвел"), "page_title",
        QStringLiteral("font-size: 36px; font-weight: bold; color: #1a2a3a;"), parent));
    texts->addWidget(styled_label(QStringLiteral("Версия ") + version +
                                      QStringLiteral(" — сборник калькуляторов для перевозчика"),
                                  "page_version", QStringLiteral("font-size: 14px; color: #666;"),
                                  parent));
    header->addLayout(texts);
    header->addStretch();
    return header;
}

QFrame* build_info_frame(QWidget* parent) {
    auto* frame = new QFrame(parent);
    frame->setObjectName(QStringLiteral("info_frame"));
    // Labels are frames too, so this rule dresses the two labels as well.
    frame->setStyleSheet(QStringLiteral(
        "QFrame { background-color: #e8f0fe; border: 1px solid #1976D2; border-radius: 8px;"
        " padding: 15px; }"));
    auto* layout = new QHBoxLayout(frame);
    layout->addWidget(
        styled_label(QStringLiteral("💡"), "info_icon", QStringLiteral("font-size: 24px;"), frame));
    // The version here is part of the text and does not follow the one passed to build_header, so
    // the two are kept in step by hand.
    QLabel* text = wrapped_label(
        QStringLiteral(
            "Тронвел v0.3.0 — сохраняйте расчёты в избранное, возвращайтесь к ним позже, "
            "копируйте в Max и экспортируйте историю в Excel. Калькуляторы открываются в "
            "отдельных окнах. Для отдыха есть игры: Флотиса и Картуна."),
        "info_text", QString(), frame);
    // The stretch factor gives the text the width the icon leaves over, so it wraps into fewer
    // lines.
    layout->addWidget(text, 1);
    return frame;
}

// N is deduced from the array, so a name added to the array in known_names.h is picked up without
// a count to adjust.
template <size_t N>
QStringList name_list(const char* const (&names)[N]) {
    QStringList list;
    for (const char* name : names) list << QString::fromUtf8(name);
    return list;
}

}  // namespace

// The list is built at the first call and lives until the program ends, so the returned reference
// can be kept.
const QStringList& calculators_order() {
    static const QStringList names = name_list(tronvel::names::calculators);
    return names;
}

const QStringList& games_order() {
    static const QStringList names = name_list(tronvel::names::games);
    return names;
}

// Compares the full display name exactly. A game that is not in the list counts as a calculator
// and gets the blue card.
bool is_game(const QString& display_name) {
    return games_order().contains(display_name);
}

// Known calculators come first, then known games, each in list order, then the rest in the order
// found. With calculators A and B and game C, the discovered X, C, B become B, C, X. Known names
// without a module are skipped, and of two modules with the same known name only the first gets a
// place.
QList<QObject*> display_order(const QList<QObject*>& discovered) {
    QList<QObject*> ordered;
    for (const QStringList* half : {&calculators_order(), &games_order()}) {
        for (const QString& name : *half) {
            if (QObject* module = find_module(discovered, name)) ordered << module;
        }
    }
    for (QObject* module : discovered) {
        const QString name = contract::display_name(module);
        if (!calculators_order().contains(name) && !games_order().contains(name)) ordered << module;
    }
    return ordered;
}

// Returns the first word of the name: for two spaces followed by "🚛 Вельтран", start is 2 and end
// is 4, as the emoji takes two UTF-16 units, so the result is "🚛". A name without inner spaces
// comes back whole, which is why the icon label has a width limit as well.
QString icon_label_text(const QString& display_name) {
    int start = 0;
    while (start < display_name.size() && display_name.at(start).isSpace()) ++start;
    // An empty or all-blank name has no first word and is returned unchanged.
    if (start == display_name.size()) return display_name;
    int end = start;
    while (end < display_name.size() && !display_name.at(end).isSpace()) ++end;
    return display_name.mid(start, end - start);
}

QStringList feature_lines(const QString& display_name) {
    // Built once, at the first call. The keys are the same constants that fill the order lists, so
    // renaming a module there keeps its features attached.
    static const QHash<QString, QStringList> lists = {
        {QString::fromUtf8(tronvel::names::veltran),
         {
             QStringLiteral("✅ Три тарифа одновременно: за тонну, за т/км, почасовая"),
             QStringLiteral("✅ Учет базы/гаража и нескольких рейсов"),
             QStringLiteral("✅ Детальный расчет топлива с обраткой"),
             QStringLiteral("✅ Два варианта зарплаты водителя: % и фикс"),
             QStringLiteral("✅ Суточные (исправлено - только за дни)"),
             QStringLiteral("✅ Сравнение и подсветка лучшего тарифа"),
             QStringLiteral("✅ Рентабельность в процентах"),
             QStringLiteral("✅ Экспорт в Excel с цветовой индикацией"),
         }},
        {QString::fromUtf8(tronvel::names::merilan),
         {
             QStringLiteral("✅ Пересчет кубы ↔ тонны по плотности"),
             QStringLiteral("✅ Встроенный справочник 18 материалов"),
             QStringLiteral("✅ Ручной ввод плотности"),
             QStringLiteral("✅ Локальная история 10 расчетов"),
             QStringLiteral("✅ Копирование результата в буфер"),
             QStringLiteral("✅ Сохранение в избранное"),
         }},
        {QString::fromUtf8(tronvel::names::tarisvel),
         {
             QStringLiteral("✅ Сравнение 4 тарифов одновременно"),
             QStringLiteral("✅ За тонну, за т/км, почасовая, за км"),
             QStringLiteral("✅ Автоматическая сортировка по выгоде"),
             QStringLiteral("✅ Подсветка самого дешевого и дорогого"),
             QStringLiteral("✅ Рекомендации по выбору"),
             QStringLiteral("✅ Исправлен расчет тонно-км (без деления)"),
         }},
        {QString::fromUtf8(tronvel::names::dizorat),
         {
             QStringLiteral("✅ Два режима рядом: прогноз и факт"),
             QStringLiteral("✅ Расчет перерасхода/экономии"),
             QStringLiteral("✅ Детальный экспорт в Excel"),
             QStringLiteral("✅ Копирование в Max с расшифровкой"),
             QStringLiteral("✅ Сохранение в избранное"),
         }},
        {QString::fromUtf8(tronvel::names::ordium),
         {
             QStringLiteral("✅ Анализ по методике УрФУ"),
             QStringLiteral("✅ Встроенный справочник регионов"),
             QStringLiteral("✅ Текстовая карта плотности"),
             QStringLiteral("✅ Учет конкуренции и километража"),
             QStringLiteral("✅ Подробные рекомендации"),
             QStringLiteral("✅ Встроенная справка по использованию"),
         }},
        {QString::fromUtf8(tronvel::names::flotisa),
         {
             QStringLiteral("🎮 Классическая игра"),
             QStringLiteral("🤖 Три уровня сложности ИИ"),
             QStringLiteral("🚢 Полный набор кораблей"),
             QStringLiteral("🎨 Красочное оформление"),
             QStringLiteral("📚 Встроенные правила"),
         }},
        {QString::fromUtf8(tronvel::names::kartuna),
         {
             QStringLiteral("🎮 Карточная игра"),
             QStringLiteral("🃏 Упрощенный Blackjack"),
             QStringLiteral("🤖 ИИ дилера"),
             QStringLiteral("📊 Счет побед"),
             QStringLiteral("📚 Встроенные правила"),
         }},
    };
    const auto it = lists.constFind(display_name);
    if (it != lists.constEnd()) return *it;
    // Modules the table does not know still get one general line, so their feature block is not
    // empty.
    return {QStringLiteral("✅ Полная интеграция с историей и избранным")};
}

// Linear search that returns the first match, skips null entries and gives nullptr if the name is
// not there.
QObject* find_module(const QList<QObject*>& modules, const QString& display_name) {
    for (QObject* module : modules) {
        if (module && contract::display_name(module) == display_name) return module;
    }
    return nullptr;
}

// Reads name, description and features once, while building; later changes in the module do not
// reach an existing card. Only the click handler refers to the module afterwards.
QFrame* build_module_card(QObject* module, const Launch& launch, QWidget* parent) {
    const QString name = contract::display_name(module);
    const bool game = is_game(name);

    auto* card = new QFrame(parent);
    card->setObjectName(QStringLiteral("module_card"));
    card->setFrameStyle(QFrame::Box);
    card->setLineWidth(1);
    card->setStyleSheet(game ? GAME_CARD_STYLE : CARD_STYLE);
    auto* layout = new QVBoxLayout(card);

    auto* title_row = new QHBoxLayout;
    QLabel* icon =
        styled_label(icon_label_text(name), "card_icon", QStringLiteral("font-size: 24px;"), card);
    elide_to(icon, MAX_ICON_WIDTH, name);
    title_row->addWidget(icon);
    QLabel* title =
        styled_label(name, "card_title",
                     QStringLiteral("font-size: 16px; font-weight: bold; color: %1;")
                         .arg(game ? QStringLiteral("#FFA000") : QStringLiteral("#1976D2")),
                     card);
    elide_to(title, MAX_TITLE_WIDTH, name);
    title_row->addWidget(title);
    title_row->addStretch();
    layout->addLayout(title_row);

    if (contract::has_description(module)) {
        layout->addWidget(
            wrapped_label(contract::description(module), "card_description",
                          QStringLiteral("color: #666; font-size: 11pt; margin: 5px 0;"), card));
    }

    // A plain QWidget is not matched by the card's QFrame rule, so the list as a whole gets no box
    // of its own.
    auto* features = new QWidget(card);
    features->setObjectName(QStringLiteral("card_features"));
    auto* features_layout = new QVBoxLayout(features);
    features_layout->setContentsMargins(10, 5, 10, 5);
    for (const QString& line : feature_lines(name)) {
        features_layout->addWidget(wrapped_label(
            line, "card_feature", QStringLiteral("color: #333; font-size: 10pt; padding: 2px 0;"),
            features));
    }
    layout->addWidget(features);

    auto* button = new QPushButton(QStringLiteral("▶ Запустить ") + name, card);
    button->setObjectName(QStringLiteral("card_launch"));
    button->setMinimumHeight(35);
    button->setStyleSheet(game ? GAME_BUTTON_STYLE : BUTTON_STYLE);
    // Same polishing and cutting as in elide_to, which takes labels only. The caption is cut as a
    // whole, while the tooltip holds just the name.
    button->ensurePolished();
    const QString shown = elided_name(button->text(), button->font(), MAX_TITLE_WIDTH);
    if (shown != button->text()) {
        button->setText(shown);
        button->setToolTip(name);
    }
    // The card may outlive its module object (a rescan replaces them).
    QPointer<QObject> own(module);
    // Everything is captured by value, because the parameters are gone by the time of a click. If
    // the module has been deleted, own.data() is null and the name alone still tells launch which
    // module was meant, so launch must be ready for a null pointer. An empty launch makes the
    // click do nothing.
    QObject::connect(button, &QPushButton::clicked, card, [launch, own, name] {
        if (launch) launch(own.data(), name);
    });
    layout->addWidget(button);
    return card;
}

QGroupBox* build_modules_group(const QList<QObject*>& discovered, const Launch& launch,
                               QWidget* parent) {
    auto* group = new QGroupBox(QStringLiteral("📦 ДОСТУПНЫЕ МОДУЛИ"), parent);
    group->setObjectName(QStringLiteral("modules_group"));
    group->setStyleSheet(QStringLiteral(
        "QGroupBox { font-size: 16px; font-weight: bold; border: 2px solid #1976D2;"
        " border-radius: 8px; margin-top: 15px; padding-top: 15px; }"
        "QGroupBox::title { subcontrol-origin: margin; left: 15px; padding: 0 10px 0 10px;"
        " color: #1976D2; }"));
    auto* layout = new QVBoxLayout(group);
    layout->setSpacing(15);

    // Checks the raw list, before any ordering: with nothing discovered, the group shows a hint
    // about the folder instead of cards.
    if (discovered.isEmpty()) {
        QLabel* none = styled_label(QStringLiteral("❌ Модули не найдены. Проверьте папку modules/"),
                                    "modules_not_found",
                                    QStringLiteral("font-size: 12pt; padding: 30px;"), group);
        none->setAlignment(Qt::AlignCenter);
        layout->addWidget(none);
        return group;
    }
    for (QObject* module : display_order(discovered))
        layout->addWidget(build_module_card(module, launch, group));
    return group;
}

QScrollArea* build_main_page(QWidget* container, const QString& version, QWidget* favorites,
                             const QList<QObject*>& discovered, const Launch& launch) {
    // Wraps the finished widget in a maker that ignores the parent offered to it. The layout gives
    // the widget its new parent when it is added, and a null pointer simply leaves the favourites
    // out.
    return build_main_page(
        container, version, [favorites](QWidget*) { return favorites; }, discovered, launch);
}

QScrollArea* build_main_page(QWidget* container, const QString& version,
                             const MakeWidget& make_favorites, const QList<QObject*>& discovered,
                             const Launch& launch) {
    // Installs itself on the container, which must not have a layout yet. The returned scroll area
    // is a child of the container and is deleted with it.
    auto* outer = new QVBoxLayout(container);
    outer->setContentsMargins(15, 15, 15, 15);
    outer->setSpacing(20);

    auto* scroll = new QScrollArea(container);
    // Makes the content follow the width of the visible area, so the wrapped labels reflow when
    // the window is resized.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll);

    // Has no parent for the moment; setWidget below takes ownership of it.
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("page_content"));
    // Set while still empty: setWidget sizes its widget to the size hint, and
    // with the cards in place that means laying out every text twice.
    scroll->setWidget(content);
    auto* column = new QVBoxLayout(content);
    column->setSpacing(20);
    column->addLayout(build_header(content, version));
    // Both an empty maker and a maker that returns null lead to a page without favourites, and the
    // info box then follows the header directly.
    if (QWidget* favorites = make_favorites ? make_favorites(content) : nullptr)
        column->addWidget(favorites);
    column->addWidget(build_info_frame(content));
    column->addWidget(build_modules_group(discovered, launch, content));
    QLabel* footer =
        styled_label(settings::maker_notice(), "page_footer",
                     QStringLiteral("color: #999; font-size: 9pt; padding: 15px;"), content);
    footer->setAlignment(Qt::AlignCenter);
    column->addWidget(footer);
    return scroll;
}

}  // namespace tronvel::main_page
