#include "setup/wizard/WizardPage.h"

#include "setup/app/SetupApp.h"
#include "uiframework/core/Text.h"
#include "uiframework/core/WindowUtil.h"

#include <QGridLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>

namespace Setup {

QPixmap WizardPicture()
{
    static const QPixmap picture = [] {
        QPixmap image(112, 260);
        QPainter painter(&image);
        QLinearGradient shade(0, 0, 0, image.height());
        shade.setColorAt(0, QColor(24, 52, 96));
        shade.setColorAt(1, QColor(70, 130, 180));
        painter.fillRect(image.rect(), shade);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor(255, 255, 255, 90), 2));
        for (int ring = 0; ring < 4; ++ring)
            painter.drawEllipse(QPoint(56, 190), 14 + ring * 12, 14 + ring * 12);
        painter.setPen(Qt::white);
        QFont font = painter.font();
        font.setBold(true);
        font.setPointSize(13);
        painter.setFont(font);
        painter.drawText(QRect(0, 24, image.width(), 30), Qt::AlignCenter, QStringLiteral("Orvane"));
        return image;
    }();
    return picture;
}

CWizardPage::CWizardPage(MFCUtil::CPropertySheetBase* sheet, int templateId, const char* caption)
    : MFCUtil::CPropertyPageBase(sheet, templateId, caption)
{
    setWindowTitle(QString::fromLatin1(caption));
    grid = new QGridLayout(this);
    auto* picture = new QLabel(this);
    picture->setPixmap(WizardPicture());
    picture->setAlignment(Qt::AlignTop);
    MFCUtil::SetControlId(picture, IDC_PICTURE);
    grid->addWidget(picture, 0, 0, 20, 1, Qt::AlignTop);
    pageText = new QLabel(this);
    pageText->setWordWrap(true);
    pageText->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    MFCUtil::SetControlId(pageText, IDC_PAGE_TEXT);
    // Page texts change when the page is shown: room for four lines.
    pageText->setMinimumHeight(pageText->fontMetrics().lineSpacing() * 4);
    pageText->setMinimumWidth(MFCUtil::DialogUnitsToPixelsX(240));
    grid->addWidget(pageText, 0, 1, 1, 2);
    grid->setColumnStretch(2, 1);
}

CSetupApp& CWizardPage::App()
{
    return CSetupApp::Get();
}

void CWizardPage::SetPageText(const Util::String& text)
{
    pageText->setText(MFCUtil::ToQString(text));
}

QPushButton* CWizardPage::SheetButton(int id) const
{
    return GetSheet() ? GetSheet()->GetWizardButton(id) : nullptr;
}

void CWizardPage::SetNextText(const char* text)
{
    if (QPushButton* next = SheetButton(MFCUtil::ID_WIZNEXT))
        next->setText(QString::fromLatin1(text));
}

}  // namespace Setup
