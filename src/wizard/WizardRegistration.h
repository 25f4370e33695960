#pragma once

namespace tavi {

/// Makes the definition wizard the window the report centre opens to add or change a report.
void registerWizardWindow();

}  // namespace tavi
