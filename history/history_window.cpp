#include "history/history_window.h"

#include <tronvel/json_map.h>

#include <QApplication>
#include <QBrush>
#include <QColor>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTableWidgetItem>
#include <QTextDocument>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

#include "base/settings.h"
#include "history/copy_command.h"
#include "history/export_command.h"
#include "store/history_manager.h"
#include "store/json_io.h"
#include "store/message_format.h"
#include "widgets/button_style.h"

namespace tronvel {

QString shown_field(const Json& record, const char* key, const QString& fallback) {
    const Json* value = json_map::find(record, key);
    return value ? message_format::as_shown(*value) : fallback;
}

std::string removable_id(const Json& record) {
    const std::string* id = json_map::string(record, "id");
    return id ? *id : std::string();
}

}  // namespace tronvel

namespace {

enum Column { DATE, MODULE, DESCRIPTION, RESULT, FAVORITE, ACTIONS, COLUMN_COUNT };

// Set on each row's actions widget: the row it was made for.
constexpr const char* ROW_PROPERTY = "history_row";

// A missing id stands for null, so that a record without one matches a
// favourite without one.
tronvel::Json id_of(const tronvel::Json& record) {
    const tronvel::Json* id = tronvel::json_map::find(record, "id");
    return id ? *id : tronvel::Json();
}

// The row buttons' looks, by object name. They sit in the table's style
// sheet, parsed once, rather than in 200 sheets of their own parsed at every
// fill; for the buttons the effect is the same, as nothing nearer sets them.
QString button_rule(const char* name, const char* background, const char* hover, const char* font) {
    return tronvel::style::filled_button(
        QStringLiteral("QPushButton#") + QLatin1String(name), background, hover,
        QStringLiteral("border-radius: 4px; ") + QLatin1String(font));
}

QString action_button_rules() {
    return button_rule("row_open", "#1976D2", "#1565C0", "font-size: 18px;") +
           button_rule("row_unfavorite", "#FFA000", "#FF8F00",
                       "font-size: 20px; font-weight: bold;") +
           button_rule("row_favorite", "#757575", "#1976D2", "font-size: 20px;") +
           button_rule("row_copy", "#00A3FF", "#0090E0", "font-size: 18px;") +
           button_rule("row_delete", "#dc3545", "#c82333", "font-size: 18px;");
}

// A row button has a fixed size; answering the size hint without measuring
// its emoji spares a glyph load per button and fill.
class ActionButton : public QPushButton {
public:
    static constexpr int SIDE = 42;
    ActionButton(const QString& text, QWidget* parent) : QPushButton(text, parent) {
        setFixedSize(SIDE, SIDE);
        // No icon, but an explicit size keeps every option query off the
        // style sheet engine.
        setIconSize(QSize(16, 16));
    }
    QSize sizeHint() const override { return {SIDE, SIDE}; }
    QSize minimumSizeHint() const override { return {SIDE, SIDE}; }
};

// Holds off the deletion of a pressed button's actions widget while its
// command runs. The command's reload hands the widget to deleteLater, and a
// message box opened afterwards runs an event loop of its own, which would
// carry out that deletion under the running click handler when the click
// came without an enclosing event loop (synthesised input, direct calls).
class PressedRowGuard : public QObject {
public:
    explicit PressedRowGuard(QWidget* widget) : widget_(widget) {
        if (widget_) widget_->installEventFilter(this);
    }
    ~PressedRowGuard() override {
        if (!widget_) return;
        widget_->removeEventFilter(this);
        if (deletion_held_) widget_->deleteLater();
    }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::DeferredDelete) return false;
        deletion_held_ = true;
        return true;
    }

private:
    QPointer<QWidget> widget_;
    bool deletion_held_ = false;
};

}  // namespace

HistoryWindow::HistoryWindow(HistoryManager* store, QWidget* parent)
    : BaseDialog(parent), history_manager(store), parent_window(parent) {
    setWindowTitle(QStringLiteral("📜 Вся история расчётов"));
    setMinimumSize(1400, 700);
    setup_ui();
    load_history();
}

void HistoryWindow::setup_ui() {
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(10);

    auto* title = new QLabel(QStringLiteral("📜 ПОЛНАЯ ИСТОРИЯ РАСЧЁТОВ"), this);
    title->setAlignment(Qt::AlignCenter);
    title->setStyleSheet(QStringLiteral(
        "font-size: 18px; font-weight: bold; color: #1a2a3a; background-color: #e8f0fe;"
        " padding: 10px; border-radius: 5px; border: 1px solid #1976D2;"));
    layout->addWidget(title);

    stats_label = new QLabel(this);
    stats_label->setAlignment(Qt::AlignCenter);
    stats_label->setStyleSheet(QStringLiteral("color: #666; padding: 5px; font-size: 10pt;"));
    layout->addWidget(stats_label);

    // Parentless until styled: a table that already sits under a window with
    // a style sheet (the main window) ignores the header rules of its own.
    history_table = new QTableWidget;
    history_table->setColumnCount(COLUMN_COUNT);
    history_table->setHorizontalHeaderLabels(
        {QStringLiteral("Дата"), QStringLiteral("Модуль"), QStringLiteral("Описание"),
         QStringLiteral("Результат"), QStringLiteral("В избранном"), QStringLiteral("Действия")});
    const int widths[COLUMN_COUNT] = {150, 180, 400, 150, 120, 350};
    for (int c = 0; c < COLUMN_COUNT; ++c) history_table->setColumnWidth(c, widths[c]);
    history_table->horizontalHeader()->setStretchLastSection(false);
    history_table->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    history_table->setAlternatingRowColors(true);
    history_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    history_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    history_table->verticalHeader()->setVisible(false);
    history_table->verticalHeader()->setDefaultSectionSize(65);
    // Tab leaves the table for the row buttons (in row order, see
    // load_history); Enter on a row opens it.
    history_table->setTabKeyNavigation(false);
    history_table->installEventFilter(this);
    history_table->setStyleSheet(
        QStringLiteral(
            "QTableWidget { font-size: 10pt; gridline-color: #c0c0c0; border: 1px solid #c0c0c0;"
            " border-radius: 5px; }"
            "QTableWidget::item { padding: 8px; }"
            "QHeaderView::section { background-color: #e0e0e0; padding: 8px; font-size: 10pt;"
            " font-weight: bold; border: 1px solid #c0c0c0; }") +
        action_button_rules());
    layout->addWidget(history_table);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();

    refresh_btn = new QPushButton(QStringLiteral("🔄 Обновить"), this);
    refresh_btn->setMinimumHeight(35);
    refresh_btn->setMinimumWidth(120);
    connect(refresh_btn, &QPushButton::clicked, this, &HistoryWindow::load_history);
    buttons->addWidget(refresh_btn);

    export_btn = new QPushButton(QStringLiteral("📊 Экспорт в Excel"), this);
    export_btn->setMinimumHeight(35);
    export_btn->setMinimumWidth(150);
    connect(export_btn, &QPushButton::clicked, this, &HistoryWindow::export_to_excel);
    if (!tronvel::EXCEL_AVAILABLE) {
        export_btn->setEnabled(false);
        export_btn->setToolTip(QStringLiteral("Установите ") +
                               tronvel::settings::spreadsheet_library() + QStringLiteral(": ") +
                               tronvel::settings::spreadsheet_install_command());
    }
    buttons->addWidget(export_btn);

    close_btn = new QPushButton(QStringLiteral("Закрыть"), this);
    close_btn->setMinimumHeight(35);
    close_btn->setMinimumWidth(120);
    connect(close_btn, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(close_btn);

    layout->addLayout(buttons);

    // A row button that takes the focus makes its row the current one, so
    // that the user sees which record it acts on.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (!now || !now->parentWidget()) return;
        const QVariant row = now->parentWidget()->property(ROW_PROPERTY);
        if (row.isValid() && history_table->cellWidget(row.toInt(), ACTIONS) == now->parentWidget())
            history_table->setCurrentCell(row.toInt(), DATE);
    });
}

bool HistoryWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == history_table && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Kept from the dialog, which would press its default button.
            open_row(history_table->currentRow());
            return true;
        }
    }
    return BaseDialog::eventFilter(watched, event);
}

void HistoryWindow::open_row(int row) {
    if (row < 0) return;
    QWidget* actions = history_table->cellWidget(row, ACTIONS);
    if (!actions) return;  // a row that is not a record
    if (auto* open = actions->findChild<QPushButton*>(QStringLiteral("row_open"))) open->click();
}

void HistoryWindow::load_history() {
    const tronvel::RecordList& history = history_manager->get_all_history();
    const tronvel::RecordList& favorites = history_manager->get_favorites();

    std::vector<tronvel::Json> favorite_ids;
    favorite_ids.reserve(favorites.size());
    for (const tronvel::Record& f : favorites)
        if (f && f->is_object()) favorite_ids.push_back(id_of(*f));

    stats_label->setText(QStringLiteral("📊 Всего записей: ") + QString::number(history.size()) +
                         QStringLiteral(" | ⭐ В избранном: ") + QString::number(favorites.size()));

    // Rows are refilled in place; setting a cell widget hands the old one to
    // deleteLater (see PressedRowGuard for the button being handled).
    history_table->setRowCount(static_cast<int>(history.size()));
    for (int row = 0; row < static_cast<int>(history.size()); ++row) {
        const tronvel::Record& record = history[row];
        if (!record || !record->is_object()) {
            // Blank, so that a row never shows another record left over from
            // an earlier fill.
            for (int c = DATE; c <= FAVORITE; ++c) delete history_table->takeItem(row, c);
            history_table->removeCellWidget(row, ACTIONS);
            continue;
        }
        const tronvel::Json& r = *record;
        const tronvel::Json id = id_of(r);
        const bool favorite = std::any_of(
            favorite_ids.begin(), favorite_ids.end(),
            [&](const tronvel::Json& f) { return tronvel::json_io::values_equal(f, id); });

        auto put = [&](int column, const QString& text, bool centred) {
            auto* item = new QTableWidgetItem(text);
            if (centred) item->setTextAlignment(Qt::AlignCenter);
            history_table->setItem(row, column, item);
            return item;
        };
        put(DATE, tronvel::shown_field(r, "date"), true);
        put(MODULE, tronvel::shown_field(r, "module"), true);
        const QString description = tronvel::shown_field(r, "description");
        // Rich text, so that a long description wraps in its tooltip.
        put(DESCRIPTION, description, false)
            ->setToolTip(description.isEmpty()
                             ? QString()
                             : Qt::convertFromPlainText(description, Qt::WhiteSpaceNormal));
        put(RESULT, tronvel::shown_field(r, "result"), true);
        QTableWidgetItem* mark =
            put(FAVORITE, favorite ? QStringLiteral("⭐ Да") : QStringLiteral("○ Нет"), true);
        if (favorite) mark->setForeground(QBrush(QColor(QStringLiteral("#FFA000"))));

        QWidget* actions = make_actions_widget(record, favorite);
        actions->setProperty(ROW_PROPERTY, row);
        history_table->setCellWidget(row, ACTIONS, actions);
    }

    // Focus order: the table, the row buttons row by row, the button row.
    QWidget* previous = history_table;
    for (int row = 0; row < history_table->rowCount(); ++row) {
        QWidget* actions = history_table->cellWidget(row, ACTIONS);
        if (!actions) continue;
        for (QPushButton* button :
             actions->findChildren<QPushButton*>(QString(), Qt::FindDirectChildrenOnly)) {
            setTabOrder(previous, button);
            previous = button;
        }
    }
    setTabOrder(previous, refresh_btn);
    setTabOrder(refresh_btn, export_btn);
    setTabOrder(export_btn, close_btn);
}

QWidget* HistoryWindow::make_actions_widget(const tronvel::Record& calculation, bool favorite) {
    auto* widget = new QWidget;
    auto* layout = new QHBoxLayout(widget);
    layout->setContentsMargins(5, 5, 5, 5);
    layout->setSpacing(15);

    using Command = void (HistoryWindow::*)(const tronvel::Record&);
    auto add = [&](const QString& text, const QString& tip, const char* name, Command command) {
        auto* button = new ActionButton(text, widget);
        button->setObjectName(QLatin1String(name));
        button->setToolTip(tip);
        // The button holds its own share of the record: the command may
        // reload the table, and the row it came from is rebuilt.
        connect(button, &QPushButton::clicked, this, [this, widget, calculation, command] {
            const tronvel::Record record = calculation;
            PressedRowGuard guard(widget);
            (this->*command)(record);
        });
        layout->addWidget(button);
    };

    add(QStringLiteral("📂"), QStringLiteral("Открыть этот расчёт"), "row_open",
        &HistoryWindow::open_calculation);
    if (favorite)
        add(QStringLiteral("★"), QStringLiteral("Удалить из избранного"), "row_unfavorite",
            &HistoryWindow::remove_from_favorites);
    else
        add(QStringLiteral("☆"), QStringLiteral("Добавить в избранное"), "row_favorite",
            &HistoryWindow::add_to_favorites);
    add(QStringLiteral("📋"), QStringLiteral("Копировать в Max (для заказчика)"), "row_copy",
        &HistoryWindow::copy_to_max);
    add(QStringLiteral("🗑️"), QStringLiteral("Удалить из истории"), "row_delete",
        &HistoryWindow::delete_from_history);
    layout->addStretch();
    return widget;
}

void HistoryWindow::refresh_parent_favorites() {
    tronvel::refresh_favorites(parent_window);
}

void HistoryWindow::open_calculation(const tronvel::Record& calculation) {
    // Closed first: the receivers bring the module's window forward.
    accept();
    emit calculation_selected(calculation);
}

void HistoryWindow::add_to_favorites(const tronvel::Record& calculation) {
    if (!calculation || !history_manager->add_to_favorites(calculation)) return;
    load_history();
    refresh_parent_favorites();
    QMessageBox::information(this, QStringLiteral("Готово"),
                             QStringLiteral("✅ Добавлено в избранное"));
}

void HistoryWindow::remove_from_favorites(const tronvel::Record& calculation) {
    if (!calculation) return;
    const std::string id = tronvel::removable_id(*calculation);
    if (id.empty()) return;
    history_manager->remove_from_favorites(id);
    load_history();
    refresh_parent_favorites();
}

void HistoryWindow::delete_from_history(const tronvel::Record& calculation) {
    if (!calculation) return;
    const std::string id = tronvel::removable_id(*calculation);
    if (id.empty()) return;
    const auto answer = QMessageBox::question(this, QStringLiteral("Подтверждение"),
                                              QStringLiteral("Удалить эту запись из истории?"),
                                              QMessageBox::Yes | QMessageBox::No);
    if (answer != QMessageBox::Yes) return;
    history_manager->remove_from_favorites(id);
    history_manager->remove_from_history(id);
    load_history();
    refresh_parent_favorites();
}

void HistoryWindow::copy_to_max(const tronvel::Record& calculation) {
    if (calculation) tronvel::copy_to_max(*calculation, this);
}

void HistoryWindow::export_to_excel() {
    tronvel::run_export_command(history_manager, this);
}
