#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/serial/serial_port_names.h"
#include "platform/serial/termios_serial.h"

namespace sonarch {
namespace {

namespace fs = std::filesystem;

// A pseudo-terminal: a terminal without modem lines, the nearest thing to a
// serial port the machine has.
class PseudoTerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master_, 0);
    ASSERT_EQ(grantpt(master_), 0);
    ASSERT_EQ(unlockpt(master_), 0);
    device_ = ptsname(master_);
  }
  void TearDown() override { close(master_); }

  int master_ = -1;
  std::string device_;
};

TEST_F(PseudoTerminal, ClaimHoldsThePortForOneHolderWithHangUpOnClose) {
  std::string error;
  auto held = TermiosSerialLine::Claim(device_, error);
  ASSERT_NE(held, nullptr) << error;
  termios settings{};
  ASSERT_EQ(tcgetattr(master_, &settings), 0);  // the master reads the port's settings
  EXPECT_TRUE(settings.c_cflag & HUPCL);

  EXPECT_EQ(TermiosSerialLine::Claim(device_, error), nullptr);
  EXPECT_EQ(error, device_ + ": in use by another program");

  held.reset();
  EXPECT_NE(TermiosSerialLine::Claim(device_, error), nullptr) << error;
}

TEST_F(PseudoTerminal, OpeningFailsWithoutModemLinesAndLetsThePortGo) {
  const OpenedLine opened = TermiosSerialLine::Open(device_);
  EXPECT_EQ(opened.line, nullptr);
  EXPECT_EQ(opened.error, "the port has no modem control lines");
  std::string error;
  EXPECT_NE(TermiosSerialLine::Claim(device_, error), nullptr) << error;
}

TEST(TermiosSerialLine, RefusesWhatIsNoPort) {
  const fs::path file = fs::path(testing::TempDir()) / "not-a-port";
  std::ofstream(file) << "x";
  struct Case {
    std::string device;
    std::string error;
  };
  for (const Case& c : {Case{"/dev/ttyNoSuchPort", "cannot open: No such file or directory"},
                        Case{file.string(), "not a serial port"}}) {
    const OpenedLine opened = TermiosSerialLine::Open(c.device);
    EXPECT_EQ(opened.line, nullptr) << c.device;
    EXPECT_TRUE(opened.error.starts_with(c.device + ": " + c.error)) << opened.error;
  }
}

TEST(SerialPortNames, StableNamesFirstThenAdaptersThenUarts) {
  const fs::path root = fs::path(testing::TempDir()) / "serial-names";
  fs::remove_all(root);
  const fs::path dev = root / "dev";
  const fs::path sys = root / "sys";
  fs::create_directories(dev / "serial" / "by-id");
  for (const char* name :
       {"ttyUSB0", "ttyUSB10", "ttyUSB2", "ttyACM0", "ttyS0", "ttyS1", "ttyS12", "tty0", "ttyS"}) {
    std::ofstream(dev / name);
  }
  for (const auto& [name, type] : {std::pair{"ttyS0", "4"}, {"ttyS1", "0"}, {"ttyS12", "4"}}) {
    fs::create_directories(sys / name);
    std::ofstream(sys / name / "type") << type << "\n";
  }
  fs::create_symlink(dev / "ttyUSB2", dev / "serial" / "by-id" / "usb-FTDI_FT232R-if00-port0");

  EXPECT_EQ(ListSerialPorts(dev, sys),
            (std::vector<std::string>{(dev / "serial/by-id/usb-FTDI_FT232R-if00-port0").string(),
                                      (dev / "ttyUSB0").string(), (dev / "ttyUSB10").string(),
                                      (dev / "ttyACM0").string(), (dev / "ttyS0").string(),
                                      (dev / "ttyS12").string()}));
  EXPECT_TRUE(ListSerialPorts(root / "none", sys).empty());
}

TEST(SerialPortNames, OldComNamesAreTheBuiltInPorts) {
  struct Case {
    const char* stored;
    const char* device;
  };
  for (const Case& c : {Case{"COM1:", "/dev/ttyS0"},
                        {"com10:", "/dev/ttyS9"},
                        {"COM3", "/dev/ttyS2"},
                        {"COM0:", ""},
                        {"", ""},
                        {"/dev/ttyUSB0", "/dev/ttyUSB0"},
                        {"COMX:", "COMX:"}}) {
    EXPECT_EQ(PortDevice(c.stored), c.device) << c.stored;
  }
}

}  // namespace
}  // namespace sonarch
