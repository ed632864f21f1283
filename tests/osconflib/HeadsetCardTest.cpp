/*
 * Tests two helpers that locate the headset and set up the library. HeadsetCard::Find scans a
 * folder of cardN subfolders for the lowest-numbered card whose usbid file holds the given ids.
 * LibraryEnvironment turns environment variables into the library's options. Both tests build
 * their folders or variables in temporary places, so nothing on the real machine is read.
 */
#include "osconflib/HeadsetCard.h"
#include "osconflib/LibraryEnvironment.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

using osconf::HeadsetCard;
using testsupport::TempFolder;
using testsupport::WriteFileBytes;

namespace {

// An empty usbid writes no usbid file at all, like a card that is not on USB.
void AddCard(const TempFolder& asound, const std::string& card, const std::string& usbid)
{
    std::filesystem::create_directory(asound / card);
    if (!usbid.empty())
        WriteFileBytes(asound / (card + "/usbid"), usbid);
}

TEST(HeadsetCard, FindsTheLowestUsbCardWithTheHeadsetsIds)
{
    EXPECT_EQ(HeadsetCard::VendorId(), 0x0C76);
    EXPECT_EQ(HeadsetCard::ProductId(), 0x1630);
    TempFolder asound;
    AddCard(asound, "card0", "");             // the built-in card has no usbid
    AddCard(asound, "card1", "046d:0a44\n");  // another USB headset
    AddCard(asound, "card2", "0c76:16300\n"); // not this product
    // card12 matches too, so the expected 4 shows card numbers are compared as numbers: as text,
    // card12 sorts before card4.
    AddCard(asound, "card12", "0c76:1630\n");
    AddCard(asound, "card4", "0c76:1630\n");
    // Matching ids under a folder name with no number must be skipped.
    AddCard(asound, "cards", "0c76:1630\n");
    std::filesystem::create_directory_symlink("card4", asound / "Headset");
    EXPECT_EQ(HeadsetCard::Find(asound.Path(), 0x0C76, 0x1630), 4);
    // Upper-case ids still match the lower-case hex text in usbid.
    EXPECT_EQ(HeadsetCard::Find(asound.Path(), 0x046D, 0x0A44), 1);
    EXPECT_EQ(HeadsetCard::Find(asound.Path(), 0x1234, 0x5678), -1);
    EXPECT_EQ(HeadsetCard::Find(asound / "missing", 0x0C76, 0x1630), -1);
}

TEST(LibraryEnvironment, AlsaDeviceOverrideWinsAndASimulatedHeadsetServesTheStoreAlone)
{
    TempFolder data;
    testsupport::ScopedEnv home("XDG_DATA_HOME", data.Path());
    {
        testsupport::ScopedEnv simulated("QV742_SIM", "mouse,headset");
        testsupport::ScopedEnv device("QV742_OSCONF_ALSA_DEVICE", "");
        osconf::LibraryOptions options = osconf::LibraryEnvironment::Options();
        EXPECT_EQ(options.alsaDevice, "");
        EXPECT_EQ(options.storePath, data / "QV742-CORE/HD/osConfLib.json");
        // Options also creates the store's folder, not just the path to it.
        EXPECT_TRUE(std::filesystem::is_directory(data / "QV742-CORE/HD"));
    }
    testsupport::ScopedEnv simulated("QV742_SIM", "headset");
    testsupport::ScopedEnv device("QV742_OSCONF_ALSA_DEVICE", "pulse");
    EXPECT_EQ(osconf::LibraryEnvironment::Options().alsaDevice, "pulse");
    // The whole comma-separated token must match: headsets does not count, and a null list gives
    // false.
    EXPECT_FALSE(osconf::LibraryEnvironment::ListsHeadset("mouse,headsets"));
    EXPECT_FALSE(osconf::LibraryEnvironment::ListsHeadset(nullptr));
}

} // namespace
