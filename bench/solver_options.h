#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "game/solver/solver.h"

// The command-line options the solver's measuring programs share.

namespace rs::bench {

/// The value of "NAME=VALUE" among the arguments, or empty.
inline std::string_view option(int argc, char** argv, std::string_view name) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg.size() > name.size() && arg.substr(0, name.size()) == name &&
            arg[name.size()] == '=') {
            return arg.substr(name.size() + 1);
        }
    }
    return {};
}

inline int intOption(int argc, char** argv, std::string_view name, int fallback) {
    const std::string_view value = option(argc, argv, name);
    return value.empty() ? fallback : std::atoi(std::string(value).c_str());
}

/// The weights of the beam's estimate (game::solver::estimateTerms), whole numbers separated by
/// white space; false, with a message, when the file cannot be read or holds another number.
inline bool readEstimateWeights(const std::string& path, std::vector<int>& weights) {
    std::FILE* in = std::fopen(path.c_str(), "r");
    if (in == nullptr) {
        std::fprintf(stderr, "cannot read %s\n", path.c_str());
        return false;
    }
    weights.clear();
    for (int w = 0; std::fscanf(in, "%d", &w) == 1;) weights.push_back(w);
    std::fclose(in);
    if (weights.size() != game::solver::kEstimateTerms) {
        std::fprintf(stderr, "%s holds %zu weights, not %d\n", path.c_str(), weights.size(),
                     game::solver::kEstimateTerms);
        return false;
    }
    return true;
}

}  // namespace rs::bench
