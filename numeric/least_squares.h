// Linear least squares by Householder reflections: the x that minimises
// |M x - y| for a tall M of full column rank. Backward stable, so its
// accuracy goes with the condition of M, the square root of that of the
// normal equations M^T M x = M^T y, which elimination on M^T M would need.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

namespace adiabat::numeric {

// M is rows x cols of the arrays (cols <= rows), y its rows entries; both are
// overwritten. x: the first cols entries. false when a column has no part
// independent of the ones before it, or a result is not finite.
template <std::size_t Rows, std::size_t Cols>
bool leastSquares(std::array<std::array<double, Cols>, Rows>& M, std::array<double, Rows>& y, int rows, int cols,
                  std::array<double, Cols>& x) {
  if (cols > rows) return false;
  for (int c = 0; c < cols; ++c) {
    // The reflection that takes column c below the diagonal to zero.
    double scale = 0.0;
    for (int i = c; i < rows; ++i) scale = std::max(scale, std::fabs(M[i][c]));
    if (!(scale > 0.0) || !std::isfinite(scale)) return false;
    double sum = 0.0;
    for (int i = c; i < rows; ++i) sum += (M[i][c] / scale) * (M[i][c] / scale);
    const double norm = scale * std::sqrt(sum);
    const double alpha = M[c][c] > 0.0 ? -norm : norm;
    std::array<double, Rows> v{};
    for (int i = c; i < rows; ++i) v[i] = M[i][c];
    v[c] -= alpha;
    // |v|^2 = 2 norm (norm + |M[c][c]|), without cancellation.
    const double v2 = 2.0 * norm * (norm + std::fabs(M[c][c]));
    for (int q = c + 1; q < cols; ++q) {
      double dot = 0.0;
      for (int i = c; i < rows; ++i) dot += v[i] * M[i][q];
      const double f = 2.0 * dot / v2;
      for (int i = c; i < rows; ++i) M[i][q] -= f * v[i];
    }
    double dot = 0.0;
    for (int i = c; i < rows; ++i) dot += v[i] * y[i];
    const double f = 2.0 * dot / v2;
    for (int i = c; i < rows; ++i) y[i] -= f * v[i];
    M[c][c] = alpha;
  }
  for (int c = cols - 1; c >= 0; --c) {
    double sum = y[c];
    for (int q = c + 1; q < cols; ++q) sum -= M[c][q] * x[q];
    x[c] = sum / M[c][c];
    if (!std::isfinite(x[c])) return false;
  }
  return true;
}

}  // namespace adiabat::numeric
