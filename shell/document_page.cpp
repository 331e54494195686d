/*
 * Builds the page anew on each call from a UTF-8 template and the current settings, with one
 * replacement pass over the text per mark.
 */
#include "shell/document_page.h"

#include <QRegularExpression>

#include "base/settings.h"
#include "shell/about_dialog.h"

namespace tronvel {

QString document_page(const char* html_template) {
    // The viewer would keep those breaks as stray blanks at the ends of blocks.
    static const QRegularExpression between_tags(QStringLiteral(">\\s*\\n\\s*<"));
    // A closing tag, a blank line and an opening tag end up side by side; a line break next to
    // plain text stays.
    QString page = QString::fromUtf8(html_template).replace(between_tags, QStringLiteral("><"));

    // Serves as both link target and link text; the escaping covers double quotes too, so it fits
    // inside an href.
    const QString community_url = settings::community_url().toHtmlEscaped();
    const std::pair<const char*, QString> marks[] = {
        {"{{LIBRARY}}", settings::spreadsheet_library().toHtmlEscaped()},
        {"{{INSTALL}}", settings::spreadsheet_install_command().toHtmlEscaped()},
        {"{{DEVELOPER}}", AboutDialog::developer_contact().toHtmlEscaped()},
        {"{{SUPPORT}}", AboutDialog::support_contact().toHtmlEscaped()},
        {"{{SITE_URL}}", settings::site_url().toHtmlEscaped()},
        {"{{SITE}}", settings::site_address().toHtmlEscaped()},
        {"{{COMMUNITY_URL}}", community_url},
        {"{{COMMUNITY}}", community_url},
        {"{{FOOTER}}", settings::maker_notice().toHtmlEscaped()},
    };
    // Each mark includes its closing braces, so {{SITE}} cannot match inside {{SITE_URL}}.
    for (const auto& [mark, value] : marks) page.replace(QLatin1String(mark), value);
    return page;
}

}  // namespace tronvel
