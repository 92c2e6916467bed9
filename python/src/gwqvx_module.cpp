// gwqvx._gwqvx: the Python module's native half, over the library's C
// interface (gwqvx/api.h). The library is loaded at run time by path
// (load()), so that the module builds with the header alone and the Python
// half chooses which library it uses. Every call that reads the file runs
// with the GIL released, under the file's own mutex: a gwqvx_file is used
// by one thread at a time, and Python threads decoding different files run
// at once.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <dlfcn.h>

#include <cstring>
#include <memory>
#include <mutex>
#include <string>

#include "gwqvx/api.h"

namespace py = pybind11;

namespace {

// The functions the module calls; those marked optional may be missing
// from an older library (the Python half then does without).
#define GWQVX_REQUIRED(X)                                                                          \
    X(gwqvx_version)                                                                               \
    X(gwqvx_error_text)                                                                            \
    X(gwqvx_error_name)                                                                            \
    X(gwqvx_open_path)                                                                             \
    X(gwqvx_open_memory)                                                                           \
    X(gwqvx_close)                                                                                 \
    X(gwqvx_last_failure)                                                                          \
    X(gwqvx_get_info)                                                                              \
    X(gwqvx_get_exif_bytes)                                                                        \
    X(gwqvx_decode)                                                                                \
    X(gwqvx_image_free)                                                                            \
    X(gwqvx_get_layer)                                                                             \
    X(gwqvx_decode_layer)                                                                          \
    X(gwqvx_decode_layer_mask)
// A name listed here becomes a pointer field and is looked up like the required ones, but takes no
// part in the check for missing names. Its pointer may therefore stay null after a successful
// load, and code that calls it has to test it first, as Raise, OpenStream and Layer do.
#define GWQVX_OPTIONAL(X)                                                                          \
    X(gwqvx_open_stream)                                                                           \
    X(gwqvx_failure_text)                                                                          \
    X(gwqvx_blend_mode_name)

// The function table filled by Load. A null handle means that nothing is loaded.
struct SLibrary {
    void* handle = nullptr;
    std::string path;
// Each field has the name of the function it points to and takes its type from the header's
// declaration. The leading :: is needed because inside the struct the plain name would mean the
// field itself.
#define GWQVX_POINTER(name) decltype(&::name) name = nullptr;
    GWQVX_REQUIRED(GWQVX_POINTER)
    GWQVX_OPTIONAL(GWQVX_POINTER)
#undef GWQVX_POINTER
};

// Load assigns this once, as a whole, after all its checks have passed, and nothing changes it
// later. That is why code running with the GIL released can read it without a lock.
SLibrary g_library;
// gwqvx.Error's factory, set by the Python half: called with the code, the
// code's name, the text, the failure's block, block offset and offset, and
// whether the file caused it; answers the exception to raise.
py::object* g_errorFactory = nullptr;

// Touches no Python object, so it can be called with the GIL released; pybind11 turns the
// exception into a RuntimeError once it reaches the binding.
const SLibrary& Library() {
    if (!g_library.handle) {
        throw std::runtime_error("gwqvx: the library is not loaded");
    }
    return g_library;
}

// Loads the shared library at `path` and resolves its functions. The first
// library loaded stays for the life of the process.
void Load(const std::string& path) {
    if (g_library.handle) {
        // The paths are compared as text, so a second spelling of the same file counts as a
        // different library and is refused. The same text again is a quiet no-op.
        if (path != g_library.path) {
            throw std::runtime_error("gwqvx: " + g_library.path + " is loaded already");
        }
        return;
    }
    // RTLD_NOW makes unresolved symbols fail here rather than at some later call, and RTLD_LOCAL
    // keeps the library's symbols from being used to resolve those of libraries loaded afterwards.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        // dlerror clears the message it returns, so it is called once and the result kept; it can
        // also answer null.
        const char* why = dlerror();
        throw std::runtime_error(std::string("gwqvx: cannot load ") + path + ": " +
                                 (why ? why : "unknown error"));
    }
    // Filled as a local first: a load that fails below leaves g_library empty, and another path
    // can still be tried.
    SLibrary library;
    library.handle = handle;
    library.path = path;
    std::string missing;
#define GWQVX_RESOLVE(name)                                                                        \
    library.name = reinterpret_cast<decltype(&::name)>(dlsym(handle, #name));
// Gathers every missing name instead of stopping at the first. With two names absent, the first is
// added as it stands and the second with ", " before it, the separator being joined to the name by
// literal concatenation.
#define GWQVX_CHECK(name)                                                                          \
    if (!library.name) {                                                                           \
        missing += missing.empty() ? #name : ", " #name;                                           \
    }
    GWQVX_REQUIRED(GWQVX_RESOLVE)
    GWQVX_OPTIONAL(GWQVX_RESOLVE)
    GWQVX_REQUIRED(GWQVX_CHECK)
#undef GWQVX_RESOLVE
#undef GWQVX_CHECK
    if (!missing.empty()) {
        dlclose(handle);
        throw std::runtime_error("gwqvx: " + path + " lacks " + missing);
    }
    // Called only now, because the check above has shown that the pointer is not null.
    const uint32_t version = library.gwqvx_version();
    // The major number must be equal and the whole packed number no lower than the header's. With
    // a header of 1.2.3, which packs to 66051, a library 1.1.9 (65801) is refused, 1.3.0 (66304)
    // is accepted, and 2.0.0 is refused by its major number.
    if ((version >> 16) != GWQVX_VERSION_MAJOR || version < uint32_t(GWQVX_VERSION)) {
        dlclose(handle);
        throw std::runtime_error("gwqvx: " + path + " is version " + std::to_string(version >> 16) +
                                 "." + std::to_string((version >> 8) & 0xFF) +
                                 "; the module needs " + std::to_string(GWQVX_VERSION_MAJOR) + "." +
                                 std::to_string(GWQVX_VERSION_MINOR) + " or a later minor");
    }
    g_library = library;
}

// Turns a failed status into the Python exception that the factory builds. It needs the GIL, and
// the Python half must have set the factory before any call can fail, since the pointer is used
// without a test. It leaves only by throwing.
[[noreturn]] void Raise(int code, const gwqvx_failure& failure, py::object cause = py::none()) {
    const SLibrary& library = Library();
    // The name may be null for a code, in which case the factory receives "unknown".
    const char* name = library.gwqvx_error_name(code);
    // The text made from the failure's details is preferred. The plain text for the code is used
    // when the failure's size field is zero or the library lacks the optional function.
    const char* text = failure.size && library.gwqvx_failure_text
                           ? library.gwqvx_failure_text(&failure)
                           : library.gwqvx_error_text(code);
    py::object error = (*g_errorFactory)(code, name ? py::str(name) : py::str("unknown"),
                                         py::str(text), failure.block, failure.block_offset,
                                         failure.offset, bool(failure.from_file));
    if (!cause.is_none()) {
        // Has the same effect as "raise ... from cause", so the traceback shows the file object's
        // own exception as the reason.
        error.attr("__cause__") = cause;
    }
    // The factory returns a finished exception object, so it is set under its own type and Python
    // does not wrap it again. The error_already_set thrown next picks up this pending error and
    // carries it to the binding.
    PyErr_SetObject(reinterpret_cast<PyObject*>(Py_TYPE(error.ptr())), error.ptr());
    throw py::error_already_set();
}

// A Python binary file object read through the stream callbacks. The
// callbacks run on the thread that called the library, with the GIL
// released around the library's call, so each takes the GIL. A Python
// exception in a callback fails the read; it is kept to become the cause
// of the error raised.
struct SPythonStream {
    py::object file;
    py::object error;
    bool readinto = false;

    // Only the first exception since the last raise is kept, so errors that follow from it cannot
    // hide the original. The test covers both empty states: a null object, as a
    // default-constructed member has, and None, as OpenStream and RaiseWithCause set it.
    void Keep(py::error_already_set& e) {
        if (error.is_none() || !error) {
            error = e.value();
        }
    }
    // A C++ exception must not cross the library: kept as a Python error.
    void Keep(const std::exception& e, const char* call) {
        if (error && !error.is_none()) {
            return;
        }
        // Building the error runs Python code and may itself fail. Nothing may escape from here,
        // so in that case the read still fails but has no cause attached.
        try {
            error = py::module_::import("builtins")
                        .attr("TypeError")(std::string("gwqvx: the file object's ") + call +
                                           "() gave an unusable answer (" + e.what() + ")");
        } catch (...) {
            PyErr_Clear();
        }
    }

    static int64_t Read(void* user, void* buffer, size_t count) {
        auto* self = static_cast<SPythonStream*>(user);
        // Taken before the try block, so that the temporaries inside it and the handlers after it,
        // all of which touch Python objects, run while the GIL is held.
        py::gil_scoped_acquire gil;
        try {
            if (self->readinto) {
                // The view lets the file object write straight into the library's buffer, without
                // the bytes object and the copy that read() needs.
                py::memoryview view = py::memoryview::from_memory(buffer, py::ssize_t(count));
                py::object got = self->file.attr("readinto")(view);
                // A file object that kept the view gets an error, not freed memory.
                view.attr("release")();
                if (got.is_none()) {
                    return -1; // a non-blocking stream with nothing to give
                }
                const int64_t n = got.cast<int64_t>();
                // A count outside 0 to `count` is refused: for a request of 100 bytes an answer of
                // 120 gives -1, since it cannot describe what the buffer holds. No Python
                // exception exists in this case, so none is kept.
                return n >= 0 && uint64_t(n) <= count ? n : -1;
            }
            py::object got = self->file.attr("read")(count);
            char* data = nullptr;
            py::ssize_t length = 0;
            // Fails for anything but bytes, None and str included, and leaves a Python error
            // pending; the throw below collects it so that Keep can store it.
            if (PyBytes_AsStringAndSize(got.ptr(), &data, &length) != 0) {
                throw py::error_already_set();
            }
            // Checked before the copy: a file object that returns more than it was asked for would
            // otherwise make memcpy write past the end of the buffer.
            if (size_t(length) > count) {
                return -1;
            }
            std::memcpy(buffer, data, size_t(length));
            return length;
        } catch (py::error_already_set& e) {
            self->Keep(e);
            return -1;
        } catch (const std::exception& e) {
            self->Keep(e, self->readinto ? "readinto" : "read");
            return -1;
        }
    }

    static int Seek(void* user, uint64_t offset) {
        auto* self = static_cast<SPythonStream*>(user);
        py::gil_scoped_acquire gil;
        try {
            self->file.attr("seek")(offset, 0);
            return 0;
        } catch (py::error_already_set& e) {
            self->Keep(e);
            return -1;
        } catch (const std::exception& e) {
            self->Keep(e, "seek");
            return -1;
        }
    }

    static int64_t Length(void* user) {
        auto* self = static_cast<SPythonStream*>(user);
        py::gil_scoped_acquire gil;
        try {
            // seek() of some file objects answers None: the end is then what
            // tell() says.
            py::object end = self->file.attr("seek")(0, 2);
            if (end.is_none()) {
                end = self->file.attr("tell")();
            }
            // Finding the length moves the file object to its end, and the former position is not
            // restored here.
            return end.cast<int64_t>();
        } catch (py::error_already_set& e) {
            self->Keep(e);
            return -1;
        } catch (const std::exception& e) {
            self->Keep(e, "tell");
            return -1;
        }
    }
};

// Limits and threads of gwqvx_options, as the Python half passes them.
gwqvx_options OptionsOf(uint32_t maxWidth, uint32_t maxHeight, uint64_t maxPixels,
                        uint64_t maxMemory, uint32_t maxThreads) {
    gwqvx_options options = GWQVX_OPTIONS_INIT;
    options.max_width = maxWidth;
    options.max_height = maxHeight;
    options.max_pixels = maxPixels;
    options.max_memory = maxMemory;
    options.max_threads = maxThreads;
    return options;
}

// Takes over the image passed in: its pixels are freed here or by the returned array, so the
// caller must not free them too. One channel gives a two-dimensional array (height, width); more
// give (height, width, channels).
py::array ArrayOf(gwqvx_image image, py::ssize_t channels) {
    const SLibrary& library = Library();
    const py::ssize_t height = image.height;
    const py::ssize_t width = image.width;
    std::vector<py::ssize_t> shape = {height, width};
    if (channels > 1) {
        shape.push_back(channels);
    }
    // An image without pixels or without area is freed at once, as there is nothing for an array
    // to refer to; a new array of the same shape is returned instead.
    if (!image.pixels || width <= 0 || height <= 0) {
        library.gwqvx_image_free(&image);
        return py::array_t<uint8_t>(shape);
    }
    // The array keeps the library's pixels and frees them with itself.
    auto* owned = new gwqvx_image(image);
    py::capsule owner(owned, [](void* pointer) {
        auto* kept = static_cast<gwqvx_image*>(pointer);
        // A capsule's destructor is a plain function pointer, so the lambda can capture nothing
        // and reads the global table. That works however late the array dies, because the library
        // is never unloaded after a successful load.
        g_library.gwqvx_image_free(kept);
        delete kept;
    });
    // Rows are `stride` bytes apart and samples one byte. For RGB the strides are (stride, 3, 1),
    // for a single channel (stride, 1).
    std::vector<py::ssize_t> strides = {py::ssize_t(image.stride)};
    if (channels > 1) {
        strides.push_back(channels);
    }
    strides.push_back(1);
    py::array array(py::dtype::of<uint8_t>(), shape, strides, image.pixels, owner);
    // Padded rows are packed by a copy. An RGB image 5 pixels wide has 15 bytes of samples per
    // row, so a stride of 16 leads to a copy and a stride of 15 does not. After a copy the first
    // array goes away on return, and its capsule frees the library's pixels.
    if (size_t(width * channels) != image.stride) {
        return array.attr("copy")(); // C order, rows packed
    }
    return array;
}

// One open image for Python. The factories below return an object only once the library has opened
// the file, so one seen from Python is either open or has been closed since. Not copyable, because
// the destructor closes the handle.
class CFile {
public:
    CFile() = default;
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;
    // The body runs before the members are destroyed, so the library lets go of the file while the
    // bytes or the stream object it reads from still exist.
    ~CFile() { CloseNow(); }

    static std::unique_ptr<CFile> OpenPath(const std::string& path, const gwqvx_options& options) {
        auto file = std::make_unique<CFile>();
        file->Open([&](gwqvx_file** out, gwqvx_failure* failure) {
            return Library().gwqvx_open_path(path.c_str(), &options, out, failure);
        });
        return file;
    }

    static std::unique_ptr<CFile> OpenMemory(py::bytes bytes, const gwqvx_options& options) {
        auto file = std::make_unique<CFile>();
        // Holding a reference keeps the buffer at `data` alive for as long as the file is open.
        // Bytes objects are immutable, so the library can read them while other Python threads
        // run.
        file->m_bytes = bytes;
        // Pointer and size are fetched here, with the GIL held, because the opener below runs
        // without it.
        const char* data = PyBytes_AS_STRING(bytes.ptr());
        const size_t size = size_t(PyBytes_GET_SIZE(bytes.ptr()));
        file->Open([&](gwqvx_file** out, gwqvx_failure* failure) {
            return Library().gwqvx_open_memory(data, size, &options, out, failure);
        });
        return file;
    }

    static std::unique_ptr<CFile> OpenStream(py::object source, const gwqvx_options& options) {
        const SLibrary& library = Library();
        if (!library.gwqvx_open_stream) {
            throw std::runtime_error("gwqvx: this library cannot read streams");
        }
        auto file = std::make_unique<CFile>();
        // On the heap and owned by the file, so that the address given to the library as `user`
        // stays the same for every later callback.
        file->m_stream = std::make_unique<SPythonStream>();
        file->m_stream->file = source;
        file->m_stream->error = py::none();
        file->m_stream->readinto = py::hasattr(source, "readinto");
        gwqvx_stream stream = GWQVX_STREAM_INIT;
        stream.user = file->m_stream.get();
        stream.read = &SPythonStream::Read;
        stream.seek = &SPythonStream::Seek;
        stream.length = &SPythonStream::Length;
        file->Open([&](gwqvx_file** out, gwqvx_failure* failure) {
            return library.gwqvx_open_stream(&stream, &options, out, failure);
        });
        return file;
    }

    void Close() {
        // The GIL is given up before waiting for the mutex. A decode on another thread may hold
        // the mutex while a stream callback waits for the GIL; keeping the GIL here would then
        // deadlock both threads.
        py::gil_scoped_release release;
        CloseNow();
    }

    bool Closed() const { return m_file == nullptr; }

    py::dict Info() {
        gwqvx_info info = GWQVX_INFO_INIT;
        // The library fills a plain struct with the GIL released; the dictionary is built
        // afterwards, when Call has taken the GIL back.
        Call([&](gwqvx_file* file) { return Library().gwqvx_get_info(file, &info); });
        py::dict out;
        out["width"] = info.width;
        out["height"] = info.height;
        out["depth"] = info.depth;
        out["x_resolution"] = info.x_resolution;
        out["y_resolution"] = info.y_resolution;
        out["resolution_unit"] = info.resolution_unit;
        out["compression"] = info.compression;
        out["colour_model"] = info.colour_model;
        out["layer_count"] = info.layer_count;
        out["format_version"] = info.format_version;
        out["stores_composite"] = bool(info.stores_composite);
        out["stores_thumbnail"] = bool(info.stores_thumbnail);
        out["exif_present"] = bool(info.exif_present);
        out["title"] = Text(info.title, sizeof info.title);
        out["software"] = Text(info.software, sizeof info.software);
        out["comment"] = Text(info.comment, sizeof info.comment);
        out["description"] = Text(info.description, sizeof info.description);
        out["creator_numbers"] = py::make_tuple(info.creator_number1, info.creator_number2,
                                                info.creator_number6, info.creator_number7);
        return out;
    }

    py::object ExifBytes() {
        const uint8_t* data = nullptr;
        size_t size = 0;
        Call([&](gwqvx_file* file) { return Library().gwqvx_get_exif_bytes(file, &data, &size); });
        // Missing and empty EXIF data look the same to Python: both give None.
        if (!data || size == 0) {
            return py::none();
        }
        return py::bytes(reinterpret_cast<const char*>(data), size);
    }

    py::array Decode(int item, bool alpha) {
        gwqvx_image image = GWQVX_IMAGE_INIT;
        // The format and the channel count given to ArrayOf must agree, 4 bytes per pixel for
        // RGBA8 and 3 for RGB8, since the array's shape and strides come from that count.
        const gwqvx_format format = alpha ? GWQVX_FORMAT_RGBA8 : GWQVX_FORMAT_RGB8;
        Call([&](gwqvx_file* file) {
            return Library().gwqvx_decode(file, gwqvx_item(item), format, &image);
        });
        return ArrayOf(image, alpha ? 4 : 3);
    }

    py::dict Layer(uint32_t index) {
        gwqvx_layer layer = GWQVX_LAYER_INIT;
        Call([&](gwqvx_file* file) { return Library().gwqvx_get_layer(file, index, &layer); });
        py::dict out;
        out["index"] = index;
        out["name"] = Text(layer.name, sizeof layer.name);
        out["kind"] = layer.kind;
        out["type"] = layer.type;
        out["blend_mode"] = layer.blend_mode;
        // Reads the table directly, as the Call above has already gone through Library(). The name
        // is None when the library lacks the function or has no name for the mode.
        const char* mode = g_library.gwqvx_blend_mode_name
                               ? g_library.gwqvx_blend_mode_name(layer.blend_mode)
                               : nullptr;
        out["blend_mode_name"] = mode ? py::object(py::str(mode)) : py::object(py::none());
        out["opacity"] = layer.opacity;
        out["visible"] = bool(layer.visible);
        out["transparency_protected"] = bool(layer.transparency_protected);
        out["link_group"] = layer.link_group;
        out["has_transparency"] = bool(layer.has_transparency);
        out["has_mask"] = bool(layer.has_mask);
        out["mask_disabled"] = bool(layer.mask_disabled);
        out["mask_linked"] = bool(layer.mask_linked);
        out["image_rect"] = Rect(layer.image_rect);
        out["mask_rect"] = Rect(layer.mask_rect);
        out["mask_outside_visible"] = bool(layer.mask_outside_visible);
        py::list ranges;
        // The count comes from the library and is capped at 5, so a count of 7 still gives five
        // pairs of source and destination.
        for (unsigned i = 0; i < layer.blend_range_count && i < 5; ++i) {
            const auto& range = layer.blend_ranges[i];
            ranges.append(py::make_tuple(
                py::make_tuple(range.source[0], range.source[1], range.source[2], range.source[3]),
                py::make_tuple(range.destination[0], range.destination[1], range.destination[2],
                               range.destination[3])));
        }
        out["blend_ranges"] = py::tuple(ranges);
        out["adjustment_type"] = layer.adjustment_type;
        return out;
    }

    // The layer's pixels with their place on the canvas: (array, left, top).
    py::tuple DecodeLayer(uint32_t index, bool alpha) {
        gwqvx_image image = GWQVX_IMAGE_INIT;
        const gwqvx_format format = alpha ? GWQVX_FORMAT_RGBA8 : GWQVX_FORMAT_RGB8;
        Call([&](gwqvx_file* file) {
            return Library().gwqvx_decode_layer(file, index, format, &image);
        });
        const int32_t left = image.left;
        const int32_t top = image.top;
        return py::make_tuple(ArrayOf(image, alpha ? 4 : 3), left, top);
    }

    // The layer mask as (array, left, top), or None when the layer has none.
    py::object DecodeLayerMask(uint32_t index) {
        gwqvx_image image = GWQVX_IMAGE_INIT;
        // Absence is an expected answer here, so Call returns it as a status instead of raising.
        // Every other failure still raises.
        const gwqvx_status status = Call(
            [&](gwqvx_file* file) {
                return Library().gwqvx_decode_layer_mask(file, index, &image);
            },
            GWQVX_ERR_ABSENT);
        if (status == GWQVX_ERR_ABSENT) {
            return py::none();
        }
        const int32_t left = image.left;
        const int32_t top = image.top;
        return py::make_tuple(ArrayOf(image, 1), left, top);
    }

private:
    // Reads at most `room` bytes, so a field filled to its end without a terminator is not
    // overrun. The result is bytes, not str: decoding is left to Python, and text that is not
    // valid UTF-8 cannot fail here.
    static py::bytes Text(const char* text, size_t room) {
        return py::bytes(text, strnlen(text, room));
    }
    static py::tuple Rect(const gwqvx_rect& rect) {
        return py::make_tuple(rect.left, rect.top, rect.right, rect.bottom);
    }

    // Runs `open` with the GIL released, so an opener must not touch Python objects. The mutex is
    // not taken, as the object is still local to its factory and no other thread can reach it.
    template <typename Opener> void Open(Opener open) {
        gwqvx_failure failure = GWQVX_FAILURE_INIT;
        gwqvx_status status;
        {
            py::gil_scoped_release release;
            status = open(&m_file, &failure);
        }
        if (status != GWQVX_OK) {
            // Leaves nothing for the destructor to close when the exception below destroys the
            // half-made file.
            m_file = nullptr;
            RaiseWithCause(status, failure);
        }
    }

    // Runs `call` on the open file with the GIL released and the file's
    // mutex held; raises gwqvx.Error on failure, except for `allowed`.
    template <typename Caller> gwqvx_status Call(Caller call, gwqvx_status allowed = GWQVX_OK) {
        gwqvx_status status;
        gwqvx_failure failure = GWQVX_FAILURE_INIT;
        bool closed = false;
        {
            // The order of these two matters. The GIL is released before the mutex is waited for,
            // and at the end of the block the mutex is unlocked before the GIL is taken back, so a
            // stream callback on another thread can always get the GIL.
            py::gil_scoped_release release;
            std::lock_guard<std::mutex> lock(m_mutex);
            if (!m_file) {
                closed = true;
                status = GWQVX_OK;
            } else {
                status = call(m_file);
                if (status != GWQVX_OK && status != allowed) {
                    // Fetched under the same lock as the failed call, so that another thread's
                    // call on this file cannot come between and replace the details.
                    Library().gwqvx_last_failure(m_file, &failure);
                }
            }
        }
        if (closed) {
            throw py::value_error("I/O operation on a closed gwqvx file");
        }
        if (status != GWQVX_OK && status != allowed) {
            // Outside the block above, because raising handles Python objects and needs the GIL.
            RaiseWithCause(status, failure);
        }
        return status;
    }

    [[noreturn]] void RaiseWithCause(int code, const gwqvx_failure& failure) {
        py::object cause = py::none();
        if (m_stream && m_stream->error && !m_stream->error.is_none()) {
            cause = m_stream->error;
            // The kept exception is handed over once; left in place, it would also be named as the
            // cause of a later, unrelated failure.
            m_stream->error = py::none();
        }
        Raise(code, failure, cause);
    }

    // Called without the GIL.
    void CloseNow() {
        // Waits for a call already running on the file. Closing twice does no harm, as the second
        // time finds a null pointer.
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_file) {
            Library().gwqvx_close(m_file);
            m_file = nullptr;
        }
    }

    // Null before opening, after a failed open and after closing; otherwise it is a handle that
    // still has to be closed.
    gwqvx_file* m_file = nullptr;
    // Not recursive: a Python file object's read or seek must not use the same File, as its
    // callback already runs with this mutex held.
    std::mutex m_mutex;
    py::object m_bytes;                      // the bytes a file opened from memory reads
    std::unique_ptr<SPythonStream> m_stream; // the file object a stream reads
};

} // namespace

PYBIND11_MODULE(_gwqvx, m) {
    m.doc() = "The native half of gwqvx: use the gwqvx package, not this module.";

    m.def("load", &Load, py::arg("path"), "Loads the gwqvx shared library at `path`.");
    m.def(
        "loaded_path", [] { return g_library.path; },
        "The path of the loaded library, empty before load().");
    m.def(
        "library_version", [] { return Library().gwqvx_version(); },
        "The loaded library's version, packed as (major << 16) | (minor << 8) | patch.");
    m.def("can_stream", [] { return Library().gwqvx_open_stream != nullptr; });
    m.def("set_error_factory", [](py::object factory) {
        delete g_errorFactory;
        // Kept on the heap behind a plain pointer, so no static destructor drops a Python
        // reference after the interpreter has shut down. Setting a new factory releases the
        // previous one.
        g_errorFactory = new py::object(std::move(factory));
    });
    m.def("error_text", [](int code) { return std::string(Library().gwqvx_error_text(code)); });
    m.def("error_name", [](int code) -> py::object {
        const char* name = Library().gwqvx_error_name(code);
        return name ? py::object(py::str(name)) : py::object(py::none());
    });
    m.attr("HEADER_VERSION") = GWQVX_VERSION;
    // Cast to int so that Python sees plain numbers; Decode takes them back as an int and converts
    // them to the enumeration without a range check.
    m.attr("ITEM_PICTURE") = int(GWQVX_ITEM_PICTURE);
    m.attr("ITEM_THUMBNAIL") = int(GWQVX_ITEM_THUMBNAIL);
    m.attr("ITEM_FRAME") = int(GWQVX_ITEM_FRAME);

    // No constructor is bound, so Python obtains a File only from the three open functions, whose
    // unique_ptr hands ownership to the Python object.
    py::class_<CFile>(m, "File")
        .def_static(
            "open_path",
            [](const py::bytes& path, uint32_t w, uint32_t h, uint64_t p, uint64_t mem,
               uint32_t threads) {
                // The path arrives as bytes, so a file name that is not valid UTF-8 reaches the
                // library unchanged.
                return CFile::OpenPath(std::string(path), OptionsOf(w, h, p, mem, threads));
            },
            py::arg("path"), py::arg("max_width"), py::arg("max_height"), py::arg("max_pixels"),
            py::arg("max_memory"), py::arg("max_threads"))
        .def_static(
            "open_memory",
            [](py::bytes data, uint32_t w, uint32_t h, uint64_t p, uint64_t mem, uint32_t threads) {
                return CFile::OpenMemory(data, OptionsOf(w, h, p, mem, threads));
            },
            py::arg("data"), py::arg("max_width"), py::arg("max_height"), py::arg("max_pixels"),
            py::arg("max_memory"), py::arg("max_threads"))
        .def_static(
            "open_stream",
            [](py::object source, uint32_t w, uint32_t h, uint64_t p, uint64_t mem,
               uint32_t threads) {
                return CFile::OpenStream(source, OptionsOf(w, h, p, mem, threads));
            },
            py::arg("source"), py::arg("max_width"), py::arg("max_height"), py::arg("max_pixels"),
            py::arg("max_memory"), py::arg("max_threads"))
        .def("close", &CFile::Close)
        .def_property_readonly("closed", &CFile::Closed)
        .def("info", &CFile::Info)
        .def("exif_bytes", &CFile::ExifBytes)
        .def("decode", &CFile::Decode, py::arg("item"), py::arg("alpha"))
        .def("layer", &CFile::Layer, py::arg("index"))
        .def("decode_layer", &CFile::DecodeLayer, py::arg("index"), py::arg("alpha"))
        .def("decode_layer_mask", &CFile::DecodeLayerMask, py::arg("index"));
}
