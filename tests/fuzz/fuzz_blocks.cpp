// The marked-block reader fed arbitrary source text. Allowed: the blocks, or
// a BlockError naming the file and line. Each block's offsets lie in order
// inside the text; replacing its table keeps every byte outside it; a design
// it holds is a Design or a DesignError, and a Design written as a block
// reads back as the same design.
#include "DesignFile.h"
#include "ExportFormats.h"
#include "FuzzInput.h"
#include "MarkedBlock.h"

#include <cstdint>
#include <string>
#include <string_view>

using namespace brevolin;
using fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    std::vector<MarkedBlock> blocks;
    try {
        blocks = findBlocks(text, "t.s");
    } catch (const BlockError &e) {
        require(std::string_view(e.what()).starts_with("t.s:"), "an error names the file");
        return 0;
    }
    std::size_t after = 0;
    for (const MarkedBlock &b : blocks) {
        require(after <= b.innerStart && b.innerStart <= b.tableStart &&
                    b.tableStart <= b.endStart && b.endStart <= text.size(),
                "offsets lie in order inside the text");
        after = b.endStart;
        const std::string replaced = withBlockReplaced(text, b, "X\n");
        require(replaced.substr(0, b.tableStart) == text.substr(0, b.tableStart) &&
                    std::string_view(replaced).ends_with(text.substr(b.endStart)),
                "replacing the table keeps what is outside it");
        Design design;
        try {
            design = blockDesign(b, "t.s");
        } catch (const DesignError &) {
            continue;
        }
        const FormatRow &row = formatRow(design.format);
        if (row.comment.empty())
            continue;
        const std::string again = blockText(b.name, design, row, "X\n", "\n");
        const std::vector<MarkedBlock> read = findBlocks(again, "again.s");
        require(read.size() == 1, "a written block is found");
        require(blockDesign(read[0], "again.s") == design, "its design reads back the same");
    }
    return 0;
}
