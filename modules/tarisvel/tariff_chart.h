#pragma once

// Bars of the compared amounts, painted by hand: Qt Widgets is all the
// module needs, and a few bars do not call for a charting library.

#include <QColor>
#include <QString>
#include <QWidget>
#include <vector>

class TariffChart : public QWidget {
    Q_OBJECT

public:
    struct Bar {
        QString label;
        double amount = 0.0;
        QColor colour;
    };

    explicit TariffChart(QWidget* parent = nullptr);

    void set_bars(std::vector<Bar> bars);
    const std::vector<Bar>& bars() const { return bars_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<Bar> bars_;
};
