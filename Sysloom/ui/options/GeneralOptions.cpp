/*
 * Gives the "General" page its settings as references into the stores that keep them, so an
 * assignment through an accessor changes the setting directly. The save methods turn check box
 * states into stored values.
 */
#include "ui/options/GeneralOptions.h"

#include "foundation/RegistryKey.h"
#include "foundation/Settings.h"
#include "model/products/ProgramSettings.h"
#include "uiframework/app/FrameworkSettings.h"

namespace {

const char* const kReminderSection = "Reminder";

}  // namespace

int& CGeneralOptions::AutoCheck()
{
    return FrameworkSettings::UpdateChecks();
}

int& CGeneralOptions::AutoAutoPosition()
{
    return ProgramSettings::AutoAutoPosition();
}

bool& CGeneralOptions::AutoToolTip()
{
    return ProgramSettings::AutoToolTip();
}

void CGeneralOptions::SaveUpdateCheck(bool checked, bool shownChecked)
{
    if (checked != shownChecked)
        AutoCheck() = checked ? 1 : 0;
}

void CGeneralOptions::SaveAutoPosition(bool checked)
{
    AutoAutoPosition() = checked ? 1 : 0;
}

void CGeneralOptions::ResetRememberedAnswers()
{
    const Util::String& program = WinUtil::CStaticObject::GetProgramName();
    // Without a program name the key path would lack its program part, so the registry step is
    // skipped; the section's settings are reset either way.
    if (!program.empty()) {
        WinUtil::CRegistryKey key(HKEY_CURRENT_USER,
                                  Util::String::Format("Software\\Orvane\\%s\\%s", program.c_str(), kReminderSection));
        key.DeleteTree();
    }
    WinUtil::CStaticObject::ResetSection(kReminderSection);
}
