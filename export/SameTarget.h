// Finding two names of one file, for both sides of the file transaction:
// each side knows what a name stands for (its Identity), this finds the pair.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace brevolin {

// The first two of paths whose identities (identityOf each) are one file
// (Identity::sameFileAs).
template <typename IdentityOf>
std::optional<std::pair<std::size_t, std::size_t>>
firstSameTarget(const std::vector<std::string> &paths, IdentityOf identityOf) {
    using Identity = decltype(identityOf(std::string()));
    std::vector<Identity> ids;
    for (const std::string &p : paths)
        ids.push_back(identityOf(p));
    for (std::size_t j = 1; j < ids.size(); ++j)
        for (std::size_t i = 0; i < j; ++i)
            if (ids[i].sameFileAs(ids[j]))
                return std::make_pair(i, j);
    return std::nullopt;
}

} // namespace brevolin
