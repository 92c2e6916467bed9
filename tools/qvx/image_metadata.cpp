#include "tools/qvx/image_metadata.h"

#include <cstring>

std::string SImageMetadata::Text(const std::string& key) const {
    for (const SImageText& text : texts) {
        if (text.key == key) {
            return text.value;
        }
    }
    return "";
}

std::vector<SImageText> CreatorTexts(const gwqvx_info& info) {
    const struct {
        const char* key;
        const char* text;
        size_t size;
    } fields[] = {
        {"Title", info.creator_text0, sizeof info.creator_text0},
        {"Software", info.creator_text3, sizeof info.creator_text3},
        {"Comment", info.creator_text4, sizeof info.creator_text4},
        {"Description", info.creator_text5, sizeof info.creator_text5},
    };
    std::vector<SImageText> texts;
    for (const auto& field : fields) {
        const size_t length = strnlen(field.text, field.size);
        if (length != 0) {
            texts.push_back({field.key, std::string(field.text, length)});
        }
    }
    return texts;
}
