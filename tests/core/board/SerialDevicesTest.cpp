// The serial devices offered as the call's port, listed from a device directory the test builds:
// plain files stand in for the device nodes, links for the by-id names.

#include <gtest/gtest.h>

#include <filesystem>

#include "core/board/SerialDevices.h"
#include "core/text/TextFile.h"
#include "tests/support/TempDir.h"

namespace mirview {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

// The files are made out of order, so the result has to be sorted: the by-id names alphabetically,
// then ttyUSB, ttyACM and ttyS, each by the value of its number, which puts ttyS2 before ttyS10.
TEST(SerialDevices, ListsByIdNamesThenEachFamilyInNumberOrder) {
    TempDir dev;
    // The last five names must all be left out; xttyUSB3 shows that a family name counts only at
    // the start of a file name.
    for (const char* node : {"ttyS10", "ttyS2", "ttyS0", "ttyUSB1", "ttyUSB0", "ttyACM0", "tty0", "ttyAMA0", "console",
                             "null", "xttyUSB3"}) {
        writeFileAtomic(dev.file(node), "");
    }
    fs::create_directory(dev.file("ttyS5"));  // not a device
    fs::create_directories(dev.file("serial/by-id"));
    fs::create_symlink("../../ttyUSB1", dev.file("serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0"));
    fs::create_symlink("../../ttyACM0", dev.file("serial/by-id/usb-Arduino_Uno-if00"));
    fs::create_symlink("../../ttyUSB7", dev.file("serial/by-id/usb-unplugged-if00-port0"));  // leads nowhere

    const std::string root = dev.path();
    // ttyUSB1 and ttyACM0 each appear twice, once through their link and once as the node itself,
    // since a linked node is not dropped from its family.
    EXPECT_EQ(presentSerialDevices(root), (std::vector<std::string>{
                                              root + "serial/by-id/usb-Arduino_Uno-if00",
                                              root + "serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0",
                                              root + "ttyUSB0",
                                              root + "ttyUSB1",
                                              root + "ttyACM0",
                                              root + "ttyS0",
                                              root + "ttyS2",
                                              root + "ttyS10",
                                          }));
}

// An empty directory, which also lacks serial/by-id, and a path that does not exist both give an
// empty list rather than an exception.
TEST(SerialDevices, NothingWhereThereIsNoDeviceDirectory) {
    TempDir dev;
    EXPECT_TRUE(presentSerialDevices(dev.path()).empty());
    EXPECT_TRUE(presentSerialDevices(dev.file("missing")).empty());
}

}  // namespace
}  // namespace mirview
