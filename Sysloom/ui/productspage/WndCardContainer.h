#pragma once

// The window of a product that holds cards: its connectors shown card by card,
// cards with inputs and outputs as full-width sections, input-only cards in a
// left column and output-only cards in a right one. It adds the card commands
// and, in developer mode, the settings-image dump and the export of the
// controller's speaker parameters.

#include "model/system/Connections.h"
#include "ui/productspage/WndProduct.h"

#include <filesystem>
#include <map>
#include <vector>

class CCard;
class CCardContainer;

class CWndCardContainer : public CWndProduct {
    Q_OBJECT
public:
    enum : int {
        ID_ADD_CARD = 448,
        ID_REMOVE_CARD = 449,
        ID_CARD_PROPERTIES = 450,
        ID_PARSE_EEPROM = 773,
        ID_CONVERT_OVL_TEST = 774,
        // A menu opened from the keyboard: remove, or open, the card at this
        // index of its list.
        ID_REMOVE_CARD_OF = 0x6000,
        ID_CARD_PROPERTIES_OF = 0x6100,
    };

    CWndCardContainer(CProduct& product, CCardContainer& container, CProductCtrl& canvas);

    void BuildContextMenu(QMenu& menu, int x, int y) override;
    QSize CalcSize() override;
    QPoint GetConnectorAnchor(const CConnection* connection) const override;
    QRect GetConnectorRect(const CConnection* connection) const override;
    std::vector<Row> GetShownRows() const override;
    int GetHelpText(const QPoint& point, Util::String& text) override;
    void OnCommand(int id) override;

    CCard* CardFromPoint(int x, int y) const;
    CCard* GetCurrentCard() const { return currentCard; }
    CCardContainer& GetContainer() const { return container; }

    // A group of card connectors and its rectangle.
    struct Group {
        CConnections connectors;
        QRect rect;
    };
    const std::vector<Group>& GetFullWidthGroups() const { return fullWidth; }
    const std::vector<Group>& GetInputGroups() const { return inputs; }
    const std::vector<Group>& GetOutputGroups() const { return outputs; }

    // The type codes of the groups' first cards, lower first.
    bool CompareGroups(const Group& a, const Group& b) const;

    // Writes the settings-image dump, bit by bit with the item that owns each
    // bit; throws std::exception when the file cannot be written. Answers the
    // warning to report (empty when none), e.g. a memory map shorter than the
    // image.
    Util::String WriteImageDump(const std::filesystem::path& file) const;

protected:
    void DrawFace(QPainter& painter) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void WriteFaceState(LooksBytes& state) const override;

private:
    CCard* CardOf(const CConnection* connection) const;
    // A menu opened from the keyboard points at no card: it lists every card
    // under "R&emove Card" and "Card Pr&operties".
    void AppendCardChoices(QMenu& menu);
    void RemoveCurrentCard();
    void AddCard();
    void DumpImage();
    void ExportSpeakerParameters();

    std::vector<Group> fullWidth;
    std::vector<Group> inputs;
    std::vector<Group> outputs;
    std::map<const CConnection*, QRect> labels;
    CCardContainer& container;
    CCard* currentCard = nullptr;
    bool keyboardMenu = false;
    std::vector<CCard*> menuCards;
};

// The Hovan's window: a card container window as it is.
class CWndHovan : public CWndCardContainer {
    Q_OBJECT
public:
    using CWndCardContainer::CWndCardContainer;
};
