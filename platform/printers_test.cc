#include "platform/printers.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/system.h"
#include "testsupport/standin_settings.h"
#include "testsupport/temp_folder.h"
#include "text/compare.h"
#include "text/utf.h"

namespace platform {
namespace {

using testing::Contains;
using testing::Not;

class PrintersTest : public testing::Test {
 protected:
  void SetUp() override { AnswerPapersFromStandinList(); }
  testsupport::TempFolder dir_;
  // Declared after dir_, so the folder exists before the settings are made in it.
  testsupport::StandinSettings settings_{dir_.Path()};
  // Unique per test run: the Windows registry is shared by parallel tests.
  std::string printer_ = "QM Test Printer " + NewGuid().substr(0, 8);
};

TEST_F(PrintersTest, ListedPrintersAreInstalled) {
  // The unique name is absent before it is added, so a leftover from another run cannot make the
  // test pass.
  EXPECT_THAT(InstalledPrinterNames(), Not(Contains(printer_)));
  settings_.AddPrinter(printer_);
  // A non-ASCII name checks that UTF-8 names survive the settings file and the listing.
  settings_.AddPrinter(printer_ + " 日本語");
  EXPECT_THAT(InstalledPrinterNames(), Contains(printer_));
  EXPECT_THAT(InstalledPrinterNames(), Contains(printer_ + " 日本語"));
}

TEST_F(PrintersTest, PapersInTheSpoolersShape) {
  std::string longName(70, 'L');
  settings_.AddPrinter(printer_, {{" A3 ", 297, 420}, {"用紙 B4", 257.04, 364.06}, {longName, 1, 2}});
  // The spooler matches printer names without regard to case.
  std::string asked = text::ToUpperOrdinal(printer_);
  // A null output asks only for the count.
  ASSERT_EQ(DeviceCapabilities(asked, kDcPaperNames, nullptr), 3);
  // Pre-filled with '#' and -1, so unwritten units and the NUL padding show up.
  std::vector<char16_t> names(3 * kPaperNameUnits, u'#');
  std::vector<std::int32_t> sizes(6, -1);
  EXPECT_EQ(DeviceCapabilities(asked, kDcPaperNames, names.data()), 3);
  EXPECT_EQ(DeviceCapabilities(asked, kDcPaperSize, sizes.data()), 3);
  auto block = [&](int i) { return std::u16string(&names[i * kPaperNameUnits], kPaperNameUnits); };
  EXPECT_EQ(block(0), u" A3 " + std::u16string(kPaperNameUnits - 4, u'\0'));
  EXPECT_EQ(block(1), u"用紙 B4" + std::u16string(kPaperNameUnits - 5, u'\0'));
  EXPECT_EQ(block(2), std::u16string(kPaperNameUnits, u'L'));  // cut, no terminator
  // Millimetres become tenths, rounded to nearest: 257.04 gives 2570, 364.06 gives 3641, and 1 and
  // 2 give 10 and 20.
  EXPECT_EQ(sizes, (std::vector<std::int32_t>{2970, 4200, 2570, 3641, 10, 20}));
}

TEST_F(PrintersTest, UnknownPrinterOrNoListGivesFailure) {
  settings_.AddPrinter(printer_, {});
  // A listed printer with no papers reports 0, not a failure.
  EXPECT_EQ(DeviceCapabilities(printer_, kDcPaperNames, nullptr), 0);
  EXPECT_EQ(DeviceCapabilities("QM no such printer.pc3", kDcPaperNames, nullptr), -1);
  // A settings file that is missing, or broken JSON even for a listed printer, both give -1.
  SetEnv(kStandinSettingsVariable, dir_ / "missing.json");
  EXPECT_EQ(DeviceCapabilities("QM no such printer", kDcPaperNames, nullptr), -1);
  dir_.Write("broken.json", "{\"printers\": [");
  SetEnv(kStandinSettingsVariable, dir_ / "broken.json");
  EXPECT_EQ(DeviceCapabilities(printer_, kDcPaperNames, nullptr), -1);
}

}  // namespace
}  // namespace platform
