/*
 * Turns one connector, or the two ends of a line, into label and value rows and shows them in a
 * two-column list sized to fit. DescribeConnection does the model reading and touches no widget,
 * so the rows can be had without a dialog. OnInitDialog puts them into the list and then measures
 * it, so filling has to come before sizing. The values are copied as text, and a later change of
 * the connector does not reach the open list.
 */
#include "ui/productspage/connections/ConnectionPropertiesDialog.h"

#include "model/products/Product.h"
#include "model/system/Connection.h"
#include "model/system/Speaker.h"
#include "model/system/SpeakerPositions.h"
#include "ui/productspage/connections/ConnectorDialogParts.h"
#include "uiframework/core/StandardIds.h"
#include "uiframework/core/Text.h"
#include "uiframework/core/WindowUtil.h"

#include <algorithm>

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

using Row = CConnectionPropertiesDialog::Row;

// The centre and side positions tell a full-range channel from its subwoofer.
bool NamesSubwooferPart(int position)
{
    return position == 0 || position == 2 || position == 4 || position == 6;
}

// The loudspeaker positions an output of a product feeds, from its channel mask.
Util::String FedPositions(std::uint64_t mask)
{
    Util::String text;
    for (int position = 0; position < kPositionCount; ++position) {
        // Bit p of the mask is the main channel of position p, and bit SubwooferShift + p its
        // subwoofer. With only bits 0 and 1 set, the text is the code of position 0 with "[not
        // sub]", a comma, and the plain code of position 1.
        const bool main = (mask >> position & 1) != 0;
        const bool sub = (mask >> (ConnectorFlag::SubwooferShift + position) & 1) != 0;
        if (!main && !sub)
            continue;
        if (!text.empty())
            text += ", ";
        text += SpeakerPositionCodes[position];
        // The suffix appears when just one of the two parts is fed; with both fed the bare code
        // stands for the whole position.
        if (NamesSubwooferPart(position) && main != sub)
            text += sub ? "[sub]" : "[not sub]";
    }
    return text;
}

Util::String OutputsText(const CConnection& connection)
{
    // The channel mask answers for a connector without a product and for products other than
    // loudspeakers. A loudspeaker's output is described by the position of its partner instead,
    // and only while it is connected. Empty text makes the caller leave the row out.
    const CProduct* product = connection.GetProduct();
    if (!product || !product->IsSpeaker())
        return FedPositions(connection.GetChannelMask());
    const auto* speaker = dynamic_cast<const CSpeaker*>(product);
    const CSpeaker* partner = speaker ? speaker->GetPartner() : nullptr;
    if (!partner || !connection.IsConnected())
        return {};
    const int position = partner->GetPosition();
    // A partner whose position lies outside the table gives empty text instead of an index past
    // its end.
    return position >= 0 && position < kPositionCount ? Util::String(SpeakerPositionCodes[position]) : Util::String();
}

}  // namespace

CConnectionPropertiesDialog::CConnectionPropertiesDialog(CConnection* connection, CConnection* otherEnd,
                                                         QWidget* parent)
    : CDialogBase(IDD, parent), connection(connection), otherEnd(otherEnd), list(new QTreeWidget(this))
{
    // This title serves until OnInitDialog sets one with the connector's name in it.
    setWindowTitle(QStringLiteral("Connection Properties"));
    auto* caption = new QLabel(QStringLiteral("Properties of connection:"), this);
    caption->setBuddy(list);
    MFCUtil::SetControlId(list, IDC_PROPERTIES);
    list->setColumnCount(2);
    list->setHeaderLabels({QString(), QString()});
    list->setHeaderHidden(true);
    list->setRootIsDecorated(false);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setAllColumnsShowFocus(true);
    list->setWordWrap(false);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    MFCUtil::SetControlId(close, MFCUtil::IDOK);
    close->setDefault(true);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(caption);
    layout->addWidget(list, 1);
    layout->addWidget(close, 0, Qt::AlignRight);
}

std::vector<Row> CConnectionPropertiesDialog::DescribeConnection(const CConnection& connection,
                                                                const CConnection* otherEnd)
{
    std::vector<Row> rows;
    const CProduct* product = connection.GetProduct();
    const std::uint32_t kind = connection.GetKind();
    const bool multichannel = connection.IsActive();

    Util::String type = multichannel ? "Multichannel " : "";
    type += CConnectionType::KindName(kind);
    // The suffix marks a connector that has the group flag but is not active as multichannel, so
    // the prefix and the suffix never appear together.
    if (connection.HasFlags(ConnectorFlag::MultichannelGroup) && !multichannel)
        type += " [Multichannel-capable]";
    rows.emplace_back("Type:", type);

    // Location belongs to a single connector; a connected line gets the From and To rows further
    // down instead.
    if (!otherEnd)
        rows.emplace_back("Location:", Util::String::Format("%s [%s]", product ? product->GetDescription().c_str() : "",
                                                            connection.GetName().c_str()));
    if (product && product->HasTypeFlag(TypeFlags::CardSlots)) {
        ConnectorCard card;
        // The question marks show that the product has card slots but no card was found for this
        // connector.
        rows.emplace_back("Card:", product->FindCardOfConnection(connection, card) ? card.name : Util::String("???"));
    }
    if (connection.IsConnected()) {
        if (otherEnd) {
            const CProduct* far = otherEnd->GetProduct();
            // The lead is of interest when a loudspeaker stands at either end. Both products can
            // be null, so each is tested before use.
            if ((product && product->IsSpeaker()) || (far && far->IsSpeaker()))
                rows.emplace_back("Lead:", connection.GetLeadType());
            rows.emplace_back("From:", connection.GetPeerNames());
            rows.emplace_back("To:", otherEnd->GetPeerNames());
        } else {
            rows.emplace_back("Connected to:", connection.GetPeerNames());
        }
    }
    // Only audio outputs feed positions, and an empty result adds no row.
    if (connection.IsOutput() && (kind & ConnectionKind::AudioMask) != 0)
        if (const Util::String outputs = OutputsText(connection); !outputs.empty())
            rows.emplace_back("Outputs:", outputs);
    // A connector with neither a channel mask nor the amplified kind gets no channel count.
    if (connection.GetChannelMask() != 0 || kind == ConnectionKind::Amplified)
        rows.emplace_back("Channels:", connection.IsSpeakerFeed() ? "1" : "2");
    return rows;
}

bool CConnectionPropertiesDialog::OnInitDialog()
{
    CDialogBase::OnInitDialog();
    setWindowTitle(PlainWindowTitle(connection->GetName() + " Connection Properties"));
    list->clear();
    for (const auto& [label, value] : DescribeConnection(*connection, otherEnd))
        new QTreeWidgetItem(list, {MFCUtil::ToQString(label), MFCUtil::ToQString(value)});
    // The list shows every row whole, with a little room below them.
    list->header()->setStretchLastSection(false);
    // With stretching off, each section takes the width of its contents, so the sum is what the
    // text needs plus four dialog units. A stretched last section would report the width it fills
    // instead.
    int textWidth = MFCUtil::DialogUnitsToPixelsX(4);
    for (int column = 0; column < list->columnCount(); ++column) {
        list->resizeColumnToContents(column);
        textWidth += list->header()->sectionSize(column);
    }
    list->header()->setStretchLastSection(true);
    const int rowHeight = std::max(list->sizeHintForRow(0), fontMetrics().height());
    // Room is kept for at least three rows, and one more is added: two rows give a height of four,
    // six rows a height of seven.
    const int rows = std::max(list->topLevelItemCount(), 3) + 1;
    // The width is only a minimum and may grow with the dialog, while the height is fixed to the
    // row count.
    list->setMinimumWidth(std::max(textWidth + 2 * list->frameWidth(), MFCUtil::DialogUnitsToPixelsX(160)));
    list->setFixedHeight(rows * rowHeight + 2 * list->frameWidth());
    adjustSize();
    if (QWidget* close = MFCUtil::GetDlgItem(this, MFCUtil::IDOK))
        close->setFocus();
    // As in MFC, false says that the focus has been set here, so it stays on Close.
    return false;
}

#include "moc_ConnectionPropertiesDialog.cpp"
