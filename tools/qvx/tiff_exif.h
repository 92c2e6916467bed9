// The EXIF data of a QVX file in a TIFF file, through libtiff: the tags of
// the first image directory (Make, Model, Orientation, DateTime, Artist,
// Copyright...) in the TIFF's own directory, but for those that describe
// how the photograph was stored (its size, strips, compression,
// resolution...), which the TIFF file states for itself; the EXIF and GPS
// directories' tags in EXIF and GPS directories of the file. Only tags that
// libtiff knows are kept. The EXIF data is taken apart by libexif; maker
// notes, the interoperability directory, the thumbnail's directory and
// tags whose type differs from the standard's are left out. A creator text
// (Title, Software) wins over the EXIF data's ImageDescription or Software.
#pragma once

#include <tiffio.h>

#include "tools/qvx/image_metadata.h"

// Before the image's directory is written: the first image directory's
// tags and places for the EXIF and GPS directories' offsets. False when
// the EXIF data has neither directory (nothing is to be written after the
// image then).
bool SetTiffExifMainFields(TIFF* tiff, const SImageMetadata& metadata);

// After the image's directory is written (with SetTiffExifMainFields
// answering true): writes the EXIF and GPS directories and points the
// image's directory at them. False when libtiff fails.
bool WriteTiffExifDirectory(TIFF* tiff, const SImageMetadata& metadata);
