#include "uicheck/TestApplication.h"

#include <QApplication>

#include <string>

namespace UiCheck {

MFCUtil::CAppBase& TestApplication(const char* programName, bool fusion)
{
    static std::string name = programName;
    static int argc = 1;
    static char* argv[] = {name.data(), nullptr};
    static MFCUtil::CAppBase* app = [fusion] {
        auto* created = new MFCUtil::CAppBase(argc, argv, MFCUtil::CAppBase::ROW_SYSLOOM);
        created->InitResources();
        if (fusion)
            QApplication::setStyle(QStringLiteral("Fusion"));
        return created;
    }();
    return *app;
}

}  // namespace UiCheck
