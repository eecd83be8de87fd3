// The host port: word copies, the mailbox's bounds and waits, downloads and the overlay copy,
// against the DSP stand-in behind the port model.

#include <cstring>

#include <gtest/gtest.h>

#include "platform/port/sdram.h"

#include "VOZarod/DspAlgs/maf.h"
#include "tests/VOZarod/dsp_board.h"

namespace dsp_test {
namespace {

// A DSP whose memory loses one word: the download's verify must catch it. It counts the
// interrupts that reach the DSP.
class FaultyMemory : public dm340::HpiPeer {
 public:
  FaultyMemory(dsp::Dsp& dsp, uint16_t bad) : dsp_(dsp), bad_(bad) {}
  uint16_t host_read(uint16_t w) override {
    return w == bad_ ? static_cast<uint16_t>(~dsp_.host_read(w)) : dsp_.host_read(w);
  }
  void host_write(uint16_t w, uint16_t v) override { dsp_.host_write(w, v); }
  void reset_line(bool r) override { dsp_.reset_line(r); }
  void interrupt() override {
    ++interrupts;
    dsp_.interrupt();
  }
  int interrupts = 0;

 private:
  dsp::Dsp& dsp_;
  uint16_t bad_;
};

using DspPort = DspBoard;

TEST_F(DspPort, ADownloadedImageAnswersTheMailbox) {
  struct Case {
    const char* name;
    const DSPCODESOURCE* image;
    const char* program;
  } const kCases[] = {
      {"picture codec image", g_pDSPCode_JPEG, "JPEG"},
      {"the largest image", g_pDSPCode_H264SBR, "H264SBR"},
      {"music image", g_pDSPCode_mp3dec, "mp3dec"},
  };
  RunDsp([&] {
    for (const Case& c : kCases) {
      SCOPED_TRACE(c.name);
      Load(c.image);
      EXPECT_EQ(dsp->program()->id().program, c.program);
      EXPECT_EQ(HDI_waitingForResponse, 0u);
      const UINT16 echo = MAF_CMD_ECHO;
      ASSERT_EQ(HDI_writeCmdToDSP(&echo, 1), 0);
      UINT16 rsp = 0;
      EXPECT_EQ(HDI_waitreadRspFromDSP(&rsp, 1), 0);
      EXPECT_EQ(rsp, DSP_CMD_COMPLETE | MAF_CMD_ECHO);
      // Refusals: an unknown command, and a register of a port that does not exist.
      const UINT16 unknown[2] = {0x0999, 0};
      HDI_writeCmdToDSP(unknown, 2);
      HDI_waitreadRspFromDSP(&rsp, 1);
      EXPECT_EQ(rsp, DSP_CMD_INVALID_CMD | 0x0999);
      const UINT16 bad_port[5] = {MAF_CMD_MCBSPWRITE, 5, 3, 0, 0};
      HDI_writeCmdToDSP(bad_port, 5);
      HDI_waitreadRspFromDSP(&rsp, 1);
      EXPECT_EQ(rsp, DSP_CMD_INVALID_PARAM | MAF_CMD_MCBSPWRITE);
    }
  });
}

TEST_F(DspPort, AFailedDownloadStartsNothing) {
  struct Case {
    const char* name;
    bool faulty;  // a word of DSP memory reads back wrong
    bool hung;    // the DSP never answers
    bool bad_id;  // the identity record is broken
    UNSIGNED min_ticks, max_ticks;
  } const kCases[] = {
      {"a word that does not verify: no start, no wait", true, false, false, 0, 1},
      {"a silent DSP: the ready wait ends", false, true, false, 3000, 3010},
      {"an image the DSP cannot start", false, false, true, 3000, 3010},
  };
  RunDsp([&] {
    for (const Case& c : kCases) {
      SCOPED_TRACE(c.name);
      FaultyMemory faulty(*dsp, dsp::kIdRecordAddress + 3);
      if (c.faulty) hpi->connect(&faulty);
      dsp->hang(c.hung);
      TestImage image(c.bad_id ? std::string(1, '\x01') : "JPEG");
      const UNSIGNED start = NU_Retrieve_Clock();
      EXPECT_EQ(HDI_loadDSPCode(image.get()), -1);
      const UNSIGNED took = NU_Retrieve_Clock() - start;
      EXPECT_GE(took, c.min_ticks);
      EXPECT_LE(took, c.max_ticks);
      EXPECT_EQ(dsp->program(), nullptr);
      if (c.faulty) {
        EXPECT_EQ(faulty.interrupts, 0) << "the DSP was never started";
      }
      hpi->connect(dsp.get());
      dsp->hang(false);
    }
  });
}

TEST_F(DspPort, MailboxBoundsAndWaits) {
  RunDsp([&] {
    Load(g_pDSPCode_JPEG);
    UINT16 msg[33] = {MAF_CMD_ECHO};
    UINT16 rsp[33] = {};
    // 33 words are refused before anything reaches the DSP; 32 go.
    dsp->word(DSPCR) = 0xABCD;
    const uint64_t answered = dsp->commands_answered();
    EXPECT_EQ(HDI_writeCmdToDSP(msg, 33), -1);
    EXPECT_EQ(dsp->word(DSPCR), 0xABCD);
    EXPECT_EQ(HDI_waitingForResponse, 0u);
    NU_Sleep(5);
    EXPECT_EQ(dsp->commands_answered(), answered);
    EXPECT_EQ(HDI_readRspFromDSP(rsp, 33), -1);
    EXPECT_EQ(HDI_waitreadRspFromDSP(rsp, 33), -1);
    EXPECT_EQ(HDI_readCmdFromDSP(rsp, 33), -1);
    EXPECT_EQ(HDI_writeRspToDSP(msg, 33), -1);
    for (int i = 1; i < 32; ++i) msg[i] = static_cast<UINT16>(i);
    EXPECT_EQ(HDI_writeCmdToDSP(msg, 32), 0);
    EXPECT_EQ(dsp->word(DSPCR), MAF_CMD_ECHO);
    EXPECT_EQ(dsp->word(DSPCR + 31), 31);
    EXPECT_EQ(HDI_waitreadRspFromDSP(rsp, 1), 0);

    // A silent DSP: the timed read and the plain one each give up after just over 3000 ticks,
    // with the reply area consumed and no command outstanding.
    struct Case {
      const char* name;
      INT32 (*read)(UINT16*, UINT16);
    } const kReads[] = {{"timed read", HDI_waitreadRspFromDSP}, {"plain read", HDI_readRspFromDSP}};
    for (const Case& c : kReads) {
      SCOPED_TRACE(c.name);
      dsp->hang(true);
      HDI_writeCmdToDSP(msg, 1);
      dsp->word(DSPCCR) = 0x1234;  // a stale word the read must not leave behind
      const UNSIGNED start = NU_Retrieve_Clock();
      EXPECT_EQ(c.read(rsp, 1), -1);
      const UNSIGNED took = NU_Retrieve_Clock() - start;
      EXPECT_GT(took, 3000u);
      EXPECT_LE(took, 3005u);
      EXPECT_EQ(dsp->word(DSPCCR), 0);
      EXPECT_EQ(HDI_waitingForResponse, 0u);
      dsp->hang(false);
    }
  });
}

TEST_F(DspPort, ACommandBehindAnUnansweredOneTakesItsReplyFirst) {
  struct Case {
    const char* name;
    bool first_answered;  // the first command's reply comes at all
  } const kCases[] = {{"late reply consumed, then sent", true},
                      {"no reply: sent after the wait, the time-out logged", false}};
  RunDsp([&] {
    gDebugMask |= KCOMMON;
    Load(g_pDSPCode_JPEG);
    for (const Case& c : kCases) {
      SCOPED_TRACE(c.name);
      dsp->hang(!c.first_answered);
      const UINT16 first = MAF_CMD_ECHO;
      HDI_writeCmdToDSP(&first, 1);
      dsp->hang(false);
      const UINT16 second[2] = {0x0999, 0};
      const UNSIGNED start = NU_Retrieve_Clock();
      EXPECT_EQ(HDI_writeCmdToDSP(second, 2), 0);
      EXPECT_EQ(NU_Retrieve_Clock() - start > 3000, !c.first_answered);
      UINT16 rsp = 0;
      EXPECT_EQ(HDI_waitreadRspFromDSP(&rsp, 1), 0);
      EXPECT_EQ(rsp, DSP_CMD_INVALID_CMD | 0x0999) << "the second command's own reply";
    }
    bool warned = false, timed_out = false;
    for (const std::string& t : boot_test::HistoryTexts()) {
      warned |= t.find("you need to wait for the previous cmd to finish") != std::string::npos;
      timed_out |= t.find("got no reply") != std::string::npos;
    }
    EXPECT_TRUE(warned);
    EXPECT_TRUE(timed_out);
  });
}

TEST_F(DspPort, AFillRequestAndAReplyAreTakenInOneInterrupt) {
  RunDsp([&] {
    Load(g_pDSPCode_JPEG);
    const UINT16 echo = MAF_CMD_ECHO;
    HDI_writeCmdToDSP(&echo, 1);
    // The request lands beside the reply before the DSP raises its one interrupt.
    dsp->word(ARMCR + 1) = 2;
    dsp->word(ARMCR + 2) = 0x0001;
    dsp->word(ARMCR + 3) = 0x0002;
    dsp->word(ARMCR) = MAF_CMDTOARM_FILLAUDIO;
    NU_Sleep(1);
    EXPECT_EQ(HDI_rspFromDSP, DSP_CMD_COMPLETE | MAF_CMD_ECHO);
    EXPECT_TRUE(HPI_audioDecMsgFlag);
    EXPECT_EQ(HPI_audioDecMsg.cmd, MAF_CMDTOARM_FILLAUDIO);
    EXPECT_EQ(HPI_audioDecMsg.seqNumber[0], 1);
    EXPECT_EQ(HPI_audioDecMsg.seqNumber[1], 2);
    EXPECT_EQ(dsp->word(ARMCR), 0) << "the request's area is free again";
    EXPECT_EQ(HDI_cmdFromDSP, 0);
    UINT16 rsp;
    EXPECT_EQ(HDI_readRspFromDSP(&rsp, 1), 0);
  });
}

TEST_F(DspPort, TheOverlayCopyStopsAt24RecordsAndBeforeARecordOver0x4000Words) {
  std::vector<std::pair<uint16_t, uint16_t>> many;
  for (int i = 0; i < 29; ++i) many.emplace_back(static_cast<uint16_t>(0x0200 + i * 0x10), 8);
  TestImage thirty("MANY", dsp::kCapRegisterCommands, many);
  struct Case {
    const char* name;
    const DSPCODESOURCE* image;
    unsigned copied;
  } const kCases[] = {
      {"30 records: the first 24", thirty.get(), 24},
      {"DivX 3.11: four, the fifth is too big", g_pDSPCode_DIV311dec, 4},
      {"WMV: two, the third is too big", g_pDSPWMVWMADEC, 2},
      {"JPEG: all five", g_pDSPCode_JPEG, 5},
  };
  RunDsp([&] {
    for (const Case& c : kCases) {
      SCOPED_TRACE(c.name);
      std::memset(dm340::sdram_ptr(HDI_OVLY_BASE, HDI_OVLY_SLOTS * HDI_OVLY_SPACING), 0,
                  HDI_OVLY_SLOTS * HDI_OVLY_SPACING);
      Load(c.image);
      HDI_loadOverlaysToSDRAM(c.image);
      for (unsigned j = 0; j < HDI_OVLY_SLOTS; ++j) {
        const UINT16* slot = U32_TO_PTR(const UINT16*, HDI_OVLY_BASE + j * HDI_OVLY_SPACING);
        if (j < c.copied) {
          EXPECT_EQ(slot[0], c.image[j].address);
          ASSERT_EQ(slot[1], c.image[j].size);
          EXPECT_EQ(slot[2 + slot[1] - 1], c.image[j].code[slot[1] - 1]);
        } else if (j == c.copied && c.copied < HDI_OVLY_SLOTS) {
          EXPECT_EQ(slot[0], c.image[j].address) << "the stopping record's header only";
          EXPECT_EQ(slot[2], 0);
        } else {
          EXPECT_EQ(slot[0], 0);
        }
      }
      // The DSP reads the table and finds as many overlays.
      MAF_SetOvlyAddr(HDI_OVLY_BASE, HDI_OVLY_SPACING);
      EXPECT_EQ(dsp->program()->overlays().size(), c.copied);
    }
  });
}

TEST_F(DspPort, TheImagesAreTheKnownShapes) {
  struct Case {
    const char* name;
    const DSPCODESOURCE* image;
    unsigned records;
    UINT32 words;
  } const kCases[] = {
      {"H264SBR", g_pDSPCode_H264SBR, 19, 82633},
      {"MPEG4GSMAMRDEC", g_pDSPCode_MPEG4GSMAMRDEC, 12, 70002},
      {"MPEG4SBR", g_pDSPCode_MPEG4SBR, 17, 75934},
      {"MPEG4mp3dec", g_pDSPCode_MPEG4mp3dec, 10, 39519},
      {"AACHEDEC", g_pDSPCode_AACHEDEC, 14, 56324},
      {"SBRDECV2", g_pDSPCode_SBRDECV2, 17, 63736},
      {"MP2", g_pDSPCode_MP2, 9, 25315},
      {"WMVWMADEC", g_pDSPWMVWMADEC, 5, 33556},
      {"MPEG4ASPDEC", g_pDSPMPEG4ASPDEC, 13, 30263},
      {"DIV311dec", g_pDSPCode_DIV311dec, 5, 29631},
      {"MPEG4GSMAMRENC", g_pDSPCode_MPEG4GSMAMRENC, 13, 64060},
      {"JPEG", g_pDSPCode_JPEG, 5, 14122},
      {"IMGDEC", g_pDSPCode_IMGDEC, 14, 25603},
      {"PNGDEC", g_pDSPCode_PNGDEC, 15, 34960},
      {"mp3dec", g_pDSPCode_mp3dec, 12, 29409},
      {"ADIF", g_pDSPCode_ADIF, 15, 56311},
      {"OGGVDEC", g_pDSPCode_OGGVDEC, 12, 33638},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    unsigned records = 0, big = 0;
    UINT32 words = 0;
    bool has_id = false;
    for (const DSPCODESOURCE* r = c.image; r->size != 0; ++r, ++records) {
      words += r->size;
      EXPECT_GE(r->address, 0x0120);
      EXPECT_LE(UINT32{r->address} + r->size, 0x10000u);
      if (r->size > HDI_OVLY_MAX_WORDS) ++big;
      if (r->address == dsp::kIdRecordAddress && r->size == dsp::kIdRecordWords) {
        dsp::IdRecord id;
        has_id = dsp::parse_id_record(r->code, &id) && id.program == c.name;
      }
    }
    EXPECT_EQ(records, c.records);
    EXPECT_EQ(words, c.words);
    EXPECT_TRUE(has_id);
    const bool one_big = std::string(c.name) == "DIV311dec" || std::string(c.name) == "WMVWMADEC";
    EXPECT_EQ(big, one_big ? 1u : 0u);
  }
  EXPECT_EQ(getDecodeDspCode(NOVIDEO_AAC_DEC), g_pDSPCode_AACHEDEC);
  EXPECT_EQ(getDecodeDspCode(DIVX_ASP_DEC), g_pDSPMPEG4ASPDEC);
  EXPECT_EQ(getDecodeDspCode(H264_AAC_DEC), getDecodeDspCode(H264_AAC_SBR_DEC));
}

}  // namespace
}  // namespace dsp_test
