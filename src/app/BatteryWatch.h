#pragma once

// The battery rules of the tray: which products are low (the icon's mark) and when one asks
// for the low-battery notification. A level counts only when two readings in a row agree, so
// that the first answer of a product waking up raises no alarm. A product that drops below the
// threshold is told once; it is told again only after it charged back to the threshold plus
// kRearmMargin. Nothing is told of a product asleep, out of range or with no level.

#include <string>
#include <vector>

enum class BatteryState { Unknown, Level, Asleep, OutOfRange };

struct BatteryReading {
    BatteryState state = BatteryState::Unknown;
    int level = -1; // percent, for BatteryState::Level
    bool charging = false;
};

class BatteryWatch {
public:
    static constexpr int kDefaultThreshold = 15;
    static constexpr int kMinThreshold = 5;
    static constexpr int kMaxThreshold = 50;
    // Two readings this close in a row make a level count.
    static constexpr int kAgreement = 3;
    static constexpr int kRearmMargin = 5;

    struct Product {
        std::string name;
        BatteryReading last;  // the latest reading, whatever it said
        int counted = -1;     // the level that counts; -1 before two readings agreed
        bool charging = false;
        bool armed = true;    // a drop below the threshold will be told
        bool low = false;
        bool awaitsSecond = false; // the first level after none: a second reading is due soon
    };

    // Within kMinThreshold..kMaxThreshold; other values are moved to the nearest end.
    void SetThreshold(int percent);
    int Threshold() const { return m_threshold; }
    // One reading of a product; true when the low-battery notification is due now.
    bool Feed(const std::string& product, const BatteryReading& reading);
    // The product left (unplugged); it starts afresh when it comes back.
    void Forget(const std::string& product);
    bool AnyLow() const;
    const std::vector<Product>& Products() const { return m_products; }
    const Product* Find(const std::string& product) const;

private:
    Product& Entry(const std::string& product);

    int m_threshold = kDefaultThreshold;
    std::vector<Product> m_products;
};
