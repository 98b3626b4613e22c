/*
 * Shows a product that holds cards as connector cells grouped by card, and runs the card commands
 * of its menu. CalcSize sorts the connectors into full-width, input and output groups and fills
 * labels; drawing, hit testing and anchors read only that result, so it has to run again when the
 * cards change. Building the menu stores the card under the pointer in currentCard, or the cards
 * offered by name in menuCards, and OnCommand acts on them afterwards. Two further commands,
 * offered in developer mode, write the settings image and the loudspeaker parameters to files.
 */
#include "ui/productspage/WndCardContainer.h"

#include "catalogues/Roles.h"
#include "model/items/ItemApplication.h"
#include "model/products/ModelDocument.h"
#include "model/products/ModelPrompt.h"
#include "model/products/ModelApplication.h"
#include "model/products/Product.h"
#include "model/products/SystemState.h"
#include "model/system/Card.h"
#include "model/system/CardContainer.h"
#include "model/system/CardInsertable.h"
#include "model/system/CardType.h"
#include "model/system/Connection.h"
#include "model/system/ConnectionType.h"
#include "foundation/Stream.h"
#include "platform/AtomicFile.h"
#include "ui/productspage/LooksBytes.h"
#include "ui/productspage/ProductCtrl.h"
#include "ui/productspage/ProductWindowDialogs.h"
#include "ui/productspage/SlavePatchBoxOffer.h"
#include "uiframework/app/Menus.h"
#include "uiframework/core/StandardIds.h"
#include "uiframework/core/Text.h"
#include "uiframework/dialogs/FileDialogBase.h"
#include "uiframework/dialogs/MessageBox.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QPainter>

#include <algorithm>
#include <cstdio>

namespace {

using MFCUtil::AppendMenuItem;
using MFCUtil::MF_GRAYED;
using MFCUtil::MF_STRING;

// A connector that is both input and output counts as an output, so no connector is counted by
// both this function and CountOutputs.
int CountInputsOnly(const CConnections& group)
{
    return static_cast<int>(
        std::count_if(group.begin(), group.end(), [](const CConnection* c) { return c->IsInput() && !c->IsOutput(); }));
}

int CountOutputs(const CConnections& group)
{
    return static_cast<int>(std::count_if(group.begin(), group.end(), [](const CConnection* c) { return c->IsOutput(); }));
}

}  // namespace

CWndCardContainer::CWndCardContainer(CProduct& product, CCardContainer& container, CProductCtrl& canvas)
    : CWndProduct(product, canvas), container(container)
{
}

// Null when the connector belongs to no card; CalcSize leaves such connectors out.
CCard* CWndCardContainer::CardOf(const CConnection* connection) const
{
    return container.FindCardOfConnection(connection);
}

// A group is ordered by the code of its first connector's card. Groups are never empty, because
// CalcSize does not store empty ones, so front() is valid.
bool CWndCardContainer::CompareGroups(const Group& a, const Group& b) const
{
    const Util::String first = CCard::GetCodeOf(CardOf(a.connectors.front()));
    const Util::String second = CCard::GetCodeOf(CardOf(b.connectors.front()));
    return first < second;
}

QSize CWndCardContainer::CalcSize()
{
    // The cards' groups give the window its size and title; the label cell is
    // the plain window's.
    CalcLabelSize();
    const int w = labelSize.width();
    const int h = labelSize.height();
    fullWidth.clear();
    inputs.clear();
    outputs.clear();
    labels.clear();

    // Cards in the product's order; adjacent cards of the two group-sharing
    // output types make one group.
    CConnections group;
    // The card of the connector added last, which may differ from the group's first card when
    // cards share a group.
    const CCard* groupCard = nullptr;
    // Files the collected connectors under one of the three lists and starts afresh. A single
    // two-way connector is enough to make a group full width. The rectangles stay empty until the
    // heights are known.
    auto finish = [&] {
        if (group.empty())
            return;
        const bool hasInput = std::any_of(group.begin(), group.end(), [](const CConnection* c) { return c->IsInput(); });
        const bool hasOutput = CountOutputs(group) > 0;
        if (hasInput && hasOutput)
            fullWidth.push_back({group, {}});
        else if (hasInput)
            inputs.push_back({group, {}});
        else if (hasOutput)
            outputs.push_back({group, {}});
        group.clear();
    };
    for (CConnection* c : product.GetConnections()) {
        const CCard* card = CardOf(c);
        // Skipped before groupCard changes, so a hidden connector between two of the same card
        // does not split the group.
        if (!card || !c->IsShownInDiagram())
            continue;
        // Example: cards A and B of sharing types followed by C of another type give the groups
        // A+B and C. Were C between them, there would be three groups, as only neighbours are
        // joined.
        const bool shared = groupCard && CardRoles::SharesDiagramGroup(groupCard->GetType()) &&
                            CardRoles::SharesDiagramGroup(card->GetType());
        if (card != groupCard && !shared)
            finish();
        group.push_back(c);
        groupCard = card;
    }
    // The loop closes a group only when the next one begins, so the last is still open here.
    finish();

    // Room for an input cell and an output cell with 8 pixels between, or more if the title needs
    // it: cells of 40 give 88, and a title of 120 makes it 120.
    int width = 2 * w + 8;
    width = std::max(width, CalcTitleSize(width).width());
    titleSize.setWidth(width);
    auto byCode = [this](const Group& a, const Group& b) { return CompareGroups(a, b); };
    // The stable sort leaves groups with equal codes in the product's order.
    std::stable_sort(fullWidth.begin(), fullWidth.end(), byCode);
    std::stable_sort(inputs.begin(), inputs.end(), byCode);
    std::stable_sort(outputs.begin(), outputs.end(), byCode);

    int shared = 0;
    // A full-width row holds an input at the left and an output at the right, so the larger count
    // decides: 3 outputs and 1 input take 3 rows, not 4. These rows count towards both columns.
    for (const Group& g : fullWidth)
        shared += std::max(CountOutputs(g.connectors), CountInputsOnly(g.connectors)) * h;
    int left = shared;
    int right = shared;
    for (const Group& g : inputs)
        left += static_cast<int>(g.connectors.size()) * h;
    for (const Group& g : outputs)
        right += static_cast<int>(g.connectors.size()) * h;
    // Example with h = 16 and a title 20 high: 3 shared rows, 2 inputs and 5 outputs give max(80,
    // 128) + 20 + 4 = 152.
    const int height = std::max(left, right) + titleSize.height() + 4;

    int y = titleSize.height() + 4;
    for (Group& g : fullWidth) {
        const int groupHeight = std::max(CountOutputs(g.connectors), CountInputsOnly(g.connectors)) * h;
        g.rect = Diagram::Box{0, y, width, y + groupHeight}.ToRect();
        const int n = CountInputsOnly(g.connectors);
        const int m = static_cast<int>(g.connectors.size()) - n;
        int k = 0, j = 0;
        for (const CConnection* c : g.connectors) {
            // Each side is spread evenly over the group: in 64 pixels, 4 outputs start at 0, 16,
            // 32 and 48, and 2 inputs at 0 and 32. IsInputOnly has to agree with CountInputsOnly,
            // since that is what keeps n and m from being zero when they divide.
            if (IsInputOnly(*c)) {
                const int t = y + (k++ * groupHeight) / n;
                labels[c] = Diagram::Box{0, t, w, t + h}.ToRect();
            } else {
                const int t = y + (j++ * groupHeight) / m;
                labels[c] = Diagram::Box{width - w, t, width, t + h}.ToRect();
            }
        }
        y += groupHeight;
    }
    // Places one half of the window, starting below the full-width groups. The last group is
    // stretched to the bottom edge, so the shorter column leaves no gap: 2 inputs beside 5 outputs
    // of 16 pixels share 80 pixels and get cells 40 high.
    auto column = [&](std::vector<Group>& groups, int leftEdge, int rightEdge, bool inputSide) {
        int top = y;
        for (std::size_t i = 0; i < groups.size(); ++i) {
            Group& g = groups[i];
            const int n = static_cast<int>(g.connectors.size());
            const int groupHeight = i + 1 == groups.size() ? height - top : n * h;
            g.rect = Diagram::Box{leftEdge, top, rightEdge, top + groupHeight}.ToRect();
            for (int k = 0; k < n; ++k) {
                // Multiplying before dividing keeps rounding from adding up: 3 cells in 50 pixels
                // start at 0, 16 and 33.
                const int t = top + (k * groupHeight) / n;
                const int cellHeight = groupHeight / n;
                labels[g.connectors[static_cast<std::size_t>(k)]] =
                    inputSide ? Diagram::Box{leftEdge, t, leftEdge + w, t + cellHeight}.ToRect()
                              : Diagram::Box{rightEdge - w, t, rightEdge, t + cellHeight}.ToRect();
            }
            top += groupHeight;
        }
    };
    column(inputs, 0, width / 2, true);
    column(outputs, width / 2, width, false);

    resize(width, height);
    if (!CanvasHoldsRepaints()) {
        update();
        canvas.update();
    }
    return {width, height};
}

// Rows follow the product's connector order, not the sorted groups. The point is the middle of the
// cell's outer edge: left for an input, right for anything else.
std::vector<CWndProduct::Row> CWndCardContainer::GetShownRows() const
{
    std::vector<Row> rows;
    for (CConnection* c : product.GetConnections()) {
        const auto found = labels.find(c);
        if (found == labels.end())
            continue;
        const Diagram::Box cell = Diagram::Box::FromRect(found->second);
        rows.push_back({c, {IsInputOnly(*c) ? cell.left : cell.right, (cell.top + cell.bottom) / 2}, found->second});
    }
    return rows;
}

// Empty for a connector that CalcSize gave no cell.
QRect CWndCardContainer::GetConnectorRect(const CConnection* connection) const
{
    const auto found = labels.find(connection);
    return found == labels.end() ? QRect() : found->second;
}

QPoint CWndCardContainer::GetConnectorAnchor(const CConnection* connection) const
{
    const Diagram::Box cell = Diagram::Box::FromRect(GetConnectorRect(connection));
    return {IsInputOnly(*connection) ? cell.left : cell.right, (cell.top + cell.bottom) / 2};
}

// Tests whole group rectangles, so the space beside a cell belongs to the card too. The title lies
// outside them and gives null.
CCard* CWndCardContainer::CardFromPoint(int x, int y) const
{
    for (const std::vector<Group>* list : {&fullWidth, &inputs, &outputs})
        for (const Group& g : *list)
            if (Diagram::Box::FromRect(g.rect).Contains({x, y}))
                return CardOf(g.connectors.front());
    return nullptr;
}

void CWndCardContainer::WriteFaceState(LooksBytes& state) const
{
    CWndProduct::WriteFaceState(state);
    for (const std::vector<Group>* list : {&fullWidth, &inputs, &outputs}) {
        // The count goes in front of the rectangles so that the same rectangles divided
        // differently among the lists do not produce the same bytes.
        state << quint32(list->size());
        for (const Group& g : *list)
            state << g.rect;
    }
}

void CWndCardContainer::DrawFace(QPainter& painter)
{
    const QRect client = rect();
    painter.fillRect(client, GetBackColour());
    DrawTitle(painter, client);
    const int width = client.width();
    painter.setPen(QPen(QColor(0x80, 0x80, 0x80), 1));
    for (const Group& g : fullWidth) {
        // Top plus height is the first row below the group; QRect::bottom() would be one pixel
        // higher.
        const int bottom = g.rect.top() + g.rect.height();
        painter.drawLine(0, bottom, width - 1, bottom);
    }
    // Starts at 1 because a line is needed only between neighbouring groups of a column.
    for (const std::vector<Group>* column : {&inputs, &outputs})
        for (std::size_t i = 1; i < column->size(); ++i) {
            const QRect r = (*column)[i].rect;
            painter.drawLine(r.left(), r.top(), r.left() + r.width() - 1, r.top());
        }
    // The line between the columns starts below the full-width groups, whose rows span both
    // halves.
    const int top = fullWidth.empty() ? titleSize.height() + 1
                                      : fullWidth.back().rect.top() + fullWidth.back().rect.height();
    painter.drawLine(width / 2, top, width / 2, client.height() - 1);
    DrawConnectors(painter, client);
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::NoBrush);
    // A one-pixel pen draws one pixel beyond the rectangle's size at the right and bottom, hence
    // the -1. Drawn last, so that nothing covers the frame.
    painter.drawRect(QRect(0, 0, client.width() - 1, client.height() - 1));
}

void CWndCardContainer::BuildContextMenu(QMenu& menu, int x, int y)
{
    CWndProduct::BuildContextMenu(menu, x, y);
    // Kept for OnCommand, which has no point to look the card up by.
    currentCard = CardFromPoint(x, y);
    if (product.HasTypeFlag(TypeFlags::CardSlots)) {
        MFCUtil::AppendMenuSeparator(&menu);
        if (auto* slotted = dynamic_cast<CCardInsertable*>(&container))
            AppendMenuItem(&menu, slotted->CanAddAnyCard() ? MF_STRING : MF_GRAYED, ID_ADD_CARD, tr("&Add Card..."),
                           20063);
        if (currentCard) {
            Util::String message;
            // The container's message goes unused here; only the yes or no decides whether the
            // item is greyed.
            AppendMenuItem(&menu, container.CanRemoveCard(currentCard, message) ? MF_STRING : MF_GRAYED,
                           ID_REMOVE_CARD, tr("R&emove Card"), 32303);
            // O, not the R of the product's own Properties above it.
            AppendMenuItem(&menu, MF_STRING, ID_CARD_PROPERTIES,
                           MFCUtil::ToQString(CCard::GetCodeOf(currentCard)) + tr(" Pr&operties"), 670);
        } else if (keyboardMenu) {
            // A menu opened by key may have no card under its point, so all cards are offered by
            // name instead.
            AppendCardChoices(menu);
        }
    }
    if (GetModelApplication().IsDeveloperMode()) {
        AppendMenuItem(&menu, MF_STRING, ID_PARSE_EEPROM, tr("&Parse EEProm"));
        // V: the C is the Connection submenu's.
        AppendMenuItem(&menu, MF_STRING, ID_CONVERT_OVL_TEST, tr("Con&vert OVL-Test"));
    }
}

// The position of a card in menuCards is added to the base command id of each submenu, so the list
// must stay as it is until OnCommand has read it.
void CWndCardContainer::AppendCardChoices(QMenu& menu)
{
    menuCards.clear();
    for (const CCardContainer::CardInfo& info : container.GetCards())
        menuCards.push_back(info.card);
    if (menuCards.empty())
        return;
    const auto* slotted = dynamic_cast<const CCardInsertable*>(&container);
    QMenu* remove = menu.addMenu(tr("R&emove Card"));
    QMenu* properties = menu.addMenu(tr("Card Pr&operties"));
    for (std::size_t index = 0; index < menuCards.size(); ++index) {
        const CCard& card = *menuCards[index];
        QString name = MFCUtil::ToQString(card.GetName());
        if (slotted) {
            const Util::String where = slotted->DescribeSlotsOf(card);
            // A hyphen marks a range: "3" reads "in slot 3", and "3-4" reads "in slots 3-4".
            name = (where.find('-') == Util::String::npos ? tr("%1 in slot %2") : tr("%1 in slots %2"))
                       .arg(name, MFCUtil::ToQString(where));
        }
        Util::String message;
        AppendMenuItem(remove, container.CanRemoveCard(menuCards[index], message) ? MF_STRING : MF_GRAYED,
                       ID_REMOVE_CARD_OF + static_cast<int>(index), name);
        AppendMenuItem(properties, MF_STRING, ID_CARD_PROPERTIES_OF + static_cast<int>(index), name);
    }
    MFCUtil::AssignMenuMnemonics(remove, {});
    MFCUtil::AssignMenuMnemonics(properties, {});
}

void CWndCardContainer::contextMenuEvent(QContextMenuEvent* event)
{
    // BuildContextMenu reads this flag, so it is set before the base handler runs and cleared
    // afterwards.
    keyboardMenu = event->reason() == QContextMenuEvent::Keyboard;
    CWndProduct::contextMenuEvent(event);
    keyboardMenu = false;
}

void CWndCardContainer::OnCommand(int id)
{
    const int count = static_cast<int>(menuCards.size());
    // Turns a submenu choice into the plain command for one card: ID_REMOVE_CARD_OF + 2 selects
    // menuCards[2] and goes on as ID_REMOVE_CARD. With no choices stored, count is 0 and both
    // ranges are empty.
    if (id >= ID_REMOVE_CARD_OF && id < ID_REMOVE_CARD_OF + count) {
        currentCard = menuCards[static_cast<std::size_t>(id - ID_REMOVE_CARD_OF)];
        id = ID_REMOVE_CARD;
    } else if (id >= ID_CARD_PROPERTIES_OF && id < ID_CARD_PROPERTIES_OF + count) {
        currentCard = menuCards[static_cast<std::size_t>(id - ID_CARD_PROPERTIES_OF)];
        id = ID_CARD_PROPERTIES;
    }
    // Emptied once the choice is resolved, so that a later command cannot pick a card that has
    // since been removed.
    menuCards.clear();
    ProductWindowDialogs& dialogs = GetProductWindowDialogs();
    switch (id) {
    case ID_ADD_CARD:
        AddCard();
        break;
    case ID_REMOVE_CARD:
        RemoveCurrentCard();
        break;
    case ID_CARD_PROPERTIES:
        // The conditions run in order: the sheet opens only for a known card and a registered
        // dialog, and the model is notified only after OK.
        if (currentCard && dialogs.cardProperties && dialogs.cardProperties(this, *currentCard)) {
            GetModelDocument().OnSystemChanged();
            CalcSize();
        }
        break;
    case ID_PARSE_EEPROM:
        DumpImage();
        break;
    case ID_CONVERT_OVL_TEST:
        ExportSpeakerParameters();
        break;
    default:
        CWndProduct::OnCommand(id);
        break;
    }
}

void CWndCardContainer::AddCard()
{
    ProductWindowDialogs& dialogs = GetProductWindowDialogs();
    // Cancel or an unregistered dialog skips the offer.
    if (dialogs.addCard && dialogs.addCard(this, container))
        OfferToRemoveUnusedSlavePatchBox();
}

void CWndCardContainer::RemoveCurrentCard()
{
    // A local copy, because the member is cleared before the card is removed.
    CCard* card = currentCard;
    if (!card)
        return;
    for (CConnection* c : card->GetConnections()) {
        const CConnection* peer = c->GetFirstPeer();
        // A link back into this product does not call for the question.
        if (!peer || peer->GetProduct() == &product)
            continue;
        const int answer = GetModelPrompt().AskRemembered(
            "This card is connected to other components in the system.\nIf you continue, the connected components "
            "may no longer be accessible.",
            "Card Connected", MFCUtil::MB_OKCANCEL | MFCUtil::MB_ICONEXCLAMATION, 0);
        // Cancel comes before any change, so the card and its links stay as they were.
        if (answer == MFCUtil::IDCANCEL)
            return;
        // One linked connector is enough; the question is asked once for the whole card.
        break;
    }
    // The links are cut while the card is still in its container, and currentCard is cleared so
    // that it does not point at a removed card.
    card->GetConnections().DisconnectAll();
    currentCard = nullptr;
    container.RemoveCard(card, true);
    // The groups and labels still refer to the removed card's connectors until this rebuilds them.
    CalcSize();
    canvas.update();
}

// Writes one line per memory map record, where the record's index is its bit number in the image.
// Returns an empty string when the map covers the whole image, else a warning. Without a map only
// the heading is written.
Util::String CWndCardContainer::WriteImageDump(const std::filesystem::path& file) const
{
    Util::Vector<MemoryMapRecord>* map = GetItemApplication().GetMemoryMap();
    const Util::Buffer& image = product.GetImage();
    std::string text = "Word (hex), Word (dec), Bit offset, Item Length (bits), Item value (bit), Item name\n";
    const std::size_t records = map ? map->size() : 0;
    const std::size_t imageBits = image.size() * 8;
    char line[64];
    for (std::size_t t = 0; t < records; ++t) {
        const MemoryMapRecord& record = (*map)[t];
        // Example: record 29 is word 1, bit 13, which is found in byte 2 * 1 + 1 = 3 at bit 5.
        const std::size_t word = t / 16;
        const int bit = static_cast<int>(t % 16);
        std::snprintf(line, sizeof line, "0x%zx,%zu,%d,%d,", word, word, bit, record.length);
        text += line;
        // Bits of 16-bit little-endian words: byte 2 * word + bit / 8.
        const std::size_t byte = 2 * word + static_cast<std::size_t>(bit / 8);
        if (image.size() > 0 && byte * 8 < imageBits) {
            const int value = (image[byte] >> (bit % 8)) & 1;
            text += value ? "1," : "0,";
        } else {
            // A record beyond the image gets an empty value, so the name stays in its column.
            text += ",";
        }
        // Appended directly, since a path need not fit the fixed line buffer.
        text += record.path;
        text += "\n";
    }
    Platform::WriteFileAtomically(file, text);
    // Checked after writing, so the file exists even when the warning is returned.
    if (records < imageBits)
        return Util::String::Format("The memory map covers %zu of the %zu bits of the settings image; the rest "
                                    "is not listed.",
                                    records, imageBits);
    return {};
}

void CWndCardContainer::DumpImage()
{
    MFCUtil::CFileDialogBase dialog(false, "csv", "EEPROM", MFCUtil::CFileDialogBase::OFN_OVERWRITEPROMPT,
                                    MFCUtil::CFileDialogBase::FT_CSV, this);
    if (dialog.DoModal() != MFCUtil::IDOK)
        return;
    // An exception while writing becomes an error message here instead of leaving the command
    // handler.
    try {
        const Util::String warning = WriteImageDump(dialog.GetPathName().c_str());
        if (!warning.empty())
            Util::ReportWarning(warning.c_str());
    } catch (const std::exception& error) {
        Util::ReportError(error.what());
    }
}

void CWndCardContainer::ExportSpeakerParameters()
{
    // Without an "Outputs" item in the first product there is nothing to ask a file name for.
    if (SystemProducts().empty() || !SystemProducts().front()->GetItem("Outputs"))
        return;
    MFCUtil::CFileDialogBase dialog(false, "txt", "Outputs", MFCUtil::CFileDialogBase::OFN_OVERWRITEPROMPT,
                                    MFCUtil::CFileDialogBase::FT_TEXT, this);
    if (dialog.DoModal() == MFCUtil::IDOK)
        CProduct::ExportSpeakerParameters(dialog.GetPathName().c_str());
}

int CWndCardContainer::GetHelpText(const QPoint& point, Util::String& text)
{
    const bool managed = product.HasTypeFlag(TypeFlags::CardSlots);
    // Connectors are tried before cards because their cells lie inside the card's rectangle.
    if (CConnection* c = ConnectorFromPoint(point.x(), point.y())) {
        if (!managed)
            return CWndProduct::GetHelpText(point, text);
        const CCard* card = CardOf(c);
        const Util::String direction = c->GetDirectionText();
        text = Util::String::Format("%s %s of %s [%s].", c->GetType().GetKindName().c_str(), direction.c_str(),
                                    CCard::GetCodeOf(card).c_str(),
                                    card ? card->GetType()->GetDescription().c_str() : "");
        if (c->IsAudioKind() && !c->IsSpeakerFeed())
            text += Util::String::Format(" The %s represents a stereo pair.", direction.c_str());
        if (c->IsUserConnectable())
            text += Util::String::Format(" You can drag to connect or disconnect the %s.", direction.c_str());
        // The address serves as the id, telling one connector from its neighbour. The mask keeps
        // it from being negative and the last bit from being zero: an address ending in 9A3C5E10
        // gives 1A3C5E11 (hex).
        return static_cast<int>(reinterpret_cast<std::intptr_t>(c) & 0x7FFFFFFF) | 1;
    }
    if (managed)
        if (CCard* card = CardFromPoint(point.x(), point.y())) {
            text = Util::String::Format("%s [%s].", CCard::GetCodeOf(card).c_str(),
                                        card->GetType()->GetDescription().c_str());
            return static_cast<int>(reinterpret_cast<std::intptr_t>(card) & 0x7FFFFFFF) | 1;
        }
    return CWndProduct::GetHelpText(point, text);
}

#include "moc_WndCardContainer.cpp"
