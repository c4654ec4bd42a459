/*
 * Counts bytes held per address, per network and in total; Take books all three or none, and Give
 * must return the same amounts for the same client.
 */
#include "platform/web/IWHttpBudget.h"

#include <algorithm>
#include <boost/asio/ip/address_v6.hpp>
#include <string>

namespace qor {

bool THttpBudget::Take(const THttpClient& c, std::size_t bytes) {
    std::size_t& a = perAddress_[c.address];
    std::size_t& n = perNetwork_[c.network];
    if (total_ + bytes > capTotal_ || a + bytes > capAddress_ || n + bytes > capNetwork_) {
        // The lookups above created missing entries at zero; dropping them keeps refused clients
        // from filling the maps.
        if (a == 0) perAddress_.erase(c.address);
        if (n == 0) perNetwork_.erase(c.network);
        return false;
    }
    a += bytes;
    n += bytes;
    total_ += bytes;
    return true;
}

void THttpBudget::Give(const THttpClient& c, std::size_t bytes) {
    total_ -= bytes;
    const auto give = [bytes](auto& map, const std::string& key) {
        const auto it = map.find(key);
        if (it != map.end() && (it->second -= bytes) == 0) map.erase(it);
    };
    give(perAddress_, c.address);
    give(perNetwork_, c.network);
}

std::string HttpNetworkOf(const boost::asio::ip::address& a) {
    if (a.is_v4()) {
        const auto b = a.to_v4().to_bytes();
        return std::to_string(b[0]) + "." + std::to_string(b[1]) + "." + std::to_string(b[2]) + ".0/24";
    }
    auto b = a.to_v6().to_bytes();
    // Six bytes are the 48 bits of the prefix; clearing the rest gives all addresses of one
    // network the same key.
    std::fill(b.begin() + 6, b.end(), static_cast<unsigned char>(0));
    return boost::asio::ip::address_v6(b).to_string() + "/48";
}

}  // namespace qor
