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
        {"Title", info.title, sizeof info.title},
        {"Software", info.software, sizeof info.software},
        {"Comment", info.comment, sizeof info.comment},
        {"Description", info.description, sizeof info.description},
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
