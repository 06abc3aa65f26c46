// Order statistics of a set of measurements.
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

namespace tavelin::bench {

// The nearest-rank percentile `p` (0 < p <= 100) of `values`; 0 when empty.
inline double percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const auto rank =
      static_cast<std::size_t>(std::ceil(p / 100 * static_cast<double>(values.size())));
  return values[std::clamp<std::size_t>(rank, 1, values.size()) - 1];
}

inline double median(std::vector<double> values) {
  return percentile(std::move(values), 50);
}

}  // namespace tavelin::bench
