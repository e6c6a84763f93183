/*
 * Gathers the Traveler inputs (the image, the word count, the version register and today's local
 * date) and runs the Required Information dialog modally. It adds a history record only when the
 * dialog produced an output.
 */
#include "app/tools/traveler_tool.h"

#include <QDate>
#include <ctime>

#include "app/tools/traveler_record.h"
#include "dialogs/required_information_dialog.h"
#include "settings/register_map.h"

namespace app {

void showTraveler(QWidget* parent, const settings::SettingsImage& image, int settingsWordCount,
                  bool unsavedChanges, std::optional<int> softwareVersionRegister) {
    dialogs::TravelerInputs inputs;
    inputs.image = image;
    inputs.settingsWordCount = settingsWordCount;
    inputs.softwareVersionRegister = softwareVersionRegister;
    const QDate today = QDate::currentDate();
    // QDate months run from 1 to 12, and they are copied into the sheet's date unchanged.
    inputs.date = dialogs::TravelerDate{today.year(), today.month(), today.day()};
    dialogs::RequiredInformationDialog dialog(parent, std::move(inputs), unsavedChanges);
    dialog.exec();
    // The valve history keeps which Travelers were made, with their fields.
    if (const auto& output = dialog.output()) {
        // The serial number is read from the image's serial-number word, and the time is taken
        // when the modal dialog has returned, not when printing began.
        recordTraveler(image[settings::kSerialNumberWord], std::time(nullptr), output->pdf,
                       output->destination, dialog.inputs().fields);
    }
}

}  // namespace app
