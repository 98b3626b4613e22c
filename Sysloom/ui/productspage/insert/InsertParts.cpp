#include "ui/productspage/insert/InsertParts.h"

#include "model/products/Product.h"
#include "model/products/ProductType.h"
#include "model/products/SourceKeys.h"
#include "model/products/SourceTable.h"
#include "ui/properties/SourceKeyChange.h"
#include "uiframework/core/DataExchange.h"
#include "uiframework/core/StandardIds.h"
#include "uiframework/core/Text.h"
#include "uiframework/core/WindowUtil.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include <algorithm>
#include <array>

namespace {

// Finds a combo box's entry by the name the user types, spaces included: an
// entry whose text begins with it, else one with a word that does (so that
// "CDP" finds "Orvane CDP10 CD player"). A space that begins a name still
// opens the list.
class TypedEntryFinder final : public QObject {
public:
    explicit TypedEntryFinder(QComboBox* combo) : QObject(combo), combo(combo) {}

    bool eventFilter(QObject* /*watched*/, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<const QKeyEvent*>(event);
        const QString text = key->text();
        if (text.isEmpty() || !text.at(0).isPrint() ||
            (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
            return false;
        if (!sinceLastKey.isValid() || sinceLastKey.elapsed() > QApplication::keyboardInputInterval())
            typed.clear();
        sinceLastKey.start();
        if (typed.isEmpty() && text == QStringLiteral(" "))
            return false;
        typed += text;
        const int found = Find();
        if (found >= 0 && found != combo->currentIndex())
            combo->setCurrentIndex(found);
        return true;
    }

private:
    // An entry that begins with the typed text, else one with a word that
    // does.
    int Find() const
    {
        for (int index = 0; index < combo->count(); ++index)
            if (combo->itemText(index).startsWith(typed, Qt::CaseInsensitive))
                return index;
        const QString wordStart = QLatin1Char(' ') + typed;
        for (int index = 0; index < combo->count(); ++index)
            if (combo->itemText(index).contains(wordStart, Qt::CaseInsensitive))
                return index;
        return -1;
    }

    QComboBox* combo;
    QString typed;
    QElapsedTimer sinceLastKey;
};

}  // namespace

namespace InsertParts {

QWidget* MakeInfoIcon(QWidget* parent)
{
    // A placeholder that the dialog helper replaces with its information icon.
    auto* icon = new QWidget(parent);
    icon->setFixedSize(32, 32);
    MFCUtil::SetControlId(icon, MFCUtil::IDC_BANNER_INFO);
    return icon;
}

QHBoxLayout* MakeYesNoRow(QWidget* dialog)
{
    auto* yes = new QPushButton(QStringLiteral("&Yes"), dialog);
    yes->setDefault(true);
    MFCUtil::SetControlId(yes, MFCUtil::IDOK);
    auto* no = new QPushButton(QStringLiteral("&No"), dialog);
    MFCUtil::SetControlId(no, MFCUtil::IDCANCEL);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(yes);
    row->addWidget(no);
    row->addStretch();
    return row;
}

QLabel* MakeText(const QString& text, QWidget* parent, int widthInCharacters)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setMinimumWidth(QFontMetrics(label->font()).averageCharWidth() * widthInCharacters);
    return label;
}

QComboBox* MakeCombo(QWidget* parent, int id)
{
    auto* combo = new QComboBox(parent);
    MFCUtil::SetControlId(combo, id);
    combo->setMinimumContentsLength(20);
    // The dialogs fill their lists after the combo was first measured: it
    // measures its entries again as they come, so that the longest shows whole.
    combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    combo->installEventFilter(new TypedEntryFinder(combo));
    return combo;
}

int SelectedNumber(const QComboBox& combo, int fallback)
{
    return combo.currentIndex() < 0 ? fallback : static_cast<int>(combo.currentData().value<std::uintptr_t>());
}

void SelectNumber(QComboBox& combo, int number)
{
    MFCUtil::SelectComboData(&combo, static_cast<std::uintptr_t>(number));
}

void FillFreeKeys(QComboBox& combo)
{
    combo.clear();
    AddNumber(combo, QStringLiteral("<none>"), kNoSourceKey);
    std::array<int, kSourceKeyCount> byNumber{};
    for (int key = 0; key < kSourceKeyCount; ++key)
        byNumber[static_cast<std::size_t>(key)] = key;
    std::sort(byNumber.begin(), byNumber.end(), [](int a, int b) { return SourceKeyNumbers[a] < SourceKeyNumbers[b]; });
    for (int key : byNumber)
        if (!CProduct::GetPexilKeyProduct(key))
            AddNumber(combo,
                      MFCUtil::ToQString(Util::String::Format("%d [%s]", SourceKeyNumbers[key],
                                                              GetPexilKeyLegend(key).c_str())),
                      key);
}

}  // namespace InsertParts

namespace InsertParts {

int ProposeKey(QComboBox& keys, const CProductType* row)
{
    const int key = row ? row->GetFreeSourceIndex() : kNoSourceKey;
    SelectNumber(keys, key);
    return key;
}

void CheckKeyLegend(MFCUtil::CDataExchange* exchange, int legendId, int key, const Util::String& legend,
                    QWidget* dialog)
{
    if (key == kNoSourceKey)
        return;
    exchange->PrepareCtrl(legendId);
    if (!AcceptSourceLegend(key, legend, dialog))
        exchange->Fail();
}

}  // namespace InsertParts
