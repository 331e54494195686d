/*
 * Puts the text built from one calculation record on the system clipboard, then tells the user to
 * paste it.
 */
#include "history/copy_command.h"

#include <QApplication>
#include <QClipboard>
#include <QMessageBox>

#include "store/customer_message.h"

namespace tronvel {

void copy_to_max(const Json& calculation, QWidget* parent) {
    if (!calculation.is_object()) return;
    QApplication::clipboard()->setText(build_customer_message(calculation));
    // Shown after setText, so the text is already there to paste while this modal box is still
    // open.
    QMessageBox::information(parent, QStringLiteral("Готово"),
                             QStringLiteral("✅ Сообщение скопировано в буфер обмена\n"
                                            "Откройте Max и вставьте (Ctrl+V)\n"
                                            "\n"
                                            "Отправляется самый дорогой вариант для заказчика."));
}

}  // namespace tronvel
