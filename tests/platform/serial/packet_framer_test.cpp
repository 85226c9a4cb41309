/*
 * Table-driven tests of PacketFramer. Each case sets start and stop strings, feeds reads split on
 * |, and compares the packets returned with the bytes still pending afterwards. Two further tests
 * check that clear drops a partial packet and that input with no stop string never grows pending
 * past kMaxPending.
 */
#include "platform/serial/packet_framer.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

// Reads are separated by '|' in `reads`; packets expected are joined by ','.
struct Case {
    // Fields are raw byte strings, so a case can use control bytes or multi-byte markers.
    const char* name;
    const char* start;
    const char* stop;
    const char* reads;
    const char* expected;
    const char* pending;  // what waits for more bytes afterwards
};

// clang-format off
const Case cases[] = {
    {"start and stop, one packet",           "\x02", "\x03", "\x02" "ABC\x03",              "ABC",      ""},
    {"start and stop, split over reads",     "\x02", "\x03", "\x02" "AB|C|\x03",            "ABC",      ""},
    {"several packets in one read",          "\x02", "\x03", "\x02" "A\x03\x02" "B\x03",    "A,B",      ""},
    {"noise before and between packets",     "\x02", "\x03", "xx\x02" "A\x03yy\x02" "B\x03z", "A,B",    ""},
    {"packet waits for its stop",            "\x02", "\x03", "\x02" "AB",                    "",        "\x02" "AB"},
    {"multi-byte strings split mid-string",  "<<",   ">>",   "no<|<A1>|>x<<B2>>",            "A1,B2",   ""},
    {"half a start string is kept",          "<<",   ">>",   "xyz<",                          "",        "<"},
    {"empty packet between strings dropped", "\x02", "\x03", "\x02\x03\x02" "A\x03",          "A",       ""},
    {"only a stop string",                   "",     "\r\n", "0001|23\r\n0004|56\r\n",        "000123,000456", ""},
    {"stop string split over reads",         "",     "\r\n", "A\r|\nB\r\n",                   "A,B",     ""},
    {"blank packets are still packets",      "",     "\r\n", "  \r\n",                        "  ",      ""},
    {"only a start string: up to next start", "#",   "",     "x#A#B",                         "A,B",     ""},
    {"only a start string, split reads",     "#",    "",     "#AB|C",                         "AB",      ""},
    {"neither string: each read a packet",   "",     "",     "982 000|123456",                "982 000,123456", ""},
};
// clang-format on

QStringList run(serial::PacketFramer& f, const char* reads) {
    // Splitting on | means no case can use | as data. Latin-1 turns each byte into one character.
    QStringList out;
    for (const QByteArray& r : QByteArray(reads).split('|'))
        for (const QByteArray& p : f.feed(r)) out << QString::fromLatin1(p);
    return out;
}

TEST(PacketFramer, FramesByStartAndStopStrings) {
    for (const Case& c : cases) {
        serial::PacketFramer f;
        f.setStartString(c.start);
        f.setStopString(c.stop);
        const QStringList expected =
            QString(c.expected).isEmpty() ? QStringList{} : QString::fromLatin1(c.expected).split(',');
        EXPECT_EQ(run(f, c.reads), expected) << c.name;
        // The pending check covers carried-over bytes, such as the lone < kept as half of a start
        // string.
        EXPECT_EQ(f.pending(), QByteArray(c.pending)) << c.name;
    }
}

TEST(PacketFramer, ClearDropsAPacketInTheMaking) {
    serial::PacketFramer f;
    f.setStopString("\r\n");
    f.feed("stale");
    // Without clear, the next packet would be stalefresh.
    f.clear();
    EXPECT_EQ(run(f, "fresh\r\n"), QStringList{"fresh"});
}

TEST(PacketFramer, EndlessInputWithoutStopDoesNotGrowWithoutBound) {
    serial::PacketFramer f;
    f.setStopString("\r\n");
    const QByteArray block(4096, 'x');
    // 40 blocks of 4096 bytes make 163840 bytes with no stop string.
    for (int i = 0; i < 40; ++i) f.feed(block);
    EXPECT_LE(f.pending().size(), serial::PacketFramer::kMaxPending);
    // A stop string still frames normally after the cap; the first packet is leftover junk, so
    // only the last one is checked.
    EXPECT_EQ(run(f, "\r\nOK\r\n").last(), "OK");
}

}  // namespace
