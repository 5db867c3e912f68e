// The simulated device on its own: what it answers to the host's bytes.
#include <gtest/gtest.h>

#include "link/crc.h"
#include "link/data_block.h"
#include "link/link_base.h"
#include "sim/changed_tables.h"
#include "sim/demo_device.h"
#include "sim/esc_simulator.h"

namespace torvik::sim {
namespace {

using Bytes = std::vector<uint8_t>;

// Hands all of the host's bytes to the device in one call, then drains what it put out, so each
// exchange sees only the reply to its own bytes.
Bytes exchange(EscSimulator& d, Bytes host) {
    d.receive(host.data(), host.size());
    return d.takeOutput();
}

// The device opens with Announce, and the host's Next completes that handshake, which the device
// closes with Reject; identification then comes in three parts of 4, 3 and 4 bytes, each further
// part drawn out by Next, and the last part ends with End.
TEST(EscSimulator, HandshakesAndIdentification) {
    EscSimulator d;
    d.powerUp();
    EXPECT_EQ(d.takeOutput(), Bytes{proto::Announce});
    EXPECT_EQ(exchange(d, {proto::Next}), Bytes{proto::Reject});
    EXPECT_EQ(exchange(d, {proto::IdentifyRequest}), (Bytes{3, 0x11, 'Z', 0xA8}));
    EXPECT_EQ(exchange(d, {proto::Next}), (Bytes{0x13, 'V', 21}));
    EXPECT_EQ(exchange(d, {proto::Next}), (Bytes{0x15, 12, 0, proto::End}));
    // A poll cut short by the host.
    EXPECT_EQ(exchange(d, {proto::IdentifyRequest}).size(), 4u);
    // Ending the poll after its first part gets no reply, yet both identify requests are counted,
    // cut or not.
    EXPECT_TRUE(exchange(d, {proto::End}).empty());
    EXPECT_EQ(d.identifyRequests(), 2);

    // With the direct handshake the roles swap: the device opens with Next, takes the host's
    // Reject without a word, and then identifies itself as in the standard case.
    EscSimulator direct;
    direct.setHandshake(HandshakeKind::Direct);
    direct.powerUp();
    EXPECT_EQ(direct.takeOutput(), Bytes{proto::Next});
    EXPECT_TRUE(exchange(direct, {proto::Reject}).empty());
    EXPECT_EQ(exchange(direct, {proto::IdentifyRequest}).front(), 3);
}

// A read answer is AnswerFollows, the byte chosen by setAnswerFirstByte, a little-endian length,
// the data, the crc16 of the data low byte first, and End; data {5, 6} gives the length bytes 2,
// 0.
TEST(EscSimulator, ReadAnswersWithCheckWord) {
    EscSimulator d;
    d.powerUp();
    (void)exchange(d, {proto::Next});
    d.setBlock(CmdReadParams, {5, 6});
    d.setAnswerFirstByte(0x33);
    EXPECT_EQ(exchange(d, {proto::ReadRequest}), Bytes{proto::Next});
    const uint16_t crc = crc16(Bytes{5, 6}.data(), 2);
    EXPECT_EQ(exchange(d, {CmdReadParams}),
              (Bytes{proto::AnswerFollows, 0x33, 2, 0, 5, 6, static_cast<uint8_t>(crc & 0xFF),
                     static_cast<uint8_t>(crc >> 8), proto::End}));
    (void)exchange(d, {proto::ReadRequest});
    // The reset code has no block set, so its answer carries the length 0, 0 and no check word at
    // all.
    EXPECT_EQ(exchange(d, {CmdResetBlackBox}),
              (Bytes{proto::AnswerFollows, 0x33, 0, 0, proto::End}));
    // A code in noAnswerCodes is dropped without a byte in reply but still counted, so two read
    // requests are seen.
    d.faults().noAnswerCodes.insert(CmdReadParams);
    (void)exchange(d, {proto::ReadRequest});
    EXPECT_TRUE(exchange(d, {CmdReadParams}).empty());
    EXPECT_EQ(d.readRequests(CmdReadParams), 2);
}

// A write is WriteRequest, then the code (each answered Next), then one frame of the check word
// low byte first followed by the data; End accepts it, and the write code's data becomes what the
// matching read code returns.
TEST(EscSimulator, ParameterWriteIsCheckedAndBecomesTheNextRead) {
    EscSimulator d;
    d.powerUp();
    (void)exchange(d, {proto::Next});
    d.setBlock(CmdReadParamsExt, {0, 0, 0});
    const Bytes data{7, 8, 9};
    const uint16_t crc = crc16(data.data(), 3);
    Bytes frame{static_cast<uint8_t>(crc & 0xFF), static_cast<uint8_t>(crc >> 8), 7, 8, 9};
    EXPECT_EQ(exchange(d, {proto::WriteRequest}), Bytes{proto::Next});
    EXPECT_EQ(exchange(d, {CmdWriteParamsExt}), Bytes{proto::Next});
    EXPECT_EQ(exchange(d, frame), Bytes{proto::End});
    EXPECT_EQ(*d.block(CmdReadParamsExt), data);
    // A damaged check word is rejected.
    frame[0] ^= 1;
    (void)exchange(d, {proto::WriteRequest, CmdWriteParamsExt});
    // One flipped bit in the check word turns the verdict into Reject and clears lastWriteCrcOk.
    EXPECT_EQ(exchange(d, frame), Bytes{proto::Reject});
    EXPECT_FALSE(d.lastWriteCrcOk());
}

// The block length of 4 may arrive split in any way: the device answers Next to each of the first
// two bytes and gives its verdict only once all 4 are in; rejectFirstBlocks = 1 turns down the
// first whole block, and only the accepted one enters the image.
TEST(EscSimulator, FirmwareBlocksAssembleTheImage) {
    EscSimulator d;
    d.setWriteLength(CmdWriteFirmware, 4);
    d.powerUp();
    (void)exchange(d, {proto::Next});
    d.faults().rejectFirstBlocks = 1;
    for (int attempt = 0; attempt < 2; ++attempt) {
        EXPECT_EQ(exchange(d, {proto::WriteRequest}), Bytes{proto::Next});
        EXPECT_EQ(exchange(d, {CmdWriteFirmware}), Bytes{proto::Next});
        EXPECT_EQ(exchange(d, {1}), Bytes{proto::Next});
        EXPECT_EQ(exchange(d, {2}), Bytes{proto::Next});
        EXPECT_EQ(exchange(d, {3, 4}), Bytes{attempt == 0 ? proto::Reject : proto::End});
    }
    EXPECT_EQ(d.uploadedImage(), (Bytes{1, 2, 3, 4}));
    EXPECT_EQ(d.acceptedBlocks(), 1);
    EXPECT_EQ(d.rejectedBlocks(), 1);
}

// With the limit at 2, the identify request, the second byte the host sends, already gets no
// reply.
TEST(EscSimulator, FaultsSilenceAndRestart) {
    EscSimulator d;
    d.faults().silentAfterBytes = 2;
    d.powerUp();
    (void)exchange(d, {proto::Next});
    EXPECT_TRUE(exchange(d, {proto::IdentifyRequest}).empty());

    EscSimulator r;
    r.powerUp();
    (void)exchange(r, {proto::Next});
    // announceInsteadOfCount answers the identify request with Announce, and the device then waits
    // for a handshake again; repeatAnnouncement queues another Announce.
    r.faults().announceInsteadOfCount = true;
    EXPECT_EQ(exchange(r, {proto::IdentifyRequest}), Bytes{proto::Announce});
    EXPECT_TRUE(r.awaitingHandshake());
    r.repeatAnnouncement();
    EXPECT_EQ(r.takeOutput(), Bytes{proto::Announce});
}

// Each trigger restarts the device once, in place of the answer it would have given; the device
// then only announces itself until the host answers, and works as before after the handshake.
TEST(EscSimulator, RestartTriggers) {
    // arm sets up one trigger on a device that has finished its handshake; host is then sent in a
    // single exchange.
    struct Case {
        const char* name;
        void (*arm)(EscSimulator&);
        Bytes host;    // after the handshake
        Bytes before;  // the answer up to the restart
    };
    // One firmware block of 1028 bytes, then the next block's request.
    Bytes upload = {proto::WriteRequest, CmdWriteFirmware, 0x5A, 0x5A};
    // The block is 1028 bytes long in all, since no setWriteLength is called for the firmware
    // code: the device answers Next to each of the first two block bytes and End when the block is
    // whole, and the WriteRequest that follows sets off the restart.
    upload.resize(upload.size() + 1026, 0x5A);
    upload.push_back(proto::WriteRequest);
    const Case cases[] = {
        {"restart()", [](EscSimulator& d) { d.restart(); }, {}, {}},
        {"read code",
         [](EscSimulator& d) { d.faults().restartOnCode = CmdReadParamsExt; },
         {proto::ReadRequest, CmdReadParamsExt},
         {proto::Next}},
        {"write code",
         [](EscSimulator& d) { d.faults().restartOnCode = CmdWriteParamsExt; },
         {proto::WriteRequest, CmdWriteParamsExt},
         {proto::Next}},
        {"after block 1: the next block's request",
         [](EscSimulator& d) { d.faults().restartAfterBlock = 1; },
         upload,
         {proto::Next, proto::Next, proto::Next, proto::Next, proto::End}},
    };
    // Each case uses a fresh device whose extended parameter block is set, so the read after the
    // restart has something to answer with; the expected reply is the case's bytes followed by one
    // Announce.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EscSimulator d;
        d.setBlock(CmdReadParamsExt, {1, 2, 3});
        d.powerUp();
        (void)exchange(d, {proto::Next});
        c.arm(d);
        Bytes expected = c.before;
        expected.push_back(proto::Announce);
        EXPECT_EQ(exchange(d, c.host), expected);
        EXPECT_EQ(d.restarts(), 1);
        EXPECT_TRUE(d.awaitingHandshake());
        // While the device waits for the handshake, an identify request gets nothing; the host's
        // Next is closed with Reject just as after power-up.
        EXPECT_TRUE(exchange(d, {proto::IdentifyRequest}).empty());
        EXPECT_EQ(exchange(d, {proto::Next}), Bytes{proto::Reject});
        // Once only: the same request is answered now.
        EXPECT_EQ(exchange(d, {proto::ReadRequest}), Bytes{proto::Next});
        // The same read code now gets a real answer, and the restart count staying at 1 shows the
        // trigger fired only once.
        EXPECT_EQ(exchange(d, {CmdReadParamsExt}).front(), proto::AnswerFollows);
        EXPECT_EQ(d.restarts(), 1);
    }
}

// Sends one firmware block of 4 bytes; returns the device's verdict and anything after it.
Bytes writeBlock(EscSimulator& d, uint8_t code, const Bytes& block) {
    (void)exchange(d, {proto::WriteRequest});
    (void)exchange(d, {code});
    (void)exchange(d, {block[0]});
    (void)exchange(d, {block[1]});
    // Only the reply to the last two block bytes is returned, which is the verdict plus, after a
    // completed update, the Announce of the restart.
    return exchange(d, {block[2], block[3]});
}

// Once an image is known, its blocks sent in order as one unbroken run of firmware writes count as
// an update: the device restarts and then identifies itself with the image's model and version.
TEST(EscSimulator, AKnownImageCompletesAnUpdateAndRestartsTheDeviceAsIt) {
    // Two blocks of 4 bytes for 'X' B3.1.
    const Bytes container = {4, 0, 9, 0, 'X', 0xA8, 'B', 31, 2, 1, 2, 3, 4, 5, 6, 7, 8};
    EscSimulator d;
    // The container declares a block size of 4 and two blocks, so the firmware write length is set
    // to 4 below to match.
    ASSERT_TRUE(d.addKnownFirmware(container));
    for (const uint8_t code : {CmdWriteFirmware, CmdWriteFirmwareAlt})
        d.setWriteLength(code, 4);
    d.powerUp();
    (void)exchange(d, {proto::Next});

    // A run broken by another request is no update; the whole image sent again is.
    EXPECT_EQ(writeBlock(d, CmdWriteFirmware, {1, 2, 3, 4}), Bytes{proto::End});
    (void)exchange(d, {proto::IdentifyRequest, proto::End});
    EXPECT_EQ(writeBlock(d, CmdWriteFirmware, {5, 6, 7, 8}), Bytes{proto::End});
    EXPECT_EQ(d.restarts(), 0);
    EXPECT_EQ(writeBlock(d, CmdWriteFirmware, {1, 2, 3, 4}), Bytes{proto::End});
    // The second block of an unbroken run completes the update: End comes with an Announce, and
    // the identity takes 'X', 'B' 31 from the image and level 17, the level used after an update
    // by default.
    EXPECT_EQ(writeBlock(d, CmdWriteFirmware, {5, 6, 7, 8}), (Bytes{proto::End, proto::Announce}));
    EXPECT_EQ(d.restarts(), 1);
    EXPECT_EQ(d.completedUpdates(), 1);
    EXPECT_TRUE(d.awaitingHandshake());
    EXPECT_EQ(d.identity().modelCode, 'X');
    EXPECT_EQ(d.identity().versionLetter, 'B');
    EXPECT_EQ(d.identity().versionNumber, 31);
    EXPECT_EQ(d.identity().featureLevel, 17);

    // The alternative write code updates too, at the level chosen for after an update.
    d.setLevelAfterUpdate(11);
    (void)exchange(d, {proto::Next});
    EXPECT_EQ(writeBlock(d, CmdWriteFirmwareAlt, {1, 2, 3, 4}), Bytes{proto::End});
    EXPECT_EQ(writeBlock(d, CmdWriteFirmwareAlt, {5, 6, 7, 8}),
              (Bytes{proto::End, proto::Announce}));
    EXPECT_EQ(d.identity().featureLevel, 11);
    // Six blocks of 4 bytes were accepted, one before the break, one after it and two per
    // completed run, giving 6 × 4 = 24.
    EXPECT_EQ(d.uploadedImage().size(), 24u);  // every accepted block
}

// An upload cut off after its first block: the device comes back as set, and the same image sent
// again whole completes the update. An update that does not take brings the old identity back.
TEST(EscSimulator, ACutUploadComesBackAsSetAndAnUpdateMayNotTake) {
    // Two blocks of 4 bytes for model 'Z'; restartAs decides what identity the device has when it
    // comes back after the cut-off upload.
    const Bytes container = {4, 0, 9, 0, 'Z', 0xA8, 'P', 23, 2, 1, 2, 3, 4, 5, 6, 7, 8};
    struct Case {
        ComeBack how;
        uint8_t model;
        uint8_t level;
    };
    // Unchanged keeps the model and level 12, RecoveryMode keeps the model with level 0xF8, and
    // RecoveryLoader reports model 0xFE with level 12; the version letter stays 'V' in all three.
    for (const Case& c :
         {Case{ComeBack::Unchanged, 'Z', 12}, Case{ComeBack::RecoveryMode, 'Z', 0xF8},
          Case{ComeBack::RecoveryLoader, 0xFE, 12}}) {
        SCOPED_TRACE(static_cast<int>(c.how));
        EscSimulator d;
        ASSERT_TRUE(d.addKnownFirmware(container));
        d.setWriteLength(CmdWriteFirmware, 4);
        d.faults().restartAfterBlock = 1;
        d.faults().restartAs = c.how;
        d.powerUp();
        (void)exchange(d, {proto::Next});
        // The first block is accepted; the next block's WriteRequest then gets Announce in place
        // of Next.
        EXPECT_EQ(writeBlock(d, CmdWriteFirmware, {1, 2, 3, 4}), Bytes{proto::End});
        EXPECT_EQ(exchange(d, {proto::WriteRequest}), Bytes{proto::Announce});
        EXPECT_EQ(d.identity().modelCode, c.model);
        EXPECT_EQ(d.identity().versionLetter, 'V');
        EXPECT_EQ(d.identity().featureLevel, c.level);
        (void)exchange(d, {proto::Next});
        // However the device came back, the whole image sent again completes the update, giving
        // 'Z', 'P' and level 17.
        EXPECT_EQ(writeBlock(d, CmdWriteFirmware, {1, 2, 3, 4}), Bytes{proto::End});
        EXPECT_EQ(writeBlock(d, CmdWriteFirmware, {5, 6, 7, 8}),
                  (Bytes{proto::End, proto::Announce}));
        EXPECT_EQ(d.completedUpdates(), 1);
        EXPECT_EQ(d.identity().modelCode, 'Z');
        EXPECT_EQ(d.identity().versionLetter, 'P');
        EXPECT_EQ(d.identity().featureLevel, 17);
    }

    // With updateDoesNotTake the device still answers as after a completed update, with End and
    // Announce, but it counts an update not taken and keeps its old identity, 'V' 21 at level 12.
    EscSimulator d;
    ASSERT_TRUE(d.addKnownFirmware(container));
    d.setWriteLength(CmdWriteFirmware, 4);
    d.faults().updateDoesNotTake = true;
    d.powerUp();
    (void)exchange(d, {proto::Next});
    EXPECT_EQ(writeBlock(d, CmdWriteFirmware, {1, 2, 3, 4}), Bytes{proto::End});
    EXPECT_EQ(writeBlock(d, CmdWriteFirmware, {5, 6, 7, 8}), (Bytes{proto::End, proto::Announce}));
    EXPECT_EQ(d.completedUpdates(), 0);
    EXPECT_EQ(d.updatesNotTaken(), 1);
    EXPECT_EQ(d.identity().versionLetter, 'V');
    EXPECT_EQ(d.identity().versionNumber, 21);
    EXPECT_EQ(d.identity().featureLevel, 12);
}

// The data of a block read through the protocol.
Bytes readBlock(EscSimulator& d, uint8_t code) {
    EXPECT_EQ(exchange(d, {proto::ReadRequest}), Bytes{proto::Next});
    const Bytes answer = exchange(d, {code});
    if (answer.size() < 4 || answer[0] != proto::AnswerFollows)
        return {};
    // The shift binds tighter than the or, so the bytes 2, 0 give 2 and 0, 1 would give 256.
    const size_t length = answer[2] | answer[3] << 8;
    EXPECT_GE(answer.size(), 4 + length);
    // The length is capped at the bytes that arrived, so a short answer fails the check above
    // instead of reading past the end.
    return {answer.begin() + 4,
            answer.begin() + 4 + std::ptrdiff_t(std::min(length, answer.size() - 4))};
}

// The GT's two-stage update: the first stage comes back as 'Z' with the tables it had, the second
// as '[' with the tables of that firmware, at once or when its delayed restart comes.
TEST(EscSimulator, AnUpdateCanChangeTheSettingsTables) {
    // Two known images of one 4-byte block each; the asserts make sure the changed tables differ
    // from the GT's own, so the reads below can tell them apart.
    const Bytes stageOne = {4, 0, 9, 0, 'Z', 0xA8, 'P', 11, 1, 1, 2, 3, 4};
    const Bytes stageTwo = {4, 0, 9, 0, '[', 0xA8, 'A', 30, 1, 5, 6, 7, 8};
    const SettingsTables changed = changedGtTables();
    ASSERT_EQ(changed.paramBlock.size(), demo::kDemoParamBlockSize);
    ASSERT_EQ(changed.attribTable.size(), demo::kDemoAttribTableSize);
    const Bytes gtBlock = demo::demoParamBlock(demo::DemoModel::ZentraGT);
    const Bytes gtTable = demo::demoAttribTable(demo::DemoModel::ZentraGT);
    ASSERT_NE(changed.paramBlock, gtBlock);
    ASSERT_NE(changed.attribTable, gtTable);

    // A delay of 0 restarts the device as soon as the update completes; 300 keeps the old firmware
    // answering until polling reaches the delay.
    for (const uint32_t delayMs : {0u, 300u}) {
        SCOPED_TRACE(delayMs);
        EscSimulator d;
        setUpDemoDevice(d, demo::DemoModel::ZentraGT);
        // The change of tables is tied to the update, so it should show only once the second stage
        // has taken effect.
        changeGtTablesOnUpdate(d);
        ASSERT_TRUE(d.addKnownFirmware(stageOne));
        ASSERT_TRUE(d.addKnownFirmware(stageTwo));
        d.setWriteLength(CmdWriteFirmware, 4);
        d.faults().updateRestartDelayMs = delayMs;
        const auto restartAt = [&d, delayMs] {
            d.poll(0);
            d.poll(delayMs);
        };
        d.powerUp();
        (void)exchange(d, {proto::Next});

        (void)writeBlock(d, CmdWriteFirmware, {1, 2, 3, 4});
        // The first stage comes back as 'Z' but still answers with the GT's attribute table.
        restartAt();
        EXPECT_EQ(d.identity().modelCode, 'Z');
        (void)exchange(d, {proto::Next});
        EXPECT_EQ(readBlock(d, CmdReadAttribTable), gtTable);

        (void)writeBlock(d, CmdWriteFirmware, {5, 6, 7, 8});
        if (delayMs != 0) {
            // The old firmware answers on with its own tables until the restart.
            d.poll(0);
            EXPECT_EQ(readBlock(d, CmdReadParamsExt), gtBlock);
            d.poll(delayMs);
        }
        // Both stages count as completed updates; the plain, extended and attribute reads all give
        // the changed tables, and the extended write length follows the new block size.
        EXPECT_EQ(d.completedUpdates(), 2);
        EXPECT_EQ(d.identity().modelCode, '[');
        (void)exchange(d, {proto::Next});
        EXPECT_EQ(readBlock(d, CmdReadParams), changed.paramBlock);
        EXPECT_EQ(readBlock(d, CmdReadParamsExt), changed.paramBlock);
        EXPECT_EQ(readBlock(d, CmdReadAttribTable), changed.attribTable);
        EXPECT_EQ(d.writeLength(CmdWriteParamsExt), changed.paramBlock.size());
    }
}

// Each malformed container is refused, and its size is printed to tell the cases apart if one is
// wrongly taken.
TEST(EscSimulator, KnownFirmwareMustCarryAModelCodeAndFitItsContainer) {
    EscSimulator d;
    const Bytes cases[] = {
        {4, 0, 4, 0, 1, 2, 3, 4},                         // no info words
        {0, 0, 9, 0, 'X', 0xA8, 'B', 31, 1, 1, 2, 3, 4},  // block size 0
        {4, 0, 9, 0, 'X', 0xA8, 'B', 31, 2, 1, 2, 3, 4},  // two blocks declared, one present
        {4, 0, 8, 0, 'X', 0xA8, 'B', 31, 1, 2, 3},        // not a whole block
        {4, 0, 40, 0, 'X', 0xA8, 'B', 31},                // header beyond the end
        {4, 0},
    };
    for (const Bytes& c : cases)
        EXPECT_FALSE(d.addKnownFirmware(c)) << c.size();
    // Twelve bytes with block size 4 and 8 header bytes leave exactly one whole block, so this
    // container is taken.
    EXPECT_TRUE(d.addKnownFirmware({4, 0, 8, 0, 'X', 0xA8, 'B', 31, 1, 2, 3, 4}));
}

}  // namespace
}  // namespace torvik::sim
