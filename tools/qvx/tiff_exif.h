// The EXIF data of a QVX file in a TIFF file, through libtiff: the
// photograph's tags of the first image directory (Make, Model, DateTime,
// Artist, Copyright) in the TIFF's own directory, and the EXIF directory's
// tags that libtiff knows in an EXIF directory of the file. The EXIF data
// is taken apart by libexif; maker notes, the GPS and interoperability
// directories and tags whose type differs from the standard's are left out.
#pragma once

#include <tiffio.h>

#include "tools/qvx/image_metadata.h"

// Before the image's directory is written: the first image directory's
// tags and a place for the EXIF directory's offset. False when the EXIF
// data has no EXIF directory (nothing is set then).
bool SetTiffExifMainFields(TIFF* tiff, const SImageMetadata& metadata);

// After the image's directory is written (with SetTiffExifMainFields
// answering true): writes the EXIF directory and points the image's
// directory at it. False when libtiff fails.
bool WriteTiffExifDirectory(TIFF* tiff, const SImageMetadata& metadata);
