#include "sheetgrab/sanitize.h"

#include <gtest/gtest.h>

namespace sheetgrab {
namespace {

TEST(Sanitize, ReplacesExactlyTheCharactersWindowsForbids) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"A/B:1", "A_B_1"},
      {R"(a"b<c>d|e:f*g?h\i/j)", "a_b_c_d_e_f_g_h_i_j"},
      {std::string("x\0y\x1fz\x7f", 6), "x_y_z\x7f"},
      {"\t\n\r", "___"},
      // Kept: Japanese, full-width look-alikes, trailing dots and blanks, device names.
      {"平面図：１／２", "平面図：１／２"},
      {"CON", "CON"},
      {" end. ", " end. "},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Program::Sanitize(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace sheetgrab
