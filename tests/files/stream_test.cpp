// The two buffered streams, called directly: the filter's file stream and the
// engine's document stream over a file or a memory block. Their callers'
// messages cannot show buffer refills, block growth or seeks.
#include "tests/files/rtf_test_util.h"
#include "files/doc_stream.h"
#include "files/rtf_file_stream.h"
#include "host/kvvm60.h"

namespace {

// The letter for byte i is (i * 7 + i / 13) % 26. The second term stops the text repeating every
// 26 bytes; the whole pattern repeats after 338. Since 4096 is no multiple of 338, a chunk taken
// from one buffer too early or too late cannot pass for the right one.
std::string Pattern(size_t n)
{
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) s[i] = (char)('a' + (i * 7 + i / 13) % 26);
    return s;
}

// Opening leaves this stream's buffer empty, so the first read already counts as a refill. 10000
// bytes through a 4096-byte buffer then give 4096 + 4096 + 1808.
TEST(RtfFileStream, ByteReadsRefillTheBufferAndStopAtTheEnd)
{
    std::string bytes = Pattern(10000);
    TempFile f("kvrs.bin", bytes);
    RtfStream s = {};
    OFSTRUCT of = {};
    ASSERT_NE(RtfStreamOpen(&s, 4096, f.path.c_str(), &of, 0x40), HFILE_ERROR);
    std::vector<uint16_t> refills;
    std::string got;
    for (int i = 0; i < 10000; ++i) {
        uint16_t before = s.valid;
        uint16_t pos = s.position;
        char c;
        ASSERT_EQ(RtfStreamRead(&s, &c, 1), 1) << i;
        // Position equal to the valid count before the read means the buffer was used up, so this
        // read had to fetch from the file. The new valid count is the size of that fetch.
        if (pos == before) refills.push_back(s.valid);
        got += c;
    }
    EXPECT_EQ(got, bytes);
    EXPECT_EQ(refills, (std::vector<uint16_t>{4096, 4096, 1808}));
    char c;
    // At the end of the file a one-byte read reports 0, while a read of zero bytes still counts as
    // success.
    EXPECT_EQ(RtfStreamRead(&s, &c, 1), 0);
    EXPECT_EQ(RtfStreamRead(&s, &c, 0), 1);
    EXPECT_EQ(RtfStreamClose(&s), 0);
    EXPECT_EQ(RtfStreamClose(&s), 0);   // closing twice is harmless
    EXPECT_EQ(s.file, HFILE_ERROR);
}

TEST(RtfFileStream, WritesBelowTheRoomAreBufferedOthersGoStraightThrough)
{
    TempFile f("kvws.bin");
    RtfStream s = {};
    OFSTRUCT of = {};
    ASSERT_NE(RtfStreamOpen(&s, 4096, f.path.c_str(), &of, 0x1042), HFILE_ERROR);
    std::string a = Pattern(4095), b = Pattern(4096);
    EXPECT_EQ(RtfStreamWrite(&s, a.data(), 4095), 1);
    EXPECT_EQ(s.position, 4095);
    EXPECT_EQ(f.Read().size(), 0u);   // still in the buffer
    // Flushing returns the bytes written and gives back the full room of 4096. The next write then
    // meets the limit exactly, instead of being larger than a room of one byte.
    EXPECT_EQ(RtfStreamFlush(&s), 4095u);
    EXPECT_EQ(RtfStreamWrite(&s, b.data(), 4096), 1);
    EXPECT_EQ(s.position, 0);          // straight to the file
    EXPECT_EQ(RtfStreamClose(&s), 0);
    EXPECT_EQ(f.Read(), a + b);
}

// The forced failure is switched off before the first expectation, so it cannot reach later tests
// even when this one fails. Closing a stream that never opened must also return 0.
TEST(RtfFileStream, OpenFailureLeavesNothingAllocated)
{
    RtfStream s = {};
    OFSTRUCT of = {};
    HostVmTestFailOpen(TRUE);
    HFILE h = RtfStreamOpen(&s, 4096, "kvnone.bin", &of, 0x40);
    HostVmTestFailOpen(FALSE);
    EXPECT_EQ(h, HFILE_ERROR);
    EXPECT_EQ(s.buffer, nullptr);
    EXPECT_EQ(RtfStreamClose(&s), 0);
}

// The open result goes out through a pointer because the stream itself is the return value. The
// stream means something only when that result is not HFILE_ERROR.
DocStream OpenFile(const std::string& path, UINT mode, HFILE* result, BOOL release = FALSE)
{
    DocStream s;
    OFSTRUCT of = {};
    *result = DocStreamOpen(&s, 4096, path.c_str(), &of, mode, FALSE, release);
    return s;
}

TEST(DocStreamFile, ReadingNeedsAtLeastFourBytes)
{
    HFILE h;
    TempFile three("kvd3.bin", "abc"), four("kvd4.bin", "abcd");
    OpenFile(three.path, OF_READ, &h);
    EXPECT_EQ(h, HFILE_ERROR);
    DocStream s = OpenFile(four.path, OF_READ, &h);
    ASSERT_NE(h, HFILE_ERROR);
    // Unlike the filter's stream, this one has loaded its buffer by the time the open returns.
    EXPECT_EQ(s.valid, 4);
    char buf[5] = {};
    EXPECT_EQ(DocStreamRead(&s, buf, 4), 1);
    EXPECT_STREQ(buf, "abcd");
    EXPECT_EQ(DocStreamRead(&s, buf, 1), 0);
    EXPECT_EQ(DocStreamClose(&s), 0);
}

TEST(DocStreamFile, ReadsLargerThanTheBufferAndSkips)
{
    std::string bytes = Pattern(20000);
    TempFile f("kvdr.bin", bytes);
    HFILE h;
    DocStream s = OpenFile(f.path, OF_READ, &h);
    ASSERT_NE(h, HFILE_ERROR);
    std::string got(100, '\0');
    ASSERT_EQ(DocStreamRead(&s, got.data(), 100), 1);
    EXPECT_EQ(got, bytes.substr(0, 100));
    // The last argument 1 seeks from the current position: 100 bytes read plus 900 skipped is
    // 1000. A seek of 0 bytes this way just reports the position.
    EXPECT_EQ(DocStreamSeek(&s, 900, 1), 1000);
    // 9000 bytes exceed two buffers of 4096, so a single read has to be served from several parts
    // of the file.
    got.assign(9000, '\0');
    ASSERT_EQ(DocStreamRead(&s, got.data(), 9000), 1);
    EXPECT_EQ(got, bytes.substr(1000, 9000));
    EXPECT_EQ(DocStreamSeek(&s, 0, 1), 10000);
    got.assign(10001, '\0');
    EXPECT_EQ(DocStreamRead(&s, got.data(), 10001), 0);   // one byte more than remains
    DocStreamClose(&s);
}

TEST(DocStreamFile, WriteOfExactlyTheRoomGoesStraightThrough)
{
    TempFile f("kvdw.bin");
    HFILE h;
    DocStream s = OpenFile(f.path, 0x1042, &h);
    ASSERT_NE(h, HFILE_ERROR);
    std::string a = Pattern(100), b = Pattern(3996);
    ASSERT_EQ(DocStreamWrite(&s, a.data(), 100), 1);
    EXPECT_EQ(s.position, 100u);
    ASSERT_EQ(DocStreamWrite(&s, b.data(), 3996), 1);   // 4096 - 100: not buffered
    EXPECT_EQ(s.position, 0u);
    // The origin is the file offset of the buffer's start: 100 buffered bytes plus 3996 written
    // directly. The buffered bytes must reach the file first, or the two parts would swap.
    EXPECT_EQ(s.origin, 4096);
    EXPECT_EQ(DocStreamClose(&s), 0);
    EXPECT_EQ(f.Read(), a + b);
}

TEST(DocStreamFile, SeekPastTheBufferKeepsTheWrittenBytes)
{
    TempFile f("kvds.bin");
    HFILE h;
    DocStream s = OpenFile(f.path, 0x1042, &h);
    ASSERT_NE(h, HFILE_ERROR);
    ASSERT_EQ(DocStreamWrite(&s, "HEADER..", 8), 1);
    ASSERT_EQ(DocStreamWrite(&s, "body", 4), 1);
    EXPECT_EQ(DocStreamSeek(&s, 0, 1), 12);
    EXPECT_EQ(DocStreamSeek(&s, 100, 1), 112);   // past the buffered data: flushed first
    ASSERT_EQ(DocStreamWrite(&s, "end", 3), 1);
    EXPECT_EQ(DocStreamSeek(&s, 0, 0), 0);       // back to the header
    ASSERT_EQ(DocStreamWrite(&s, "H", 1), 1);
    EXPECT_EQ(DocStreamClose(&s), 0);
    std::string got = f.Read();
    // Three bytes written at offset 112 end the file at 115, so the rewritten header byte must not
    // shorten it. What the skipped bytes 12 to 111 hold is not checked.
    ASSERT_EQ(got.size(), 115u);
    EXPECT_EQ(got.substr(0, 12), "HEADER..body");
    EXPECT_EQ(got.substr(112), "end");
}

// The big write covers offsets 10 to 5009, so the old bytes 10 to 999 must vanish under it. If
// they were flushed at the wrong offset or afterwards, they would show up in the comparison.
TEST(DocStreamFile, BigWriteAfterSeekBackLandsAtTheSeekTarget)
{
    TempFile f("kvdb.bin");
    HFILE h;
    DocStream s = OpenFile(f.path, 0x1042, &h);
    ASSERT_NE(h, HFILE_ERROR);
    std::string first = Pattern(1000), big(5000, 'Z');
    ASSERT_EQ(DocStreamWrite(&s, first.data(), 1000), 1);
    EXPECT_EQ(DocStreamSeek(&s, 10, 0), 10);
    ASSERT_EQ(DocStreamWrite(&s, big.data(), 5000), 1);
    EXPECT_EQ(DocStreamClose(&s), 0);
    EXPECT_EQ(f.Read(), first.substr(0, 10) + big);
}

TEST(DocStreamFile, AppendReplacesTheLastFourBytes)
{
    TempFile f("kvda.bin", "contentEND!");
    HFILE h;
    // Mode 4 opens for appending. The file has 11 bytes, so writing starts at offset 7 and the
    // result has 7 + 8 = 15 bytes.
    DocStream s = OpenFile(f.path, 4, &h);
    ASSERT_NE(h, HFILE_ERROR);
    ASSERT_EQ(DocStreamWrite(&s, "MORE-END", 8), 1);
    EXPECT_EQ(DocStreamClose(&s), 0);
    EXPECT_EQ(f.Read(), "contentMORE-END");
    // The release flag refuses appending.
    OpenFile(f.path, 4, &h, TRUE);
    EXPECT_EQ(h, HFILE_ERROR);
}

TEST(DocStreamFile, FailedFlushIsReportedAtClose)
{
    HFILE h;
    // Under Wine, drive Z: normally maps to the Unix root. This is then the device /dev/full,
    // which can be opened but refuses written data, so the failure appears at the flush and not at
    // the open.
    DocStream s = OpenFile("Z:\\dev\\full", 0x1042, &h);
    ASSERT_NE(h, HFILE_ERROR);
    EXPECT_EQ(DocStreamWrite(&s, "abc", 3), 1);   // buffered
    EXPECT_EQ(DocStreamFlush(&s), -1);
    EXPECT_EQ(DocStreamWrite(&s, "def", 3), 1);
    EXPECT_EQ(DocStreamClose(&s), -1);            // an earlier flush fell short
}

TEST(DocStreamMemory, ReadingStopsAtTheBlocksEnd)
{
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 10);
    memcpy(GlobalLock(block), "0123456789", 10);
    GlobalUnlock(block);
    DocStream s;
    ASSERT_EQ(DocStreamOpen(&s, 4096, block, nullptr, OF_READ, TRUE, FALSE), 0);
    EXPECT_EQ(s.valid, 10);
    char buf[16];
    memset(buf, kMarker, sizeof buf);
    EXPECT_EQ(DocStreamRead(&s, buf, 4), 1);
    // A read that asks for too much returns 0 but still delivers the 6 bytes that remain, as the
    // comparison of all ten shows.
    EXPECT_EQ(DocStreamRead(&s, buf + 4, 8), 0);   // 6 remain
    EXPECT_EQ(std::string(buf, 10), "0123456789");
    EXPECT_EQ((unsigned char)buf[10], kMarker);      // nothing beyond the block
    EXPECT_EQ(DocStreamSeek(&s, -20, 1), -1);        // no position before the start
    // A seek beyond the end is accepted and reported as asked; it is the read after it that fails.
    EXPECT_EQ(DocStreamSeek(&s, 50, 0), 50);
    EXPECT_EQ(DocStreamRead(&s, buf, 1), 0);
    EXPECT_EQ(DocStreamClose(&s), 0);
    EXPECT_EQ(GlobalSize(block), 10u);   // without the release flag the block stays
    GlobalFree(block);
}

// The writer is given the address of a handle and fills it during the open. Ten writes of 1000
// bytes outgrow the 4096 asked for at the start, and the handle is read from the slot again
// afterwards.
TEST(DocStreamMemory, WriterGrowsTheBlockAndPublishesIt)
{
    HGLOBAL slot = nullptr;
    DocStream s;
    ASSERT_EQ(DocStreamOpen(&s, 4096, &slot, nullptr, 0x1042, TRUE, FALSE), 0);
    ASSERT_TRUE(slot);
    std::string data = Pattern(10000);
    for (size_t at = 0; at < data.size(); at += 1000) ASSERT_EQ(DocStreamWrite(&s, data.data() + at, 1000), 1);
    EXPECT_EQ(s.valid, 10000);
    EXPECT_GE(GlobalSize(slot), 10000u);
    EXPECT_EQ(DocStreamSeek(&s, 0, 1), 10000);
    EXPECT_EQ(DocStreamClose(&s), 0);
    // Unlocked, still the slot owner's, holding what was written.
    EXPECT_EQ(GlobalFlags(slot) & GMEM_LOCKCOUNT, 0u);
    auto* p = (const char*)GlobalLock(slot);
    EXPECT_EQ(std::string(p, 10000), data);
    GlobalUnlock(slot);
    GlobalFree(slot);
}

TEST(DocStreamMemory, ReleaseFlagFreesABlockThatWasOnlyRead)
{
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 8);
    DocStream s;
    ASSERT_EQ(DocStreamOpen(&s, 4096, block, nullptr, OF_READ, TRUE, TRUE), 0);
    EXPECT_EQ(DocStreamClose(&s), 0);
    // A size of 0 shows that the handle is no longer valid. The test must not free the block
    // itself, since the close has done so.
    EXPECT_EQ(GlobalSize(block), 0u);   // freed
}

}  // namespace
