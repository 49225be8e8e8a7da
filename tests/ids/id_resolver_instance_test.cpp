#include <string>

#include <gtest/gtest.h>

#include "ids/id_resolver.h"
#include "tests/support/temporary_directory.h"

namespace {

// One test, because the slots live as long as the process.
TEST(IdResolverInstance, FirstSuccessfulLoadIsKeptForTheProcess) {
  TemporaryDirectory folder;
  const auto pciFile =
      folder.writeFile("pciids.xml", "<PciIds><8086 name=\"Intel Corporation\"/></PciIds>");
  const auto otherPciFile =
      folder.writeFile("other.xml", "<PciIds><8086 name=\"Other Intel\"/></PciIds>");
  const auto usbFile = folder.writeFile("usbids.xml", "<UsbIds><046d name=\"Logitech\"/></UsbIds>");

  EXPECT_THROW(PciIdResolver::instance(folder.path() / "missing.xml"), IdResolverException);

  const auto first = PciIdResolver::instance(pciFile);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->getVendorName("8086"), "Intel Corporation");

  // Later paths are ignored, even ones that could not be loaded at all.
  EXPECT_EQ(PciIdResolver::instance(otherPciFile), first);
  EXPECT_EQ(PciIdResolver::instance(folder.path() / "missing.xml"), first);
  EXPECT_EQ(PciIdResolver::instance(""), first);

  // The USB slot is a separate one, with its own root element.
  EXPECT_THROW(UsbIdResolver::instance(pciFile), IdResolverException);
  const auto usb = UsbIdResolver::instance(usbFile);
  ASSERT_TRUE(usb);
  EXPECT_EQ(usb->getVendorName("046d"), "Logitech");
  EXPECT_EQ(UsbIdResolver::instance(pciFile), usb);
}

}  // namespace
