#pragma once

// "Connection Properties": what is known about one connector, or about the two
// ends of a line of the diagram, one label and value a row.

#include "foundation/String.h"
#include "uiframework/dialogs/DialogBase.h"

#include <utility>
#include <vector>

class CConnection;
class QTreeWidget;

class CConnectionPropertiesDialog : public MFCUtil::CDialogBase {
    Q_OBJECT
public:
    enum : int { IDD = 488, IDC_PROPERTIES = 2238 };

    using Row = std::pair<Util::String, Util::String>;

    // otherEnd: the connector at the other end of a clicked line, or null.
    CConnectionPropertiesDialog(CConnection* connection, CConnection* otherEnd, QWidget* parent);

    bool OnInitDialog() override;

    // The rows the dialog shows, label and value, in order.
    static std::vector<Row> DescribeConnection(const CConnection& connection, const CConnection* otherEnd);

    QTreeWidget* GetList() const { return list; }

private:
    CConnection* connection;
    CConnection* otherEnd;
    QTreeWidget* list;
};
