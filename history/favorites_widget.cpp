#include "history/favorites_widget.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QListWidgetItem>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "history/copy_command.h"
#include "history/history_window.h"
#include "store/history_manager.h"

namespace {

// The record stored with a list item, null for none.
tronvel::Record record_of(const QListWidgetItem* item) {
    return item ? item->data(Qt::UserRole).value<tronvel::Record>() : tronvel::Record();
}

bool is_map(const tronvel::Record& record) {
    return record && record->is_object();
}

QString line_of(const tronvel::Json& r) {
    return QStringLiteral("⭐ [") + tronvel::shown_field(r, "date", QStringLiteral("нет даты")) +
           QStringLiteral("] ") +
           tronvel::shown_field(r, "module", QStringLiteral("Неизвестный модуль")) +
           QStringLiteral(": ") + tronvel::shown_field(r, "description");
}

// A favourite's line, made when the view first asks for it: a long list
// costs at start-up only what is in sight. The whole line is the tooltip,
// for lines cut off at the panel's edge.
class FavoriteItem : public QListWidgetItem {
public:
    explicit FavoriteItem(tronvel::Record record) : record_(std::move(record)) {}

    QVariant data(int role) const override {
        switch (role) {
            case Qt::DisplayRole:
            case Qt::ToolTipRole:
                if (line_.isNull()) line_ = line_of(*record_);
                return line_;
            case Qt::UserRole:
                return QVariant::fromValue(record_);
            default:
                return QListWidgetItem::data(role);
        }
    }

private:
    tronvel::Record record_;
    mutable QString line_;
};

}  // namespace

FavoritesWidget::FavoritesWidget(HistoryManager* store, QWidget* host)
    : QWidget(host), history_manager(store), main_window(host) {
    setup_ui();
    refresh();
}

void FavoritesWidget::setup_ui() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);

    auto* title = new QLabel(QStringLiteral("⭐ ИЗБРАННЫЕ РАСЧЁТЫ"), this);
    title->setAlignment(Qt::AlignCenter);
    title->setStyleSheet(QStringLiteral(
        "font-size: 16px; font-weight: bold; color: #1a2a3a; background-color: #fff3cd;"
        " padding: 10px; border-radius: 5px; border: 1px solid #FFA000;"));
    layout->addWidget(title);

    favorites_list = new QListWidget(this);
    favorites_list->setStyleSheet(QStringLiteral(
        "QListWidget { font-size: 10pt; border: 1px solid #c0c0c0; border-radius: 5px;"
        " outline: none; min-height: 200px; }"
        "QListWidget::item { padding: 10px; border-bottom: 1px solid #e0e0e0; }"
        "QListWidget::item:hover { background-color: #e8f0fe; }"
        "QListWidget::item:selected { background-color: #1976D2; color: white; }"
        // Keyboard users must see where they are: the frame turns blue, same width.
        "QListWidget:focus { border: 1px solid #1976D2; }"));
    // Every line is one line of the same font: the view measures the first
    // row only, and lays out and paints just the rows in sight. With a colour
    // emoji font each measured row decodes its emoji anew, so measuring all of
    // a long list would cost the start-up seconds.
    favorites_list->setUniformItemSizes(true);
    connect(favorites_list, &QListWidget::itemDoubleClicked, this,
            &FavoritesWidget::on_item_double_clicked);
    // Enter opens the current favourite as a double-click does. Not through
    // itemActivated: some styles activate on a single click, and a double
    // click would then open twice.
    favorites_list->installEventFilter(this);
    layout->addWidget(favorites_list);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto add = [&](const QString& text, int min_width, void (FavoritesWidget::*slot)()) {
        auto* button = new QPushButton(text, this);
        button->setMinimumHeight(30);
        button->setMinimumWidth(min_width);
        connect(button, &QPushButton::clicked, this, slot);
        buttons->addWidget(button);
        return button;
    };
    show_history_btn =
        add(QStringLiteral("📜 Вся история"), 120, &FavoritesWidget::show_full_history);
    copy_btn = add(QStringLiteral("📋 Копировать в Max"), 140, &FavoritesWidget::copy_to_max);
    delete_btn = add(QStringLiteral("❌ Удалить"), 100, &FavoritesWidget::remove_from_favorites);
    layout->addLayout(buttons);
    // A focused button gets a blue frame; the padding gives back the extra
    // border pixel so that the text does not move (the main window's button
    // rule has a 1px border and 5px 10px padding).
    setStyleSheet(
        QStringLiteral("QPushButton:focus { border: 2px solid #1976D2; padding: 4px 9px; }"));
}

bool FavoritesWidget::eventFilter(QObject* watched, QEvent* event) {
    if (watched == favorites_list && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && favorites_list->currentItem()) {
            on_item_double_clicked(favorites_list->currentItem());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void FavoritesWidget::refresh() {
    favorites_list->clear();
    {
        // The view hears of the rows once, by the reset below, not row by row:
        // half the cost of a long list. The reset also leaves no item current.
        const QSignalBlocker quiet(favorites_list->model());
        for (const tronvel::Record& record : history_manager->get_favorites())
            if (is_map(record)) favorites_list->addItem(new FavoriteItem(record));
    }
    favorites_list->reset();
}

void FavoritesWidget::on_item_double_clicked(QListWidgetItem* item) {
    const tronvel::Record record = record_of(item);
    if (is_map(record)) emit calculation_selected(record);
}

void FavoritesWidget::copy_to_max() {
    QListWidgetItem* item = favorites_list->currentItem();
    if (!item) {
        QMessageBox::information(this, QStringLiteral("Инфо"),
                                 QStringLiteral("Выберите расчёт из списка"));
        return;
    }
    const tronvel::Record record = record_of(item);
    if (is_map(record)) tronvel::copy_to_max(*record, this);
}

void FavoritesWidget::show_full_history() {
    HistoryWindow dialog(history_manager, main_window);
    connect(&dialog, &HistoryWindow::calculation_selected, this,
            &FavoritesWidget::calculation_selected);
    dialog.exec();
    refresh();
}

void FavoritesWidget::remove_from_favorites() {
    const tronvel::Record record = record_of(favorites_list->currentItem());
    if (!is_map(record)) return;
    const std::string id = tronvel::removable_id(*record);
    if (id.empty()) {
        QMessageBox::warning(this, QStringLiteral("Ошибка"),
                             QStringLiteral("У этой записи нет идентификатора"));
        return;
    }
    const auto answer = QMessageBox::question(this, QStringLiteral("Подтверждение"),
                                              QStringLiteral("Удалить расчёт из избранного?"),
                                              QMessageBox::Yes | QMessageBox::No);
    if (answer != QMessageBox::Yes) return;
    history_manager->remove_from_favorites(id);
    refresh();
}
