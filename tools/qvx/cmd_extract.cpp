/*
 * Splits a QVX file into PNG files, one for each raster layer chosen and, unless masks are
 * applied, one for its mask, plus a layers.json that describes them all. Arguments become a plan,
 * the file is read, and the layer numbers are checked before the folder is made. Each output is
 * first staged under a temporary name in a CStagedSet. Only when all of them, layers.json last,
 * have been staged are they moved to their final names; an earlier return lets the set's
 * destructor discard them.
 */
#include "tools/qvx/cmd_extract.h"

#include <cerrno>
#include <iostream>
#include <set>
#include <sys/stat.h>

#include "tools/qvx/arguments.h"
#include "tools/qvx/error_text.h"
#include "tools/qvx/file_report.h"
#include "tools/qvx/input_file.h"
#include "tools/qvx/json_writer.h"
#include "tools/qvx/layer_pixels.h"
#include "tools/qvx/layer_png.h"
#include "tools/qvx/layer_records.h"
#include "tools/qvx/output_file.h"
#include "tools/qvx/read_limits.h"
#include "tools/qvx/safe_names.h"
#include "tools/qvx/staged_file.h"
#include "tools/qvx/shown_name.h"

namespace {

const char kUsage[] =
    "usage: qvx extract [OPTIONS] FILE DIR\n"
    "\n"
    "Write each raster layer of the QVX file into the folder DIR (made when it\n"
    "does not exist) as an RGBA PNG file at the layer's own size, its\n"
    "transparency as alpha, and its layer mask beside it as a grey PNG file.\n"
    "The names start with the layer's index, so that they sort bottom layer\n"
    "first, followed by the layer's name with anything but letters, digits and\n"
    "- _ . + ( ) , made '_' (007-Sky.png, 007-Sky.mask.png). DIR/layers.json\n"
    "gives every layer's place on the canvas (x, y), size and properties, and\n"
    "the names of its files. Nothing is written outside DIR, and nothing at all\n"
    "unless every file can be written.\n"
    "\n"
    "options:\n"
    "  --layer N      only layer N (0 the bottom); may be given again\n"
    "  --apply-mask   multiply the alpha by the layer mask as the picture does,\n"
    "                 instead of writing the mask's own file\n"
    "  --force        replace files that exist\n"
    "  -q, --quiet    no list of the files written\n"
    QVX_LIMIT_OPTIONS_HELP
    "  --help         show this help\n"
    "\n"
    "exit status: 0 all written, 1 the file could not be read or an output not\n"
    "written, 2 usage error\n";

// Filled in by MakePlan and only read after that. `only` is a set, so a layer named twice is still
// extracted once.
struct SExtractPlan {
    std::string input;
    std::string folder;
    std::set<uint32_t> only; // empty: every layer
    bool applyMask = false;
    bool force = false;
    bool quiet = false;
};

// What was written for one layer.
struct SLayerFiles {
    SPlacedPixels placed; // the layer's place and size (its pixels gone once written)
    std::string png;      // empty when none was written
    std::string mask;
    SPlacedPixels maskPlace;
};

// The files staged so far, moved into place together or removed together.
class CStagedSet {
public:
    // Runs on every early return from RunExtract and removes what was staged up to then. After
    // CommitAll the list is empty and there is nothing to do.
    ~CStagedSet() {
        for (const auto& file : m_files) {
            DiscardOutputFile(file.first);
        }
    }
    // The path is recorded only after staging has succeeded, so the destructor is never handed a
    // staging name that was not filled in.
    bool Stage(const std::string& path, bool force, const OutputWriter& writer,
               std::ostream& err) {
        std::string staging;
        SToolFailure failure;
        if (!StageOutputFile(path, force, writer, &staging, &failure)) {
            err << FailureLine(path, failure.reason, failure.code);
            return false;
        }
        m_files.emplace_back(staging, path);
        return true;
    }
    // A failed move does not end the loop: the remaining files are still moved, and the failure
    // shows in the result. Files moved before it stay in place, so the all-or-nothing rule covers
    // staging and not this last step.
    bool CommitAll(bool force, bool quiet, std::ostream& out, std::ostream& err) {
        bool all = true;
        for (auto& file : m_files) {
            SToolFailure failure;
            if (!CommitOutputFile(file.first, file.second, force, &failure)) {
                err << FailureLine(file.second, failure.reason, failure.code);
                all = false;
            } else if (!quiet) {
                out << "wrote " << ShownName(file.second) << '\n';
            }
            file.first.clear();
        }
        // Forgets the staged names, so that the destructor does not discard files that have been
        // dealt with here.
        m_files.clear();
        return all;
    }

private:
    std::vector<std::pair<std::string, std::string>> m_files; // staging name, destination
};

// Returns the text of a usage error, or an empty string when the plan is complete. `args` is taken
// by value because the --layer options are cut out of it before the general parser sees the rest.
std::string MakePlan(std::vector<std::string> args, SExtractPlan* plan) {
    // --layer may be given more than once: taken out before the rest.
    for (size_t i = 0; i < args.size();) {
        std::string value;
        // Both spellings are accepted: `--layer 2 --layer=5` puts 2 and 5 into `only` and leaves
        // neither behind in `args`.
        if (args[i] == "--layer" && i + 1 < args.size()) {
            value = args[i + 1];
            // `i` is not advanced after an erase, since the next argument has moved into its
            // place.
            args.erase(args.begin() + long(i), args.begin() + long(i) + 2);
        } else if (args[i].compare(0, 8, "--layer=") == 0) {
            value = args[i].substr(8);
            args.erase(args.begin() + long(i));
        } else if (args[i] == "--") {
            // What follows "--" is left for the parser, so a file or folder whose name looks like
            // --layer can still be given.
            break;
        } else {
            ++i;
            continue;
        }
        // Nine digits at most keep the value within 999999999, which fits a uint32_t, so neither
        // std::stoul nor the cast can overflow. Testing for digits first also matters because
        // std::stoul would accept a sign or leading spaces and would throw on other text.
        if (value.empty() || value.size() > 9 ||
            value.find_first_not_of("0123456789") != std::string::npos) {
            return "--layer takes a layer's index (0 the bottom layer)";
        }
        plan->only.insert(uint32_t(std::stoul(value)));
    }
    SArguments parsed;
    std::string problem;
    if (!ParseArguments(args,
                        {{"--apply-mask", false},
                         {"--force", false},
                         {"--quiet", false},
                         {"-q", false},
                         {"--layer", true}},
                        &parsed, &problem)) {
        return problem;
    }
    // Ahead of any "--", the loop above leaves a --layer behind only when it is the last argument
    // and has no value.
    if (parsed.Has("--layer")) {
        return "option '--layer' needs a value";
    }
    if (parsed.operands.size() != 2) {
        return "give one QVX file and one folder";
    }
    plan->input = parsed.operands[0];
    plan->folder = parsed.operands[1];
    // The standard stream's name is refused because several files are written and each needs a
    // path below the folder.
    if (plan->folder.empty() || plan->folder == kStandardStream) {
        return "give a folder to write into";
    }
    plan->applyMask = parsed.Has("--apply-mask");
    plan->force = parsed.Has("--force");
    plan->quiet = parsed.Has("--quiet") || parsed.Has("-q");
    return "";
}

// The folder, made when it does not exist; false with the reason.
bool EnsureFolder(const std::string& folder, std::ostream& err) {
    int error = 0;
    switch (PathKind(folder, &error)) {
    case EPathKind::kDirectory:
        return true;
    case EPathKind::kAbsent:
        // A non-zero `error` means that the path could not be examined, and then mkdir is not
        // tried. Only the last part of the path is made: for a/b with no folder a, mkdir fails and
        // its errno is reported.
        if (error == 0 && ::mkdir(folder.c_str(), 0777) == 0) {
            return true;
        }
        error = error != 0 ? error : errno;
        err << FailureLine(folder, "cannot make the folder: " + SystemErrorText(error),
                           GWQVX_ERR_OPEN_WRITE);
        return false;
    case EPathKind::kLink: {
        struct stat target {};
        // stat follows the link where PathKind reported the link itself. A link to a folder is
        // accepted; one that dangles or leads to a file gets the message below.
        if (::stat(folder.c_str(), &target) == 0 && S_ISDIR(target.st_mode)) {
            return true; // the folder the user named through a link
        }
        break;
    }
    case EPathKind::kFile:
    case EPathKind::kOther:
        break;
    }
    err << FailureLine(folder, "is not a folder", GWQVX_ERR_OPEN_WRITE);
    return false;
}

// The prefix keeps two places apart within one JSON object: "" gives x, y, width and height, and
// "mask_" gives mask_x, mask_y and so on.
void WritePlace(CJsonWriter& json, const char* prefix, const SPlacedPixels& place) {
    const std::string p = prefix;
    json.Key(p + "x");
    json.Number(place.left);
    json.Key(p + "y");
    json.Number(place.top);
    json.Key(p + "width");
    json.Number(place.width);
    json.Key(p + "height");
    json.Number(place.height);
}

// `files` must have one entry for each entry of `layers`, at the same index. Layers that were not
// extracted are listed too, with null for both file names, and a place is given only beside a file
// that was written.
std::string LayersJson(const SExtractPlan& plan, const gwqvx_info& info,
                       const std::vector<gwqvx_layer>& layers,
                       const std::vector<SLayerFiles>& files) {
    CJsonWriter json;
    json.Open('{');
    json.Key("file");
    json.String(plan.input);
    json.Key("width");
    json.Number(info.width);
    json.Key("height");
    json.Number(info.height);
    json.Key("mask_applied");
    json.Bool(plan.applyMask);
    json.Key("layers");
    json.Open('[');
    for (uint32_t index = 0; index < layers.size(); ++index) {
        json.Item();
        json.Open('{');
        WriteLayerMembers(json, index, layers[index]);
        const SLayerFiles& written = files[index];
        json.Key("png");
        if (written.png.empty()) {
            json.Null();
        } else {
            json.String(written.png);
            WritePlace(json, "", written.placed);
        }
        json.Key("mask_png");
        if (written.mask.empty()) {
            json.Null();
        } else {
            json.String(written.mask);
            WritePlace(json, "mask_", written.maskPlace);
        }
        json.Close('{');
    }
    json.Close('[');
    json.Close('{');
    return json.Text() + "\n";
}

bool StagePixels(CStagedSet& staged, const SExtractPlan& plan, const std::string& name,
                 const SPlacedPixels& pixels, std::ostream& err) {
    return staged.Stage(plan.folder + "/" + name, plan.force,
                        [&](std::FILE* file, std::string* problem) {
                            return WritePixelsPng(pixels, kPngDeflateLevel, file, problem);
                        },
                        err);
}

// Turns a library status into a yes or no and prints the reason on a no, so that callers need only
// return.
bool Decoded(CDecodedFile& file, const std::string& input, int status, std::ostream& err) {
    if (status == GWQVX_OK) {
        return true;
    }
    err << FailureLine(input, CallFailure(input, file.file, file.limits, status));
    return false;
}

// Stages the files of layer `index`.
bool ExtractLayer(CDecodedFile& file, const SExtractPlan& plan, uint32_t index,
                  const gwqvx_layer& layer, bool startsCanvas, CStagedSet& staged,
                  SLayerFiles* files, std::ostream& err) {
    SPlacedPixels& pixels = files->placed;
    if (!Decoded(file, plan.input, DecodeLayerPixels(file.file, index, &pixels), err)) {
        return false;
    }
    SPlacedPixels mask;
    bool hasMask = false;
    if (layer.has_mask) {
        const int status = DecodeLayerMaskPixels(file.file, index, &mask);
        // GWQVX_ERR_ABSENT is not a failure here: the layer record announced a mask but the file
        // has none to give, and the layer is carried on without it. Any other error status ends
        // the extraction.
        if (status != GWQVX_ERR_ABSENT && !Decoded(file, plan.input, status, err)) {
            return false;
        }
        hasMask = status == GWQVX_OK;
    }
    const uint32_t count = file.info.layer_count;
    if (plan.applyMask) {
        // Called even when there is no mask, with a null pointer in its place. With --apply-mask
        // no mask file is written, so mask_png stays null in layers.json.
        ApplyLayerMask(layer, hasMask ? &mask : nullptr, startsCanvas, &pixels);
    } else if (mask.width != 0 && mask.height != 0) {
        files->mask = LayerFileName(index, count, layer.name, ".mask.png");
        if (!StagePixels(staged, plan, files->mask, mask, err)) {
            return false;
        }
        // Keeps the place and size for layers.json and drops the pixels, which have been staged
        // already.
        files->maskPlace = mask;
        files->maskPlace.bytes.clear();
    }
    // A layer without any area gets no PNG file; its name stays empty and layers.json shows null.
    if (pixels.width != 0 && pixels.height != 0) {
        files->png = LayerFileName(index, count, layer.name, ".png");
        if (!StagePixels(staged, plan, files->png, pixels, err)) {
            return false;
        }
    }
    // Must come after the staging above, which reads these bytes. clear() alone would keep the
    // memory allocated, and `files` lives until the end of the run, so the buffers of all layers
    // would add up.
    pixels.bytes.clear();
    pixels.bytes.shrink_to_fit();
    return true;
}

int RunExtractCommand(const std::vector<std::string>& args) {
    return RunExtract(args, std::cout, std::cerr);
}

} // namespace

const SCommand kExtractCommand = {"extract",
                                  "write each layer of a QVX file as a PNG file, with layers.json",
                                  kUsage, RunExtractCommand};

int RunExtract(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    SExtractPlan plan;
    const std::string problem = MakePlan(args, &plan);
    if (!problem.empty()) {
        return UsageError(err, "extract", problem);
    }
    CDecodedFile file;
    if (!ReadInputFile(plan.input, SInputOptions{}, err, &file)) {
        return kExitFailed;
    }
    std::vector<gwqvx_layer> layers;
    if (!Decoded(file, plan.input, ReadLayerRecords(file.file, file.info.layer_count, &layers),
                 err)) {
        return kExitFailed;
    }
    // Needs the layer count and so has to wait until the file is read, but comes before
    // EnsureFolder, so that a wrong number does not leave a new folder behind. With 3 layers, 2 is
    // the highest index accepted.
    for (uint32_t index : plan.only) {
        if (index >= layers.size()) {
            return UsageError(err, "extract",
                              "the file has " + std::to_string(layers.size()) +
                                  " layers: no layer " + std::to_string(index));
        }
    }
    if (!EnsureFolder(plan.folder, err)) {
        return kExitFailed;
    }
    // Declared before the loop so that each return below discards whatever has been staged.
    CStagedSet staged;
    std::vector<SLayerFiles> files(layers.size());
    bool canvasStarted = false;
    for (uint32_t index = 0; index < layers.size(); ++index) {
        const gwqvx_layer& layer = layers[index];
        if (layer.kind != GWQVX_LAYER_RASTER) {
            // Only a layer asked for by number is mentioned; it is a notice and does not change
            // the exit status. Without --layer such layers are passed over silently.
            if (plan.only.count(index)) {
                err << ShownName(plan.input) << ": layer " << index << " is a " << LayerKindText(layer)
                    << " layer, which holds no pixels\n";
            }
            continue;
        }
        // Worked out before the --layer filter, so that the lowest raster layer counts as the one
        // starting the canvas even when it is not extracted. With raster layers 0 and 1 and
        // `--layer 1`, layer 1 gets false, just as in a full run.
        const bool startsCanvas = !canvasStarted;
        canvasStarted = true;
        if ((plan.only.empty() || plan.only.count(index)) &&
            !ExtractLayer(file, plan, index, layer, startsCanvas, staged, &files[index], err)) {
            return kExitFailed;
        }
    }
    // Built after the loop because it lists the file names and places that the loop filled in.
    const std::string json = LayersJson(plan, file.info, layers, files);
    if (!staged.Stage(plan.folder + "/layers.json", plan.force,
                      [&](std::FILE* output, std::string* reason) {
                          if (std::fwrite(json.data(), 1, json.size(), output) != json.size()) {
                              *reason = SystemErrorText(errno);
                              return false;
                          }
                          return true;
                      },
                      err)) {
        return kExitFailed;
    }
    // The first moment at which files appear under their final names.
    return staged.CommitAll(plan.force, plan.quiet, out, err) ? kExitOk : kExitFailed;
}
