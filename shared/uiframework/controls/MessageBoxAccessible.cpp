#include "uiframework/controls/MessageBoxAccessible.h"

#include "uiframework/controls/WidgetAccessible.h"

#include <QLabel>
#include <QMessageBox>

namespace MFCUtil {

namespace {

class MessageBoxAccessible : public CWidgetAccessible {
public:
    explicit MessageBoxAccessible(QMessageBox* box) : CWidgetAccessible(box, QAccessible::AlertMessage) {}

    QString text(QAccessible::Text kind) const override
    {
        switch (kind) {
        case QAccessible::Name: {
            // The caption, as Qt's own box reads; a box without one by its text.
            const QString name = CWidgetAccessible::text(kind);
            return name.isEmpty() ? Text() : name;
        }
        case QAccessible::Value:
            return Text();
        case QAccessible::Help:
            return Box().informativeText();
        default:
            return CWidgetAccessible::text(kind);
        }
    }

private:
    const QMessageBox& Box() const { return *static_cast<const QMessageBox*>(widget()); }
    // The text as the reader reads the label that shows it.
    QString Text() const
    {
        if (QLabel* label = MessageBoxTextLabel(Box()))
            if (QAccessibleInterface* node = QAccessible::queryAccessibleInterface(label))
                return node->text(QAccessible::Name);
        return Box().text();
    }
};

QAccessibleInterface* MessageBoxFactory(const QString& className, QObject* object)
{
    auto* box = qobject_cast<QMessageBox*>(object);
    return box && className == QLatin1String("QMessageBox") ? new MessageBoxAccessible(box) : nullptr;
}

}  // namespace

QLabel* MessageBoxTextLabel(const QMessageBox& box)
{
    return box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
}

void InstallMessageBoxAccessibility()
{
    // Installed again for each application: an application that ends takes
    // every factory with it. A factory already installed is not added twice.
    QAccessible::installFactory(MessageBoxFactory);
}

}  // namespace MFCUtil
