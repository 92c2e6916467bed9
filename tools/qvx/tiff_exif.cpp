#include "tools/qvx/tiff_exif.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <libexif/exif-data.h>

namespace {

struct SExifDataFree {
    void operator()(ExifData* data) const { exif_data_unref(data); }
};
using ExifDataPointer = std::unique_ptr<ExifData, SExifDataFree>;

ExifDataPointer LoadExif(const SImageMetadata& metadata) {
    ExifData* data = exif_data_new();
    if (!data) {
        return nullptr;
    }
    // Keep the entries as stored: no tags made up, none dropped.
    exif_data_unset_option(data, EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
    exif_data_unset_option(data, EXIF_DATA_OPTION_IGNORE_UNKNOWN_TAGS);
    exif_data_load_data(data, metadata.exif.data(), unsigned(metadata.exif.size()));
    return ExifDataPointer(data);
}

std::string Ascii(const ExifEntry& entry) {
    return std::string(reinterpret_cast<const char*>(entry.data),
                       strnlen(reinterpret_cast<const char*>(entry.data), entry.size));
}

// Whether libexif's format can go into a field of libtiff's type.
bool SameKind(ExifFormat format, TIFFDataType type) {
    return int(format) == int(type) ||
           (format == EXIF_FORMAT_UNDEFINED && (type == TIFF_BYTE || type == TIFF_UNDEFINED));
}

// Value `i` of the entry as a number.
double NumberAt(const ExifEntry& entry, ExifByteOrder order, unsigned i) {
    const unsigned char* at = entry.data + i * exif_format_get_size(entry.format);
    switch (entry.format) {
    case EXIF_FORMAT_SHORT:
        return exif_get_short(at, order);
    case EXIF_FORMAT_SSHORT:
        return exif_get_sshort(at, order);
    case EXIF_FORMAT_LONG:
        return exif_get_long(at, order);
    case EXIF_FORMAT_SLONG:
        return exif_get_slong(at, order);
    case EXIF_FORMAT_RATIONAL: {
        const ExifRational r = exif_get_rational(at, order);
        return r.denominator ? double(r.numerator) / r.denominator : 0.0;
    }
    case EXIF_FORMAT_SRATIONAL: {
        const ExifSRational r = exif_get_srational(at, order);
        return r.denominator ? double(r.numerator) / r.denominator : 0.0;
    }
    default:
        return *at;
    }
}

// The entry's values in libtiff's storage for the field: `size` bytes each.
std::vector<uint8_t> Values(const ExifEntry& entry, ExifByteOrder order, int size, bool real) {
    std::vector<uint8_t> values(size_t(entry.components) * size_t(size));
    for (unsigned i = 0; i < entry.components; ++i) {
        const double number = NumberAt(entry, order, i);
        uint8_t* at = values.data() + size_t(i) * size_t(size);
        if (real && size == 4) {
            const float value = float(number);
            std::memcpy(at, &value, 4);
        } else if (real) {
            std::memcpy(at, &number, 8);
        } else if (size == 1) {
            *at = uint8_t(number);
        } else if (size == 2) {
            const uint16_t value = uint16_t(int32_t(number));
            std::memcpy(at, &value, 2);
        } else {
            const uint32_t value = uint32_t(int64_t(number));
            std::memcpy(at, &value, 4);
        }
    }
    return values;
}

// One entry into the current directory, as libtiff's definition of the
// tag wants it passed; entries it cannot take are left out. True when the
// entry was set.
bool SetEntry(TIFF* tiff, const ExifEntry& entry, ExifByteOrder order) {
    const TIFFField* field = TIFFFindField(tiff, entry.tag, TIFF_ANY);
    if (!field || !entry.data || entry.components == 0 ||
        !SameKind(entry.format, TIFFFieldDataType(field))) {
        return false;
    }
    if (entry.format == EXIF_FORMAT_ASCII) {
        return TIFFSetField(tiff, entry.tag, Ascii(entry).c_str()) != 0;
    }
    const TIFFDataType type = TIFFFieldDataType(field);
    const bool real = type == TIFF_RATIONAL || type == TIFF_SRATIONAL || type == TIFF_FLOAT ||
                      type == TIFF_DOUBLE;
    const int size = TIFFFieldSetGetSize(field);
    if (size != 1 && size != 2 && size != 4 && size != 8) {
        return false;
    }
    const std::vector<uint8_t> values =
        entry.format == EXIF_FORMAT_UNDEFINED || entry.format == EXIF_FORMAT_BYTE
            ? std::vector<uint8_t>(entry.data, entry.data + entry.size)
            : Values(entry, order, size, real);
    if (TIFFFieldPassCount(field)) {
        if (TIFFFieldSetGetCountSize(field) == 2) {
            return entry.components <= 0xFFFF &&
                   TIFFSetField(tiff, entry.tag, int(entry.components), values.data()) != 0;
        }
        return TIFFSetField(tiff, entry.tag, uint32_t(entry.components), values.data()) != 0;
    }
    const int count = TIFFFieldWriteCount(field);
    if (count == 1 && entry.components == 1) {
        if (real) {
            return TIFFSetField(tiff, entry.tag, NumberAt(entry, order, 0)) != 0;
        }
        if (size == 4) {
            uint32_t value;
            std::memcpy(&value, values.data(), 4);
            return TIFFSetField(tiff, entry.tag, value) != 0;
        }
        return TIFFSetField(tiff, entry.tag, int(NumberAt(entry, order, 0))) != 0;
    }
    if (count > 1 && unsigned(count) == entry.components) {
        return TIFFSetField(tiff, entry.tag, values.data()) != 0;
    }
    return false;
}

bool IsLeftOut(ExifTag tag) {
    return tag == EXIF_TAG_MAKER_NOTE || tag == EXIF_TAG_INTEROPERABILITY_IFD_POINTER ||
           tag == EXIF_TAG_EXIF_IFD_POINTER || tag == EXIF_TAG_GPS_INFO_IFD_POINTER;
}

// Tags of the first image directory that describe how the photograph's own
// pixels or thumbnail were stored, not the picture: the TIFF file states
// its own.
bool DescribesStorage(uint32_t tag) {
    switch (tag) {
    case TIFFTAG_SUBFILETYPE:
    case TIFFTAG_OSUBFILETYPE:
    case TIFFTAG_IMAGEWIDTH:
    case TIFFTAG_IMAGELENGTH:
    case TIFFTAG_BITSPERSAMPLE:
    case TIFFTAG_COMPRESSION:
    case TIFFTAG_PHOTOMETRIC:
    case TIFFTAG_THRESHHOLDING:
    case TIFFTAG_FILLORDER:
    case TIFFTAG_STRIPOFFSETS:
    case TIFFTAG_SAMPLESPERPIXEL:
    case TIFFTAG_ROWSPERSTRIP:
    case TIFFTAG_STRIPBYTECOUNTS:
    case TIFFTAG_MINSAMPLEVALUE:
    case TIFFTAG_MAXSAMPLEVALUE:
    case TIFFTAG_XRESOLUTION:
    case TIFFTAG_YRESOLUTION:
    case TIFFTAG_PLANARCONFIG:
    case TIFFTAG_XPOSITION:
    case TIFFTAG_YPOSITION:
    case TIFFTAG_RESOLUTIONUNIT:
    case TIFFTAG_TRANSFERFUNCTION:
    case TIFFTAG_PREDICTOR:
    case TIFFTAG_COLORMAP:
    case TIFFTAG_TILEWIDTH:
    case TIFFTAG_TILELENGTH:
    case TIFFTAG_TILEOFFSETS:
    case TIFFTAG_TILEBYTECOUNTS:
    case TIFFTAG_SUBIFD:
    case TIFFTAG_EXTRASAMPLES:
    case TIFFTAG_SAMPLEFORMAT:
    case TIFFTAG_JPEGIFOFFSET:
    case TIFFTAG_JPEGIFBYTECOUNT:
    case TIFFTAG_YCBCRCOEFFICIENTS:
    case TIFFTAG_YCBCRSUBSAMPLING:
    case TIFFTAG_YCBCRPOSITIONING:
    case TIFFTAG_REFERENCEBLACKWHITE:
    case TIFFTAG_EXIFIFD:
    case TIFFTAG_GPSIFD:
    case TIFFTAG_INTEROPERABILITYIFD:
        return true;
    default:
        return false;
    }
}

// The creator texts that the image's directory already holds win over the
// EXIF data's.
bool TakenByCreatorText(uint32_t tag, const SImageMetadata& metadata) {
    return (tag == TIFFTAG_IMAGEDESCRIPTION && !metadata.Text("Title").empty()) ||
           (tag == TIFFTAG_SOFTWARE && !metadata.Text("Software").empty());
}

bool HasEntries(const ExifData& data, ExifIfd ifd) {
    return data.ifd[ifd] && data.ifd[ifd]->count != 0;
}

// Writes one custom directory of the EXIF data's `ifd` (made current by
// `create`) and answers its offset in `*offset`; 0 there when libtiff
// knows none of its tags (a directory of no entries cannot be written).
bool WriteCustomDirectory(TIFF* tiff, const ExifData& data, ExifIfd ifd, int (*create)(TIFF*),
                          uint64_t* offset) {
    if (create(tiff) != 0) {
        return false;
    }
    const ExifByteOrder order = exif_data_get_byte_order(const_cast<ExifData*>(&data));
    const ExifContent* content = data.ifd[ifd];
    unsigned set = 0;
    for (unsigned i = 0; i < content->count; ++i) {
        if (!IsLeftOut(content->entries[i]->tag) && SetEntry(tiff, *content->entries[i], order)) {
            ++set;
        }
    }
    *offset = 0;
    return set == 0 || TIFFWriteCustomDirectory(tiff, offset) != 0;
}

// Points the image's directory at a written directory, or drops the place
// kept for one that was not written (offset 0).
void PointAt(TIFF* tiff, uint32_t tag, uint64_t offset) {
    if (offset != 0) {
        TIFFSetField(tiff, tag, offset);
    } else {
        TIFFUnsetField(tiff, tag);
    }
}

} // namespace

bool SetTiffExifMainFields(TIFF* tiff, const SImageMetadata& metadata) {
    const ExifDataPointer data = LoadExif(metadata);
    if (!data) {
        return false;
    }
    if (const ExifContent* first = data->ifd[EXIF_IFD_0]) {
        const ExifByteOrder order = exif_data_get_byte_order(data.get());
        for (unsigned i = 0; i < first->count; ++i) {
            const ExifEntry& entry = *first->entries[i];
            if (!IsLeftOut(entry.tag) && !DescribesStorage(entry.tag) &&
                !TakenByCreatorText(entry.tag, metadata)) {
                SetEntry(tiff, entry, order);
            }
        }
    }
    // Places for the directories' offsets, filled in once they are written.
    const bool exif = HasEntries(*data, EXIF_IFD_EXIF);
    const bool gps = HasEntries(*data, EXIF_IFD_GPS);
    if (exif) {
        TIFFSetField(tiff, TIFFTAG_EXIFIFD, uint64_t(0));
    }
    if (gps) {
        TIFFSetField(tiff, TIFFTAG_GPSIFD, uint64_t(0));
    }
    return exif || gps;
}

bool WriteTiffExifDirectory(TIFF* tiff, const SImageMetadata& metadata) {
    const ExifDataPointer data = LoadExif(metadata);
    if (!data) {
        return false;
    }
    // One custom directory at a time, each followed by the image's
    // directory pointing at it: libtiff keeps the values of a custom
    // directory made while another is current.
    const struct {
        ExifIfd ifd;
        int (*create)(TIFF*);
        uint32_t tag;
    } directories[] = {{EXIF_IFD_EXIF, TIFFCreateEXIFDirectory, TIFFTAG_EXIFIFD},
                       {EXIF_IFD_GPS, TIFFCreateGPSDirectory, TIFFTAG_GPSIFD}};
    for (const auto& directory : directories) {
        if (!HasEntries(*data, directory.ifd)) {
            continue;
        }
        uint64_t offset = 0;
        if (!WriteCustomDirectory(tiff, *data, directory.ifd, directory.create, &offset) ||
            !TIFFSetDirectory(tiff, 0)) {
            return false;
        }
        PointAt(tiff, directory.tag, offset);
        if (!TIFFWriteDirectory(tiff)) {
            return false;
        }
    }
    return true;
}
