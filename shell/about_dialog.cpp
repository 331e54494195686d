/*
 * Builds the "about" dialog: a fixed-size window with an icon, the program's title and version, a
 * scrollable HTML page and one closing button. The constructor sets the title and size, then
 * setup_ui() creates the widgets from top to bottom. The page's text starts as ABOUT_TEMPLATE,
 * goes through document() to tronvel::document_page(), and ends in the text browser. The version
 * is written both in the template and in setup_ui(), so the two must be changed together.
 */
#include "shell/about_dialog.h"

#include <QDialogButtonBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

#include "shell/document_page.h"
#include "widgets/button_style.h"
#include "widgets/icon.h"

namespace {

// A raw string, so quotes and line breaks stand unescaped; the text ends at the first closing
// parenthesis followed by html and a quote. The names in double braces are still unfilled here.
const char* const ABOUT_TEMPLATE = R"html(<table width="100%">
<tr>
<td width="50%" style="vertical-align: top;">
<b>👨💻 Разработчик:</b><br>{{DEVELOPER}}<br><br>
<b>🌐 Сайт:</b><br><a href="{{SITE_URL}}">{{SITE}}</a><br><br>
<b>📱 Группа ВК:</b><br><a href="{{COMMUNITY_URL}}">{{COMMUNITY}}</a>
</td>
<td style="vertical-align: top;">
<b>💳 Поддержка:</b><br>{{SUPPORT}}</td>
</tr>
</table>
<hr>
<p align="center"><b>📦 Сборник калькуляторов для автоперевозок</b></p>
<p align="center">Архитектура: ядро + модули</p>
<div style="background-color: #e8f0fe; padding: 10px; border-radius: 5px; margin: 10px 0;">
<p align="center" style="margin: 0;">🚛 Вельтран • 📦 Мерилан • 🛣️ Тарисвел<br>⛽ Дизорат • 📊 Ордиум • 🎮 Флотиса • 🎲 Картуна</p></div>
<hr>
<p><b>🆕 Новое в версии 0.3.0:</b></p>
<ul>
<li>✅ Полностью переработана логика Вельтран</li>
<li>✅ Исправлен расчет тонно-километров</li>
<li>✅ Добавлено сравнение двух вариантов зарплаты водителя</li>
<li>✅ Исправлен расчет суточных</li>
<li>✅ Добавлен экспорт в Excel из модуля</li>
<li>✅ Добавлены игры: Флотиса, Картуна</li>
<li>✅ Добавлен модуль Ордиум</li>
<li>✅ Обновлена подробная справка</li>
</ul>
<hr>
<p style="text-align: center; color: #666;">{{FOOTER}}</p>)html";

}  // namespace

AboutDialog::AboutDialog(QWidget* parent) : BaseDialog(parent) {
    setWindowTitle(QStringLiteral("ℹ️ О программе"));
    // The window can't grow with its content, so a page longer than the space left by the other
    // widgets scrolls inside the browser.
    setFixedSize(650, 550);
    setup_ui();
}

QString AboutDialog::developer_contact() {
    return QStringLiteral("Velkaro");
}

QString AboutDialog::support_contact() {
    return QStringLiteral("Вопросы и пожелания — в группе ВК или на сайте");
}

QString AboutDialog::document() {
    return tronvel::document_page(ABOUT_TEMPLATE);
}

void AboutDialog::setup_ui() {
    // Passing the dialog installs this as its layout, and a widget holds only one, so setup_ui()
    // must run once per dialog.
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(15);

    // The icon is painted at 64×64; asking for more does not enlarge it.
    icon_label = new QLabel(this);
    icon_label->setPixmap(create_icon().pixmap(100, 100));
    icon_label->setAlignment(Qt::AlignCenter);
    layout->addWidget(icon_label);

    title_label = new QLabel(QStringLiteral("🚛 Тронвел"), this);
    title_label->setAlignment(Qt::AlignCenter);
    title_label->setStyleSheet(
        QStringLiteral("font-size: 32px; font-weight: bold; color: #1a2a3a;"));
    layout->addWidget(title_label);

    version_label = new QLabel(QStringLiteral("Версия 0.3.0"), this);
    version_label->setAlignment(Qt::AlignCenter);
    version_label->setStyleSheet(QStringLiteral("font-size: 16px; color: #666;"));
    layout->addWidget(version_label);

    // Needs no member: the dialog is its parent and deletes it.
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    layout->addWidget(line);

    browser = new QTextBrowser(this);
    // Hands web links to the system's browser; without it a click would make this widget try to
    // open the address as its own page.
    browser->setOpenExternalLinks(true);
    browser->setStyleSheet(QStringLiteral(
        "QTextBrowser { background-color: #f9f9f9; border: 1px solid #c0c0c0; border-radius: 5px; "
        "padding: 15px; font-size: 11pt; line-height: 1.5; }"));
    browser->setHtml(document());
    layout->addWidget(browser);

    button_box = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(button_box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    QPushButton* ok = button_box->button(QDialogButtonBox::Ok);
    // Changes only the caption: the button keeps its accept role, so a click still emits
    // accepted() and closes the dialog through accept().
    ok->setText(QStringLiteral("Закрыть"));
    ok->setMinimumHeight(35);
    ok->setMinimumWidth(150);
    ok->setStyleSheet(tronvel::style::filled_button(
        QStringLiteral("QPushButton"), "#1976D2", "#1565C0",
        QStringLiteral(
            "border-radius: 5px; font-size: 11pt; font-weight: bold; padding: 8px 15px;")));
    layout->addWidget(button_box);
}
