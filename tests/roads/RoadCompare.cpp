/*
 * Builds one design's table by both roads and returns an empty string when they agree or the
 * software road refuses; otherwise it returns a message naming the first difference.
 */
#include "RoadTable.h"

namespace roads {

std::string compareRoads(const Design &design, bool &refused) {
    const Outcome hard = x87Table(design);
    const Outcome soft = softTable(design);
    // Set on every call, including when the tables agree.
    refused = soft.needsX87;
    if (soft.needsX87 || soft == hard)
        return {};
    // When the errors match, the size check follows, then the first differing index.
    if (soft.error != hard.error)
        return "x87: '" + hard.error + "', software: '" + soft.error + "'";
    if (soft.values.size() != hard.values.size())
        return "tables of " + std::to_string(hard.values.size()) + " and " +
               std::to_string(soft.values.size()) + " values";
    for (std::size_t i = 0; i < hard.values.size(); ++i)
        if (hard.values[i] != soft.values[i])
            return "at index " + std::to_string(i) + ": x87 " + std::to_string(hard.values[i]) +
                   ", software " + std::to_string(soft.values[i]);
    // Errors, sizes and values all match here, so the only difference left is the x87 road's
    // needsX87 flag.
    return "differ";
}

} // namespace roads
