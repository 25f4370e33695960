/*
 * Registers a wizard factory that prepares a TfrmNewReport for each request and runs it modally,
 * returning its result and saved report id; if preparing fails, it shows the error and returns a
 * default outcome.
 */
#include "WizardRegistration.h"

#include "NewReportFrm.h"
#include "services/Messages.h"
#include "services/UiPlatform.h"
#include "ui/WindowRegistry.h"

namespace tavi {

void registerWizardWindow()
{
    WindowRegistry::setWizard([](const WizardRequest &request) {
        TfrmNewReport window;
        QString error;
        if (!window.prepare(request, &error)) {
            MsgError(nullptr, QStringLiteral("报表向导不能打开这个报表。"), error);
            return WizardOutcome{};
        }
        const int result = UiPlatform::instance().execModal(window);
        return WizardOutcome{result, window.savedReportId()};
    });
}

}  // namespace tavi
