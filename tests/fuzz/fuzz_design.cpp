// The design reader fed arbitrary text. Allowed: a Design, or a DesignError
// whose message stays short (the file's text is shown cut short). A
// design that is read writes a text that reads back as the same design and
// the same text again.
#include "DesignFile.h"
#include "FuzzInput.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

using namespace brevolin;
using fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    Design design;
    try {
        design = designFromJson(text);
    } catch (const DesignError &e) {
        const std::string_view message = e.what();
        require(!message.empty(), "an error has a message");
        // A field name, a value and a pattern or format name at most, each
        // cut to 40 bytes: a few hundred bytes in all.
        require(message.size() < 600, "a message stays short");
        return 0;
    }
    const std::string written = designToJson(design);
    const Design again = designFromJson(written);
    require(again == design, "a design read back is the same design");
    require(designToJson(again) == written, "writing is stable");
    return 0;
}
