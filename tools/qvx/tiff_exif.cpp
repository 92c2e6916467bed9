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
// tag wants it passed; entries it cannot take are left out.
void SetEntry(TIFF* tiff, const ExifEntry& entry, ExifByteOrder order) {
    const TIFFField* field = TIFFFindField(tiff, entry.tag, TIFF_ANY);
    if (!field || !entry.data || entry.components == 0 ||
        !SameKind(entry.format, TIFFFieldDataType(field))) {
        return;
    }
    if (entry.format == EXIF_FORMAT_ASCII) {
        TIFFSetField(tiff, entry.tag, Ascii(entry).c_str());
        return;
    }
    const TIFFDataType type = TIFFFieldDataType(field);
    const bool real = type == TIFF_RATIONAL || type == TIFF_SRATIONAL || type == TIFF_FLOAT ||
                      type == TIFF_DOUBLE;
    const int size = TIFFFieldSetGetSize(field);
    if (size != 1 && size != 2 && size != 4 && size != 8) {
        return;
    }
    const std::vector<uint8_t> values =
        entry.format == EXIF_FORMAT_UNDEFINED || entry.format == EXIF_FORMAT_BYTE
            ? std::vector<uint8_t>(entry.data, entry.data + entry.size)
            : Values(entry, order, size, real);
    if (TIFFFieldPassCount(field)) {
        if (TIFFFieldSetGetCountSize(field) == 2) {
            if (entry.components <= 0xFFFF) {
                TIFFSetField(tiff, entry.tag, int(entry.components), values.data());
            }
        } else {
            TIFFSetField(tiff, entry.tag, uint32_t(entry.components), values.data());
        }
        return;
    }
    const int count = TIFFFieldWriteCount(field);
    if (count == 1 && entry.components == 1) {
        if (real) {
            TIFFSetField(tiff, entry.tag, NumberAt(entry, order, 0));
        } else if (size == 4) {
            uint32_t value;
            std::memcpy(&value, values.data(), 4);
            TIFFSetField(tiff, entry.tag, value);
        } else {
            TIFFSetField(tiff, entry.tag, int(NumberAt(entry, order, 0)));
        }
    } else if (count > 1 && unsigned(count) == entry.components) {
        TIFFSetField(tiff, entry.tag, values.data());
    }
}

bool IsLeftOut(ExifTag tag) {
    return tag == EXIF_TAG_MAKER_NOTE || tag == EXIF_TAG_INTEROPERABILITY_IFD_POINTER ||
           tag == EXIF_TAG_EXIF_IFD_POINTER || tag == EXIF_TAG_GPS_INFO_IFD_POINTER;
}

} // namespace

bool SetTiffExifMainFields(TIFF* tiff, const SImageMetadata& metadata) {
    const ExifDataPointer data = LoadExif(metadata);
    if (!data || data->ifd[EXIF_IFD_EXIF]->count == 0) {
        return false;
    }
    const ExifContent* first = data->ifd[EXIF_IFD_0];
    for (const ExifTag tag :
         {EXIF_TAG_MAKE, EXIF_TAG_MODEL, EXIF_TAG_DATE_TIME, EXIF_TAG_ARTIST, EXIF_TAG_COPYRIGHT}) {
        const ExifEntry* entry = exif_content_get_entry(const_cast<ExifContent*>(first), tag);
        if (entry && entry->format == EXIF_FORMAT_ASCII && entry->data) {
            TIFFSetField(tiff, tag, Ascii(*entry).c_str());
        }
    }
    TIFFSetField(tiff, TIFFTAG_EXIFIFD, uint64_t(0));
    return true;
}

bool WriteTiffExifDirectory(TIFF* tiff, const SImageMetadata& metadata) {
    const ExifDataPointer data = LoadExif(metadata);
    if (!data || TIFFCreateEXIFDirectory(tiff) != 0) {
        return false;
    }
    const ExifByteOrder order = exif_data_get_byte_order(data.get());
    const ExifContent* exif = data->ifd[EXIF_IFD_EXIF];
    for (unsigned i = 0; i < exif->count; ++i) {
        if (!IsLeftOut(exif->entries[i]->tag)) {
            SetEntry(tiff, *exif->entries[i], order);
        }
    }
    uint64_t offset = 0;
    if (!TIFFWriteCustomDirectory(tiff, &offset) || !TIFFSetDirectory(tiff, 0)) {
        return false;
    }
    TIFFSetField(tiff, TIFFTAG_EXIFIFD, offset);
    return TIFFWriteDirectory(tiff) != 0;
}
