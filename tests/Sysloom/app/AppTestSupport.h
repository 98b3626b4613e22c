#pragma once

// The application object the window tests of this suite run under, and a page
// whose answers a test sets.

#include "ui/pageinfo/PropertyPageInfo.h"
#include "uiframework/asyncop/AsyncOpDialog.h"
#include "uiframework/app/AppBase.h"

#include <QWidget>

#include <functional>
#include <string>
#include <vector>

namespace AppTest {

// Sysloom's row of the program table, made once per process, unattended.
MFCUtil::CAppBase& App();

class TestPage : public QWidget, public CPropertyPageInfo {
public:
    TestPage(std::string title, int sortOrder = 0, CProduct* product = nullptr)
        : CPropertyPageInfo(this, product), title(std::move(title)), sortOrder(sortOrder)
    {
    }

    Util::String GetInfoText() const override { return info.c_str(); }
    int GetSortOrder() const override { return sortOrder; }
    bool IsAvailable() const override { return available; }
    bool IsReady() const override { return ready; }
    Util::String GetTitle() const override { return title.c_str(); }
    bool OnEnter(int step) override
    {
        entered.push_back(step);
        return CPropertyPageInfo::OnEnter(step) && enters;
    }
    bool OnLeave(int step) override
    {
        left.push_back(step);
        return leaves;
    }

    std::string title;
    std::string info = "A page of the test.";
    int sortOrder;
    bool available = true;
    bool ready = true;
    bool enters = true;
    bool leaves = true;
    std::vector<int> entered;
    std::vector<int> left;
};

// An operation whose worker runs the body.
class TestOperation : public MFCUtil::CAsyncOpDialog {
public:
    explicit TestOperation(std::function<void()> body, QWidget* parent = nullptr);
    void Run() override { body(); }

private:
    std::function<void()> body;
};

}  // namespace AppTest
