// Linear least squares by Householder reflections: exact on square and
// consistent systems, the residual orthogonal to the columns otherwise, and
// accurate where the normal equations' condition is past 1e16 (rows weighted
// over 16 decades, as an equilibrium's species are).
#include "numeric/least_squares.h"

#include <array>
#include <cmath>

#include <gtest/gtest.h>

namespace adiabat::numeric {
namespace {

using Matrix = std::array<std::array<double, 3>, 5>;
using Column = std::array<double, 5>;

TEST(LeastSquares, SolvesSquareAndConsistentSystemsExactly) {
  // x = (1, -2, 3): a square system, then two rows more of the same x.
  const Matrix M = {{{2, 1, 0}, {1, 3, 1}, {0, 1, 4}, {1, 0, 1}, {3, -1, 2}}};
  const std::array<double, 3> x = {1.0, -2.0, 3.0};
  Column y{};
  for (int i = 0; i < 5; ++i) y[i] = M[i][0] * x[0] + M[i][1] * x[1] + M[i][2] * x[2];
  for (int rows : {3, 5}) {
    SCOPED_TRACE(rows);
    Matrix A = M;
    Column b = y;
    std::array<double, 3> got{};
    ASSERT_TRUE(leastSquares(A, b, rows, 3, got));
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(got[c], x[c], 1e-14);
  }
}

// An inconsistent system: M^T (M x - y) = 0 at the solution.
TEST(LeastSquares, LeavesTheResidualOrthogonalToTheColumns) {
  const Matrix M = {{{1, 0, 0}, {1, 1, 0}, {1, 2, 1}, {1, 3, 0}, {1, 4, 2}}};
  const Column y = {1.0, 0.5, 3.0, -1.0, 2.0};
  Matrix A = M;
  Column b = y;
  std::array<double, 3> x{};
  ASSERT_TRUE(leastSquares(A, b, 5, 3, x));
  for (int c = 0; c < 3; ++c) {
    double dot = 0.0;
    for (int i = 0; i < 5; ++i) dot += M[i][c] * (M[i][0] * x[0] + M[i][1] * x[1] + M[i][2] * x[2] - y[i]);
    EXPECT_NEAR(dot, 0.0, 1e-13) << c;
  }
}

// Rows of the atoms of CO2, H2O and O2 (C, H, O) weighted by the square root
// of their amounts, O2's 1e-16 of the others': the normal equations' matrix
// has a condition of about 1e17, past what elimination on it resolves, and
// the solution is still had to 1e-7.
TEST(LeastSquares, ResolvesRowsWeightedOverSixteenDecades) {
  const double w = 1e-8;  // sqrt(1e-16)
  const Matrix M = {{{1, 0, 2}, {0, 2, 1}, {0, 0, 2 * w}, {0, 0, 0}, {0, 0, 0}}};
  const std::array<double, 3> x = {0.3, -1.5, 2.0};
  Column y{};
  for (int i = 0; i < 3; ++i) y[i] = M[i][0] * x[0] + M[i][1] * x[1] + M[i][2] * x[2];
  Matrix A = M;
  Column b = y;
  std::array<double, 3> got{};
  ASSERT_TRUE(leastSquares(A, b, 3, 3, got));
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(got[c], x[c], 1e-7 * std::fabs(x[c])) << c;
}

TEST(LeastSquares, RefusesAColumnOfNothingAndMoreColumnsThanRows) {
  Matrix A = {{{1, 0, 2}, {0, 0, 1}, {1, 0, 0}, {2, 0, 1}, {0, 0, 3}}};
  Column b = {1, 2, 3, 4, 5};
  std::array<double, 3> x{};
  EXPECT_FALSE(leastSquares(A, b, 5, 3, x));
  Matrix B = {{{1, 0, 2}, {0, 1, 1}, {1, 0, 0}, {2, 0, 1}, {0, 0, 3}}};
  EXPECT_FALSE(leastSquares(B, b, 2, 3, x));
}

}  // namespace
}  // namespace adiabat::numeric
