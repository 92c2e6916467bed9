/*
 * Calls the four exports one after another on a path and gathers their answers, with the file
 * information, in one struct that tests can compare and print. Each handle is checked against its
 * answer before it is freed. Handles start at 1, so a failing call that leaves its output alone is
 * caught as a mismatch.
 */
#include "export_run.h"

#include <gtest/gtest.h>

#include "gwqvx/gwqvx.h"

namespace qvxtest {

namespace {

void Free(HGLOBAL handle) {
    // A handle of 0 means nothing was handed out, as after a failed call, so it is not passed to
    // GlobalFree.
    if (handle) {
        EXPECT_EQ(GlobalFree(handle), HGLOBAL(0));
    }
}

// The answer is 0 or 1, and 0 exactly when the item was handed out.
void ExpectAgrees(int32_t result, HGLOBAL item, const char* what) {
    EXPECT_TRUE(result == 0 || result == 1) << what << " answered " << result;
    EXPECT_EQ(result == 0, item != 0) << what;
}

} // namespace

std::ostream& operator<<(std::ostream& out, const SExportResults& r) {
    return out << "{image " << r.image << ", frame " << r.frame << ", thumbnail " << r.thumbnail
               << ", info " << r.info << ": " << r.width << " x " << r.height << " x " << r.bitDepth
               << ", EXIF " << int(r.exifPresent) << "}";
}

SExportResults RunEveryExport(const char* path) {
    SExportResults r;
    HGLOBAL image = 1;
    r.image = DecodeQVX(path, &image, nullptr);
    ExpectAgrees(r.image, image, "DecodeQVX");
    Free(image);

    HGLOBAL transparency = 1;
    HGLOBAL alpha = 1;
    image = 1;
    r.frame = DecodeQVXAsFrame(path, &image, &transparency, &alpha, nullptr);
    // The answer is tied to the image alone; Free skips a transparency or alpha handle of 0.
    ExpectAgrees(r.frame, image, "DecodeQVXAsFrame");
    Free(image);
    Free(transparency);
    Free(alpha);

    HGLOBAL thumbnail = 1;
    r.thumbnail = GetQVXThumbnail(path, &thumbnail, nullptr);
    ExpectAgrees(r.thumbnail, thumbnail, "GetQVXThumbnail");
    Free(thumbnail);

    HGLOBAL exif = 1;
    r.info = GetQVXFileInfo(path, &r.width, &r.height, &r.bitDepth, &r.exifPresent, &exif);
    EXPECT_TRUE(r.info == 0 || r.info == 1) << "GetQVXFileInfo answered " << r.info;
    // Called after a failed read too, so the export must have replaced the starting 1 by then.
    EXPECT_EQ(ReleaseQVXExifData(&exif), 0);
    return r;
}

SFileInfo FileInfo(const std::string& path) {
    SFileInfo info;
    info.result = GetQVXFileInfo(path.c_str(), &info.width, &info.height, &info.bitDepth,
                                 &info.exifPresent, &info.exif);
    return info;
}

} // namespace qvxtest
