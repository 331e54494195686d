#pragma once

#include <QProxyStyle>

// The application's style, except that the icon of the menu bar's and the
// tool bar's extension button is read from its file only when it is first
// drawn or measured. Making that icon asks every image-format plug-in
// whether it reads the file, which loads them all, at every start, for a
// button that shows only when the bar overflows.
class DeferredIconStyle : public QProxyStyle {
    Q_OBJECT
public:
    // A fresh instance of the application's style as the base.
    DeferredIconStyle();

    QIcon standardIcon(StandardPixmap which, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;
};
