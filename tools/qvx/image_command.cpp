/*
 * Runs the commands that take a picture, a frame or a thumbnail out of QVX files and write it as
 * an image. MakePlan turns the arguments into jobs and refuses a faulty command line before an
 * input is read. RunJob decodes one input and writes it under a temporary name or into memory,
 * keeping its messages in an SJobResult; Finish then moves files into place and prints. A single
 * job runs on the calling thread. With -o, RunBatch spreads the jobs over threads while the
 * calling thread finishes them in input order, so messages keep that order whichever job ends
 * first.
 */
#include "tools/qvx/image_command.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>

#include "tools/qvx/arguments.h"
#include "tools/qvx/command.h"
#include "tools/qvx/console.h"
#include "tools/qvx/error_text.h"
#include "tools/qvx/file_report.h"
#include "tools/qvx/image_metadata.h"
#include "tools/qvx/image_output.h"
#include "tools/qvx/input_file.h"
#include "tools/qvx/output_file.h"
#include "tools/qvx/progress_bar.h"
#include "tools/qvx/scale.h"
#include "tools/qvx/shown_name.h"

namespace {

constexpr unsigned kMaxThreads = 256;
constexpr uint32_t kMaxSize = 65535;

struct SJob {
    std::string input;
    std::string output; // "-": standard output
};

// All that MakePlan decides. It is only read afterwards, so the batch's threads share one plan
// without a lock.
struct SPlan {
    std::vector<SJob> jobs;
    EImageFormat format = EImageFormat::kNone;
    std::string alpha; // frame: the alpha channel's file, FILE OUT only
    EImageFormat alphaFormat = EImageFormat::kNone;
    bool force = false;
    bool quiet = false;
    bool batch = false; // -o: every operand an input
    std::string folder; // -o DIR: the folder
    unsigned threads = 1;
    uint32_t size = 0; // thumbnail --size; 0 none
    SEncodeOptions encode;
};

// What became of one job, for the writer that goes through them in order.
struct SJobResult {
    // Stays false on each early return of RunJob, which sets `failure` instead.
    bool ok = false;
    std::string staging;      // the written file under its temporary name
    std::string alphaStaging; // the alpha channel's
    std::vector<uint8_t> standardOutput;
    std::string report;  // for `out`
    std::string failure; // for `err`
    uint64_t bytes = 0;  // of the input, for the progress line
};

// Takes decimal digits alone, so signs, spaces and 0x are refused. At most nine digits, leading
// zeros included, keep the value below 1,000,000,000 and far from overflow. `*value` may have
// changed even when the answer is false.
bool ParseNumber(const std::string& text, uint64_t low, uint64_t high, uint64_t* value) {
    if (text.empty() || text.size() > 9 ||
        text.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    *value = std::strtoull(text.c_str(), nullptr, 10);
    return *value >= low && *value <= high;
}

bool IsStandard(const std::string& name) {
    return name == kStandardStream;
}

// The problem with the command line, or an empty text.
std::string MakePlan(const SImageCommand& command, const std::vector<std::string>& args,
                     SPlan* plan) {
    SArguments parsed;
    std::string problem;
    const bool frame = command.item == EImageItem::kFrame;
    const bool thumbnail = command.item == EImageItem::kThumbnail;
    // One option table serves all the commands; --size and --alpha, which belong to one command
    // each, are sorted out after the parse.
    if (!ParseArguments(args,
                        {{"--force", false},
                         {"-o", true},
                         {"-j", true},
                         {"--quiet", false},
                         {"-q", false},
                         {"--format", true},
                         {"--quality", true},
                         {"--png-level", true},
                         {"--size", true},
                         {"--alpha", true}},
                        &parsed, &problem)) {
        return problem;
    }
    if ((!thumbnail && parsed.Has("--size")) || (!frame && parsed.Has("--alpha"))) {
        return "unknown option '" + std::string(parsed.Has("--size") ? "--size" : "--alpha") + "'";
    }
    plan->force = parsed.Has("--force");
    plan->quiet = parsed.Has("--quiet") || parsed.Has("-q");
    plan->batch = parsed.Has("-o");
    uint64_t number = 0;
    if (parsed.Has("-j")) {
        if (!ParseNumber(parsed.Value("-j"), 1, kMaxThreads, &number)) {
            return "-j takes a number of threads from 1 to " + std::to_string(kMaxThreads);
        }
        plan->threads = unsigned(number);
    } else {
        // hardware_concurrency may answer 0 when the number is not known; max lifts that to one
        // thread.
        plan->threads = std::max(1u, std::min(kMaxThreads, std::thread::hardware_concurrency()));
    }
    // Without the option the default in SEncodeOptions stands; the same goes for --png-level.
    if (parsed.Has("--quality")) {
        if (!ParseNumber(parsed.Value("--quality"), 1, 100, &number)) {
            return "--quality takes a number from 1 to 100";
        }
        plan->encode.jpegQuality = int(number);
    }
    if (parsed.Has("--png-level")) {
        if (!ParseNumber(parsed.Value("--png-level"), 0, 9, &number)) {
            return "--png-level takes a zlib level from 0 to 9";
        }
        plan->encode.pngLevel = int(number);
    }
    if (parsed.Has("--size")) {
        if (!ParseNumber(parsed.Value("--size"), 1, kMaxSize, &number)) {
            return "--size takes a number of pixels from 1 to " + std::to_string(kMaxSize);
        }
        plan->size = uint32_t(number);
    }
    EImageFormat named = EImageFormat::kNone;
    if (parsed.Has("--format")) {
        named = ImageFormatNamed(parsed.Value("--format"));
        // kNone also stands for "no --format given" further down, so an unknown name has to be
        // refused here or it would pass as a missing option.
        if (named == EImageFormat::kNone) {
            return "--format takes png, bmp, jpeg or tiff";
        }
    }
    std::vector<std::string> inputs = parsed.operands;
    std::string output;
    if (plan->batch) {
        output = parsed.Value("-o");
        // An empty text must stop here: OutputNameFor looks at the last character of a folder's
        // name.
        if (output.empty() || IsStandard(output)) {
            return "-o takes a folder or a name pattern with %s";
        }
        if (inputs.empty()) {
            return "no QVX file given";
        }
        const bool pattern = output.find("%s") != std::string::npos;
        if (!pattern) {
            plan->folder = output;
        }
        // A folder has no ending to tell a format by, so --format decides, or else PNG. A pattern
        // such as out/%s.tif tells it itself; one whose ending names no format needs --format.
        plan->format = pattern ? ImageFormatOf(output) : EImageFormat::kNone;
        if (plan->format == EImageFormat::kNone) {
            plan->format = named != EImageFormat::kNone ? named : EImageFormat::kPng;
            if (pattern && named == EImageFormat::kNone) {
                return "the pattern's name must end in .png, .bmp, .jpg or .tif, or give --format";
            }
        }
    } else {
        if (inputs.size() != 2) {
            return "give one QVX file and one output file, or QVX files and -o";
        }
        output = inputs[1];
        // What stays in `inputs` is the one QVX file, so the checks and the loop below serve both
        // forms of the command.
        inputs.pop_back();
        // --format goes before the name's ending; standard output, which has no ending, falls back
        // to PNG.
        plan->format = named != EImageFormat::kNone ? named
                       : IsStandard(output)         ? EImageFormat::kPng
                                                    : ImageFormatOf(output);
        if (plan->format == EImageFormat::kNone) {
            return "the output file's name must end in .png, .bmp, .jpg or .tif, or give --format";
        }
    }
    // Has to wait until the format is settled, which may come from --format, a name or the
    // default.
    if (frame && plan->format != EImageFormat::kPng && plan->format != EImageFormat::kTiff) {
        return "a frame is written as PNG or TIFF, which keep its transparency";
    }
    if (std::count(inputs.begin(), inputs.end(), std::string(kStandardStream)) > 1) {
        return "standard input can be read once";
    }
    // Each output name with the input that first claimed it. With -o out, a/cat.qvx and b/cat.qvx
    // both get the stem cat in the folder out, and the second is refused here rather than left to
    // collide while the batch runs.
    std::map<std::string, std::string> outputs;
    for (const std::string& input : inputs) {
        // The job keeps the operand as typed. The output's name is made from the path behind it,
        // or from the operand itself when PathOfName answers an empty text.
        SJob job{input,
                 plan->batch
                     ? OutputNameFor(output, PathOfName(input).empty() ? input : PathOfName(input),
                                     ImageFormatExtension(plan->format))
                     : output};
        auto [place, added] = outputs.emplace(job.output, input);
        if (!added && !IsStandard(job.output)) {
            return QuotedName(place->second) + " and " + QuotedName(input) +
                   " would both be written to " + QuotedName(job.output);
        }
        plan->jobs.push_back(job);
    }
    if (parsed.Has("--alpha")) {
        plan->alpha = parsed.Value("--alpha");
        plan->alphaFormat = ImageFormatOf(plan->alpha);
        if (plan->batch) {
            return "--alpha goes with one QVX file and one output file";
        }
        // An empty `alpha` later means that no alpha channel was asked for, so an empty name must
        // not get through.
        if (plan->alpha.empty() || plan->alphaFormat == EImageFormat::kNone ||
            plan->alphaFormat == EImageFormat::kJpeg || plan->alphaFormat == EImageFormat::kBmp) {
            return "option '--alpha' needs a file name ending in .png or .tif";
        }
        if (plan->alpha == output) {
            return "the frame and the alpha channel need two output files";
        }
    }
    return "";
}

// With no default case, a compiler can warn when an item is added and not handled here.
EInputMode ModeOf(EImageItem item) {
    switch (item) {
    case EImageItem::kThumbnail:
        return EInputMode::kThumbnail;
    case EImageItem::kFrame:
        return EInputMode::kFrame;
    case EImageItem::kPicture:
        break;
    }
    return EInputMode::kImage;
}

// A bitmap of the job owned here, released when it goes.
class COwnedDib {
public:
    COwnedDib() = default;
    ~COwnedDib() { ReleaseBlock(m_handle); }
    // A copy would release the same block a second time.
    COwnedDib(const COwnedDib&) = delete;
    COwnedDib& operator=(const COwnedDib&) = delete;
    // Takes over the new handle and releases the one held before. It must not be given the handle
    // it already holds: that block would be released and its handle kept.
    void Reset(HGLOBAL handle) {
        ReleaseBlock(m_handle);
        m_handle = handle;
    }
    HGLOBAL Get() const { return m_handle; }

private:
    HGLOBAL m_handle = 0;
};

uint32_t LongerSide(HGLOBAL dib) {
    const CLockedDib locked(dib);
    // 0 makes a block that cannot be read as a bitmap count as smaller than any size asked for.
    return locked.Valid() ? std::max(locked.View().width, locked.View().height) : 0;
}

// Writes why a decode of the open `file` failed; answers false.
bool DecodeFailed(CDecodedFile& file, const std::string& input, int status, std::ostream& err) {
    gwqvx_failure failure = GWQVX_FAILURE_INIT;
    gwqvx_last_failure(file.file, &failure);
    err << FailureLine(input, ExplainFailure(PathOfName(input), file, status, failure));
    return false;
}

// The thumbnail of --size: the stored one when it is at least as large as
// asked, else the picture (the stored composite, or the layers
// flattened), else the smaller stored one; made to fit the square.
bool SizedThumbnail(CDecodedFile& file, uint32_t size, const std::string& input, COwnedDib* dib,
                    std::ostream& err) {
    HGLOBAL chosen = 0;
    if (file.info.stores_thumbnail) {
        const int status = DecodeMore(file, GWQVX_ITEM_THUMBNAIL, &chosen);
        // An absent thumbnail is no failure even though the description names one: the picture can
        // still serve.
        if (status != GWQVX_OK && status != GWQVX_ERR_ABSENT) {
            return DecodeFailed(file, input, status, err);
        }
    }
    // With a stored thumbnail of 160 x 120, --size 100 keeps it and spares decoding the picture,
    // while --size 256 goes on to the picture.
    if (!chosen || LongerSide(chosen) < size) {
        HGLOBAL picture = 0;
        const int status = DecodeMore(file, GWQVX_ITEM_PICTURE, &picture);
        if (status == GWQVX_OK) {
            // The smaller thumbnail is let go only once the picture is there; with an absent
            // picture it remains the result.
            ReleaseBlock(chosen);
            chosen = picture;
            ApplyFileResolution(chosen, file.info);
        } else if (status != GWQVX_ERR_ABSENT) {
            ReleaseBlock(chosen);
            return DecodeFailed(file, input, status, err);
        }
    }
    // From here on `dib` owns the block, so the returns below need not release it.
    dib->Reset(chosen);
    HGLOBAL scaled = 0;
    {
        // The lock lives in this inner scope so that it is gone before the last Reset releases the
        // block it is held on.
        const CLockedDib locked(chosen);
        // Having no bitmap still answers true: RunJob tests the bitmap itself and words the
        // failure.
        if (!chosen || !locked.Valid()) {
            return true;
        }
        const SFitSize fit = FitInside(locked.View().width, locked.View().height, size);
        // The bitmap already has the fitted size and stays as it is.
        if (fit.width == locked.View().width && fit.height == locked.View().height) {
            return true;
        }
        scaled = ScaleDown(locked.View(), fit);
        if (!scaled) {
            err << FailureLine(input, "not enough memory to scale", GWQVX_ERR_OUT_OF_MEMORY);
            return false;
        }
        // The smaller picture states the resolution of the one it was made
        // from.
        SDibHeader from;
        std::memcpy(&from, locked.View().block, sizeof from);
        const CLockedBlock to(scaled);
        if (to.Data() && to.Size() >= sizeof(SDibHeader)) {
            // The header is copied out, changed and copied back, so its other fields stay as
            // ScaleDown made them and the block's alignment does not matter.
            SDibHeader header;
            std::memcpy(&header, to.Data(), sizeof header);
            header.biXPelsPerMeter = from.biXPelsPerMeter;
            header.biYPelsPerMeter = from.biYPelsPerMeter;
            std::memcpy(to.Data(), &header, sizeof header);
        }
    }
    dib->Reset(scaled);
    return true;
}

// Where the frame, the top layer's image, lies on the canvas; false when
// the file lists no layer.
bool TopLayerPlace(CDecodedFile& file, int32_t* left, int32_t* top) {
    bool found = false;
    gwqvx_layer layer = GWQVX_LAYER_INIT;
    // Goes on until the library has no layer of that index, and keeps the last one listed: with
    // three layers, index 3 ends the loop and the place is that of index 2.
    for (uint32_t index = 0; gwqvx_get_layer(file.file, index, &layer) == GWQVX_OK; ++index) {
        *left = layer.image_rect.left;
        *top = layer.image_rect.top;
        found = true;
    }
    return found;
}

// The reader makes a layer's transparency plane the size of its image; a
// plane of another size or depth cannot be laid over the image, and the
// frame is refused rather than written without its transparency.
bool CheckTransparency(const SDibView& image, const SDibView& plane, const std::string& input,
                       std::ostream& err) {
    if (plane.bitCount == 8 && plane.width == image.width && plane.height == image.height) {
        return true;
    }
    err << FailureLine(input,
                       "the frame's transparency plane (" + std::to_string(plane.width) + " x " +
                           std::to_string(plane.height) + ", " + std::to_string(plane.bitCount) +
                           "-bit) does not fit its image (" + std::to_string(image.width) + " x " +
                           std::to_string(image.height) + ")",
                       GWQVX_ERR_BAD_FILE);
    return false;
}

// Writes `source` for `output`: staged beside it, or into memory for
// standard output.
bool Encode(const SPngSource& source, EImageFormat format, const SPlan& plan,
            const std::string& output, std::string* staging, std::vector<uint8_t>* memory,
            std::string* kind, std::ostream& err) {
    // Serves both ways below. Through its captures it also passes on `kind`, which the caller
    // needs for its report.
    OutputWriter writer = [&](std::FILE* file, std::string* problem) {
        return EncodeImage(source, format, plan.encode, file, kind, problem);
    };
    SToolFailure failure;
    if (IsStandard(output)) {
        char* buffer = nullptr;
        size_t size = 0;
        std::FILE* file = open_memstream(&buffer, &size);
        std::string problem;
        bool written = file && writer(file, &problem);
        // `buffer` and `size` of a memory stream are settled only when it is flushed or closed, so
        // the copy below waits for this. A failed close counts as a failed write.
        if (file && std::fclose(file) != 0) {
            written = false;
        }
        if (written) {
            memory->assign(buffer, buffer + size);
        }
        // The stream's buffer is the caller's to free, whether or not the writing succeeded; it is
        // still null when the stream could not be opened.
        std::free(buffer);
        if (!written) {
            err << FailureLine("standard output", "cannot write: " + problem, GWQVX_ERR_WRITE);
        }
        return written;
    }
    // `staging` receives the temporary name; the file gets its final one in Finish.
    if (!StageOutputFile(output, plan.force, writer, staging, &failure)) {
        err << FailureLine(output, failure.reason, failure.code);
        return false;
    }
    return true;
}

// Decodes and writes one job; `bar`, when set, follows the read and the
// write.
void RunJob(const SImageCommand& command, const SPlan& plan, const SJob& job, CProgressBar* bar,
            SJobResult* result) {
    // Messages are gathered here instead of printed, since several jobs may run at once and Finish
    // prints them in input order.
    std::ostringstream err;
    CDecodedFile file;
    SInputOptions options;
    // --size looks at the description first: a file without a stored
    // thumbnail is read once more only, for its picture.
    options.mode = plan.size != 0 ? EInputMode::kInfo : ModeOf(command.item);
    options.bar = bar;
    // A sized thumbnail is a picture made smaller: it keeps the EXIF data
    // and the resolution as the picture does; a stored one keeps neither.
    const bool picture = command.item != EImageItem::kThumbnail || plan.size != 0;
    options.exifBytes = picture && plan.format != EImageFormat::kBmp;
    const bool read = ReadInputFile(job.input, options, err, &file);
    // Taken before the outcome is looked at, so that a file that failed counts in the progress
    // line too.
    result->bytes = file.bytes.size();
    if (!read) {
        result->failure = err.str();
        return;
    }
    COwnedDib bitmap;
    if (command.item == EImageItem::kThumbnail && plan.size != 0) {
        if (!SizedThumbnail(file, plan.size, job.input, &bitmap, err)) {
            result->failure = err.str();
            return;
        }
        ApplyFileResolution(bitmap.Get(), file.info);
    } else {
        bitmap.Reset(command.item == EImageItem::kThumbnail ? file.thumbnail : file.image);
        // `bitmap` owns the block now; a handle left in `file` would give it a second owner.
        file.thumbnail = file.image = 0;
        if (bitmap.Get() && command.item != EImageItem::kThumbnail) {
            ApplyFileResolution(bitmap.Get(), file.info);
        }
    }
    if (!bitmap.Get()) {
        // A file that names layers and holds none was cut short where a
        // block ended.
        result->failure = file.info.layer_count > 0 && !ListsALayer(file)
                              ? FailureLine(job.input, ErrorReason(GWQVX_ERR_READ), GWQVX_ERR_READ)
                              : ShownName(job.input) + ": " + command.absent + "\n";
        return;
    }
    // Asked before anything is written, so that a missing alpha channel leaves no frame behind.
    if (!plan.alpha.empty() && !file.alpha) {
        result->failure = ShownName(job.input) + ": stores no alpha channel\n";
        return;
    }
    // Declared after `bitmap` and `file`, and so destroyed before them: the blocks are unlocked
    // before their owners go.
    CLockedDib image(bitmap.Get());
    CLockedDib plane(file.transparency);
    // The plane is checked only when the file has one; a frame without transparency passes on its
    // image alone.
    if (!CheckBitmap(image, job.input, err) ||
        (file.transparency && (!CheckBitmap(plane, job.input, err) ||
                               !CheckTransparency(image.View(), plane.View(), job.input, err)))) {
        result->failure = err.str();
        return;
    }
    // Used for the alpha channel's file as well, so both are encoded with the same texts,
    // resolution and place.
    SImageMetadata metadata;
    metadata.exif = std::move(file.exifBytes);
    metadata.texts = CreatorTexts(file.info);
    SetFileResolution(file.info, &metadata);
    if (command.item == EImageItem::kFrame) {
        metadata.placed = TopLayerPlace(file, &metadata.left, &metadata.top);
    }
    // Holds pointers only: the locked bitmaps and `metadata` must live until Encode has returned.
    SPngSource source;
    source.image = &image.View();
    source.alpha = file.transparency ? &plane.View() : nullptr;
    source.metadata = &metadata;
    // Null in a batch, where no callback is set and the rows are written without a report.
    if (bar) {
        source.rowsWritten = [bar](uint32_t done, uint32_t total) {
            bar->UpdateWrite(done, total);
        };
    }
    std::string kind;
    if (!Encode(source, plan.format, plan, job.output, &result->staging, &result->standardOutput,
                &kind, err)) {
        result->failure = err.str();
        return;
    }
    if (!IsStandard(job.output)) {
        result->report = WroteLine(job.output, image.View(), kind);
    }
    // Staged second. When this part fails, the frame's staged file is given up too, so that the
    // frame is not put in place without the alpha channel that was asked for.
    if (!plan.alpha.empty()) {
        ApplyFileResolution(file.alpha, file.info);
        CLockedDib channel(file.alpha);
        if (!CheckBitmap(channel, job.input, err)) {
            DiscardOutputFile(result->staging);
            result->failure = err.str();
            return;
        }
        SPngSource alpha;
        alpha.image = &channel.View();
        alpha.plane = true;
        alpha.metadata = &metadata;
        std::vector<uint8_t> unused;
        if (!Encode(alpha, plan.alphaFormat, plan, plan.alpha, &result->alphaStaging, &unused,
                    &kind, err)) {
            DiscardOutputFile(result->staging);
            result->failure = err.str();
            return;
        }
        result->report += WroteLine(plan.alpha, channel.View(), kind);
    }
    result->ok = true;
}

// Moves the job's files into place and reports it; false when it failed.
bool Finish(const SPlan& plan, const SJob& job, SJobResult& result, std::ostream& out,
            std::ostream& err) {
    if (!result.ok) {
        err << result.failure;
        return false;
    }
    if (IsStandard(job.output)) {
        out.write(reinterpret_cast<const char*>(result.standardOutput.data()),
                  std::streamsize(result.standardOutput.size()));
        // Flushed before the test, so that an error held back by buffering is seen.
        out.flush();
        if (!out) {
            err << FailureLine("standard output", "cannot write", GWQVX_ERR_WRITE);
            return false;
        }
        return true;
    }
    SToolFailure failure;
    // `force` matters here as it did for the staging: a file of that name may have appeared in the
    // meantime.
    if (!CommitOutputFile(result.staging, job.output, plan.force, &failure)) {
        DiscardOutputFile(result.alphaStaging);
        err << FailureLine(job.output, failure.reason, failure.code);
        return false;
    }
    // An empty name means that there is no alpha channel to move.
    if (!result.alphaStaging.empty() &&
        !CommitOutputFile(result.alphaStaging, plan.alpha, plan.force, &failure)) {
        err << FailureLine(plan.alpha, failure.reason, failure.code);
        return false;
    }
    if (!plan.quiet) {
        out << result.report;
    }
    return true;
}

// The batch's progress line on a terminal: files done, bytes read, the
// time left at the pace so far.
class CBatchProgress {
public:
    CBatchProgress(std::ostream& err, bool enabled, size_t files)
        : m_err(err), m_enabled(enabled), m_files(files),
          m_start(std::chrono::steady_clock::now()) {}

    // Called by the finishing thread alone, like the rest of the class, so the counts need no
    // lock.
    void Done(uint64_t bytes) {
        ++m_done;
        m_bytes += bytes;
        Draw();
    }
    // Takes the line off the screen before other output.
    void Clear() {
        if (m_drawn) {
            // Back to the start of the line, then the terminal's code for erasing to its end.
            m_err << "\r\033[K" << std::flush;
            m_drawn = false;
        }
    }
    void Draw() {
        if (!m_enabled) {
            return;
        }
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count();
        char line[128];
        std::snprintf(line, sizeof line, "\r%zu of %zu files, %.1f MB", m_done, m_files,
                      double(m_bytes) / 1e6);
        std::string text = line;
        // There is no pace before the first file and nothing left after the last. With 2 of 10
        // files done in 4 seconds, 4 / 2 * 8 gives 16, shown as 0:16 left; 125 seconds would show
        // as 2:05.
        if (m_done > 0 && m_done < m_files) {
            const long left = long(seconds / double(m_done) * double(m_files - m_done) + 0.5);
            std::snprintf(line, sizeof line, ", %ld:%02ld left", left / 60, left % 60);
            text += line;
        }
        // Erasing behind the text removes what a longer line left over, as when the time left
        // drops out at the last file.
        m_err << text << "\033[K" << std::flush;
        m_drawn = true;
    }
    // Keeps the last state on the screen and moves below it, where Clear would wipe it.
    void End() {
        if (m_drawn) {
            m_err << '\n' << std::flush;
            m_drawn = false;
        }
    }

private:
    std::ostream& m_err;
    bool m_enabled;
    size_t m_files;
    size_t m_done = 0;
    uint64_t m_bytes = 0;
    // Whether the line is on the screen now. Draw does not set it when disabled, so Clear and End
    // then write nothing.
    bool m_drawn = false;
    std::chrono::steady_clock::time_point m_start;
};

// Runs the jobs on the plan's threads, at most a few jobs ahead of the
// one being finished, and finishes them in input order. Answers the number
// that failed.
size_t RunBatch(const SImageCommand& command, const SPlan& plan, std::ostream& out,
                std::ostream& err, bool terminal) {
    const size_t count = plan.jobs.size();
    // Sized once and not resized, so each worker can fill its own element without the lock.
    std::vector<SJobResult> results(count);
    // Touched under the lock only: vector<bool> packs its flags, so those of two jobs may share a
    // byte.
    std::vector<bool> ready(count, false);
    std::mutex lock;
    std::condition_variable changed;
    size_t next = 0;     // the next job to start
    size_t finished = 0; // jobs finished in order
    // With 4 threads this is 8: the job of index 8 waits until the first one is finished. That
    // bounds the results and staged files that pile up behind one slow job.
    const size_t ahead = size_t(plan.threads) * 2;
    auto work = [&] {
        std::unique_lock<std::mutex> guard(lock);
        for (;;) {
            // The job the calling thread waits for can always start, since `finished` is below
            // `finished + ahead`; the window therefore cannot lock up the batch. Running out of
            // jobs ends the wait too, so that the thread can leave.
            changed.wait(guard, [&] { return next >= count || next < finished + ahead; });
            if (next >= count) {
                return;
            }
            const size_t index = next++;
            guard.unlock();
            // The long part runs unlocked, or the threads would only take turns. No bar is passed,
            // since jobs running side by side cannot share one line.
            RunJob(command, plan, plan.jobs[index], nullptr, &results[index]);
            guard.lock();
            ready[index] = true;
            // Wakes everyone, because the calling thread and the workers wait on the same
            // condition variable: a single wake-up might reach a worker that still cannot go on.
            changed.notify_all();
        }
    };
    std::vector<std::thread> threads;
    // More threads than jobs would find nothing to do.
    for (unsigned i = 0; i < std::min<size_t>(plan.threads, count); ++i) {
        threads.emplace_back(work);
    }
    CBatchProgress progress(err, terminal && !plan.quiet, count);
    progress.Draw();
    size_t failed = 0;
    for (size_t index = 0; index < count; ++index) {
        {
            std::unique_lock<std::mutex> guard(lock);
            // Once the flag is seen under the lock, the worker is done with this result, and the
            // code below uses it unlocked.
            changed.wait(guard, [&] { return bool(ready[index]); });
        }
        progress.Clear();
        failed += Finish(plan, plan.jobs[index], results[index], out, err) ? 0 : 1;
        const uint64_t bytes = results[index].bytes;
        // Frees the texts and bytes now, or a long batch would keep them all to its end. The count
        // for the progress line was saved just before.
        results[index] = SJobResult();
        {
            const std::lock_guard<std::mutex> guard(lock);
            // Moves the window on by one job; the notify that follows wakes the workers it held
            // back.
            ++finished;
        }
        changed.notify_all();
        progress.Done(bytes);
    }
    // All jobs are finished by now, so each worker finds `next` at `count` and returns. The join
    // must come before the lock and the vectors they refer to go out of scope.
    for (std::thread& thread : threads) {
        thread.join();
    }
    progress.End();
    return failed;
}

} // namespace

// With the pattern out/%s-small.png, in/cat.v2.qvx gives out/cat.v2-small.png: the folder and the
// last ending go, and `extension` is not used. With the folder out it gives out/cat.v2 followed by
// `extension`, which must bring its own dot.
std::string OutputNameFor(const std::string& pattern, const std::string& input,
                          const char* extension) {
    const size_t slash = input.rfind('/');
    std::string stem = slash == std::string::npos ? input : input.substr(slash + 1);
    const size_t dot = stem.rfind('.');
    // A name whose only dot comes first, such as .qvx, is kept whole, or the stem would be empty.
    if (dot != std::string::npos && dot > 0) {
        stem.erase(dot);
    }
    if (IsStandard(input)) {
        stem = "stdin";
    }
    if (pattern.find("%s") == std::string::npos) {
        return pattern + (pattern.back() == '/' ? "" : "/") + stem + extension;
    }
    std::string name;
    // Replaced by hand instead of through printf, so any other % sign stays as typed. Each %s is
    // replaced, and the stem put in is not searched again.
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern.compare(i, 2, "%s") == 0) {
            name += stem;
            ++i;
        } else {
            name += pattern[i];
        }
    }
    return name;
}

int RunImageCommand(const SImageCommand& command, const std::vector<std::string>& args,
                    std::ostream& out, std::ostream& err, bool terminal) {
    SPlan plan;
    // An empty text means a plan with at least one job, which the uses of jobs[0] below rely on.
    const std::string problem = MakePlan(command, args, &plan);
    if (!problem.empty()) {
        return UsageError(err, command.name, problem);
    }
    // As gzip does: image bytes would only garble the terminal.
    if (!plan.force && IsStandard(plan.jobs[0].output) && IsTerminalStream(out)) {
        return UsageError(err, command.name,
                          "image data not written to a terminal; redirect standard output, or "
                          "give --force");
    }
    std::error_code error;
    // `folder` is set only for -o with a folder. Given an error code, is_directory does not throw,
    // and a path that cannot be looked at counts as no folder.
    if (!plan.folder.empty() && !std::filesystem::is_directory(plan.folder, error)) {
        err << FailureLine(plan.folder,
                           "is not a folder (make it first, or give a name pattern with %s)",
                           GWQVX_ERR_OPEN_WRITE);
        return kExitFailed;
    }
    size_t failed = 0;
    if (!plan.batch) {
        // A refused output comes at once, before the file is read.
        for (const std::string* path : {&plan.jobs[0].output, &plan.alpha}) {
            SToolFailure failure;
            // `alpha` is empty unless --alpha was given, and standard output has no path to check.
            if (!path->empty() && !IsStandard(*path) &&
                !CheckOutputPath(*path, plan.force, &failure)) {
                err << FailureLine(*path, failure.reason, failure.code);
                return kExitFailed;
            }
        }
        CProgressBar bar(err, terminal && !plan.quiet);
        SJobResult result;
        RunJob(command, plan, plan.jobs[0], &bar, &result);
        // The bar ends before Finish prints, so that its line and the report do not mix.
        bar.End();
        failed = Finish(plan, plan.jobs[0], result, out, err) ? 0 : 1;
    } else {
        failed = RunBatch(command, plan, out, err, terminal);
    }
    // Failures are summed up even under --quiet: with 6 jobs and 1 failed, the line ends in "5 of
    // 6 files written, 1 failed".
    if (plan.batch && (failed != 0 || !plan.quiet)) {
        err << "qvx " << command.name << ": " << plan.jobs.size() - failed << " of "
            << plan.jobs.size() << " files written";
        err << (failed != 0 ? ", " + std::to_string(failed) + " failed\n" : std::string("\n"));
    }
    return failed == 0 ? kExitOk : kExitFailed;
}
