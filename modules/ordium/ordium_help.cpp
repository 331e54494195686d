/*
 * Builds the help dialog of the module: a scrolling rich-text page filled from HelpText::html()
 * with a Close button under it. Everything is set up in the constructor, and the dialog keeps no
 * state of its own afterwards.
 */
#include "ordium/ordium_help.h"

#include <tronvel/known_names.h>

#include <QDialogButtonBox>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

#include "ordium/help_text.h"

namespace ordium {

OrdiumHelp::OrdiumHelp(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QString::fromUtf8(tronvel::names::ordium) + QStringLiteral(" — справка"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // A dialog made without a parent skips this, since there is no window to take the icon from.
    if (parent) setWindowIcon(parent->window()->windowIcon());
    setObjectName(QStringLiteral("ordium_help"));
    resize(820, 760);

    auto* browser = new QTextBrowser(this);
    browser->setObjectName(QStringLiteral("help_browser"));
    // A clicked web link opens in the system's browser instead of replacing the help page inside
    // this window.
    browser->setOpenExternalLinks(true);
    browser->setStyleSheet(
        QStringLiteral("QTextBrowser { background-color: white; border: 1px solid #c0c0c0; "
                       "border-radius: 6px; padding: 12px; font-size: 10pt; }"));
    browser->setHtml(HelpText::html());

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setText(QStringLiteral("Закрыть"));
    // Close has the reject role in Qt, so the box emits rejected, not accepted, when it is
    // pressed.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    // The stretch of 1 gives the text the spare height; the button row keeps its own.
    layout->addWidget(browser, 1);
    layout->addWidget(buttons);
}

}  // namespace ordium
