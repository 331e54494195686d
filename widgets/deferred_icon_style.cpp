#include "widgets/deferred_icon_style.h"

#include <QApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPointer>
#include <QStyleFactory>
#include <QStyleOption>
#include <QWidget>
#include <memory>

namespace {

// Asks the style for the icon when anything about it is first wanted, and
// answers from that icon ever after. The copies of one icon share it.
class DeferredIconEngine : public QIconEngine {
public:
    struct Source {
        QPointer<const QStyle> style;
        QStyle::StandardPixmap which;
        QStyleOption option;
        bool with_option = false;
        QPointer<const QWidget> widget;
        QIcon icon;
        bool made = false;
    };

    explicit DeferredIconEngine(std::shared_ptr<Source> source) : source_(std::move(source)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        // What a pixmap engine does: QIcon::paint has placed the rect already.
        painter->drawPixmap(rect, pixmap(rect.size(), mode, state));
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return icon().pixmap(size, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return icon().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) const override {
        return icon().availableSizes(mode, state);
    }
    QString iconName() const override { return icon().name(); }
    QIconEngine* clone() const override { return new DeferredIconEngine(source_); }
    void virtual_hook(int id, void* data) override {
        switch (id) {
            case QIconEngine::IsNullHook:
                *static_cast<bool*>(data) = icon().isNull();
                break;
            default:
                QIconEngine::virtual_hook(id, data);
        }
    }

private:
    const QIcon& icon() const {
        if (!source_->made) {
            source_->made = true;
            if (source_->style)
                source_->icon = source_->style->standardIcon(
                    source_->which, source_->with_option ? &source_->option : nullptr,
                    source_->widget.data());
        }
        return source_->icon;
    }

    std::shared_ptr<Source> source_;
};

QStyle* copy_of_application_style() {
    const QStyle* current = QApplication::style();
    QStyle* copy = current ? QStyleFactory::create(current->objectName()) : nullptr;
    return copy;  // null: QProxyStyle takes the desktop's style
}

}  // namespace

DeferredIconStyle::DeferredIconStyle() : QProxyStyle(copy_of_application_style()) {}

QIcon DeferredIconStyle::standardIcon(StandardPixmap which, const QStyleOption* option,
                                      const QWidget* widget) const {
    // With a device pixel ratio the icon engine is asked for device sizes,
    // which a deferred icon could pass on only through QIcon's scaling.
    if (qApp->devicePixelRatio() > 1.0) return QProxyStyle::standardIcon(which, option, widget);
    // A plain option is kept whole in a copy; a derived one would be cut.
    if ((option && option->type != QStyleOption::SO_Default) ||
        (which != SP_ToolBarHorizontalExtensionButton &&
         which != SP_ToolBarVerticalExtensionButton))
        return QProxyStyle::standardIcon(which, option, widget);
    auto source = std::make_shared<DeferredIconEngine::Source>();
    source->style = baseStyle();
    source->which = which;
    if (option) {
        source->option = *option;
        source->with_option = true;
    }
    source->widget = widget;
    return QIcon(new DeferredIconEngine(std::move(source)));
}
