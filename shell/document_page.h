#pragma once

#include <QString>

namespace tronvel {

// The help and about documents from their templates: the line breaks
// between tags, which only lay the source out, are dropped, and the
// {{...}} marks become the settings (site, community page, contacts,
// spreadsheet library, maker's notice), escaped as text so that no value
// can break the page.
QString document_page(const char* html_template);

}  // namespace tronvel
