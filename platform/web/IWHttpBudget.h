#pragma once
// What a client may hold of the server's memory (request bodies, replies it
// has not taken): bytes counted per address, per network and in total, each
// under its cap, so that one network's clients leave the rest to others.
#include <boost/asio/ip/address.hpp>
#include <cstddef>
#include <string>
#include <unordered_map>

namespace qor {

// Whom a connection serves: its address, and the network the address is in.
struct THttpClient {
    std::string address, network;
};

// Bytes counted per address, per network and in total, each under its cap.
// Used under the server's mutex.
class THttpBudget {
public:
    THttpBudget(std::size_t perAddress, std::size_t perNetwork, std::size_t total)
        : capAddress_(perAddress), capNetwork_(perNetwork), capTotal_(total) {}
    // False past a cap, nothing taken then.
    bool Take(const THttpClient& c, std::size_t bytes);
    void Give(const THttpClient& c, std::size_t bytes);
    std::size_t Total() const { return total_; }

private:
    std::size_t capAddress_, capNetwork_, capTotal_;
    std::size_t total_ = 0;
    std::unordered_map<std::string, std::size_t> perAddress_, perNetwork_;
};

// The network whose share of the budgets an address takes: its /24 for
// IPv4, its /48 for IPv6, which one site routes whole.
std::string HttpNetworkOf(const boost::asio::ip::address& address);

}  // namespace qor
