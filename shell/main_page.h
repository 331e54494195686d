#pragma once

// The main page: header, favourites panel, information frame, one card per
// discovered module and the footer. The pieces are free functions so that
// they can be built and checked without a main window.

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class QFrame;
class QGroupBox;
class QObject;
class QScrollArea;
class QWidget;

namespace tronvel::main_page {

// The known modules, in display order.
const QStringList& calculators_order();
const QStringList& games_order();

// A game card is amber; every other card is blue, whatever its menu category.
bool is_game(const QString& display_name);

// Known calculators in list order, then known games, then every other
// module in the order given.
QList<QObject*> display_order(const QList<QObject*>& discovered);

// The first white-space separated word; a name without any word is used
// whole.
QString icon_label_text(const QString& display_name);

// The fixed feature lines shown on a card.
QStringList feature_lines(const QString& display_name);

// The first module whose display name equals `display_name` exactly.
QObject* find_module(const QList<QObject*>& modules, const QString& display_name);

// Called when a card's launch button is clicked, with the card's own module
// (null once that object is gone) and the display name the card was built for.
using Launch = std::function<void(QObject* card_module, const QString& display_name)>;

QFrame* build_module_card(QObject* module, const Launch& launch, QWidget* parent = nullptr);

// The "available modules" group, with the cards in display order or the
// not-found label.
QGroupBox* build_modules_group(const QList<QObject*>& discovered, const Launch& launch,
                               QWidget* parent = nullptr);

// Builds the whole page into `container` (which must have no layout yet).
// `favorites` is placed between the header and the information frame when
// set. Returns the scroll area.
QScrollArea* build_main_page(QWidget* container, const QString& version, QWidget* favorites,
                             const QList<QObject*>& discovered, const Launch& launch);

// The same, with the favourites panel made by `make_favorites` (given its
// parent; null for none) in its place: a panel moved into the page after it
// was filled lays its whole list out again on the move.
using MakeWidget = std::function<QWidget*(QWidget* parent)>;
QScrollArea* build_main_page(QWidget* container, const QString& version,
                             const MakeWidget& make_favorites, const QList<QObject*>& discovered,
                             const Launch& launch);

}  // namespace tronvel::main_page
