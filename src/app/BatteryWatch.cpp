/*
 * Keeps one Product entry per name, created by Entry on its first Feed, and turns each reading
 * into a counted level, a low flag and a one-shot notification. Feed counts a level only when the
 * reading before it also gave a level within kAgreement. SetThreshold recomputes every entry's low
 * flag but leaves arming alone. Forget drops the entry, so the product's next reading starts with
 * no previous level.
 */
#include "app/BatteryWatch.h"

#include <algorithm>
#include <cstdlib>

void BatteryWatch::SetThreshold(int percent)
{
    // Clamped, e.g. 3 becomes 5 and 80 becomes 50. Low is recomputed only for entries whose latest
    // reading is a level and that have a counted level; armed is untouched, so changing the
    // threshold never triggers a notification by itself.
    m_threshold = std::clamp(percent, kMinThreshold, kMaxThreshold);
    for (Product& product : m_products)
        product.low = product.last.state == BatteryState::Level && product.counted >= 0 && product.counted < m_threshold;
}

bool BatteryWatch::Feed(const std::string& name, const BatteryReading& reading)
{
    Product& product = Entry(name);
    // Copied before overwriting: the agreement test compares the new level with this one.
    const BatteryReading previous = product.last;
    product.last = reading;
    product.awaitsSecond = false;
    // A non-level or negative reading clears low but keeps counted and armed.
    if (reading.state != BatteryState::Level || reading.level < 0) {
        product.low = false;
        return false;
    }
    product.last.level = std::min(reading.level, 100);
    // This includes a new entry, whose default reading is Unknown: its first level only waits for
    // a second.
    if (previous.state != BatteryState::Level) {
        product.awaitsSecond = true;
        return false;
    }
    // E.g. previous 40, now 36: the difference is 4, more than 3, so the reading is ignored; the
    // next reading is compared with 36.
    if (std::abs(previous.level - product.last.level) > kAgreement)
        return false;
    product.counted = product.last.level;
    product.charging = reading.charging;
    product.low = product.counted < m_threshold;
    // With threshold 15, it rearms at 20 or above; from 15 to 19 the armed state stays as it was.
    if (product.counted >= m_threshold + kRearmMargin)
        product.armed = true;
    if (!product.low || !product.armed || product.charging)
        return false;
    product.armed = false;
    return true;
}

void BatteryWatch::Forget(const std::string& name)
{
    std::erase_if(m_products, [&](const Product& product) { return product.name == name; });
}

bool BatteryWatch::AnyLow() const
{
    return std::any_of(m_products.begin(), m_products.end(), [](const Product& product) { return product.low; });
}

const BatteryWatch::Product* BatteryWatch::Find(const std::string& name) const
{
    auto it = std::find_if(m_products.begin(), m_products.end(), [&](const Product& product) { return product.name == name; });
    return it == m_products.end() ? nullptr : &*it;
}

BatteryWatch::Product& BatteryWatch::Entry(const std::string& name)
{
    auto it = std::find_if(m_products.begin(), m_products.end(), [&](const Product& product) { return product.name == name; });
    if (it != m_products.end())
        return *it;
    m_products.push_back(Product{name});
    return m_products.back();
}
