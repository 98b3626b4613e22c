#pragma once

// The parts of the main window whose page libraries have not joined the
// program yet: each holds its place with an empty page under its own title and
// answers as a program without the part would.

#include "model/products/ModelShell.h"
#include "ui/pageinfo/MainWindowParts.h"

#include <QWidget>

// An empty page of the sequence.
class CPlaceholderPage : public QWidget, public CPropertyPageInfo {
    Q_OBJECT
public:
    CPlaceholderPage(const Util::String& title, CProduct* product, QWidget* parent);

    Util::String GetInfoText() const override;
    Util::String GetTitle() const override { return title; }

private:
    Util::String title;
};

// The title of a product's page of the kind.
Util::String PlaceholderPageTitle(PageKind kind, const Util::String& category);

