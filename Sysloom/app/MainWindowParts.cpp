#include "app/MainWindowParts.h"

#include "app/MainFrame.h"
#include "app/PrintAllView.h"
#include "ui/productspage/ProductsPagePart.h"
#include "model/products/PresetProduct.h"
#include "model/products/Product.h"
#include "model/products/SoftButtons.h"
#include "ui/editors/BassManagementCtrl.h"
#include "ui/editors/ButtonSplitter.h"
#include "ui/editors/PresetView.h"
#include "ui/editors/SpeakerCalibrationStoreCtrl.h"
#include "ui/editors/SpeakerConnectionsView.h"
#include "ui/editors/SpeakerDistanceSplitter.h"
#include "ui/editors/TunerPresetView.h"
#include "ui/operations/StoreDialog.h"
#include "ui/options/OptionsDialog.h"
#include "ui/properties/ExplorerView.h"
#include "ui/properties/ListPropertiesView.h"
#include "ui/properties/LogicalConnectionsView.h"
#include "ui/properties/SourceConnectionsView.h"
#include "ui/roomcorrection/MeasurementsView.h"

std::unique_ptr<IProductsPagePart> MakeProductsPagePart(QWidget* parent)
{
    return std::make_unique<CProductsPagePart>(parent);
}

std::unique_ptr<IExplorerPart> MakeExplorerPart(QWidget* parent)
{
    return std::make_unique<CExplorerView>(parent);
}

std::unique_ptr<IPrintAllPart> MakePrintAllPart(QWidget* parent)
{
    CPrintAllView::Pages pages{
        [] { return CMainFrame::Get() ? CMainFrame::Get()->GetPages() : std::vector<CPropertyPageInfo*>(); },
        [] { return CMainFrame::Get() ? CMainFrame::Get()->GetCurrentPage() : nullptr; },
        [] { return CMainFrame::Get() ? CMainFrame::Get()->GetPageAreaSize() : QSize(); },
    };
    return std::make_unique<CPrintAllView>(parent, std::move(pages));
}

CPropertyPageInfo* MakeProductPage(PageKind kind, CProduct* product, const Util::String& category,
                                   QWidget* mainWindow)
{
    if (kind == PageKind::Store)
        return new CStoreCtrl(product, mainWindow);
    if (kind == PageKind::SourceConnections)
        return new CSourceConnectionsView(product, mainWindow);
    if (kind == PageKind::LogicalConnections && product)
        return new CLogicalConnectionsView(product);
    if (kind == PageKind::ListProperties && product)
        return new CListPropertiesView(product, category);
    if (auto* keys = dynamic_cast<CSoftButtons*>(product); kind == PageKind::SoftKeys && keys)
        return new CButtonSplitter(*product, *keys, mainWindow);
    if (kind == PageKind::BassManagement && product)
        return new CBassManagementCtrl(*product, mainWindow);
    if (auto* presets = dynamic_cast<CPresetProduct*>(product); kind == PageKind::Presets && presets)
        return new CPresetView(*product, *presets, mainWindow);
    if (kind == PageKind::SpeakerConnections)
        return new CSpeakerConnectionsView(product, mainWindow);
    if (kind == PageKind::SpeakerDistance)
        return new CSpeakerDistanceSplitter(product, mainWindow);
    if (kind == PageKind::SpeakerCalibrationStore)
        return new CSpeakerCalibrationStoreCtrl(product, mainWindow);
    if (kind == PageKind::TunerPresets && product)
        return new CTunerPresetView(*product, mainWindow);
    if (kind == PageKind::RoomCorrection && product) {
        if (auto& showOptions = Tulme::CMeasurementsView::Steps().showOptions; !showOptions)
            showOptions = [](QWidget* parent) { COptionsDialog(COptionsDialog::RoomCorrection, parent).DoModal(); };
        return new Tulme::CMeasurementsView(product, mainWindow);
    }
    return nullptr;
}
