// flowdeck-log2csv: converts hourly log files to CSV for spreadsheets.
//
//   flowdeck-log2csv FILE.log...       writes FILE.csv next to each input
//   flowdeck-log2csv -o OUT FILE.log   writes OUT ("-" for standard output)
//
// Exit status: 0 when every file was converted (a skipped partial record at a
// file's end is only a warning), 1 when any file could not be, 2 for a
// command line that is not understood.

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "datalog/csv_export.h"
#include "platform/regular_file.h"
#include "resources/version.h"

namespace {

const char* const kProgram = "flowdeck-log2csv";

const char* const kUsage =
    "Usage: flowdeck-log2csv [-o OUT] FILE.log...\n"
    "Converts Flowdeck log files to CSV: a header row, then one row per record\n"
    "with the local time, the calendar seconds, the 20 raw registers and the\n"
    "engineering values (units in the column names). Local time follows TZ.\n"
    "\n"
    "  FILE.log...   each input is written to FILE.csv next to it (replaced if\n"
    "                it exists); several files may be given\n"
    "  -o OUT        write the CSV of a single input to OUT; '-' is standard\n"
    "                output\n"
    "  -h, --help    show this text\n"
    "  --version     print the program's version\n"
    "\n"
    "A file is refused when it is missing or unreadable, is not a regular file,\n"
    "holds no whole 44-byte record, or its record times are not plausible for a log (before 1980 "
    "or\n"
    "spread over more than 48 hours). A partial record at the end is skipped\n"
    "with a warning. No output is ever written over one of the input files,\n"
    "and an output that is not a regular file (a symbolic link, pipe, device\n"
    "or folder) is refused and left as it is; an output is replaced only whole.\n"
    "Exit status: 0 all converted, 1 some file not converted, 2 usage error.\n";

struct Options {
    std::vector<std::string> inputs;
    std::string output;  // empty: next to each input
    bool help = false;
    bool version = false;
    std::string error;
};

Options parseOptions(int argc, char** argv) {
    Options options;
    bool onlyFiles = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (onlyFiles || arg == "-" || arg.empty() || arg[0] != '-') {
            options.inputs.push_back(arg);
        } else if (arg == "--") {
            onlyFiles = true;
        } else if (arg == "-h" || arg == "--help") {
            options.help = true;
        } else if (arg == "--version") {
            options.version = true;
        } else if (arg == "-o") {
            if (i + 1 == argc) {
                options.error = "-o needs an output file name";
                return options;
            }
            options.output = argv[++i];
        } else {
            options.error = "unknown option " + arg;
            return options;
        }
    }
    if (options.help || options.version) {
        return options;
    }
    if (options.inputs.empty()) {
        options.error = "no log file given";
    } else if (!options.output.empty() && options.inputs.size() > 1) {
        options.error = "-o takes a single input file";
    }
    return options;
}

std::string csvPathFor(const std::string& logPath) {
    const std::string extension = ".log";
    if (logPath.size() > extension.size() &&
        logPath.compare(logPath.size() - extension.size(), extension.size(), extension) == 0) {
        return logPath.substr(0, logPath.size() - extension.size()) + ".csv";
    }
    return logPath + ".csv";
}

// A file as the system knows it, whatever name or link leads to it.
struct FileId {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const FileId&) const = default;
};

std::optional<FileId> fileIdOf(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        return std::nullopt;
    }
    return FileId{st.st_dev, st.st_ino};
}

// The files named on the command line, so that no output is ever written
// over one of them: not the input being converted, not another input given
// with it, and not through a symbolic link or a second hard link.
class Inputs {
  public:
    explicit Inputs(const std::vector<std::string>& paths) {
        for (const std::string& path : paths) {
            if (const auto id = fileIdOf(path)) {
                ids_.push_back(*id);
            }
        }
    }

    // True when writing `output` would write into one of the inputs. An
    // output that does not exist yet (a dangling link included) creates a
    // new file, which no input is.
    bool wouldOverwrite(const std::string& output) const {
        const auto id = fileIdOf(output);
        return id && std::find(ids_.begin(), ids_.end(), *id) != ids_.end();
    }

  private:
    std::vector<FileId> ids_;
};

// Why `input` is refused before any reading: a pipe, device or folder would
// block the conversion or is no log at all. Empty when it may be read.
std::string inputProblem(const std::string& input) {
    return platform::checkRegularFile(input) == platform::RegularFileError::NotRegular
               ? "This is not a regular file (a folder, pipe or device), so it is not a log file."
               : std::string();
}

// Converts one file; false when it was not converted.
bool convert(const std::string& input, const std::string& output, const Inputs& inputs) {
    const bool toStdout = output == "-";
    const std::string problem = inputProblem(input);
    if (!problem.empty()) {
        std::cerr << kProgram << ": " << input << ": " << problem << "\n";
        return false;
    }
    if (!toStdout && inputs.wouldOverwrite(output)) {
        std::cerr << kProgram << ": " << input << ": the output " << output
                  << " is one of the input files; nothing was written\n";
        return false;
    }
    const datalog::CsvExportResult result = toStdout ? datalog::exportLogToCsv(input, std::cout)
                                                     : datalog::exportLogToCsvFile(input, output);
    if (!result.ok()) {
        std::cerr << kProgram << ": " << input << ": " << result.errorText << "\n";
        return false;
    }
    if (!result.warningText().empty()) {
        std::cerr << kProgram << ": " << input << ": warning: " << result.warningText() << "\n";
    }
    if (!toStdout) {
        std::cout << input << ": " << result.records
                  << (result.records == 1 ? " record -> " : " records -> ") << output << "\n";
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    const Options options = parseOptions(argc, argv);
    if (options.help) {
        std::cout << kUsage;
        return 0;
    }
    if (options.version) {
        std::cout << kProgram << " " << resources::kProjectVersion << "\n";
        return 0;
    }
    if (!options.error.empty()) {
        std::cerr << kProgram << ": " << options.error << "\n" << kUsage;
        return 2;
    }
    const Inputs inputs(options.inputs);
    bool allConverted = true;
    for (const std::string& input : options.inputs) {
        const std::string output = options.output.empty() ? csvPathFor(input) : options.output;
        allConverted = convert(input, output, inputs) && allConverted;
    }
    std::cout.flush();
    return allConverted ? 0 : 1;
}
