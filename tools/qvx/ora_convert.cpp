/*
 * Converts one QVX file into an OpenRaster archive: a PNG for each raster layer, the flattened
 * picture, a thumbnail and the XML that describes the stack. WantsOpenRaster tells whether the
 * arguments ask for this format, and RunOraConvert checks them, decodes the input and fills the
 * archive inside the callback that it gives to WriteOutputFile. AddLayers takes each raster layer
 * through decoding, masking and PrepareLayer, and collects its entry in the SOraStack, so the XML
 * can be made only after the layers. Warnings from CReport let the work go on, while its failures
 * print the reason and return false up to the callback.
 */
#include "tools/qvx/ora_convert.h"

#include <algorithm>
#include <cctype>

#include "tools/qvx/arguments.h"
#include "tools/qvx/command.h"
#include "tools/qvx/error_text.h"
#include "tools/qvx/file_report.h"
#include "tools/qvx/image_metadata.h"
#include "tools/qvx/image_output.h"
#include "tools/qvx/input_file.h"
#include "tools/qvx/json_writer.h"
#include "tools/qvx/layer_pixels.h"
#include "tools/qvx/layer_png.h"
#include "tools/qvx/layer_records.h"
#include "tools/qvx/ora_archive.h"
#include "tools/qvx/ora_stack.h"
#include "tools/qvx/output_file.h"
#include "tools/qvx/scale.h"
#include "tools/qvx/shown_name.h"

namespace {

// The longest side that the OpenRaster format allows for a thumbnail.
constexpr uint32_t kThumbnailSide = 256;
// These are values of the record's `blend_mode`. PrepareLayer also takes kExclusion as the highest
// mode it can write.
constexpr uint32_t kDissolve = 9;
constexpr uint32_t kExclusion = 16;
constexpr uint32_t kFirstColourMode = 3; // hue, saturation, colour, luminance: 3 to 6
constexpr uint32_t kLastColourMode = 6;

bool EndsWithOra(const std::string& name) {
    // Keeps the substr below from starting before the text; ".ora" alone is long enough to pass.
    if (name.size() < 4) {
        return false;
    }
    std::string end = name.substr(name.size() - 4);
    // The case does not matter, so "Picture.ORA" counts too. The unsigned char parameter keeps
    // bytes above 127 from reaching tolower as negative values, which it does not accept.
    std::transform(end.begin(), end.end(), end.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return end == ".ora";
}

// What the conversion says about the file as it goes.
class CReport {
public:
    CReport(const std::string& input, std::ostream& err) : m_input(input), m_err(err) {}

    void Warn(uint32_t index, const gwqvx_layer& layer, const std::string& text) {
        // Quoted as JSON, so that control characters in a stored name do not reach the terminal as
        // they are.
        CJsonWriter name;
        name.String(reinterpret_cast<const uint8_t*>(layer.name), sizeof layer.name);
        m_err << ShownName(m_input) << ": warning: layer " << index << " " << name.Text() << ": " << text
              << '\n';
    }
    void Note(const std::string& text) {
        m_err << ShownName(m_input) << ": warning: " << text << '\n';
    }
    // Returns false, like DecodeFailed, so that a caller can print the reason and give up in one
    // return statement.
    bool Failed(const std::string& reason, int code) {
        m_err << FailureLine(m_input, reason, code);
        return false;
    }
    // For failures of the library: the text is built from the open file's own failure, so it must
    // be asked for before another call on that file.
    bool DecodeFailed(gwqvx_file* file, int status) {
        m_err << FailureLine(m_input, CallFailure(m_input, file, CommandLineLimits(), status));
        return false;
    }

private:
    const std::string& m_input;
    std::ostream& m_err;
};

struct SOraJob {
    std::string input;
    std::string output;
    bool force = false;
    bool quiet = false;
    int pngLevel = kPngDeflateLevel;
};

// The options of `qvx convert`, those of the other formats included, so
// that they are refused by name.
bool ParseConvertArguments(const std::vector<std::string>& args, SArguments* parsed,
                           std::string* problem) {
    // The flag beside each name says whether the option takes a value.
    return ParseArguments(args,
                          {{"--force", false},
                           {"--quiet", false},
                           {"-q", false},
                           {"--format", true},
                           {"--png-level", true},
                           {"-o", true},
                           {"-j", true},
                           {"--quality", true}},
                          parsed, problem);
}

// The problem with the command line, or an empty text.
std::string ParseJob(const std::vector<std::string>& args, SOraJob* job) {
    SArguments parsed;
    std::string problem;
    if (!ParseConvertArguments(args, &parsed, &problem)) {
        return problem;
    }
    if (parsed.Has("-o") || parsed.Has("-j")) {
        return "an OpenRaster file is written from one QVX file: give FILE OUT.ora";
    }
    if (parsed.Has("--quality")) {
        return "--quality is for JPEG files";
    }
    // Reached with another format when the output's name alone chose this writer, as in "--format
    // png in.qvx out.ora".
    if (parsed.Has("--format") && parsed.Value("--format") != "ora") {
        return "the output file's name ends in .ora but --format says " + parsed.Value("--format");
    }
    if (parsed.operands.size() != 2) {
        return "give one QVX file and one output file";
    }
    job->input = parsed.operands[0];
    job->output = parsed.operands[1];
    // The archive is written with seeks, which a pipe cannot do.
    if (job->output == kStandardStream) {
        return "an OpenRaster file is written to a file, not to standard output";
    }
    job->force = parsed.Has("--force");
    job->quiet = parsed.Has("--quiet") || parsed.Has("-q");
    if (parsed.Has("--png-level")) {
        const std::string level = parsed.Value("--png-level");
        // Exactly one digit is taken, so "10", "-1" and an empty value are refused, and "6" gives
        // 6 below. Without the option the default level stays.
        if (level.size() != 1 || level[0] < '0' || level[0] > '9') {
            return "--png-level takes a zlib level from 0 to 9";
        }
        job->pngLevel = level[0] - '0';
    }
    return "";
}

// The composite-op the layer is written with, and its pixels made to show
// through it what the flattening paints; warnings for what cannot be kept.
const char* PrepareLayer(uint32_t index, const gwqvx_layer& layer, ECanvasKind canvas,
                         SPlacedPixels* pixels, uint8_t* opacity, CReport& report) {
    // Expects the layer mask to be multiplied into the alpha already. Each path below settles
    // three things that must agree: the pixels, the opacity written beside them and the
    // composite-op. Where the opacity is worked into the pixels, the one written is 255, or it
    // would count twice.
    uint32_t mode = layer.blend_mode;
    if (canvas == ECanvasKind::kIndexed) {
        // An indexed picture copies its layers' pixels where they show.
        if (mode != 0 || layer.opacity != 255) {
            report.Warn(index, layer,
                        "an indexed picture paints its layers without blend mode or opacity: "
                        "written as normal at full opacity");
        }
        // Alpha 1 becomes 255 and 0 stays 0, because an indexed canvas either copies a pixel or
        // leaves it.
        MakeAlphaWhole(pixels);
        *opacity = 255;
        return "svg:src-over";
    }
    const CSourceRanges ranges(layer, canvas);
    if (HasDestinationRanges(layer)) {
        report.Warn(index, layer,
                    "its blend ranges of the pixels below cannot be kept: the layer shows "
                    "wherever its own pixels do");
    }
    // Hue, saturation, colour and luminance need three channels, so a grey canvas cannot use them.
    const bool colourMode = mode >= kFirstColourMode && mode <= kLastColourMode;
    if (mode > kExclusion || (canvas == ECanvasKind::kGrey && colourMode)) {
        report.Warn(index, layer,
                    "blend mode " +
                        (gwqvx_blend_mode_name(mode) ? BlendModeText(mode) : std::to_string(mode)) +
                        " is painted as normal here");
        // The layer then takes the path of a normal one below and keeps its own opacity and source
        // ranges. This must come before the tests on the mode, so that they see the replaced
        // value.
        mode = 0;
    }
    if (mode == kDissolve) {
        // Each pixel ends up fully shown or fully transparent, with the opacity already used in
        // that choice; writing it again would fade the pixels that remain.
        BakeDissolve(ranges, layer.opacity, pixels);
        *opacity = 255;
        return "svg:src-over";
    }
    if (ScalesColour(mode)) {
        BakeScaledColour(mode, ranges, layer.opacity, pixels);
        *opacity = 255;
        // At full opacity, with no transparency plane and no mask in use, there is nothing to warn
        // about.
        if (layer.opacity != 255 || layer.has_transparency || MaskInUse(layer)) {
            report.Warn(index, layer,
                        BlendModeText(mode) +
                            " scales the layer's colours by its opacity and transparency: "
                            "written so scaled, at full opacity, so that the picture stays the "
                            "same; the layer's own colours are not kept");
        }
        return CompositeOpOf(mode);
    }
    if (MixesByMask(mode)) {
        // With full opacity, full source weight and a mask level of one half, the alpha becomes
        // 0.5 x (1 + 0.5) = 0.75, the distance by which the flattening moves a covered canvas. The
        // opacity is still written with the layer, since the alpha does not include it.
        ApplyMixedMask(ranges, layer.opacity, pixels);
    } else {
        ApplySourceRanges(ranges, pixels);
    }
    *opacity = layer.opacity;
    if (mode == kExclusion) {
        report.Warn(index, layer,
                    "svg:exclusion, the blend mode written for exclusion, is not standard: "
                    "MyPaint honours it, Krita 5.1 reads it as normal");
    }
    // By now the mode is at most 16 and is not Dissolve, which was dealt with above.
    return CompositeOpOf(mode);
}

// A layer of no pixels is written as one transparent pixel, since a PNG
// has at least one.
void FillEmptyLayer(const gwqvx_layer& layer, SPlacedPixels* pixels) {
    if (pixels->width != 0 && pixels->height != 0) {
        return;
    }
    // The position comes from the record, so the layer keeps its place although it shows nothing.
    pixels->left = layer.image_rect.left;
    pixels->top = layer.image_rect.top;
    pixels->width = pixels->height = 1;
    pixels->channels = 4;
    pixels->bytes.assign(4, 0);
}

double PixelsPerInch(const gwqvx_info& info) {
    switch (info.resolution_unit) {
    case GWQVX_UNIT_INCH:
        return info.x_resolution;
    case GWQVX_UNIT_CENTIMETRE:
        // 118.11 pixels per centimetre give 300 per inch. The horizontal resolution stands for
        // both directions.
        return info.x_resolution * 2.54;
    default:
        // 0 stands for a resolution in no known unit.
        return 0;
    }
}

// Adds `pixels` as the PNG file `name`.
bool AddPixels(COraArchive& archive, const std::string& name, const SPlacedPixels& pixels,
               int pngLevel) {
    // AddWritten calls the lambda before it returns, so capturing by reference is enough and the
    // pixels may be dropped afterwards.
    return archive.AddWritten(name, [&](std::FILE* spool, std::string* problem) {
        return WritePixelsPng(pixels, pngLevel, spool, problem);
    });
}

// A file without raster layers (one that keeps its composite alone) gets
// its picture as its one layer, so that the editors show it.
bool AddPictureLayer(CDecodedFile& file, const SOraJob& job, COraArchive& archive,
                     SOraStack* stack, CReport& report) {
    SPlacedPixels pixels;
    const int status = DecodePicturePixels(file.file, &pixels);
    if (status != GWQVX_OK) {
        return report.DecodeFailed(file.file, status);
    }
    // Position, opacity and composite-op keep the defaults of SOraLayer.
    SOraLayer entry;
    entry.name = "picture";
    entry.src = "data/picture.png";
    if (!AddPixels(archive, entry.src, pixels, job.pngLevel)) {
        return report.Failed("cannot write the picture's layer: " + archive.Problem(),
                             GWQVX_ERR_WRITE);
    }
    stack->layers.push_back(entry);
    report.Note("holds no raster layer: the picture is written as the one layer \"picture\"");
    return true;
}

// Adds the layers' PNG files to `archive` and their entries to `stack`.
bool AddLayers(CDecodedFile& file, const SOraJob& job, COraArchive& archive, SOraStack* stack,
               CReport& report) {
    std::vector<gwqvx_layer> layers;
    // May give fewer records than `layer_count` announces, so the loop below goes by the size of
    // the vector.
    int status = ReadLayerRecords(file.file, file.info.layer_count, &layers);
    if (status != GWQVX_OK) {
        return report.DecodeFailed(file.file, status);
    }
    const ECanvasKind canvas = CanvasKindOf(file.info);
    // The first raster layer starts the canvas, even if it is hidden or layers of other kinds lie
    // below it. ApplyLayerMask needs to know, because the mask of that layer is ignored when it
    // has no transparency plane.
    bool canvasStarted = false;
    for (uint32_t index = 0; index < layers.size(); ++index) {
        const gwqvx_layer& layer = layers[index];
        if (layer.kind != GWQVX_LAYER_RASTER) {
            report.Warn(index, layer,
                        LayerKindText(layer) +
                            " layer left out: the picture does not paint it and OpenRaster "
                            "has no equivalent");
            continue;
        }
        const bool startsCanvas = !canvasStarted;
        canvasStarted = true;
        // Declared inside the loop, so that the decoded pixels of one layer are freed before the
        // next is read.
        SPlacedPixels pixels;
        status = DecodeLayerPixels(file.file, index, &pixels);
        if (status != GWQVX_OK) {
            return report.DecodeFailed(file.file, status);
        }
        SPlacedPixels mask;
        // A layer without a mask gets the same code as one whose mask the library cannot find, and
        // both are handled as having none; any other failure ends the conversion.
        status = layer.has_mask ? DecodeLayerMaskPixels(file.file, index, &mask) : GWQVX_ERR_ABSENT;
        if (status != GWQVX_OK && status != GWQVX_ERR_ABSENT) {
            return report.DecodeFailed(file.file, status);
        }
        // The mask must be in the alpha before PrepareLayer runs, since its steps build on the
        // masked alpha.
        ApplyLayerMask(layer, status == GWQVX_OK ? &mask : nullptr, startsCanvas, &pixels);
        SOraLayer entry;
        entry.compositeOp = PrepareLayer(index, layer, canvas, &pixels, &entry.opacity, report);
        // Done after the blending steps and before the PNG is written, which needs at least one
        // pixel.
        FillEmptyLayer(layer, &pixels);
        char src[32];
        // The number is that of the record, so names can skip: raster, vector, raster give
        // layer000.png and layer002.png. The longest 32-bit index has 10 digits and makes 24
        // characters, which fits in `src`.
        std::snprintf(src, sizeof src, "data/layer%03u.png", unsigned(index));
        entry.src = src;
        entry.name = layer.name;
        entry.x = pixels.left;
        entry.y = pixels.top;
        entry.visible = layer.visible != 0;
        if (!AddPixels(archive, entry.src, pixels, job.pngLevel)) {
            return report.Failed("cannot write layer " + std::to_string(index) + ": " +
                                     archive.Problem(),
                                 GWQVX_ERR_WRITE);
        }
        // Records run from the bottom layer up while the stack lists the top layer first, so each
        // entry goes to the front: A, B, C become C, B, A.
        stack->layers.insert(stack->layers.begin(), entry);
    }
    // Empty here means that no record was a raster layer, since each raster layer adds an entry,
    // even one without pixels.
    return stack->layers.empty() ? AddPictureLayer(file, job, archive, stack, report) : true;
}

// The flattened picture and its thumbnail, as `qvx convert` writes the
// picture's PNG.
bool AddPicture(CDecodedFile& file, const SOraJob& job, COraArchive& archive, CReport& report) {
    const CLockedDib picture(file.image);
    if (!picture.Valid()) {
        return report.Failed("the library gave a damaged bitmap", GWQVX_ERR_BAD_FILE);
    }
    SImageMetadata metadata;
    // Moves the Exif bytes out of `file`, so this function can run only once for a decoded file.
    // Only the full picture carries the metadata; the thumbnail has none.
    metadata.exif = std::move(file.exifBytes);
    metadata.texts = CreatorTexts(file.info);
    SPngSource source;
    source.image = &picture.View();
    source.metadata = &metadata;
    source.deflateLevel = job.pngLevel;
    if (!archive.AddWritten("mergedimage.png", [&](std::FILE* spool, std::string* problem) {
            return WritePng(source, spool, problem);
        })) {
        return report.Failed("cannot write the picture: " + archive.Problem(), GWQVX_ERR_WRITE);
    }
    const SFitSize fit = FitInside(picture.View().width, picture.View().height, kThumbnailSide);
    HGLOBAL scaled = 0;
    // A picture that already fits is not scaled: `scaled` stays 0 and the thumbnail is written
    // from the picture itself.
    if (fit.width != picture.View().width || fit.height != picture.View().height) {
        scaled = ScaleDown(picture.View(), fit);
        if (!scaled) {
            return report.Failed("not enough memory for the thumbnail", GWQVX_ERR_OUT_OF_MEMORY);
        }
    }
    const CLockedDib small(scaled);
    SPngSource thumbnail;
    thumbnail.image = scaled ? &small.View() : &picture.View();
    thumbnail.deflateLevel = job.pngLevel;
    const bool added =
        archive.AddWritten("Thumbnails/thumbnail.png", [&](std::FILE* spool, std::string* problem) {
            return WritePng(thumbnail, spool, problem);
        });
    ReleaseBlock(scaled);
    // Failed returns false, so the result is true only when the thumbnail was added.
    return added ||
           report.Failed("cannot write the thumbnail: " + archive.Problem(), GWQVX_ERR_WRITE);
}

} // namespace

bool WantsOpenRaster(const std::vector<std::string>& args) {
    // An explicit request for this format wins before any parsing, so that mistakes in the other
    // arguments are reported by this writer.
    for (size_t i = 0; i < args.size(); ++i) {
        if ((args[i] == "--format" && i + 1 < args.size() && args[i + 1] == "ora") ||
            args[i] == "--format=ora") {
            return true;
        }
    }
    SArguments parsed;
    std::string problem;
    // Only the output's name decides; options of other formats are the
    // other writer's to refuse.
    if (!ParseConvertArguments(args, &parsed, &problem)) {
        return false;
    }
    // With no such request, exactly two operands are needed, the second ending in .ora. With -o
    // the answer is no, whatever the names are.
    return !parsed.Has("-o") && parsed.operands.size() == 2 && EndsWithOra(parsed.operands[1]);
}

int RunOraConvert(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    SOraJob job;
    const std::string problem = ParseJob(args, &job);
    if (!problem.empty()) {
        return UsageError(err, "convert", problem);
    }
    SToolFailure failure;
    // Checked before the input is read, so that an output that is refused costs no decoding.
    if (!CheckOutputPath(job.output, job.force, &failure)) {
        err << FailureLine(job.output, failure.reason, failure.code);
        return kExitFailed;
    }
    CDecodedFile file;
    SInputOptions options;
    options.mode = EInputMode::kImage;
    options.exifBytes = true;
    if (!ReadInputFile(job.input, options, err, &file)) {
        return kExitFailed;
    }
    CReport report(job.input, err);
    if (!file.image) {
        report.Failed("holds no picture (no raster layer and no stored composite)",
                      GWQVX_ERR_ABSENT);
        return kExitFailed;
    }
    // Must come before the picture is written, as the PNG is made from this bitmap.
    ApplyFileResolution(file.image, file.info);
    SOraStack stack;
    stack.width = uint32_t(file.info.width);
    stack.height = uint32_t(file.info.height);
    stack.resolution = PixelsPerInch(file.info);
    // The layers are decoded and written one by one into the archive as it
    // is written; a failure told while doing so is not told again.
    bool told = false;
    // WriteOutputFile runs this with the open output file. The lambda fills `stack` and sets
    // `told` by reference, and both are read after the call; the archive lives inside it, so a
    // return before Finish discards what was added.
    OutputWriter writer = [&](std::FILE* output, std::string* reason) {
        COraArchive archive(output);
        const std::string mimetype = "image/openraster";
        // This entry has to be the first and uncompressed, so that programs can recognise the
        // format from the start of the file. Add also fails when the archive could not be started,
        // and Problem() then holds the constructor's reason.
        if (!archive.Add("mimetype", std::vector<uint8_t>(mimetype.begin(), mimetype.end()),
                         false)) {
            *reason = archive.Problem();
            return false;
        }
        if (!AddLayers(file, job, archive, &stack, report) ||
            !AddPicture(file, job, archive, report)) {
            told = true;
            return false;
        }
        // The XML lists the layers, so it is made only once `stack` is filled. Finish comes last
        // because it is what writes the entries into the file.
        const std::string xml = StackXml(stack);
        if (!archive.Add("stack.xml", std::vector<uint8_t>(xml.begin(), xml.end()), true) ||
            !archive.Finish()) {
            *reason = archive.Problem();
            return false;
        }
        return true;
    };
    if (!WriteOutputFile(job.output, job.force, writer, &failure)) {
        // When `told` is set, the report has printed the cause already and `reason` was left
        // empty.
        if (!told) {
            err << FailureLine(job.output, failure.reason, failure.code);
        }
        return kExitFailed;
    }
    if (!job.quiet) {
        out << "wrote " << ShownName(job.output) << " (" << stack.width << " x " << stack.height << ", "
            << stack.layers.size() << (stack.layers.size() == 1 ? " layer" : " layers")
            << ", OpenRaster)\n";
    }
    return kExitOk;
}
