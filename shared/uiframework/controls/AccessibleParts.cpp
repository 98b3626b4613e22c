#include "uiframework/controls/AccessibleParts.h"

#include <QTimer>

namespace MFCUtil {

namespace {

void DeleteParts(std::vector<QAccessible::Id>& ids)
{
    for (QAccessible::Id id : ids)
        QAccessible::deleteAccessibleInterface(id);
    ids.clear();
}

}  // namespace

CReleasedParts::~CReleasedParts()
{
    if (ids)
        DeleteParts(*ids);
}

void CReleasedParts::Add(QAccessible::Id id)
{
    if (!ids)
        ids = std::make_shared<std::vector<QAccessible::Id>>();
    ids->push_back(id);
    if (ids->size() > 1)
        return;
    // The owner may go first: it then takes the rest with it.
    QTimer::singleShot(0, [waiting = std::weak_ptr<std::vector<QAccessible::Id>>(ids)] {
        if (const auto left = waiting.lock())
            DeleteParts(*left);
    });
}

}  // namespace MFCUtil
