/*
 * Turns a made Traveler into a history record with the output kind, the destination and the seven
 * sheet fields, and appends it to the valve's event log.
 */
#include "app/tools/traveler_record.h"

#include "history/event_log.h"

namespace app {

std::string recordTraveler(int serial, std::time_t when, bool pdf, const std::string& destination,
                           const dialogs::TravelerFields& fields) {
    history::TravelerRecord record;
    // Only two output labels exist: "PDF" for a saved file and "printed" for a printer.
    record.output = pdf ? "PDF" : "printed";
    record.destination = destination;
    record.fields = {fields.customer,
                     fields.engineType,
                     fields.boardSerial,
                     fields.valvePartNumber,
                     fields.supplyTransducer,
                     fields.manifoldTransducer,
                     fields.controlConfiguration};
    std::string error;
    // A temporary EventLog on the events folder writes the line, and whatever travelerMade leaves
    // in error is returned as it is.
    history::EventLog(history::eventsFolder()).travelerMade(serial, when, record, error);
    return error;
}

}  // namespace app
