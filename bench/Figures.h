#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

// The figures the benchmarks print of their repeated runs.

// The middle value; of an even count, the mean of the two middle ones.
inline double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

inline double slowest(const std::vector<double> &values)
{
    return *std::max_element(values.begin(), values.end());
}
