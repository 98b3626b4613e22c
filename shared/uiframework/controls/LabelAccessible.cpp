#include "uiframework/controls/LabelAccessible.h"

#include "uiframework/controls/WidgetAccessible.h"
#include "uiframework/core/Text.h"

#include <QAccessibleImageInterface>
#include <QLabel>
#include <QPicture>
#include <QTextDocument>

namespace MFCUtil {

namespace {

// A label: its text as its name (a picture's tip as its description), and
// the control it names as the one it labels.
class LabelAccessible : public CWidgetAccessible, public QAccessibleImageInterface {
public:
    explicit LabelAccessible(QLabel* label) : CWidgetAccessible(label, QAccessible::StaticText) {}

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::ImageInterface)
            return static_cast<QAccessibleImageInterface*>(this);
        return CWidgetAccessible::interface_cast(type);
    }
    QAccessible::Role role() const override
    {
        if (!Label().pixmap().isNull() || !Label().picture().isNull())
            return QAccessible::Graphic;
        return Label().movie() ? QAccessible::Animation : CWidgetAccessible::role();
    }
    QString text(QAccessible::Text kind) const override
    {
        QString text;
        if (kind == QAccessible::Name) {
            text = Label().accessibleName();
            if (text.isEmpty())
                text = Shown();
        }
        return text.isEmpty() ? CWidgetAccessible::text(kind) : text;
    }
    QList<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(QAccessible::Relation match) const override
    {
        auto related = CWidgetAccessible::relations(match);
        if (match & QAccessible::Labelled)
            if (QAccessibleInterface* named = QAccessible::queryAccessibleInterface(Label().buddy()))
                related.append({named, QAccessible::Labelled});
        return related;
    }

    QString imageDescription() const override { return Label().toolTip(); }
    QSize imageSize() const override { return Label().pixmap().size(); }
    QPoint imagePosition() const override
    {
        return Label().pixmap().isNull() ? QPoint() : Label().mapToGlobal(QPoint(0, 0));
    }

private:
    QLabel& Label() const { return *static_cast<QLabel*>(widget()); }
    // The text as the label shows it: rich text as plain, and the access
    // key's mark gone where it names a control.
    QString Shown() const
    {
        QString text = Label().text();
        if (Label().textFormat() == Qt::RichText ||
            (Label().textFormat() == Qt::AutoText && Qt::mightBeRichText(text))) {
            QTextDocument document;
            document.setHtml(text);
            text = document.toPlainText();
        }
        return Label().buddy() ? WithoutMnemonics(text) : text;
    }
};

// Met at the toolkit's own class in the class line: a label of the
// program's own with an interface of its own is met before.
QAccessibleInterface* LabelFactory(const QString& className, QObject* object)
{
    auto* label = qobject_cast<QLabel*>(object);
    return label && className == QLatin1String("QLabel") ? new LabelAccessible(label) : nullptr;
}

}  // namespace

void InstallLabelAccessibility()
{
    // Installed again for each application: an application that ends takes
    // every factory with it. A factory already installed is not added twice.
    QAccessible::installFactory(LabelFactory);
}

}  // namespace MFCUtil
