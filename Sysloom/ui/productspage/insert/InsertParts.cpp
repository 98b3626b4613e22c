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

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include <algorithm>
#include <array>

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
