// The core library registers the windows of the window layers as it loads.
#include "centre/CentreRegistration.h"
#include "editor/EditorRegistration.h"
#include "runner/RunnerRegistration.h"
#include "wizard/WizardRegistration.h"

namespace {

// The windows are in place as soon as a host has loaded the library that needs them.
const bool windowsRegistered = [] {
    tavi::registerRunnerWindow();
    tavi::registerRecordEditor();
    tavi::registerCentreWindow();
    tavi::registerRoomStateWindow();
    tavi::registerWizardWindow();
    return true;
}();

}  // namespace
