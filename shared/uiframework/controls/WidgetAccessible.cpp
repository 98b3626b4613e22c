#include "uiframework/controls/WidgetAccessible.h"

#include <QWidget>

#include <array>

namespace MFCUtil {

namespace {

// The toolkit's classes whose interface is a plain widget's, with the role
// each reads as. A class of the program's own with an interface of its own
// is met before, and so is every toolkit class with more to read.
struct PlainClass {
    const char* name;
    QAccessible::Role role;
};
constexpr std::array<PlainClass, 8> kPlainClasses{{
    {"QWidget", QAccessible::Client},
    {"QFrame", QAccessible::Border},
    {"QDialog", QAccessible::Dialog},
    {"QToolBar", QAccessible::ToolBar},
    {"QSizeGrip", QAccessible::Grip},
    {"QSplitter", QAccessible::Splitter},
    {"QSplitterHandle", QAccessible::Grip},
    {"QRubberBand", QAccessible::Border},
}};

QAccessibleInterface* PlainWidgetFactory(const QString& className, QObject* object)
{
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget)
        return nullptr;
    for (const PlainClass& plain : kPlainClasses)
        if (className == QLatin1String(plain.name))
            return new CWidgetAccessible(widget, plain.role,
                                         plain.role == QAccessible::ToolBar ? widget->windowTitle() : QString());
    return nullptr;
}

}  // namespace

void InstallWidgetAccessibility()
{
    // Installed again for each application: an application that ends takes
    // every factory with it. A factory already installed is not added twice.
    QAccessible::installFactory(PlainWidgetFactory);
}

}  // namespace MFCUtil
