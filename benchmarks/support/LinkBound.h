#pragma once

// The best a transfer of the link can do at a rate: every byte on the line
// (10 bits each) and the pauses the protocol makes. The link sends one block
// of 128 bytes and waits for its answer; around the blocks are the command's
// arguments, its echo and acknowledgements, the end of the transfer and the
// product's challenge after it; the pauses are 5 ms before a command's
// arguments, the product's 50 ms turn before its challenge and, when storing,
// at least the packet delay between blocks.

#include <algorithm>

namespace Bench {

constexpr int kCommandBytes = 11 + 13 + 1 + 2 + 1;  // arguments, ACK and echo, ACK, "OK", NAK
constexpr int kBlockBytes = 132 + 1;                // a block and its ACK
constexpr int kEndBytes = 1 + 1 + 8;                // EOT, ACK, challenge and identity
constexpr double kCommandPause = 0.005;
constexpr double kChallengeTurn = 0.050;
constexpr double kPacketDelay = 0.055;

constexpr double ByteSeconds(int rate)
{
    return 10.0 / rate;
}

constexpr int Blocks(int bytes)
{
    return (bytes + 127) / 128;
}

// Seconds for reading the bytes.
constexpr double ReadBound(int bytes, int rate)
{
    return kCommandPause + kChallengeTurn + (kCommandBytes + Blocks(bytes) * kBlockBytes + kEndBytes) * ByteSeconds(rate);
}

// Seconds for storing the bytes: a block at most every packet delay.
constexpr double StoreBound(int bytes, int rate)
{
    const double block = kBlockBytes * ByteSeconds(rate);
    return kCommandPause + kChallengeTurn + (kCommandBytes + kEndBytes) * ByteSeconds(rate) +
           (Blocks(bytes) - 1) * std::max(kPacketDelay, block) + block;
}

// The blocks and their acknowledgements alone, one after the other.
constexpr double LineBound(int bytes, int rate)
{
    return Blocks(bytes) * kBlockBytes * ByteSeconds(rate);
}

}  // namespace Bench
