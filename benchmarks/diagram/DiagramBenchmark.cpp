// What drawing the system diagram costs for the largest system: a slotted
// controller with its cards, 30 products, every loudspeaker place taken and
// every link the sources and loudspeakers can make; and for that system 4 and
// 16 times over (its sources repeated). Measured at pixel ratios 1 and 2: a
// full repaint of the canvas into an offscreen image (bound 8 ms up to 4 times
// the system; 16 times is printed), the first of them, which draws every
// window (printed), and a window moved by 10 pixels with the repaint of what
// the move invalidated (bound 2 ms); each bound on the fastest run, in
// processor time.
// Usage: bench_diagram [repetitions]

#include "support/FullSystem.h"
#include "Timing.h"

#include "catalogues/Catalogues.h"
#include "model/items/DefinitionFiles.h"
#include "model/items/Item.h"
#include "model/items/ItemType.h"
#include "model/products/Product.h"
#include "model/products/SystemState.h"
#include "model/system/Connection.h"
#include "model/system/Speaker.h"
#include "model/system/SpeakerWiring.h"
#include "ui/productspage/DiagramShell.h"
#include "ui/productspage/ProductCtrl.h"
#include "ui/productspage/WndProduct.h"
#include "uiframework/app/AppBase.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <stdlib.h>
#include <functional>
#include <vector>

namespace DiagramBenchmark {

namespace {

constexpr double kMaxRepaintMs = 8.0;
constexpr double kMaxMoveMs = 2.0;

// A bound of 0 prints the fastest and the median alone.
void Report(const char* what, int size, double scale, const std::vector<double>& ms, double bound)
{
    const Bench::Spread spread = Bench::Summarise(ms);
    if (bound <= 0.0) {
        std::printf("%-40s %dx %gx  %8.3f / %8.3f ms\n", what, size, scale, spread.fastest, spread.median);
        return;
    }
    char goal[96];
    std::snprintf(goal, sizeof goal, "%s %dx %gx", what, size, scale);
    std::printf("%-40s %dx %gx  %8.3f / %8.3f ms  (bound %g ms) %s\n", what, size, scale, spread.fastest, spread.median,
                bound, Bench::Judge(goal, ms, bound).text.c_str());
}

// Every product and loudspeaker of the system gone.
void RemoveAll()
{
    while (!SystemProducts().empty())
        CProduct::Destroy(SystemProducts().back());
    for (auto& place : SpeakerTable())
        for (CProduct*& speaker : place) {
            CProduct* doomed = speaker;
            speaker = nullptr;
            CProduct::Destroy(doomed);
        }
}

// The area a move of the window invalidates: its old and new rectangles and
// the bounding boxes of its lines before and after.
QRegion MoveArea(CProductCtrl& canvas, CWndProduct& window)
{
    QRegion area(window.geometry().adjusted(-1, -1, 1, 1));
    for (CConnection* c : window.GetProduct().GetConnections())
        for (CConnection* p : c->GetConnections())
            for (QPoint point : canvas.GetConnectionStubs(window, *c, *p))
                area += QRect(point - QPoint(21, 21), QSize(42, 42));
    return area;
}

}  // namespace

int Main(int argc, char** argv)
{
    const int repetitions = std::max(static_cast<int>(Bench::kVerdictRounds), argc > 1 ? std::atoi(argv[1]) : 50);
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // The settings the canvas remembers stay in a folder of the run's own.
    // Made before the application, so it goes after the settings are saved.
    struct RemovedAtTheEnd {
        std::filesystem::path folder;
        ~RemovedAtTheEnd()
        {
            std::error_code ignored;
            if (!folder.empty())
                std::filesystem::remove_all(folder, ignored);
        }
    } ownSandbox;
    char sandbox[] = "/tmp/bench_diagram-XXXXXX";
    if (!std::getenv("ORVANE_SANDBOX") && mkdtemp(sandbox)) {
        setenv("ORVANE_SANDBOX", sandbox, 1);
        ownSandbox.folder = sandbox;
    }
    MFCUtil::CAppBase app(argc, argv, MFCUtil::CAppBase::ROW_SYSLOOM);
    BuildCatalogues();
    DefinitionFiles::SetDataFolder(ORVANE_OVL_FOLDER);
    CItemType::RegisterBuiltInTypes();
    CItem::CreateRoot("Products");

    CProductCtrl canvas;
    canvas.resize(1600, 1000);
    CDiagramShell shell(canvas);
    SetModelShell(&shell);
    canvas.show();
    for (const int size : {1, 4, 16}) {
        RemoveAll();
        BuildFullSystemProducts("bench_diagram", size);
        PlaceAllSpeakers();
        for (const auto& place : SpeakerTable())
            for (CProduct* speaker : place)
                if (speaker)
                    canvas.CreateProductWindow(*speaker)->show();
        const int links = LinkAllOutputs();
        RewireAllSpeakers();
        canvas.AutoArrange();
        std::printf("%dx: %zu windows, %d links between products\n", size, canvas.GetProductWindows().size(), links);

        for (double scale : {1.0, 2.0}) {
            QImage image(canvas.size() * scale, QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(scale);
            // What filling the image alone costs, for comparison on a busy machine.
            Report("(filling the image alone)", size, scale, Bench::ProcessorTime(repetitions, [&] {
                       QPainter painter(&image);
                       painter.fillRect(QRect(QPoint(0, 0), canvas.size()), Qt::white);
                   }),
                   0.0);
            // The windows are new (or drawn at another ratio before): the first
            // repaint draws each window's face, which the later ones copy.
            std::printf("%-40s %dx %gx  once   %8.3f ms\n", "first repaint, every window drawn", size, scale,
                        Bench::Milliseconds([&] { canvas.render(&image); }));
            // Each window keeps one image of its face at the ratio, 4 bytes a pixel.
            double faceBytes = 0;
            for (const CWndProduct* window : canvas.GetProductWindows())
                faceBytes += 4.0 * window->width() * window->height() * scale * scale;
            std::printf("%-40s %dx %gx  %8.1f MB\n", "(the windows' faces kept drawn)", size, scale, faceBytes / 1e6);
            Report("full repaint", size, scale, Bench::ProcessorTime(repetitions, [&] { canvas.render(&image); }),
                   size <= 4 ? kMaxRepaintMs : 0.0);

            CWndProduct* moved = canvas.GetProductWindow(SystemProducts()[1]);
            int step = 10;
            Report("window move and its repaint", size, scale, Bench::ProcessorTime(repetitions, [&] {
                       QRegion area = MoveArea(canvas, *moved);
                       canvas.MoveProductWindow(*moved, moved->x(), moved->y() + step);
                       step = -step;
                       area += MoveArea(canvas, *moved);
                       canvas.render(&image, area.boundingRect().topLeft(), area);
                   }),
                   size <= 4 ? kMaxMoveMs : 0.0);
        }
    }

    SetModelShell(nullptr);
    RemoveAll();
    return 0;
}
}  // namespace DiagramBenchmark
