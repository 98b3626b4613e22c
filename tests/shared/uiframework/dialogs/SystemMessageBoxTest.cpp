#include "uiframework/dialogs/SystemMessageBox.h"

#include "uiframework/controls/MessageBoxAccessible.h"
#include "uiframework/core/Responder.h"
#include "uiframework/core/StandardIds.h"

#include "shared/uiframework/UiTestApp.h"
#include "uicheck/ActiveReader.h"
#include "uicheck/MessageBoxKey.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QDialog>
#include <QLabel>
#include <QMessageBox>

#include <string>
#include <vector>

namespace {

using namespace MFCUtil;

class SystemMessageBoxTest : public ::UiTest::UiTest {};

bool HoldsAJoiner(const QString& text)
{
    return text.contains(QChar(0x2060)) || text.contains(QChar(0x200B));
}

// Every text a reader reads of the part and the parts inside it that holds a
// joiner or a break offer, as "role: text".
void JoinedTexts(QAccessibleInterface* node, std::vector<std::string>& found)
{
    if (!node)
        return;
    for (const QAccessible::Text kind : {QAccessible::Name, QAccessible::Value, QAccessible::Description})
        if (const QString text = node->text(kind); HoldsAJoiner(text))
            found.push_back(std::to_string(node->role()) + ": " + text.toStdString());
    for (int at = 0; at < node->childCount(); ++at)
        JoinedTexts(node->child(at), found);
}

// A box naming a path shows the path breaking only after its "/", and a
// screen reader reads the text as given: the box (an alert), its label and
// every event it hears carry no joiner, whether or not the box has a caption
// (without one, the alert is named by its text).
TEST_F(SystemMessageBoxTest, AReaderReadsTheTextOfABoxNamingAPathAsGiven)
{
    const QString text =
        QStringLiteral("Could not load \"/home/someone/Documents/lounge/system.ovl\".\nThe file no longer exists.");
    for (const QString& caption : {QStringLiteral("Orvane Configuration Program"), QString()}) {
        SCOPED_TRACE(caption.toStdString());
        UiCheck::ActiveReader reader;
        if (!reader.active)
            GTEST_SKIP() << "this platform has no accessibility";
        CResponder::Instance().SetUnattended(false);
        QString shown, alertName, alertValue, labelName;
        std::vector<std::string> joined;
        const UiCheck::MessageBoxKey enter(Qt::Key_Return, [&](QDialog& box) {
            QAccessibleInterface* alert = QAccessible::queryAccessibleInterface(&box);
            QLabel* label = MessageBoxTextLabel(static_cast<QMessageBox&>(box));
            ASSERT_TRUE(alert && label);
            shown = label->text();
            alertName = alert->text(QAccessible::Name);
            alertValue = alert->text(QAccessible::Value);
            labelName = QAccessible::queryAccessibleInterface(label)->text(QAccessible::Name);
            JoinedTexts(alert, joined);
        });
        ShowMessageBox(text, caption, MB_OK | MB_ICONEXCLAMATION, nullptr);
        CResponder::Instance().SetUnattended(true);
        EXPECT_TRUE(enter.Pressed());

        EXPECT_TRUE(shown.contains(QStringLiteral("/\u200Bh\u2060o\u2060m\u2060e\u2060/\u200B")))
            << "the path breaks after a \"/\" only: " << shown.toStdString();
        EXPECT_EQ(labelName.toStdString(), text.toStdString());
        EXPECT_EQ(alertValue.toStdString(), text.toStdString());
        EXPECT_EQ(alertName.toStdString(), (caption.isEmpty() ? text : caption).toStdString());
        EXPECT_EQ(joined, std::vector<std::string>{});
        std::vector<std::string> heard;
        for (const UiCheck::ActiveReader::Event& event : reader.heard)
            if (HoldsAJoiner(QString::fromStdString(event.name)))
                heard.push_back(event.what);
        EXPECT_EQ(heard, std::vector<std::string>{});
    }
}

}  // namespace
