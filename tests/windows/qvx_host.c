/* qvx_host: the library used as an image browser uses it. The same source
 * is built as a 32-bit Windows program that loads gwqvx.dll and natively
 * against libgwqvx.so, so that the two outputs can be compared byte for
 * byte.
 *
 *   qvx_host LIBRARY INDEX OUTPUT   run the corpus (run from its folder)
 *   qvx_host --compare LINUX WINDOWS
 *
 * A run loads the library by name, takes the four exports and
 * ReleaseQVXExifData by name, and calls all of them on every file of the
 * index, three times over:
 *   pass 1  x87 precision 64 bits, round to nearest, exceptions masked
 *   pass 2  x87 precision 53 bits
 *   pass 3  64 bits, rounding downward, invalid operation, division by
 *           zero and overflow unmasked
 * Each call's answer and the bytes of every block it hands out (images,
 * planes, thumbnails, the EXIF tree field by field) make one record; pass 1
 * writes the records to OUTPUT, passes 2 and 3 must give the same records.
 * After every call the global-memory blocks and the open files that the
 * library holds must be back at their count before the call. Composites in
 * the host's encoding go through a host decoder object laid out as a C++
 * compiler lays out a class: a pointer to a table of five operations, the
 * fifth (DecodeStream) called as a member function (thiscall on 32-bit
 * Windows). The program ends with "N passed, M failed".
 */
#if !defined(_WIN32)
#define _GNU_SOURCE /* RTLD_NEXT, feenableexcept */
#endif
#include <stdarg.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "gwqvx/gwqvx.h"

#if defined(_WIN32)
#include <float.h>
#include <windows.h>
/* The attribute makes 32-bit calls pass the object pointer in ECX and leaves the callee to pop the
   remaining arguments. In the native build the macro is empty, and the object is an ordinary first
   argument. */
#define HOST_THISCALL __attribute__((thiscall))
#else
#include <dirent.h>
#include <dlfcn.h>
#include <fenv.h>
#define HOST_THISCALL
#define WINAPI
#endif

/* ---- Failures ---------------------------------------------------------- */

static unsigned g_failed = 0;
/* Counts one entry in one pass that raised no failure, whereas g_failed counts single calls of
   Fail. One bad entry can therefore add several failures, and the two totals need not sum to
   entries times three. */
static unsigned g_passed = 0;
/* Prefix of every failure message, set before each stage or entry. Only the pointer is kept, so
   the text must outlive the failures reported under it. */
static const char* g_where = "";

/* Reports and counts, but does not stop: control returns to the caller, which must itself return
   or skip whatever the failed check was guarding. */
static void Fail(const char* format, ...) {
    va_list args;
    va_start(args, format);
    fprintf(stderr, "qvx_host: %s: ", g_where);
    vfprintf(stderr, format, args);
    fputc('\n', stderr);
    va_end(args);
    ++g_failed;
}

/* ---- A growing text record --------------------------------------------- */

typedef struct {
    /* NULL until the first Put, then a heap buffer that is reused from entry to entry and freed at
       the end of Run. */
    char* text;
    /* Characters written so far, without the terminating zero; setting it to 0 empties the record
       and keeps the buffer. */
    size_t size;
    /* Bytes allocated for the text, terminator included. */
    size_t room;
} SRecord;

/* Appends formatted text and enlarges the buffer until it fits. With 65536 bytes of room, 65530
   used and 10 characters to add, only 6 bytes are free; the room doubles to 131072 and the same
   text is formatted again at offset 65530, over the truncated attempt. */
static void Put(SRecord* record, const char* format, ...) {
    for (;;) {
        va_list args;
        size_t room = record->room - record->size;
        int wrote;
        /* Formatting consumes the argument list, so each attempt has to start it afresh. */
        va_start(args, format);
        wrote = record->text ? vsnprintf(record->text + record->size, room, format, args) : -1;
        va_end(args);
        /* The terminator needs a place too, hence less than, not equal. A negative answer also
           means "try again with more room", since older Microsoft runtimes give one on truncation
           instead of the needed length; it is also how the first call gets its buffer. */
        if (wrote >= 0 && (size_t)wrote < room) {
            record->size += (size_t)wrote;
            return;
        }
        record->room = record->room ? record->room * 2 : 65536;
        record->text = (char*)realloc(record->text, record->room);
        if (!record->text) {
            fprintf(stderr, "qvx_host: out of memory\n");
            exit(2);
        }
    }
}

/* Writes 32 bytes to a line and ends the last line even when it is short: 40 bytes give a line of
   32 and a line of 8. A size of 0 writes nothing at all, not even a newline, so callers that need
   one add it. */
static void PutHex(SRecord* record, const uint8_t* bytes, size_t size) {
    size_t i;
    for (i = 0; i < size; ++i) {
        Put(record, "%02x%s", bytes[i], (i % 32 == 31 || i + 1 == size) ? "\n" : "");
    }
}

/* Folds the text into 64 bits by XOR and multiplication, wrapping modulo 2^64, so that Run need
   keep only eight bytes of each entry's first record for the later passes. The result is used for
   equality alone. */
static uint64_t Hash(const char* text, size_t size) {
    uint64_t hash = 1469598103934665603ull;
    size_t i;
    for (i = 0; i < size; ++i) {
        /* The cast keeps a character above 127 from being sign-extended into the upper bits of the
           hash where char is signed. */
        hash = (hash ^ (uint8_t)text[i]) * 1099511628211ull;
    }
    return hash;
}

/* ---- Counting what the library holds ----------------------------------- */

/* Blocks allocated and not yet freed, and files open, counted from the
 * library's own calls (and the host's frees of the blocks it was given). */
static long g_blocks = 0;
/* Allocation attempts seen, failed ones and the host's own included. It only grows; Run uses a
   final value of 0 as proof that the interception did not work. */
static unsigned long g_allocations = 0;

#if defined(_WIN32)

/* Files opened through the patched CreateFileA and not yet closed through the patched CloseHandle. */
static long g_files = 0;

/* These types must match the system functions in arguments and in calling convention: under WINAPI
   the callee removes the arguments, so a mismatch would corrupt the library's stack. */
typedef HGLOBAL(WINAPI* GlobalAllocFn)(UINT, SIZE_T);
typedef HGLOBAL(WINAPI* GlobalFreeFn)(HGLOBAL);
typedef HANDLE(WINAPI* CreateFileAFn)(LPCSTR, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD, DWORD,
                                      HANDLE);
typedef BOOL(WINAPI* CloseHandleFn)(HANDLE);
typedef VOID(WINAPI* SleepFn)(DWORD);

/* The addresses found in the library's import table before patching. The counting functions
   forward to them, so they must be set before the library makes such a call. */
static GlobalAllocFn g_realGlobalAlloc;
static GlobalFreeFn g_realGlobalFree;
static CreateFileAFn g_realCreateFileA;
static CloseHandleFn g_realCloseHandle;

#define MAX_OPEN_FILES 64
/* Handles that came from CreateFileA; NULL marks a free slot. CloseHandle serves other kinds of
   object too, and this table tells which closes should lower g_files. */
static HANDLE g_openFiles[MAX_OPEN_FILES];

static HGLOBAL WINAPI CountingGlobalAlloc(UINT flags, SIZE_T bytes) {
    HGLOBAL block = g_realGlobalAlloc(flags, bytes);
    ++g_allocations;
    if (block) {
        ++g_blocks;
    }
    return block;
}

static HGLOBAL WINAPI CountingGlobalFree(HGLOBAL block) {
    HGLOBAL result = g_realGlobalFree(block);
    /* GlobalFree answers NULL on success and the handle on failure, so only a real, successful
       release lowers the count. Freeing NULL changes nothing. */
    if (block && !result) {
        --g_blocks;
    }
    return result;
}

static HANDLE WINAPI CountingCreateFileA(LPCSTR name, DWORD access, DWORD share,
                                         LPSECURITY_ATTRIBUTES security, DWORD creation,
                                         DWORD attributes, HANDLE templateFile) {
    HANDLE file =
        g_realCreateFileA(name, access, share, security, creation, attributes, templateFile);
    int i;
    if (file != INVALID_HANDLE_VALUE) {
        /* Takes the first free slot. The count can return to its starting value only while no more
           than MAX_OPEN_FILES files are open together, because a close is recognised by its slot. */
        for (i = 0; i < MAX_OPEN_FILES; ++i) {
            if (!g_openFiles[i]) {
                g_openFiles[i] = file;
                break;
            }
        }
        ++g_files;
    }
    return file;
}

static BOOL WINAPI CountingCloseHandle(HANDLE object) {
    int i;
    for (i = 0; i < MAX_OPEN_FILES; ++i) {
        /* The slot is cleared before the handle is closed, since Windows may give the same handle
           value to the next file opened. The test for NULL keeps a close of NULL from matching a
           free slot. */
        if (object && g_openFiles[i] == object) {
            g_openFiles[i] = NULL;
            --g_files;
            break;
        }
    }
    return g_realCloseHandle(object);
}

/* The reader pauses after blocks it skips; the host test does not wait. */
static VOID WINAPI NoSleep(DWORD milliseconds) {
    (void)milliseconds;
}

/* Points the module's import of `function` from KERNEL32 at `replacement`
 * and answers what it pointed at before. */
static void* PatchImport(HMODULE module, const char* function, void* replacement) {
    /* A module handle is the address at which the image is mapped, and the offsets in its headers
       count from there. */
    const uint8_t* base = (const uint8_t*)module;
    const IMAGE_DOS_HEADER* dos = (const IMAGE_DOS_HEADER*)base;
    const IMAGE_NT_HEADERS* nt = (const IMAGE_NT_HEADERS*)(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY* directory =
        &nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    const IMAGE_IMPORT_DESCRIPTOR* import =
        (const IMAGE_IMPORT_DESCRIPTOR*)(base + directory->VirtualAddress);
    /* The descriptor array has no stored length; an entry whose Name is 0 ends it. */
    for (; import->Name; ++import) {
        const IMAGE_THUNK_DATA* names;
        IMAGE_THUNK_DATA* addresses;
        /* Module names are compared without regard to case, as Windows itself does, because import
           tables spell them in either. */
        if (lstrcmpiA((const char*)(base + import->Name), "KERNEL32.dll") != 0) {
            continue;
        }
        /* Two parallel arrays: the first still holds the imported names after loading, while the
           loader has overwritten the second with addresses. They advance together, so a name found
           in one gives the slot to patch in the other. */
        names = (const IMAGE_THUNK_DATA*)(base + import->OriginalFirstThunk);
        addresses = (IMAGE_THUNK_DATA*)(base + import->FirstThunk);
        for (; names->u1.AddressOfData; ++names, ++addresses) {
            const IMAGE_IMPORT_BY_NAME* name;
            DWORD protection;
            void* previous;
            /* An import by ordinal has no name, and its value is not an offset to one; following
               it would read an arbitrary address. */
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) {
                continue;
            }
            name = (const IMAGE_IMPORT_BY_NAME*)(base + names->u1.AddressOfData);
            if (strcmp((const char*)name->Name, function) != 0) {
                continue;
            }
            previous = (void*)addresses->u1.Function;
            /* The loaded import table may lie in read-only memory, so the page is made writable
               for the single store and then given back its former protection. */
            VirtualProtect(&addresses->u1.Function, sizeof addresses->u1.Function, PAGE_READWRITE,
                           &protection);
            /* The slot is stored as a DWORD, which holds a whole pointer only in a 32-bit program. */
            addresses->u1.Function = (DWORD)(uintptr_t)replacement;
            /* The API requires somewhere to put the previous protection, so the same variable is
               passed again; its new value is not used. */
            VirtualProtect(&addresses->u1.Function, sizeof addresses->u1.Function, protection,
                           &protection);
            return previous;
        }
    }
    Fail("the library does not import %s", function);
    return NULL;
}

/* Redirects the library's own calls to the counters. It must run after loading, when the import
   table holds real addresses, and before any export is called, or blocks taken earlier would be
   missing from the counts. */
static void CountLibraryCalls(HMODULE library) {
    g_realGlobalAlloc = (GlobalAllocFn)PatchImport(library, "GlobalAlloc", CountingGlobalAlloc);
    g_realGlobalFree = (GlobalFreeFn)PatchImport(library, "GlobalFree", CountingGlobalFree);
    g_realCreateFileA = (CreateFileAFn)PatchImport(library, "CreateFileA", CountingCreateFileA);
    g_realCloseHandle = (CloseHandleFn)PatchImport(library, "CloseHandle", CountingCloseHandle);
    /* The former address is not kept because NoSleep forwards nothing. If this import is absent,
       PatchImport records a failure but the run goes on. */
    PatchImport(library, "Sleep", NoSleep);
    /* Without one of these addresses a counting function would call through NULL, so the run ends
       here. */
    if (!g_realGlobalAlloc || !g_realGlobalFree || !g_realCreateFileA || !g_realCloseHandle) {
        exit(2);
    }
}

/* Patching changed the library's import table only, not the host's. The host must therefore call
   the counting functions itself, or its frees of blocks handed out by the library would not lower
   g_blocks. */
#define HOST_ALLOC(flags, bytes) CountingGlobalAlloc(flags, bytes)
#define HOST_FREE(block)         CountingGlobalFree(block)
/* EXIF records store handles as 32-bit numbers; this turns such a number back into a handle. */
#define HANDLE_OF(value)         ((HGLOBAL)(uintptr_t)(value))

static long OpenFiles(void) {
    return g_files;
}

#else /* !_WIN32 */

/* The library's global memory is its own: the host's definitions of
 * GlobalAlloc and GlobalFree come first in the symbol search, so that they
 * see the library's calls, and pass them on to the library's. */
typedef HGLOBAL (*GlobalAllocFn)(unsigned int, size_t);
/* Same shape as the host's own definition below, so that a call can be passed on unchanged. */
typedef HGLOBAL (*GlobalFreeFn)(HGLOBAL);

/* RTLD_NEXT searches the objects that follow the caller in the search order, which skips the
   host's function of the same name. An ordinary lookup could return the host's own function, which
   would then call itself without end. */
static void* LibrarySymbol(const char* name) {
    void* symbol = dlsym(RTLD_NEXT, name);
    if (!symbol) {
        fprintf(stderr, "qvx_host: no %s after the host's\n", name);
        exit(2);
    }
    return symbol;
}

/* External linkage is essential here: a static function could not take the place of the library's
   symbol. */
HGLOBAL GlobalAlloc(unsigned int flags, size_t bytes) {
    static GlobalAllocFn real;
    HGLOBAL block;
    /* Looked up on the first call and kept, so every later call goes straight to the library's
       function. */
    if (!real) {
        real = (GlobalAllocFn)LibrarySymbol("GlobalAlloc");
    }
    block = real(flags, bytes);
    ++g_allocations;
    if (block) {
        ++g_blocks;
    }
    return block;
}

/* Forwards first and counts afterwards, because only the answer tells whether the block was
   released: NULL means it was. */
HGLOBAL GlobalFree(HGLOBAL block) {
    static GlobalFreeFn real;
    HGLOBAL result;
    if (!real) {
        real = (GlobalFreeFn)LibrarySymbol("GlobalFree");
    }
    result = real(block);
    if (block && !result) {
        --g_blocks;
    }
    return result;
}

/* The counting functions already carry the public names in this build, so a direct call from the
   host is counted without further help. */
#define HOST_ALLOC(flags, bytes) GlobalAlloc(flags, bytes)
#define HOST_FREE(block)         GlobalFree(block)
#define HANDLE_OF(value)         ((HGLOBAL)(value))

/* Open descriptors of the process. */
static long OpenFiles(void) {
    long count = 0;
    /* The total includes the two dot entries and the descriptor that opendir itself holds. These
       are the same at each call, so they cancel when Balance compares two totals. */
    DIR* folder = opendir("/proc/self/fd");
    /* Without this folder the answer is 0 each time, and the comparison of open files then finds
       no difference. */
    if (!folder) {
        return 0;
    }
    while (readdir(folder)) {
        ++count;
    }
    closedir(folder);
    return count;
}

#endif /* _WIN32 */

/* ---- The library, by name ---------------------------------------------- */

typedef int32_t(GWQVX_CALL* DecodeQVXFn)(const char*, HGLOBAL*, VHostDecoder*);
typedef int32_t(GWQVX_CALL* DecodeQVXAsFrameFn)(const char*, HGLOBAL*, HGLOBAL*, HGLOBAL*,
                                                VHostDecoder*);
typedef int32_t(GWQVX_CALL* GetQVXThumbnailFn)(const char*, HGLOBAL*, VHostDecoder*);
typedef int32_t(GWQVX_CALL* GetQVXFileInfoFn)(const char*, int32_t*, int32_t*, uint16_t*, uint8_t*,
                                              HGLOBAL*);
/* Declared without GWQVX_CALL, unlike the four types above, so it is called with the compiler's
   default convention. */
typedef int32_t (*ReleaseQVXExifDataFn)(HGLOBAL*);

/* Filled once by LoadTheLibrary and unchanged through all passes. */
static DecodeQVXFn g_decodeQVX;
static DecodeQVXAsFrameFn g_decodeQVXAsFrame;
static GetQVXThumbnailFn g_getQVXThumbnail;
static GetQVXFileInfoFn g_getQVXFileInfo;
static ReleaseQVXExifDataFn g_releaseQVXExifData;

/* A missing export ends the program at once, so the function pointers need no test before each
   call. */
static void* Export(void* library, const char* name) {
#if defined(_WIN32)
    void* function = (void*)GetProcAddress((HMODULE)library, name);
#else
    void* function = dlsym(library, name);
#endif
    if (!function) {
        fprintf(stderr, "qvx_host: the library does not export %s\n", name);
        exit(2);
    }
    return function;
}

/* Loads, then on Windows installs the counters, then takes the exports. Each failure exits with
   status 2, which sets a broken setup apart from failed checks, status 1. */
static void LoadTheLibrary(const char* name) {
#if defined(_WIN32)
    void* library = (void*)LoadLibraryA(name);
#else
    /* RTLD_NOW resolves the library's undefined functions at load time, so a missing one shows
       here and not in the middle of the corpus. */
    void* library = dlopen(name, RTLD_NOW);
#endif
    if (!library) {
        fprintf(stderr, "qvx_host: cannot load %s\n", name);
        exit(2);
    }
#if defined(_WIN32)
    CountLibraryCalls((HMODULE)library);
#endif
    g_decodeQVX = (DecodeQVXFn)Export(library, "DecodeQVX");
    g_decodeQVXAsFrame = (DecodeQVXAsFrameFn)Export(library, "DecodeQVXAsFrame");
    g_getQVXThumbnail = (GetQVXThumbnailFn)Export(library, "GetQVXThumbnail");
    g_getQVXFileInfo = (GetQVXFileInfoFn)Export(library, "GetQVXFileInfo");
    g_releaseQVXExifData = (ReleaseQVXExifDataFn)Export(library, "ReleaseQVXExifData");
}

/* ---- The host's decoder object ----------------------------------------- */

typedef struct SHostDecoder SHostDecoder;
/* Type of the four slots that the host does not expect to be called; only the object is declared
   as an argument. */
typedef void(HOST_THISCALL* HostOperationFn)(SHostDecoder*);
typedef uint8_t(HOST_THISCALL* DecodeStreamFn)(SHostDecoder*, const uint8_t*, uint32_t, HGLOBAL*,
                                               int32_t, int32_t);

/* The order is a binary contract: four pointers must precede decodeStream, which puts it at byte
   16 of the table in a 32-bit program and at byte 32 in a 64-bit one. */
typedef struct {
    HostOperationFn operations[4];
    DecodeStreamFn decodeStream;
} SHostDecoderTable;

struct SHostDecoder {
    const SHostDecoderTable* table; /* first, as a compiler places it */
    SRecord* record;                /* the record of the call in progress */
};

/* The single object passed to the library. Run sets its table once, and CallEverything sets its
   record for each entry; DecodeStream compares its own object argument with this address. */
static SHostDecoder g_decoder;

/* Fills the first four table slots, so that a call through the wrong slot becomes a reported
   failure instead of a jump to an invalid address. */
static void HOST_THISCALL WrongOperation(SHostDecoder* self) {
    (void)self;
    Fail("the library called a host operation other than DecodeStream");
}

/* The host's "encoding" is the DIB itself. A stream that starts "NO" is
 * refused; one that starts "NI" is accepted without an image. */
static uint8_t HOST_THISCALL DecodeStream(SHostDecoder* self, const uint8_t* data, uint32_t length,
                                          HGLOBAL* image, int32_t fourth, int32_t fifth) {
    HGLOBAL block;
    void* bytes;
    /* Checks that the object pointer arrived intact. A caller using another convention would put
       something else in its place, and self->record could then not be used. */
    if (self != &g_decoder) {
        Fail("DecodeStream was called on another object (%p)", (void*)self);
        return 0;
    }
    /* The library must pass 4 and 0 as its last two numbers and a place for the image. NULL data
       is accepted only together with a length of 0. */
    if (fourth != 4 || fifth != 0 || !image || (!data && length)) {
        Fail("DecodeStream was called with %d, %d, image %p", (int)fourth, (int)fifth,
             (void*)image);
        return 0;
    }
    /* Written into the record of the export in progress, so the number, order and sizes of decoder
       calls are compared along with the results. */
    Put(self->record, "decode stream of %lu bytes\n", (unsigned long)length);
    if (length >= 2 && data[0] == 'N' && data[1] == 'O') {
        return 0;
    }
    /* Both marks are tested before the minimum length, so a two-byte "NI" is accepted although it
       is shorter than 40 bytes. The output is not written, which leaves the library to deal with
       success without an image. */
    if (length >= 2 && data[0] == 'N' && data[1] == 'I') {
        return 1;
    }
    /* Without a mark, a stream of 39 bytes is refused and one of 40 is copied as it stands. */
    if (length < 40) {
        return 0;
    }
    /* Allocated through the counter because the block passes to the library by way of the output.
       Whoever frees it later, the release is counted too, and the balance holds. */
    block = HOST_ALLOC(GMEM_MOVEABLE, length);
    bytes = block ? GlobalLock(block) : NULL;
    if (!bytes) {
        return 0;
    }
    memcpy(bytes, data, length);
    GlobalUnlock(block);
    *image = block;
    return 1;
}

static const SHostDecoderTable kDecoderTable = {
    {WrongOperation, WrongOperation, WrongOperation, WrongOperation}, DecodeStream};

/* ---- Blocks into records ------------------------------------------------ */

/* The bytes of a block, the whole of it; `least` bytes at least. */
static void PutBlock(SRecord* record, const char* name, HGLOBAL block) {
    const uint8_t* bytes;
    size_t size;
    /* No block is recorded as a result of its own, distinct from a block of 0 bytes. */
    if (!block) {
        Put(record, "%s none\n", name);
        return;
    }
    /* The size comes from the block and not from the image header, so bytes beyond the picture are
       recorded and compared as well. */
    size = GlobalSize(block);
    bytes = (const uint8_t*)GlobalLock(block);
    Put(record, "%s %lu bytes\n", name, (unsigned long)size);
    if (!bytes) {
        Fail("%s cannot be locked", name);
        return;
    }
    PutHex(record, bytes, size);
    GlobalUnlock(block);
}

/* The first `size` bytes of a block that an EXIF field references. */
static void PutValueBytes(SRecord* record, uint32_t handle, size_t size) {
    /* The link is a 32-bit number taken from an EXIF record, not a handle the host received
       directly. */
    HGLOBAL block = HANDLE_OF(handle);
    const uint8_t* bytes;
    if (!handle) {
        Put(record, "  no block\n");
        return;
    }
    /* A block may be larger than its field says, but not smaller. The check comes before the bytes
       are read, and only the stated number of bytes enters the record. */
    if (GlobalSize(block) < size) {
        Fail("an EXIF block of %lu bytes holds fewer than %lu", (unsigned long)GlobalSize(block),
             (unsigned long)size);
        return;
    }
    bytes = (const uint8_t*)GlobalLock(block);
    if (!bytes) {
        Fail("an EXIF block cannot be locked");
        return;
    }
    Put(record, "  ");
    PutHex(record, bytes, size);
    /* PutHex writes no newline for zero bytes, so the line begun above is ended here. */
    if (size == 0) {
        Put(record, "\n");
    }
    GlobalUnlock(block);
}

/* The EXIF records' fields, in order, and what each holds. */
typedef enum {
    kFixed,      /* bytes in the record */
    kValue8,     /* SExifValue of bytes */
    kValue16,    /* SExifValue of 16-bit values */
    kValue32,    /* SExifValue of 32-bit values */
    kThumbnail,  /* SExifThumbnail */
    kImages,     /* list of SExifImage */
    kPhotos,     /* list of SExifPhoto */
    kGpsList,    /* list of SExifGps */
    kInterops,   /* list of SExifInterop */
    kMakerNote,  /* one SExifMakerNote */
    kTagEntries, /* SExifTagEntry array, counted by the next field */
    kEntryBlock  /* an SExifTagEntry's values, sized by the next field */
} EFieldKind;

/* Describes one member of an EXIF record, so that a single routine can print all the record types
   from tables. */
typedef struct {
    const char* name;
    size_t offset;
    size_t size;
    /* Decides how PutFields reads the bytes: as plain data, as a link to follow, or as a value
       with its own block. */
    EFieldKind kind;
} SField;

/* Takes name, offset and size from the member itself, so a table row cannot disagree with the
   structure. The null pointer is not dereferenced, because sizeof does not evaluate its operand. */
#define FIELD(type, field, kind)                                                                   \
    { #field, offsetof(type, field), sizeof(((type*)0)->field), kind }

/* Row order is the order of output and must be the order in the structure; CheckFieldTables fails
   otherwise. A member added to SExifImage needs its row at the same place, and the same holds for
   the tables that follow. */
static const SField kImageFields[] = {
    FIELD(SExifImage, next, kImages),
    FIELD(SExifImage, photo, kPhotos),
    FIELD(SExifImage, gps, kGpsList),
    FIELD(SExifImage, imageWidth, kFixed),
    FIELD(SExifImage, imageLength, kFixed),
    FIELD(SExifImage, bitsPerSample, kFixed),
    FIELD(SExifImage, compression, kFixed),
    FIELD(SExifImage, photometricInterpretation, kFixed),
    FIELD(SExifImage, orientation, kFixed),
    FIELD(SExifImage, samplesPerPixel, kFixed),
    FIELD(SExifImage, planarConfiguration, kFixed),
    FIELD(SExifImage, xResolution, kFixed),
    FIELD(SExifImage, yResolution, kFixed),
    FIELD(SExifImage, resolutionUnit, kFixed),
    FIELD(SExifImage, stripOffsets, kValue32),
    FIELD(SExifImage, rowsPerStrip, kFixed),
    FIELD(SExifImage, stripByteCounts, kValue32),
    FIELD(SExifImage, thumbnail, kThumbnail),
    FIELD(SExifImage, thumbnailLength, kFixed),
    FIELD(SExifImage, transferFunction, kValue16),
    FIELD(SExifImage, whitePoint, kFixed),
    FIELD(SExifImage, primaryChromaticities, kFixed),
    FIELD(SExifImage, yCbCrCoefficients, kFixed),
    FIELD(SExifImage, yCbCrSubSampling, kFixed),
    FIELD(SExifImage, yCbCrPositioning, kFixed),
    FIELD(SExifImage, referenceBlackWhite, kFixed),
    FIELD(SExifImage, dateTime, kFixed),
    FIELD(SExifImage, imageDescription, kValue8),
    FIELD(SExifImage, make, kValue8),
    FIELD(SExifImage, model, kValue8),
    FIELD(SExifImage, software, kValue8),
    FIELD(SExifImage, artist, kValue8),
    FIELD(SExifImage, copyright, kValue8),
    FIELD(SExifImage, tagFFFE, kValue8),
};

static const SField kPhotoFields[] = {
    FIELD(SExifPhoto, next, kPhotos),
    FIELD(SExifPhoto, interop, kInterops),
    FIELD(SExifPhoto, makerNote, kMakerNote),
    FIELD(SExifPhoto, exifVersion, kFixed),
    FIELD(SExifPhoto, flashpixVersion, kFixed),
    FIELD(SExifPhoto, colorSpace, kFixed),
    FIELD(SExifPhoto, componentsConfiguration, kFixed),
    FIELD(SExifPhoto, compressedBitsPerPixel, kFixed),
    FIELD(SExifPhoto, pixelXDimension, kFixed),
    FIELD(SExifPhoto, pixelYDimension, kFixed),
    FIELD(SExifPhoto, reserved, kFixed),
    FIELD(SExifPhoto, userComment, kValue8),
    FIELD(SExifPhoto, relatedSoundFile, kFixed),
    FIELD(SExifPhoto, dateTimeOriginal, kFixed),
    FIELD(SExifPhoto, dateTimeDigitized, kFixed),
    FIELD(SExifPhoto, subSecTime, kValue8),
    FIELD(SExifPhoto, subSecTimeOriginal, kValue8),
    FIELD(SExifPhoto, subSecTimeDigitized, kValue8),
    FIELD(SExifPhoto, exposureTime, kFixed),
    FIELD(SExifPhoto, fNumber, kFixed),
    FIELD(SExifPhoto, exposureProgram, kFixed),
    FIELD(SExifPhoto, spectralSensitivity, kValue8),
    FIELD(SExifPhoto, isoSpeedRatings, kValue16),
    FIELD(SExifPhoto, oecf, kValue8),
    FIELD(SExifPhoto, shutterSpeedValue, kFixed),
    FIELD(SExifPhoto, apertureValue, kFixed),
    FIELD(SExifPhoto, brightnessValue, kFixed),
    FIELD(SExifPhoto, exposureBiasValue, kFixed),
    FIELD(SExifPhoto, maxApertureValue, kFixed),
    FIELD(SExifPhoto, subjectDistance, kFixed),
    FIELD(SExifPhoto, meteringMode, kFixed),
    FIELD(SExifPhoto, lightSource, kFixed),
    FIELD(SExifPhoto, flash, kFixed),
    FIELD(SExifPhoto, focalLength, kFixed),
    FIELD(SExifPhoto, subjectArea, kValue16),
    FIELD(SExifPhoto, flashEnergy, kFixed),
    FIELD(SExifPhoto, spatialFrequencyResponse, kValue8),
    FIELD(SExifPhoto, focalPlaneXResolution, kFixed),
    FIELD(SExifPhoto, focalPlaneYResolution, kFixed),
    FIELD(SExifPhoto, focalPlaneResolutionUnit, kFixed),
    FIELD(SExifPhoto, subjectLocation, kFixed),
    FIELD(SExifPhoto, exposureIndex, kFixed),
    FIELD(SExifPhoto, sensingMethod, kFixed),
    FIELD(SExifPhoto, fileSource, kFixed),
    FIELD(SExifPhoto, sceneType, kFixed),
    FIELD(SExifPhoto, cfaPattern, kValue8),
    FIELD(SExifPhoto, customRendered, kFixed),
    FIELD(SExifPhoto, exposureMode, kFixed),
    FIELD(SExifPhoto, whiteBalance, kFixed),
    FIELD(SExifPhoto, digitalZoomRatio, kFixed),
    FIELD(SExifPhoto, focalLengthIn35mmFilm, kFixed),
    FIELD(SExifPhoto, sceneCaptureType, kFixed),
    FIELD(SExifPhoto, gainControl, kFixed),
    FIELD(SExifPhoto, contrast, kFixed),
    FIELD(SExifPhoto, saturation, kFixed),
    FIELD(SExifPhoto, sharpness, kFixed),
    FIELD(SExifPhoto, deviceSettingDescription, kValue8),
    FIELD(SExifPhoto, subjectDistanceRange, kFixed),
    FIELD(SExifPhoto, imageUniqueID, kFixed),
};

static const SField kGpsFields[] = {
    FIELD(SExifGps, next, kGpsList),
    FIELD(SExifGps, versionID, kFixed),
    FIELD(SExifGps, latitudeRef, kFixed),
    FIELD(SExifGps, latitude, kFixed),
    FIELD(SExifGps, longitudeRef, kFixed),
    FIELD(SExifGps, longitude, kFixed),
    FIELD(SExifGps, altitudeRef, kFixed),
    FIELD(SExifGps, altitude, kFixed),
    FIELD(SExifGps, timeStamp, kFixed),
    FIELD(SExifGps, satellites, kValue8),
    FIELD(SExifGps, status, kFixed),
    FIELD(SExifGps, measureMode, kFixed),
    FIELD(SExifGps, dop, kFixed),
    FIELD(SExifGps, speedRef, kFixed),
    FIELD(SExifGps, speed, kFixed),
    FIELD(SExifGps, trackRef, kFixed),
    FIELD(SExifGps, track, kFixed),
    FIELD(SExifGps, imgDirectionRef, kFixed),
    FIELD(SExifGps, imgDirection, kFixed),
    FIELD(SExifGps, mapDatum, kValue8),
    FIELD(SExifGps, destLatitudeRef, kFixed),
    FIELD(SExifGps, destLatitude, kFixed),
    FIELD(SExifGps, destLongitudeRef, kFixed),
    FIELD(SExifGps, destLongitude, kFixed),
    FIELD(SExifGps, destBearingRef, kFixed),
    FIELD(SExifGps, destBearing, kFixed),
    FIELD(SExifGps, destDistanceRef, kFixed),
    FIELD(SExifGps, destDistance, kFixed),
    FIELD(SExifGps, processingMethod, kValue8),
    FIELD(SExifGps, areaInformation, kValue8),
    FIELD(SExifGps, dateStamp, kFixed),
    FIELD(SExifGps, differential, kFixed),
};

static const SField kInteropFields[] = {
    FIELD(SExifInterop, next, kInterops),
    FIELD(SExifInterop, interoperabilityIndex, kFixed),
    FIELD(SExifInterop, interoperabilityVersion, kFixed),
    FIELD(SExifInterop, relatedImageFileFormat, kValue8),
    FIELD(SExifInterop, relatedImageWidth, kFixed),
    FIELD(SExifInterop, relatedImageLength, kFixed),
};

/* The row for entryCount must stay directly behind entries, because the kTagEntries case reads the
   count from the bytes where the entries field ends. */
static const SField kMakerNoteFields[] = {
    FIELD(SExifMakerNote, tag1, kFixed),         FIELD(SExifMakerNote, tag2, kValue8),
    FIELD(SExifMakerNote, entries, kTagEntries), FIELD(SExifMakerNote, entryCount, kFixed),
    FIELD(SExifMakerNote, padding, kFixed),      FIELD(SExifMakerNote, data, kValue8),
};

/* The size member must directly follow block: the kEntryBlock case reads the byte length from the
   word after the handle. */
static const SField kTagEntryFields[] = {
    FIELD(SExifTagEntry, reserved, kFixed), FIELD(SExifTagEntry, name, kFixed),
    FIELD(SExifTagEntry, tag, kFixed),      FIELD(SExifTagEntry, block, kEntryBlock),
    FIELD(SExifTagEntry, size, kFixed),     FIELD(SExifTagEntry, type, kFixed),
    FIELD(SExifTagEntry, count, kFixed),
};

/* Joins a field table with the name and full size of its record. The size serves both to check the
   table and to check a block before it is read as this record. */
typedef struct {
    const char* name;
    const SField* fields;
    size_t count;
    size_t size;
} SRecordKind;

/* The second argument must be the array itself. With a pointer, the division would give a wrong
   number of rows. */
#define KIND(type, fields)                                                                         \
    { #type, fields, sizeof fields / sizeof fields[0], sizeof(type) }
static const SRecordKind kImageKind = KIND(SExifImage, kImageFields);
static const SRecordKind kPhotoKind = KIND(SExifPhoto, kPhotoFields);
static const SRecordKind kGpsKind = KIND(SExifGps, kGpsFields);
static const SRecordKind kInteropKind = KIND(SExifInterop, kInteropFields);
static const SRecordKind kMakerNoteKind = KIND(SExifMakerNote, kMakerNoteFields);
static const SRecordKind kTagEntryKind = KIND(SExifTagEntry, kTagEntryFields);

/* Every byte of every record kind is in exactly one field, in order. */
static void CheckFieldTables(void) {
    /* Run calls this before loading the library. A failure is counted but does not stop the run. */
    const SRecordKind* kinds[] = {&kImageKind,   &kPhotoKind,     &kGpsKind,
                                  &kInteropKind, &kMakerNoteKind, &kTagEntryKind};
    size_t k;
    g_where = "field tables";
    for (k = 0; k < sizeof kinds / sizeof kinds[0]; ++k) {
        /* End of the field before. If a field at offset 0 has 4 bytes, the next must start at 4; a
           start at 8 reveals a missing member or padding, and a start at 0 an overlap. */
        size_t at = 0;
        size_t i;
        for (i = 0; i < kinds[k]->count; ++i) {
            if (kinds[k]->fields[i].offset != at) {
                Fail("%s.%s is not where the field before it ends", kinds[k]->name,
                     kinds[k]->fields[i].name);
            }
            /* Continues from the field's real offset, not the expected one, so a single gap is
               reported once and not again for every field behind it. */
            at = kinds[k]->fields[i].offset + kinds[k]->fields[i].size;
        }
        /* Catches what the loop cannot see: members missing at the end of the table, or padding at
           the end of the structure. */
        if (at != kinds[k]->size) {
            Fail("%s's fields end at %lu of %lu", kinds[k]->name, (unsigned long)at,
                 (unsigned long)kinds[k]->size);
        }
    }
}

/* Copying avoids an unaligned or wrongly typed load, as the bytes may come from any offset in a
   block. The value is taken in the machine's own byte order. */
static uint32_t Word(const uint8_t* bytes) {
    uint32_t value;
    memcpy(&value, bytes, sizeof value);
    return value;
}

/* Declared early because the two routines call each other: fields lead to records, and records
   consist of fields. */
static void PutExifRecords(SRecord* record, const SRecordKind* kind, uint32_t handle, int depth);

/* One record's fields; `bytes` holds the record. */
static void PutFields(SRecord* record, const SRecordKind* kind, const uint8_t* bytes, int depth) {
    size_t i;
    for (i = 0; i < kind->count; ++i) {
        const SField* field = &kind->fields[i];
        const uint8_t* at = bytes + field->offset;
        Put(record, "%s.%s ", kind->name, field->name);
        switch (field->kind) {
        case kFixed:
            PutHex(record, at, field->size);
            break;
        case kValue8:
        case kValue16:
        case kValue32:
        case kThumbnail: {
            /* A value takes three words: a presence mark at 0, a handle at 4 and a count of
               elements at 8. */
            const uint32_t count = Word(at + 8);
            /* The count is in elements but blocks are measured in bytes: three 16-bit values need
               6 bytes, three 32-bit values need 12. A thumbnail's count is taken as bytes. */
            const size_t width = field->kind == kValue16 ? 2 : field->kind == kValue32 ? 4 : 1;
            Put(record, "present %lu count %lu\n", (unsigned long)Word(at), (unsigned long)count);
            /* A count without a handle still goes through, so that "no block" is recorded. A
               thumbnail is the exception: with no handle, its count alone is written. */
            if (Word(at + 4) || (count && field->kind != kThumbnail)) {
                PutValueBytes(record, Word(at + 4), count * width);
            }
            break;
        }
        case kImages:
        case kPhotos:
        case kGpsList:
        case kInterops:
        case kMakerNote: {
            const SRecordKind* next = field->kind == kImages     ? &kImageKind
                                      : field->kind == kPhotos   ? &kPhotoKind
                                      : field->kind == kGpsList  ? &kGpsKind
                                      : field->kind == kInterops ? &kInteropKind
                                                                 : &kMakerNoteKind;
            /* Only the presence of a link is recorded. Handle numbers may differ from pass to pass
               and between builds, and would make equal trees compare unequal. */
            Put(record, "%s\n", Word(at) ? "->" : "none");
            /* The next record of a list is reached through its own link field, so siblings add to
               the depth just as children do. */
            PutExifRecords(record, next, Word(at), depth + 1);
            break;
        }
        case kTagEntries: {
            uint16_t count;
            /* The count is a 16-bit number stored directly behind the handle, and is copied out
               because its address need not suit a direct load. */
            memcpy(&count, bytes + field->offset + field->size, sizeof count);
            Put(record, "%s\n", Word(at) ? "->" : "none");
            if (Word(at)) {
                HGLOBAL block = HANDLE_OF(Word(at));
                const uint8_t* entries = (const uint8_t*)GlobalLock(block);
                uint16_t e;
                /* The whole array is checked before the first entry is read: 10 entries need a
                   block of at least 10 times the entry size. */
                if (!entries || GlobalSize(block) < (size_t)count * sizeof(SExifTagEntry)) {
                    Fail("the maker note's entries do not fit their block");
                    break;
                }
                for (e = 0; e < count; ++e) {
                    /* Entries lie side by side in one block, so they are printed in place and have
                       no handles of their own to follow. */
                    PutFields(record, &kTagEntryKind, entries + e * sizeof(SExifTagEntry),
                              depth + 1);
                }
                GlobalUnlock(block);
            }
            break;
        }
        case kEntryBlock:
            /* Ends the line holding the field name, whether or not a block follows. */
            Put(record, "\n");
            if (Word(at)) {
                /* The length is the word after the handle, already in bytes, so no element width
                   is applied. */
                PutValueBytes(record, Word(at), Word(at + 4));
            }
            break;
        }
    }
}

/* The records of a list (or the one record) whose first block is `handle`. */
static void PutExifRecords(SRecord* record, const SRecordKind* kind, uint32_t handle, int depth) {
    if (!handle) {
        return;
    }
    /* The tree's root has depth 0, and records down to depth 64 are printed. The limit also ends
       the recursion when a link leads back to an earlier record. */
    if (depth > 64) {
        Fail("the EXIF tree is more than 64 records deep");
        return;
    }
    {
        HGLOBAL block = HANDLE_OF(handle);
        const uint8_t* bytes = (const uint8_t*)GlobalLock(block);
        /* A block smaller than the record would let PutFields read past its end. A larger one is
           accepted, but only the record's own bytes are printed. */
        if (!bytes || GlobalSize(block) < kind->size) {
            Fail("an %s record of %lu bytes", kind->name, (unsigned long)GlobalSize(block));
            return;
        }
        Put(record, "record %s\n", kind->name);
        PutFields(record, kind, bytes, depth);
        GlobalUnlock(block);
    }
}

/* ---- The calls ------------------------------------------------------------ */

typedef struct {
    /* Heads each of the entry's records and prefixes its failures. A line of the index is split at
       its first space, so an id read from there contains none. */
    const char* id;
    /* NULL marks the entry that runs the refused calls in place of a file. */
    const char* path;
} SEntry;

/* The host owns the blocks the exports give it and must release them before Balance, or they would
   be counted as left behind. GlobalFree's answer is nonzero when it fails. */
static void FreeHandedOut(HGLOBAL block) {
    if (block && HOST_FREE(block)) {
        Fail("a block handed out cannot be freed");
    }
}

/* Compares with the counts taken before the entry's first call; a negative difference means that
   more was released than taken. */
static void Balance(long blocks, long files, const char* call) {
    if (g_blocks != blocks) {
        Fail("%s left %ld global-memory blocks behind", call, g_blocks - blocks);
        /* The count is put back so that one loss is charged to one call. If two blocks remain
           after DecodeQVX, that is reported once, and the calls after it start again from a
           balanced count. */
        g_blocks = blocks;
    }
    if (OpenFiles() != files) {
        Fail("%s left %ld files open", call, OpenFiles() - files);
    }
}

/* Every export on one file, as records. */
static void CallEverything(const SEntry* entry, SRecord* record) {
    /* One baseline serves all calls on the entry, since each must return to it. */
    long blocks = g_blocks;
    long files = OpenFiles();
    HGLOBAL image = 0, transparency = 0, alpha = 0, exif = 0;
    /* Starting values that show in the record when the library leaves an output unwritten. */
    int32_t width = -1, height = -1;
    uint16_t depth = 0xFFFF;
    uint8_t exifPresent = 0xFF;
    int32_t result;

    /* Must precede the first call that is given the decoder, because DecodeStream writes through
       this pointer. */
    g_decoder.record = record;
    Put(record, "== %s DecodeQVX\n", entry->id);
    result = g_decodeQVX(entry->path, &image, (VHostDecoder*)&g_decoder);
    Put(record, "result %d\n", (int)result);
    PutBlock(record, "image", image);
    /* The block is printed first, then freed, then the balance is checked. The same order is kept
       after each decoding call. */
    FreeHandedOut(image);
    Balance(blocks, files, "DecodeQVX");

    /* The old handle has just been freed. If the next call failed without writing its output, the
       stale handle would be printed and freed a second time. */
    image = 0;
    Put(record, "== %s DecodeQVX-no-decoder\n", entry->id);
    /* The same file with no host decoder, so the answer for streams that need one is recorded as
       well. */
    result = g_decodeQVX(entry->path, &image, NULL);
    Put(record, "result %d\n", (int)result);
    PutBlock(record, "image", image);
    FreeHandedOut(image);
    Balance(blocks, files, "DecodeQVX without a decoder");

    image = 0;
    Put(record, "== %s DecodeQVXAsFrame\n", entry->id);
    result =
        g_decodeQVXAsFrame(entry->path, &image, &transparency, &alpha, (VHostDecoder*)&g_decoder);
    Put(record, "result %d\n", (int)result);
    PutBlock(record, "image", image);
    PutBlock(record, "transparency", transparency);
    PutBlock(record, "alpha", alpha);
    FreeHandedOut(image);
    FreeHandedOut(transparency);
    FreeHandedOut(alpha);
    Balance(blocks, files, "DecodeQVXAsFrame");

    image = 0;
    Put(record, "== %s GetQVXThumbnail\n", entry->id);
    result = g_getQVXThumbnail(entry->path, &image, (VHostDecoder*)&g_decoder);
    Put(record, "result %d\n", (int)result);
    PutBlock(record, "thumbnail", image);
    FreeHandedOut(image);
    Balance(blocks, files, "GetQVXThumbnail");

    Put(record, "== %s GetQVXFileInfo\n", entry->id);
    result = g_getQVXFileInfo(entry->path, &width, &height, &depth, &exifPresent, &exif);
    Put(record, "result %d width %ld height %ld depth %u exif %u\n", (int)result, (long)width,
        (long)height, (unsigned)depth, (unsigned)exifPresent);
    /* The root goes in as a 32-bit number, the form in which the records hold their links, and at
       depth 0. */
    PutExifRecords(record, &kImageKind, (uint32_t)(uintptr_t)exif, 0);
    /* Called even when no tree was handed out; that too must answer 0. It comes after printing,
       since it takes the blocks away, and it must also set the caller's variable to null. */
    if (g_releaseQVXExifData(&exif) != 0 || exif) {
        Fail("ReleaseQVXExifData did not release the tree");
    }
    Balance(blocks, files, "GetQVXFileInfo");

    Put(record, "== %s GetQVXFileInfo-no-exif\n", entry->id);
    /* Reset so that a value left from the call before cannot pass for a fresh answer. */
    exifPresent = 0xFF;
    /* Leaves out every output except the EXIF mark. With no place for the tree, there must be
       nothing to release afterwards. */
    result = g_getQVXFileInfo(entry->path, NULL, NULL, NULL, &exifPresent, NULL);
    Put(record, "result %d exif %u\n", (int)result, (unsigned)exifPresent);
    Balance(blocks, files, "GetQVXFileInfo without EXIF");
}

/* Calls that must be refused: each answers 1 and writes no output. They
 * name sample.qvx, which the corpus holds. */
static void CallRefused(SRecord* record) {
    long blocks = g_blocks;
    long files = OpenFiles();
    /* Recognisable values that belong to no block. They are only compared afterwards, never locked
       or freed. */
    HGLOBAL image = HANDLE_OF(7), transparency = HANDLE_OF(8);
    int32_t width = -3;
    Put(record, "== refused-calls\n");
    /* The answers are only written down here; a wrong one shows when the records are compared. The
       outputs, in contrast, are checked below. */
    Put(record, "DecodeQVX null path %d\n", (int)g_decodeQVX(NULL, &image, NULL));
    Put(record, "DecodeQVX empty path %d\n", (int)g_decodeQVX("", &image, NULL));
    Put(record, "DecodeQVX null output %d\n", (int)g_decodeQVX("sample.qvx", NULL, NULL));
    Put(record, "DecodeQVXAsFrame null alpha %d\n",
        (int)g_decodeQVXAsFrame("sample.qvx", &image, &transparency, NULL, NULL));
    Put(record, "GetQVXThumbnail null output %d\n",
        (int)g_getQVXThumbnail("sample.qvx", NULL, NULL));
    Put(record, "GetQVXFileInfo null path %d\n",
        (int)g_getQVXFileInfo(NULL, &width, NULL, NULL, NULL, NULL));
    Put(record, "ReleaseQVXExifData null %d\n", (int)g_releaseQVXExifData(NULL));
    /* One check after all the calls suffices, because none of them may change these variables. */
    if (image != HANDLE_OF(7) || transparency != HANDLE_OF(8) || width != -3) {
        Fail("a refused call wrote an output");
    }
    Balance(blocks, files, "a refused call");
}

/* Hosts built by other compilers keep the stack aligned to 4 bytes only:
 * the calls on each file are made at another of the four offsets from a
 * 16-byte boundary. */
static void CallAtStackOffset(const SEntry* entry, SRecord* record, size_t offset) {
#if defined(_WIN32)
    /* The offset runs from 0 to 3, so 1, 5, 9 or 13 bytes are requested. They stay on the stack
       until this function returns, and so throughout the calls below. */
    volatile char* pad = (volatile char*)__builtin_alloca(4 * offset + 1);
    /* The volatile write keeps the compiler from dropping an allocation that nothing else uses. */
    pad[0] = 0;
#else
    (void)offset;
#endif
    if (entry->path) {
        CallEverything(entry, record);
    } else {
        CallRefused(record);
    }
}

/* ---- Floating-point states of the calling thread ------------------------- */

static void SetFloatState(int pass) {
#if defined(_WIN32)
    /* Old exception flags are cleared before anything is unmasked; a flag left set would otherwise
       trap at a later x87 instruction that did nothing wrong. */
    _clearfp();
    _controlfp(_RC_NEAR, _MCW_RC);
    _controlfp(_MCW_EM, _MCW_EM);
    _controlfp(pass == 2 ? _PC_53 : _PC_64, _MCW_PC);
    if (pass == 3) {
        _controlfp(_RC_DOWN, _MCW_RC);
        /* The exceptions named here stay masked. Those left out of the list are the ones that now
           trap. */
        _controlfp(_EM_INEXACT | _EM_UNDERFLOW | _EM_DENORMAL, _MCW_EM);
    }
    {
        /* msvcrt sets the SSE control word too; set it here as well, so
         * that the pass does not depend on that. */
        uint32_t mxcsr = 0x1F80u; /* round to nearest, all masked */
        /* Bits 7, 9 and 10 mask invalid operation, division by zero and overflow, and bit 13
           selects rounding down. 0x1F80 without the three masks is 0x1900, and with bit 13 it
           becomes 0x3900. */
        if (pass == 3) {
            mxcsr = (0x1F80u & ~((1u << 7) | (1u << 9) | (1u << 10))) | (1u << 13);
        }
        __asm__ __volatile__("ldmxcsr %0" : : "m"(mxcsr));
    }
#else
    /* Rounding is set first, then everything is masked and cleared, and only then are the three
       exceptions enabled, so that no earlier flag can trap. */
    fesetround(pass == 3 ? FE_DOWNWARD : FE_TONEAREST);
    fedisableexcept(FE_ALL_EXCEPT);
    feclearexcept(FE_ALL_EXCEPT);
    if (pass == 3) {
        feenableexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);
    }
#if defined(__i386__) || defined(__x86_64__)
    {
        /* x87 precision: 64 bits (0x37F) or 53 bits (0x27F). */
        uint16_t control = pass == 2 ? 0x027F : 0x037F;
        /* Clears the mask bits 0, 2 and 3 and the two rounding bits, then selects rounding down:
           0x037F becomes 0x0372 and then 0x0772. */
        if (pass == 3) {
            control = (uint16_t)((control & ~0x0C0Du) | 0x0400u);
        }
        /* Replaces the whole x87 control word, including what the calls above put there. That is
           why rounding and masks are repeated in the value. */
        __asm__ __volatile__("fldcw %0" : : "m"(control));
    }
#endif
#endif
}

/* Indexed by pass number, which starts at 1; the first string only fills place 0. */
static const char* const kPassNames[] = {"", "x87 at 64 bits", "x87 at 53 bits",
                                         "rounding down, exceptions unmasked"};

/* ---- The run -------------------------------------------------------------- */

static char* Copy(const char* text) {
    char* copy = (char*)malloc(strlen(text) + 1);
    if (!copy) {
        exit(2);
    }
    return strcpy(copy, text);
}

/* Each line holds an id, a space and a path. The strings are copied because the line buffer is
   reused, and Run frees them. A line with its newline must fit the buffer, or fgets would deliver
   it in pieces. */
static SEntry* ReadIndex(const char* path, size_t* count) {
    FILE* in = fopen(path, "r");
    SEntry* entries = NULL;
    size_t room = 0;
    char line[4096];
    *count = 0;
    if (!in) {
        fprintf(stderr, "qvx_host: cannot read %s\n", path);
        exit(2);
    }
    while (fgets(line, sizeof line, in)) {
        /* The first space divides the line, so a path may contain spaces but an id may not. */
        char* space = strchr(line, ' ');
        size_t length = strlen(line);
        /* The last line of a file may lack its newline, so it is removed only where present; left
           in, it would become part of the path. */
        if (length && line[length - 1] == '\n') {
            line[--length] = 0;
        }
        if (!space) {
            continue;
        }
        *space = 0;
        /* Room grows from 512 entries to 1024, 2048 and so on. */
        if (*count == room) {
            room = room ? room * 2 : 512;
            entries = (SEntry*)realloc(entries, room * sizeof *entries);
        }
        entries[*count].id = Copy(line);
        entries[*count].path = Copy(space + 1);
        ++*count;
    }
    fclose(in);
    /* And the refused calls, as an entry of no path. */
    entries = (SEntry*)realloc(entries, (*count + 1) * sizeof *entries);
    /* The array was resized for exactly one more entry, since it may have been full, or still NULL
       if the index held no usable line. */
    entries[*count].id = Copy("refused-calls");
    entries[*count].path = NULL;
    ++*count;
    return entries;
}

/* Returns 0 when nothing failed, 1 when a check failed and 2 when the output cannot be opened. */
static int Run(const char* library, const char* index, const char* output) {
    size_t count;
    SEntry* entries = ReadIndex(index, &count);
    /* One hash for each entry, written in pass 1 and read in passes 2 and 3. */
    uint64_t* hashes = (uint64_t*)calloc(count ? count : 1, sizeof *hashes);
    /* Binary mode keeps Windows from turning each newline into two characters, which would make
       the two builds' outputs differ everywhere. */
    FILE* out = fopen(output, "wb");
    SRecord record = {NULL, 0, 0};
    int pass;
    size_t i;
    if (!out) {
        fprintf(stderr, "qvx_host: cannot write %s\n", output);
        return 2;
    }
    CheckFieldTables();
    g_decoder.table = &kDecoderTable;
    LoadTheLibrary(library);
    /* The pass is the outer loop, so the whole corpus has its reference hashes before the first
       comparison. State that the library carried from one file to another would also have a chance
       to show. */
    for (pass = 1; pass <= 3; ++pass) {
        for (i = 0; i < count; ++i) {
            /* Remembered so that success can be judged for this entry and pass alone. */
            unsigned failed = g_failed;
            g_where = entries[i].id;
            /* Starts a new record in the old buffer. */
            record.size = 0;
            /* Set anew for every entry, so a call that changes the floating-point state cannot
               affect the next one. */
            SetFloatState(pass);
            CallAtStackOffset(&entries[i], &record, i % 4);
            /* Back to the ordinary state before the host hashes and prints, so that its own code
               does not run with exceptions unmasked. */
            SetFloatState(1);
            if (pass == 1) {
                hashes[i] = Hash(record.text, record.size);
                fwrite(record.text, 1, record.size, out);
            } else if (Hash(record.text, record.size) != hashes[i]) {
                Fail("pass %d (%s) gave other results than pass 1", pass, kPassNames[pass]);
                /* Only the hash of pass 1 was kept, so the differing record is printed whole; its
                   counterpart can be found in the output file. */
                fwrite(record.text, 1, record.size, stderr);
            }
            if (g_failed == failed) {
                ++g_passed;
            }
        }
    }
    fclose(out);
    /* If the counters were bypassed, every balance would be zero against zero and would pass, so a
       run without a single allocation counts as a failure. */
    if (g_allocations == 0) {
        g_where = "counting";
        Fail("no allocation of the library's was seen: the counts prove nothing");
    }
    for (i = 0; i < count; ++i) {
        free((void*)entries[i].id);
        free((void*)entries[i].path); /* free(NULL) for the refused calls */
    }
    free(entries);
    free(hashes);
    free(record.text);
    printf("qvx_host: %lu files, 3 passes, %lu allocations seen\n", (unsigned long)count,
           g_allocations);
    printf("%u passed, %u failed\n", g_passed, g_failed);
    return g_failed == 0 ? 0 : 1;
}

/* ---- The comparison ------------------------------------------------------- */

/* Records that differ between the two builds on purpose. */
typedef struct {
    const char* id;
    const char* reason;
} SExpectedDifference;

static const SExpectedDifference kExpectedDifferences[] = {
    {"long-path",
     "Windows refuses paths of more than 260 characters at CreateFileA, so every call answers "
     "1; the portable build opens the file that the first 512 characters name"},
};

/* Binary mode gives the exact bytes and makes the measured length agree with what fread delivers.
   The caller frees the text. */
static char* ReadWhole(const char* path, size_t* size) {
    FILE* in = fopen(path, "rb");
    char* text;
    long length;
    if (!in) {
        fprintf(stderr, "qvx_host: cannot read %s\n", path);
        exit(2);
    }
    fseek(in, 0, SEEK_END);
    length = ftell(in);
    fseek(in, 0, SEEK_SET);
    text = (char*)malloc((size_t)length + 1);
    if (!text || fread(text, 1, (size_t)length, in) != (size_t)length) {
        fprintf(stderr, "qvx_host: cannot read %s\n", path);
        exit(2);
    }
    /* NextRecord searches with strstr, which needs the terminator to stop at the end of the file. */
    text[length] = 0;
    fclose(in);
    *size = (size_t)length;
    return text;
}

/* The next record: from "== " up to the next one. */
static const char* NextRecord(const char* at, const char* end, size_t* length) {
    const char* next;
    if (at >= end) {
        return NULL;
    }
    /* The search includes the newline before the mark, so equals signs inside a line do not end a
       record. In "== a\nx\n== b\n" the newline is found at 6; the length is 7, and the second
       record begins at 7. */
    next = strstr(at + 1, "\n== ");
    *length = next ? (size_t)(next + 1 - at) : (size_t)(end - at);
    return at;
}

static const SExpectedDifference* Expected(const char* record) {
    size_t i;
    for (i = 0; i < sizeof kExpectedDifferences / sizeof kExpectedDifferences[0]; ++i) {
        /* Skips the three characters "== " and requires a space behind the id, so that a longer id
           which merely begins with a listed one does not match. */
        size_t n = strlen(kExpectedDifferences[i].id);
        if (strncmp(record + 3, kExpectedDifferences[i].id, n) == 0 && record[3 + n] == ' ') {
            return &kExpectedDifferences[i];
        }
    }
    return NULL;
}

/* Walks both outputs side by side and pairs records by position, so both runs must have used the
   same index in the same order. */
static int Compare(const char* linuxPath, const char* windowsPath) {
    size_t linuxSize, windowsSize;
    char* linuxText = ReadWhole(linuxPath, &linuxSize);
    char* windowsText = ReadWhole(windowsPath, &windowsSize);
    const char* a = linuxText;
    const char* b = windowsText;
    const size_t expectedCount = sizeof kExpectedDifferences / sizeof kExpectedDifferences[0];
    /* Counts the differing record pairs of each listed entry, to prove afterwards that each listed
       difference did occur. */
    unsigned seen[sizeof kExpectedDifferences / sizeof kExpectedDifferences[0]] = {0};
    unsigned records = 0, same = 0, expected = 0, unexpected = 0;
    size_t i;
    g_where = "compare";
    for (;;) {
        size_t aLength = 0, bLength = 0;
        const char* ra = NextRecord(a, linuxText + linuxSize, &aLength);
        const char* rb = NextRecord(b, windowsText + windowsSize, &bLength);
        /* Both running out together is the normal end. If only one does, pairing can go no
           further, and the surplus is reported once with at most 200 characters of its text. */
        if (!ra || !rb) {
            if (ra || rb) {
                Fail("one output has records the other has not, from:\n%.200s", ra ? ra : rb);
                ++unexpected;
            }
            break;
        }
        ++records;
        if (aLength == bLength && memcmp(ra, rb, aLength) == 0) {
            ++same;
        } else {
            const SExpectedDifference* why = Expected(ra);
            /* Both records must belong to the same listed entry; otherwise the outputs are out of
               step and the difference is a failure. */
            if (why && Expected(rb) == why) {
                ++expected;
                /* The pointer points into the table, so subtracting the table's start gives the
                   row's index. */
                ++seen[why - kExpectedDifferences];
            } else {
                ++unexpected;
                Fail("the outputs differ:\n--- Linux\n%.*s--- Windows\n%.*s", (int)aLength, ra,
                     (int)bLength, rb);
            }
        }
        /* Each side advances by its own length, which keeps the next pair aligned after records of
           different sizes. */
        a = ra + aLength;
        b = rb + bLength;
    }
    for (i = 0; i < expectedCount; ++i) {
        /* A listed entry whose records all agree, or which is missing from the corpus, fails too,
           so the list cannot keep an exemption that no longer applies. */
        if (!seen[i]) {
            Fail("the expected difference \"%s\" did not occur", kExpectedDifferences[i].id);
            ++unexpected;
        } else {
            printf("expected difference: %s, %u records: %s\n", kExpectedDifferences[i].id, seen[i],
                   kExpectedDifferences[i].reason);
        }
    }
    free(linuxText);
    free(windowsText);
    printf("qvx_host: %u records compared, %u identical, %u expected differences\n", records, same,
           expected);
    printf("%u passed, %u failed\n", same + expected, unexpected);
    return unexpected == 0 ? 0 : 1;
}

int main(int argc, char** argv) {
    /* Tested first because both forms have the same number of arguments; otherwise "--compare"
       would be taken for the name of a library. */
    if (argc == 4 && strcmp(argv[1], "--compare") == 0) {
        return Compare(argv[2], argv[3]);
    }
    if (argc == 4) {
        return Run(argv[1], argv[2], argv[3]);
    }
    fprintf(stderr, "usage: qvx_host LIBRARY INDEX OUTPUT | qvx_host --compare LINUX WINDOWS\n");
    return 2;
}
