/*
 * Turns a command's argument list into operands and named option values in one left-to-right pass.
 * Each option is looked up among the command's own specs and then the common ones, which decides
 * whether it takes a value. Only when the whole list has parsed are the limit options converted
 * and set for the command line. A failure returns false with `problem` set, and `parsed` may
 * already be partly filled.
 */
#include "tools/qvx/arguments.h"

#include "tools/qvx/command.h"
#include "tools/qvx/read_limits.h"
#include "tools/qvx/shown_name.h"

namespace {

// Options every command takes besides its own.
const std::initializer_list<SOptionSpec> kCommonSpecs = {{kLimitPixelsOption, true},
                                                         {kLimitMemoryOption, true}};

// The command's own specs come first, so they win over a common one of the same name. Copying an
// initializer_list doesn't copy its elements, so the pointer stays good while the caller's list
// lives.
const SOptionSpec* FindSpec(std::initializer_list<SOptionSpec> specs, const std::string& name) {
    for (std::initializer_list<SOptionSpec> list : {specs, kCommonSpecs}) {
        for (const SOptionSpec& spec : list) {
            if (name == spec.name) {
                return &spec;
            }
        }
    }
    return nullptr;
}

// Reads the limit options into `parsed` and makes them the command line's.
bool TakeLimits(SArguments* parsed, std::string* problem) {
    SReadLimits limits;
    if ((parsed->Has(kLimitPixelsOption) &&
         !ParseLimit(parsed->Value(kLimitPixelsOption), false, &limits.pixels, problem)) ||
        (parsed->Has(kLimitMemoryOption) &&
         !ParseLimit(parsed->Value(kLimitMemoryOption), true, &limits.memory, problem))) {
        return false;
    }
    // Reached only once both values have parsed, so a bad one changes no limits.
    SetCommandLineLimits(limits);
    return true;
}

bool IsOperand(const std::string& arg) {
    return arg.empty() || arg[0] != '-' || arg == "-";
}

} // namespace

std::string SArguments::Value(const std::string& name) const {
    auto found = options.find(name);
    return found != options.end() ? found->second : std::string();
}

bool ParseArguments(const std::vector<std::string>& args, std::initializer_list<SOptionSpec> specs,
                    SArguments* parsed, std::string* problem) {
    bool optionsEnded = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (optionsEnded || IsOperand(arg)) {
            parsed->operands.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        // A short option takes its value attached as well: "-j8".
        const std::string shortName = arg.substr(0, 2);
        // `arg[1]` exists here, since IsOperand has already claimed "" and "-".
        const SOptionSpec* attached = arg[1] != '-' ? FindSpec(specs, shortName) : nullptr;
        // "-j=8" and a bare "-j" fall through to the general handling below.
        if (attached && attached->takesValue && arg.size() > 2 && arg[2] != '=') {
            parsed->options[shortName] = arg.substr(2);
            continue;
        }
        const size_t equals = arg.find('=');
        const std::string name = arg.substr(0, equals);
        const SOptionSpec* spec = FindSpec(specs, name);
        // A flag given a value, as in "--force=1", is also reported as unknown.
        if (!spec || (!spec->takesValue && equals != std::string::npos)) {
            *problem = "unknown option " + QuotedName(arg);
            return false;
        }
        if (!spec->takesValue) {
            parsed->options[name] = "";
        } else if (equals != std::string::npos) {
            parsed->options[name] = arg.substr(equals + 1);
        } else if (i + 1 < args.size()) {
            // The next argument is taken whatever it looks like, even "--", and `++i` keeps it
            // from being parsed again.
            parsed->options[name] = args[++i];
        } else {
            *problem = "option " + QuotedName(name) + " needs a value";
            return false;
        }
    }
    return TakeLimits(parsed, problem);
}

int UsageError(std::ostream& err, const char* command, const std::string& problem) {
    err << "qvx " << command << ": " << problem << " (see 'qvx " << command << " --help')\n";
    return kExitUsage;
}
