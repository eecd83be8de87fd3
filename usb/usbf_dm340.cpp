// The DM340 USB controller driver. Both the interrupt task and the class drivers' tasks select
// endpoints through INDEX, so every operation that changes it puts it back before it returns;
// FIFO copies and the DMA channel search mask interrupts.

#include "usb/usbf_dm340.h"

#include <cstring>

#include "SysUtil/copy_loops.h"
#include "base/dm340_regs.h"
#include "drivers/UTIL/interrupt.h"
#include "platform/dm340/bus.h"
#include "platform/port/addr.h"
#include "usb/usb_int.h"
#include "SysUtil/byte_stream.h"

const DM340_REG dm340_reg_info[DM340F_REG_COUNT] = {
    {0x00, 8},  {0x01, 8},  {0x02, 16}, {0x04, 16}, {0x06, 16}, {0x08, 16}, {0x0A, 8},
    {0x0B, 8},  {0x0C, 16}, {0x0E, 8},  {0x10, 16}, {0x12, 16}, {0x12, 16}, {0x14, 16},
    {0x16, 16}, {0x18, 8},  {0x18, 16}, {0x1A, 8},  {0x1A, 8},  {0x1B, 8},  {0x1B, 8},
    {0x1C, 8},  {0x1D, 8},  {0x60, 8},  {0x62, 8},  {0x63, 8},  {0x64, 16}, {0x66, 16},
    {0, 0},     {0, 0},     {0, 0},
};

UINT8 b_EP0 = 0;
UINT32 NU_EP_Used_Channel[4];
UINT32 NU_Addr_Used_Channel[4];
UINT32 NU_Length_Used_Channel[4];

namespace {

VOID read_fifo(NU_USBF_DM340* cb, UINT8 ep, UINT8* buffer, UINT32 count);  // with the FIFO copies

// Endpoint 0 control and status.
constexpr UINT16 CSR0_RXPKTRDY = 0x01, CSR0_TXPKTRDY = 0x02, CSR0_SENTSTALL = 0x04,
                 CSR0_DATAEND = 0x08, CSR0_SETUPEND = 0x10, CSR0_SENDSTALL = 0x20,
                 CSR0_SVDRXPKTRDY = 0x40, CSR0_SVDSETUPEND = 0x80, CSR0_FLUSHFIFO = 0x100;
// IN endpoints.
constexpr UINT16 TXCSR_TXPKTRDY = 0x01, TXCSR_FLUSHFIFO = 0x08, TXCSR_SENDSTALL = 0x10,
                 TXCSR_SENTSTALL = 0x20, TXCSR_CLRDATATOG = 0x40, TXCSR_DMAREQENAB = 0x1000,
                 TXCSR_MODE = 0x2000;
// OUT endpoints.
constexpr UINT16 RXCSR_RXPKTRDY = 0x01, RXCSR_FLUSHFIFO = 0x10, RXCSR_SENDSTALL = 0x20,
                 RXCSR_SENTSTALL = 0x40, RXCSR_CLRDATATOG = 0x80, RXCSR_HS_INTR = 0x1000,
                 RXCSR_DMAREQENAB = 0x2000;

constexpr UINT16 INTRUSB_SUSPEND = 0x01, INTRUSB_RESUME = 0x02, INTRUSB_RESET = 0x04,
                 INTRUSB_DISCONNECT = 0x20;
constexpr UINT8 POWER_HSMODE = 0x10, POWER_HSENAB = 0x20, POWER_SOFTCONN = 0x40;

constexpr UINT32 DMA_START = 0x1, DMA_IN = 0x2, DMA_BUS_ERROR = 0x100;

constexpr UINT8 STATE_DATA = 0, STATE_ZLP = 1, STATE_LAST = 2;

constexpr UINT8 CLKC_MOD2_USB = 1 << 6;
constexpr UINT16 CLKC_SEL0_USB = 1 << 14;

NU_USBF_DM340* as_dm340(NU_USBF_HW* hw) { return reinterpret_cast<NU_USBF_DM340*>(hw); }
UINT32 base_of(NU_USBF_DM340* cb) { return cb->parent.base_address; }
UINT32 fifo_of(NU_USBF_DM340* cb, UINT8 ep) { return base_of(cb) + 0x20 + 4 * ep; }

UINT16 rd(NU_USBF_DM340* cb, UINT8 reg) {
  UINT16 v = 0;
  dm340_read_reg(cb, reg, &v);
  return v;
}
VOID wr(NU_USBF_DM340* cb, UINT8 reg, UINT16 v) { dm340_write_reg(cb, reg, v); }

USBF_DM340_ENDPOINT& out_ep(NU_USBF_DM340* cb, UINT8 n) { return cb->endp[n][DM340_OUT]; }
USBF_DM340_ENDPOINT& in_ep(NU_USBF_DM340* cb, UINT8 n) { return cb->endp[n][DM340_IN]; }
// Endpoint 0 keeps both directions in its OUT record.
USBF_DM340_ENDPOINT& record_of(NU_USBF_DM340* cb, UINT8 address) {
  const UINT8 n = address & 0x0F;
  return (n != 0 && (address & 0x80)) ? in_ep(cb, n) : out_ep(cb, n);
}

// Hands a finished IRP back to its owner.
VOID complete_irp(USBF_DM340_ENDPOINT& e, UINT32 actual, STATUS status) {
  NU_USB_IRP* irp = e.transfer.irp;
  e.transfer.irp = nullptr;
  if (!irp) return;
  irp->actual_length = actual;
  irp->status = status;
  NU_USB_IRP_CALLBACK cb = nullptr;
  if (NU_USB_IRP_Get_Callback(irp, &cb) == NU_SUCCESS) cb(irp->pipe, irp);
}

VOID usb_clocks_on() {
  REG16(CLKC_MOD2) &= static_cast<UINT16>(~CLKC_MOD2_USB);
  REG16(CLKC_SEL0) &= static_cast<UINT16>(~CLKC_SEL0_USB);
  REG16(CLKC_MOD2) |= CLKC_MOD2_USB;
  REG16(CLKC_LPCTL1) = 0;
}

// ---- Bus reset: the FIFO plan --------------------------------------------------------------

VOID dm340_reset(NU_USBF_DM340* cb) {
  const bool high = REG8(USB_POWER).read() & POWER_HSMODE;
  const UINT16 m = high ? 512 : 64;
  const UINT8 code = high ? 6 : 3;
  cb->ep0_state = DM340_EP0_IDLE;
  wr(cb, DM340F_REG_INDEX, 0);
  wr(cb, DM340F_REG_FADDR, 0);
  wr(cb, DM340F_REG_PER_CSR0, 0);
  wr(cb, DM340F_REG_RXFIFOADD, 0);
  wr(cb, DM340F_REG_TXFIFOADD, 0);
  for (UINT8 ep = 1; ep <= 4; ++ep) {
    wr(cb, DM340F_REG_INDEX, ep);
    wr(cb, DM340F_REG_PER_TXCSR, 0);
    wr(cb, DM340F_REG_PER_RXCSR, 0);
    const UINT16 start = static_cast<UINT16>(64 + (ep - 1) * m);
    if (ep == 1 || ep == 3) {
      wr(cb, DM340F_REG_RXFIFOADD, start);
      wr(cb, DM340F_REG_RXFIFOSZ, code);
      wr(cb, DM340F_REG_RXMAXP, ep == 1 ? 64 : m);
      if (ep == 3) {
        // The MTP personality's event endpoint 0x83 is IN on 3: 64 bytes after endpoint 4.
        wr(cb, DM340F_REG_TXFIFOADD, static_cast<UINT16>(64 + 4 * m));
        wr(cb, DM340F_REG_TXFIFOSZ, 3);
        wr(cb, DM340F_REG_TXMAXP, 64);
      }
    } else {
      wr(cb, DM340F_REG_TXFIFOADD, start);
      wr(cb, DM340F_REG_TXFIFOSZ, code);
      wr(cb, DM340F_REG_TXMAXP, m);
    }
  }
  wr(cb, DM340F_REG_INDEX, 0);
  cb->func_address = 0;
}

// ---- Endpoint 0 ------------------------------------------------------------------------------

// Endpoint 0 with a transfer under way, `*csr` its control register as read; null when no
// request is queued, the host's stage then stalled.
USBF_DM340_ENDPOINT* ep0_busy(NU_USBF_DM340* cb, UINT16* csr) {
  USBF_DM340_ENDPOINT& e = out_ep(cb, 0);
  *csr = rd(cb, DM340F_REG_PER_CSR0);
  if (!e.transfer.irp) {
    wr(cb, DM340F_REG_PER_CSR0, *csr | CSR0_SENDSTALL);
    return nullptr;
  }
  return &e;
}

VOID dm340_ep0_tx_handler(NU_USBF_DM340* cb) {
  UINT16 csr = 0;
  USBF_DM340_ENDPOINT* busy = ep0_busy(cb, &csr);
  if (!busy) return;
  USBF_DM340_ENDPOINT& e = *busy;
  USBF_DM340_TRANSFER& t = e.transfer;
  const UINT32 n = t.remaining_length < e.fifo_size ? t.remaining_length : e.fifo_size;
  dm340_write_endpoint(cb, 0, t.data, n);
  t.data += n;
  t.remaining_length -= n;
  if (t.remaining_length != 0) {
    wr(cb, DM340F_REG_PER_CSR0, csr | CSR0_TXPKTRDY);
    return;
  }
  NU_USB_IRP* irp = t.irp;
  if (t.state != STATE_ZLP && irp->length != 0 && irp->length % e.fifo_size == 0 &&
      (irp->flags & USB_ZERO_PACKET)) {
    t.state = STATE_ZLP;
    wr(cb, DM340F_REG_PER_CSR0, CSR0_TXPKTRDY);
    return;
  }
  cb->ep0_state = DM340_EP0_IDLE;
  wr(cb, DM340F_REG_PER_CSR0, csr | CSR0_TXPKTRDY | CSR0_DATAEND);
  complete_irp(e, irp->length, NU_SUCCESS);
}

VOID dm340_process_out(NU_USBF_DM340* cb) {
  UINT16 csr = 0;
  USBF_DM340_ENDPOINT* busy = ep0_busy(cb, &csr);
  if (!busy) return;
  USBF_DM340_ENDPOINT& e = *busy;
  USBF_DM340_TRANSFER& t = e.transfer;
  UINT32 n = rd(cb, DM340F_REG_COUNT0);
  const bool last = n < e.fifo_size || n >= t.remaining_length;
  if (n > t.remaining_length) n = t.remaining_length;
  t.remaining_length -= n;
  dm340_read_endpoint(cb, 0, t.data, n);
  if (!last) {
    wr(cb, DM340F_REG_PER_CSR0, csr | CSR0_SVDRXPKTRDY);
    t.data += n;
    return;
  }
  NU_USB_IRP* irp = t.irp;
  wr(cb, DM340F_REG_PER_CSR0, csr | CSR0_SVDRXPKTRDY | CSR0_DATAEND);
  complete_irp(e, irp->length - t.remaining_length, NU_SUCCESS);
  cb->ep0_state = DM340_EP0_IDLE;
}

// Requests that end an OUT transfer before its length: a halt of an endpoint cleared, or a
// class request that resets or cancels the interface's transfers.
bool cancels_out_transfer(const NU_USB_SETUP_PKT& s) {
  const UINT8 type = s.bmRequestType & 0x60;
  const UINT8 recipient = s.bmRequestType & 0x1F;
  if (type == 0 && s.bRequest == USB_CLEAR_FEATURE && recipient == 2 && s.wValue == 0) return true;
  return type == 0x20 && recipient == 1 && (s.bRequest == 0xFF || s.bRequest == 0x64);
}

VOID dm340_process_setup(NU_USBF_DM340* cb) {
  USBF_DM340_ENDPOINT& e = out_ep(cb, 0);
  UINT8 raw[8];
  cb->ep0_state = DM340_EP0_SETUP;
  e.transfer.irp = nullptr;
  dm340_read_endpoint(cb, 0, raw, sizeof raw);
  cb->setup.bmRequestType = raw[0];
  cb->setup.bRequest = raw[1];
  cb->setup.wValue = bytes::Le16(raw + 2);
  cb->setup.wIndex = bytes::Le16(raw + 4);
  cb->setup.wLength = bytes::Le16(raw + 6);
  if (cancels_out_transfer(cb->setup)) b_EP0 = 1;
  const UINT16 csr = rd(cb, DM340F_REG_PER_CSR0);
  const STATUS st = NU_USBF_STACK_New_Setup(cb->parent.stack, &cb->parent, &cb->setup);
  if (st != NU_SUCCESS) {
    cb->ep0_state = DM340_EP0_IDLE;
    wr(cb, DM340F_REG_PER_CSR0, csr | CSR0_SENDSTALL);
  } else if (cb->setup.wLength == 0) {
    cb->ep0_state = DM340_EP0_IDLE;
    wr(cb, DM340F_REG_PER_CSR0, csr | CSR0_SVDRXPKTRDY | CSR0_DATAEND);
  } else if (e.transfer.irp) {
    cb->ep0_state = (cb->setup.bmRequestType & 0x80) ? DM340_EP0_TX : DM340_EP0_RX;
    wr(cb, DM340F_REG_PER_CSR0, csr | CSR0_SVDRXPKTRDY);
  } else {
    cb->ep0_state = DM340_EP0_IDLE;
    wr(cb, DM340F_REG_PER_CSR0, csr | CSR0_SENDSTALL);
  }
}

VOID dm340_ep0_handler(NU_USBF_DM340* cb) {
  wr(cb, DM340F_REG_INDEX, 0);
  const UINT16 csr = rd(cb, DM340F_REG_PER_CSR0);
  if (csr & CSR0_SENTSTALL) {
    wr(cb, DM340F_REG_PER_CSR0, csr & ~CSR0_SENTSTALL);
    cb->ep0_state = DM340_EP0_IDLE;
  }
  if (csr & CSR0_SETUPEND) {
    wr(cb, DM340F_REG_PER_CSR0, CSR0_SVDSETUPEND);
    cb->ep0_state = DM340_EP0_IDLE;
  }
  if ((csr & CSR0_RXPKTRDY) && rd(cb, DM340F_REG_COUNT0) != 0) {
    if (cb->ep0_state == DM340_EP0_IDLE) dm340_process_setup(cb);
    else dm340_process_out(cb);
  }
  if (cb->ep0_state == DM340_EP0_TX) dm340_ep0_tx_handler(cb);
}

// ---- Bulk and interrupt endpoints -----------------------------------------------------------

VOID dm340_transmit_handler_end(NU_USBF_DM340* cb, UINT8 i) {
  USBF_DM340_ENDPOINT& e = in_ep(cb, i);
  USBF_DM340_TRANSFER& t = e.transfer;
  const UINT16 csr = rd(cb, DM340F_REG_PER_TXCSR);
  const UINT16 ready = static_cast<UINT16>((csr & 0xFF00) | TXCSR_TXPKTRDY);
  if (t.remaining_length != 0) {
    wr(cb, DM340F_REG_PER_TXCSR, ready);
    return;
  }
  NU_USB_IRP* irp = t.irp;
  if (t.state == STATE_DATA) {
    t.state = STATE_LAST;
    wr(cb, DM340F_REG_PER_TXCSR, ready);
    return;
  }
  if (t.state == STATE_LAST && (irp->flags & USB_ZERO_PACKET) && e.fifo_size != 0 &&
      irp->length % e.fifo_size == 0) {
    t.state = STATE_ZLP;
    wr(cb, DM340F_REG_PER_TXCSR, ready);
    return;
  }
  complete_irp(e, irp->length, NU_SUCCESS);
}

VOID dm340_transmit_handler(NU_USBF_DM340* cb, UINT8 i) {
  USBF_DM340_ENDPOINT& e = in_ep(cb, i);
  USBF_DM340_TRANSFER& t = e.transfer;
  wr(cb, DM340F_REG_INDEX, i);
  const UINT16 csr = rd(cb, DM340F_REG_PER_TXCSR);
  if (csr & TXCSR_SENTSTALL) {
    wr(cb, DM340F_REG_PER_TXCSR, csr & 0xFF00);
    return;
  }
  if (!t.irp) return;
  wr(cb, DM340F_REG_PER_TXCSR, csr | TXCSR_MODE);
  // A packet still waiting for the host leaves the rest for the next interrupt.
  if (csr & TXCSR_TXPKTRDY) return;
  if (t.state == STATE_DATA) {
    const UINT32 n = t.remaining_length < e.fifo_size ? t.remaining_length : e.fifo_size;
    if (n > 0) {
      dm340_write_endpoint(cb, i, t.data, n);
      t.data += n;
      t.remaining_length -= n;
    }
  }
  dm340_transmit_handler_end(cb, i);
}

// `read` says whether this handler took the packet from the FIFO (or refused it as too large):
// only then is it released. A transfer whose last packet the DMA copy took has nothing of its
// own left there; what the FIFO holds by now is the next transfer's first packet.
VOID dm340_receive_handler_end(NU_USBF_DM340* cb, UINT8 i, UINT32 received, UINT32 expected,
                               bool read) {
  USBF_DM340_ENDPOINT& e = out_ep(cb, i);
  USBF_DM340_TRANSFER& t = e.transfer;
  NU_USB_IRP* irp = t.irp;
  bool complete = false;
  STATUS status = NU_SUCCESS;
  if (received == expected && t.remaining_length != 0) {
    complete = false;
  } else if (received > expected) {
    complete = true;
    status = NU_USB_DATA_OVERRUN;
  } else if (received < expected) {
    complete = true;
    if (irp->flags & USB_SHORT_NOT_OK) status = NU_USB_DATA_UNDERRUN;
  } else {
    complete = true;
    if (t.state != STATE_ZLP && (irp->flags & USB_ZERO_PACKET) && e.fifo_size != 0 &&
        irp->length % e.fifo_size == 0 && received == e.fifo_size) {
      t.state = STATE_ZLP;
      complete = false;
    }
  }
  e.dma_stat = 0;
  wr(cb, DM340F_REG_INDEX, i);
  if (read) REG8(base_of(cb) + dm340_reg_info[DM340F_REG_PER_RXCSR].offset) = 0;
  if (b_EP0 == 1) {
    b_EP0 = 0;
    complete = true;
  }
  if (!complete) {
    // Interrupts stay masked until dma_stat tells the interrupt task what the copy did.
    const INT old = NU_Control_Interrupts(NU_DISABLE_INTERRUPTS);
    if (DMA_Mode0_Start(cb, i, DM340_OUT, t.data, t.remaining_length, e.fifo_size, 0) == 0) {
      e.dma_stat = 1;
    } else {
      e.dma_stat = 0;
    }
    NU_Control_Interrupts(old);
    return;
  }
  complete_irp(e, irp->length - t.remaining_length, status);
}

STATUS dm340_receive_handler(NU_USBF_DM340* cb, UINT8 i) {
  USBF_DM340_ENDPOINT& e = out_ep(cb, i);
  USBF_DM340_TRANSFER& t = e.transfer;
  wr(cb, DM340F_REG_INDEX, i);
  UINT16 csr = rd(cb, DM340F_REG_PER_RXCSR);
  if (csr & RXCSR_SENTSTALL) {
    wr(cb, DM340F_REG_PER_RXCSR, csr & 0xFF00);
    return NU_SUCCESS;
  }
  // The DMA copy took the transfer's last packet: the transfer ends first. A host that sends
  // at once may already have put the next packet in the FIFO; it stays there for what follows
  // (the IRP the completion brought, or the class driver's next one).
  if (e.dma_stat == 1 && t.irp) {
    dm340_receive_handler_end(cb, i, e.fifo_size, e.fifo_size, false);
    wr(cb, DM340F_REG_INDEX, i);
    csr = rd(cb, DM340F_REG_PER_RXCSR);
  }
  if (!(csr & RXCSR_RXPKTRDY)) return NU_SUCCESS;
  if (!t.irp) {
    const STATUS st = NU_USBF_STACK_New_Transfer(cb->parent.stack, &cb->parent, i);
    if (st != NU_SUCCESS) return st;
    if (!t.irp) {
      ++e.new_trans;
      return NU_SUCCESS;
    }
    // The IRP submitted just now has taken the packet already.
    if (e.new_trans == 0 && !(rd(cb, DM340F_REG_PER_RXCSR) & RXCSR_RXPKTRDY)) return NU_SUCCESS;
    wr(cb, DM340F_REG_INDEX, i);
  }
  const UINT32 expected = t.remaining_length < e.fifo_size ? t.remaining_length : e.fifo_size;
  const UINT32 received = rd(cb, DM340F_REG_RXCOUNT);
  if (received <= expected) {
    wr(cb, DM340F_REG_INDEX, i);
    const UINT16 txcsr = rd(cb, DM340F_REG_PER_TXCSR);
    wr(cb, DM340F_REG_PER_TXCSR, txcsr & ~TXCSR_MODE);
    // One masked stretch for the count and the copy (the FIFO copy masks nothing again).
    const INT old = NU_Control_Interrupts(NU_DISABLE_INTERRUPTS);
    t.remaining_length -= received;
    read_fifo(cb, i, t.data, received);
    t.data += received;
    NU_Control_Interrupts(old);
  }
  dm340_receive_handler_end(cb, i, received, expected, true);
  return NU_SUCCESS;
}

}  // namespace

// ---- Register access and FIFO copies --------------------------------------------------------

STATUS dm340_write_reg(NU_USBF_DM340* cb, UINT8 reg, UINT16 val) {
  if (reg >= DM340F_REG_COUNT || dm340_reg_info[reg].access_type == 0) return NU_USB_INVLD_ARG;
  const UINT32 addr = base_of(cb) + dm340_reg_info[reg].offset;
  REG8(addr) = static_cast<UINT8>(val);
  if (dm340_reg_info[reg].access_type == 16) REG8(addr + 1) = static_cast<UINT8>(val >> 8);
  return NU_SUCCESS;
}

STATUS dm340_read_reg(NU_USBF_DM340* cb, UINT8 reg, UINT16* val) {
  if (reg >= DM340F_REG_COUNT || dm340_reg_info[reg].access_type == 0) return NU_USB_INVLD_ARG;
  const UINT32 addr = base_of(cb) + dm340_reg_info[reg].offset;
  UINT16 v = REG8(addr).read();
  if (dm340_reg_info[reg].access_type == 16) v = static_cast<UINT16>(v | REG8(addr + 1).read() << 8);
  *val = v;
  return NU_SUCCESS;
}

namespace {

// The copy out of an endpoint's FIFO, for a caller that has masked interrupts.
VOID read_fifo(NU_USBF_DM340* cb, UINT8 ep, UINT8* buffer, UINT32 count) {
  const UINT32 fifo = fifo_of(cb, ep);
  if ((PTR_TO_U32(buffer) & 3) == 0) {
    INT32 remaining = static_cast<INT32>(count);
    UINT32* words = reinterpret_cast<UINT32*>(buffer);
    if (remaining >= 40) {
      words = FifoRead(words, &remaining, fifo);
    } else {
      while (remaining >= 4) {
        *words++ = REG32(fifo);
        remaining -= 4;
      }
    }
    buffer = reinterpret_cast<UINT8*>(words);
    count = static_cast<UINT32>(remaining);
  }
  while (count-- > 0) *buffer++ = REG8(fifo);
}

}  // namespace

VOID dm340_read_endpoint(NU_USBF_DM340* cb, UINT8 ep, UINT8* buffer, UINT32 count) {
  const INT old = NU_Control_Interrupts(NU_DISABLE_INTERRUPTS);
  read_fifo(cb, ep, buffer, count);
  NU_Control_Interrupts(old);
}

VOID dm340_write_endpoint(NU_USBF_DM340* cb, UINT8 ep, const UINT8* buffer, UINT32 count) {
  const UINT32 fifo = fifo_of(cb, ep);
  const INT old = NU_Control_Interrupts(NU_DISABLE_INTERRUPTS);
  if ((PTR_TO_U32(buffer) & 3) == 0) {
    INT32 remaining = static_cast<INT32>(count);
    const UINT32* words = reinterpret_cast<const UINT32*>(buffer);
    if (remaining >= 40) {
      words = FifoWrite(words, &remaining, fifo);
    } else {
      while (remaining >= 4) {
        REG32(fifo) = *words++;
        remaining -= 4;
      }
    }
    buffer = reinterpret_cast<const UINT8*>(words);
    count = static_cast<UINT32>(remaining);
  }
  while (count-- > 0) REG8(fifo) = *buffer++;
  NU_Control_Interrupts(old);
}

// ---- DMA ------------------------------------------------------------------------------------

VOID DMA_Mode_Init(NU_USBF_DM340*) {
  for (UINT32 k = 0; k < 4; ++k) {
    REG32(USB_DMACNTL1 + 16 * k) = 0;
    REG32(USB_DMAADDR1 + 16 * k) = 0;
    REG32(USB_DMACOUNT1 + 16 * k) = 0;
    NU_EP_Used_Channel[k] = 0;
    NU_Addr_Used_Channel[k] = 0;
    NU_Length_Used_Channel[k] = 0;
  }
}

// The copy waits for no packet: one that has not arrived yet is left to programmed I/O, so a
// host that stops sending cannot hold the processor here with interrupts masked.
INT DMA_Mode0_Start(NU_USBF_DM340* cb, UINT8 ep, UINT8 direction, UINT8* buffer, UINT32 length,
                    UINT32, UINT8 burst) {
  USBF_DM340_ENDPOINT& e = direction == DM340_IN ? in_ep(cb, ep) : out_ep(cb, ep);
  if ((PTR_TO_U32(buffer) & 3) != 0 || length > e.fifo_size || length == 0) return -1;
  const INT old = NU_Control_Interrupts(NU_DISABLE_INTERRUPTS);
  INT k = -1;
  for (INT c = 0; c < 4; ++c) {
    if (NU_EP_Used_Channel[c] == 0) {
      k = c;
      break;
    }
  }
  const UINT8 saved_index = static_cast<UINT8>(rd(cb, DM340F_REG_INDEX));
  wr(cb, DM340F_REG_INDEX, ep);
  if (k < 0 || (direction == DM340_OUT && !(rd(cb, DM340F_REG_PER_RXCSR) & RXCSR_RXPKTRDY))) {
    wr(cb, DM340F_REG_INDEX, saved_index);
    NU_Control_Interrupts(old);
    return -1;
  }
  NU_EP_Used_Channel[k] = ep;
  NU_Addr_Used_Channel[k] = PTR_TO_U32(buffer);
  NU_Length_Used_Channel[k] = length;
  const UINT8 enab_reg = direction == DM340_IN ? DM340F_REG_PER_TXCSR : DM340F_REG_PER_RXCSR;
  const UINT16 enab = direction == DM340_IN ? TXCSR_DMAREQENAB : RXCSR_DMAREQENAB;
  // Only the high byte: the low byte's status bits would be written back as commands.
  const UINT32 hi = base_of(cb) + dm340_reg_info[enab_reg].offset + 1;
  REG8(hi) = static_cast<UINT8>((REG8(hi).read() | (enab >> 8)));
  const UINT32 cntl = USB_DMACNTL1 + 16 * static_cast<UINT32>(k);
  const UINT32 control = static_cast<UINT32>(ep) << 4 | (direction == DM340_IN ? DMA_IN : 0) |
                         static_cast<UINT32>(burst) << 9;
  REG32(cntl) = control;
  REG32(cntl + 4) = PTR_TO_U32(buffer);
  REG32(cntl + 8) = length;
  REG32(cntl) = control | DMA_START;
  UINT32 word;
  do {
    word = REG32(cntl);
  } while (word & DMA_START);
  const UINT32 end = REG32(cntl + 4);
  REG8(hi) = static_cast<UINT8>(REG8(hi).read() & ~(enab >> 8));
  NU_EP_Used_Channel[k] = 0;
  REG32(cntl) = 0;
  wr(cb, DM340F_REG_INDEX, saved_index);
  // The transfer's position moves before interrupts come back: the interrupt task may run the
  // endpoint's handler as soon as they do.
  const bool failed = word & DMA_BUS_ERROR;
  if (!failed) {
    USBF_DM340_TRANSFER& t = e.transfer;
    t.remaining_length -= end - PTR_TO_U32(buffer);
    t.data = U32_TO_PTR(UINT8*, end);
  }
  NU_Control_Interrupts(old);
  return failed ? -1 : 0;
}

// ---- Life cycle -----------------------------------------------------------------------------

const NU_USBF_HW_DISPATCH usbf_dm340_dispatch = {
    _NU_USBF_DM340_Delete,
    _NU_USBF_HW_Get_Name,
    _NU_USBF_HW_Get_Object_Id,
    _NU_USBF_DM340_Initialize,
    _NU_USBF_DM340_Uninitialize,
    _NU_USBF_DM340_ISR,
    _NU_USBF_DM340_Submit_Irp,
    _NU_USBF_DM340_Flush_Pipe,
    _NU_USBF_DM340_Enable_Int,
    _NU_USBF_DM340_Disable_Int,
    _NU_USBF_DM340_Open_Pipe,
    _NU_USBF_DM340_Close_Pipe,
    _NU_USBF_DM340_Modify_Pipe,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    _NU_USBF_DM340_Set_Address,
    _NU_USBF_DM340_Get_Status,
    _NU_USBF_DM340_Get_Endp_Status,
    _NU_USBF_DM340_Stall_Endp,
    _NU_USBF_DM340_Unstall_Endp,
    nullptr,
};

STATUS NU_USBF_DM340_Create(NU_USBF_DM340* cb, const CHAR* name, NU_USB_HWENV* hwenv,
                            UINT32 base_address, INT irq) {
  if (!cb) return NU_USB_INVLD_ARG;
  std::memset(cb, 0, sizeof *cb);
  cb->speed = USB_SPEED_HIGH;
  const INT vectors[2] = {irq, DM340_USB_DMA_VEC};
  STATUS st = _NU_USBF_HW_Create(&cb->parent, name, 0, cb->speed, base_address, 2, vectors,
                                 &usbf_dm340_dispatch, hwenv);
  DMA_Mode_Init(cb);
  return st;
}

STATUS _NU_USBF_DM340_Delete(VOID* cb) { return _NU_USBF_HW_Delete(cb); }

STATUS _NU_USBF_DM340_Initialize(NU_USBF_HW* hw, NU_USBF_STACK* stack) {
  NU_USBF_DM340* cb = as_dm340(hw);
  USBF_DM340_ENDPOINT& ep0 = out_ep(cb, 0);
  ep0.enabled = NU_TRUE;
  ep0.fifo_size = 64;
  ep0.double_buffered = NU_FALSE;
  ep0.halted = NU_FALSE;
  ep0.transfer.irp = nullptr;
  usb_clocks_on();
  UINT8 power = REG8(USB_POWER).read() | POWER_SOFTCONN;
  if (cb->speed == USB_SPEED_HIGH) power |= POWER_HSENAB;
  else power &= static_cast<UINT8>(~POWER_HSENAB);
  REG8(USB_POWER) = power;
  wr(cb, DM340F_REG_INDEX, 1);
  wr(cb, DM340F_REG_RXMAXP, 512);
  wr(cb, DM340F_REG_RXFIFOSZ, 6);
  wr(cb, DM340F_REG_INDEX, 2);
  wr(cb, DM340F_REG_TXMAXP, 512);
  wr(cb, DM340F_REG_TXFIFOSZ, 6);
  wr(cb, DM340F_REG_INDEX, 0);
  REG16(USB_USBCNTL) |= 0x2;
  REG16(USB_USBCNTL) |= 0x8;
  cb->is_suspended = NU_FALSE;
  cb->reset_received = 0;
  // What the controller noted before this driver existed (the previous driver leaving the
  // bus) is not this connection's: a stale disconnect would end it at its first reset.
  rd(cb, DM340F_REG_INTRUSB);
  cb->dm340_intrusb_state = 0;
  STATUS st = _NU_USBF_HW_Initialize(hw, stack);
  if (st != NU_SUCCESS) return st;
  st = NU_USB_HWENV_Initialize(hw->hwenv, hw->base_address);
  if (st != NU_SUCCESS) return st;
  NU_USB_DM340_Detect_Setup();
  return st;
}

STATUS _NU_USBF_DM340_Uninitialize(NU_USBF_HW* hw) {
  // The controller leaves the bus with its driver: a driver started again (MTP restarted for a
  // card) is then enumerated afresh, instead of meeting a PC that believes it configured.
  REG8(USB_POWER) = static_cast<UINT8>(REG8(USB_POWER).read() & ~POWER_SOFTCONN);
  STATUS st = _NU_USBF_HW_Uninitialize(hw);
  const STATUS env = NU_USB_HWENV_Uninitialize(hw->hwenv);
  return st != NU_SUCCESS ? st : env;
}

STATUS _NU_USBF_DM340_Enable_Int(NU_USBF_HW* hw) {
  NU_USBF_DM340* cb = as_dm340(hw);
  NU_USB_HWENV_Enable_Interrupt(hw->hwenv);
  wr(cb, DM340F_REG_INTRUSBE, 0xF7);
  wr(cb, DM340F_REG_INTRRXE, 0x02);
  wr(cb, DM340F_REG_INTRTXE, 0x0D);  // endpoints 0, 2 and the event endpoint 3
  DM320_Interrupt_Enable(eDM320_Interrupt_USB0);
  return NU_SUCCESS;
}

STATUS _NU_USBF_DM340_Disable_Int(NU_USBF_HW* hw) {
  return NU_USB_HWENV_Disable_Interrupt(hw->hwenv);
}

STATUS _NU_USBF_DM340_ISR(NU_USBF_HW* hw) {
  NU_USBF_DM340* cb = as_dm340(hw);
  NU_USBF_STACK* stack = hw->stack;
  cb->is_suspended = NU_FALSE;
  const UINT16 saved_index = rd(cb, DM340F_REG_INDEX);
  cb->dm340_intrusb_state |= rd(cb, DM340F_REG_INTRUSB);
  rd(cb, DM340F_REG_DEVCTL);
  STATUS st;
  if (cb->dm340_intrusb_state & INTRUSB_RESET) {
    cb->dm340_intrusb_state &= static_cast<UINT16>(~INTRUSB_RESET);
    dm340_reset(cb);
    if (cb->reset_received == 0) {
      // A new connection: its charge notice is still to be sent, or the phone would charge
      // from the first cable of a session only.
      m_UsbCharge_Checkduplication = 0;
      NU_USB_DM340_Activate_Detect();
      st = NU_USBF_STACK_Notify(stack, hw, USBF_EVENT_CONNECT);
      if (st != NU_SUCCESS) return st;
    }
    st = NU_USBF_STACK_Notify(stack, hw, USBF_EVENT_RESET);
    if (st != NU_SUCCESS) return st;
    const UINT8 speed = (REG8(USB_POWER).read() & POWER_HSMODE) ? USB_SPEED_HIGH : USB_SPEED_FULL;
    NU_USBF_STACK_Speed_Change(stack, hw, speed);
    cb->reset_received = 1;
  }
  if (cb->dm340_intrusb_state & INTRUSB_RESUME) {
    cb->dm340_intrusb_state &= static_cast<UINT16>(~INTRUSB_RESUME);
    cb->is_suspended = NU_TRUE;
    st = NU_USBF_STACK_Notify(stack, hw, USBF_EVENT_RESUME);
    if (st != NU_SUCCESS) return st;
  }
  if (cb->dm340_intrusb_state & INTRUSB_SUSPEND) {
    cb->dm340_intrusb_state &= static_cast<UINT16>(~INTRUSB_SUSPEND);
    cb->is_suspended = NU_TRUE;
    st = NU_USBF_STACK_Notify(stack, hw, USBF_EVENT_SUSPEND);
    if (st != NU_SUCCESS) return st;
  }
  if ((cb->dm340_intrusb_state & INTRUSB_DISCONNECT) && cb->reset_received == 1) {
    cb->dm340_intrusb_state &= static_cast<UINT16>(~INTRUSB_DISCONNECT);
    NU_USBF_STACK_Notify(stack, hw, USBF_EVENT_DISCONNECT);
    cb->reset_received = 0;
    cb->suspended = 0;
  }
  const UINT16 intrtx = rd(cb, DM340F_REG_INTRTX);
  const UINT16 intrrx = rd(cb, DM340F_REG_INTRRX);
  if (intrtx & 0x01) {
    wr(cb, DM340F_REG_FADDR, cb->func_address);
    usbf_dm340_ep0_charge_step(cb);
    dm340_ep0_handler(cb);
  }
  if (intrtx & 0x04) dm340_transmit_handler(cb, 2);
  if (intrtx & 0x08) dm340_transmit_handler(cb, 3);
  if (intrrx & ~0x01) {
    if (intrrx & 0x02) dm340_receive_handler(cb, 1);
    if (intrrx & 0x08) dm340_receive_handler(cb, 3);
  }
  if (intrtx & 0x10) dm340_transmit_handler(cb, 4);
  wr(cb, DM340F_REG_INDEX, saved_index);
  return NU_SUCCESS;
}

// ---- Transfers ------------------------------------------------------------------------------

STATUS _NU_USBF_DM340_Submit_Irp(NU_USBF_HW* hw, NU_USB_IRP* irp, UINT8, UINT8 address) {
  NU_USBF_DM340* cb = as_dm340(hw);
  const UINT8 n = address & 0x0F;
  if (n >= DM340_MAX_ENDPOINTS || !irp) return NU_USB_INVLD_ARG;
  USBF_DM340_ENDPOINT& e = record_of(cb, address);
  if (e.transfer.irp || (irp->length != 0 && !irp->buffer)) return NU_USB_INVLD_ARG;
  e.transfer.irp = irp;
  e.transfer.data = irp->buffer;
  e.transfer.remaining_length = irp->length;
  e.transfer.state = STATE_DATA;
  irp->status = NU_SUCCESS;
  if (n == 0) return NU_SUCCESS;
  const UINT16 saved_index = rd(cb, DM340F_REG_INDEX);
  if (address & 0x80) {
    dm340_transmit_handler(cb, n);
  } else {
    wr(cb, DM340F_REG_INDEX, n);
    if ((rd(cb, DM340F_REG_PER_RXCSR) & RXCSR_RXPKTRDY) && e.new_trans != 0) {
      const INT old = NU_Control_Interrupts(NU_DISABLE_INTERRUPTS);
      --e.new_trans;
      NU_Control_Interrupts(old);
      dm340_receive_handler(cb, n);
    }
  }
  wr(cb, DM340F_REG_INDEX, saved_index);
  return NU_SUCCESS;
}

STATUS _NU_USBF_DM340_Flush_Pipe(NU_USBF_HW* hw, UINT8, UINT8 address) {
  NU_USBF_DM340* cb = as_dm340(hw);
  const UINT8 n = address & 0x0F;
  if (n >= DM340_MAX_ENDPOINTS) return NU_USB_INVLD_ARG;
  const UINT16 saved_index = rd(cb, DM340F_REG_INDEX);
  if (n == 0) {
    cb->ep0_state = DM340_EP0_IDLE;
    wr(cb, DM340F_REG_INDEX, 0);
    wr(cb, DM340F_REG_PER_CSR0, CSR0_FLUSHFIFO);
  } else {
    const bool in = address & 0x80;
    const UINT8 reg = in ? DM340F_REG_PER_TXCSR : DM340F_REG_PER_RXCSR;
    const UINT16 flush = in ? TXCSR_FLUSHFIFO : RXCSR_FLUSHFIFO;
    for (int half = 0; half < 2; ++half) {  // both halves of a double buffer
      wr(cb, DM340F_REG_INDEX, n);
      wr(cb, reg, static_cast<UINT16>((rd(cb, reg) & 0xFF00) | flush));
    }
  }
  wr(cb, DM340F_REG_INDEX, saved_index);
  USBF_DM340_ENDPOINT& e = record_of(cb, address);
  e.new_trans = 0;
  NU_USB_IRP* irp = e.transfer.irp;
  if (irp) {
    e.transfer.irp = nullptr;
    irp->actual_length = irp->length - e.transfer.remaining_length;
    irp->status = NU_USB_IRP_CANCELLED;
    NU_USB_IRP_CALLBACK callback = nullptr;
    const STATUS st = NU_USB_IRP_Get_Callback(irp, &callback);
    if (st != NU_SUCCESS) return st;
    callback(irp->pipe, irp);
  }
  return NU_SUCCESS;
}

// The pipe is flushed before the halt is set: the flush rewrites the control register's low
// byte, and a SendStall set before it would be gone again.
STATUS _NU_USBF_DM340_Stall_Endp(NU_USBF_HW* hw, UINT8 address) {
  NU_USBF_DM340* cb = as_dm340(hw);
  const UINT8 n = address & 0x0F;
  if (n >= DM340_MAX_ENDPOINTS) return NU_USB_INVLD_ARG;
  record_of(cb, address).halted = NU_TRUE;
  const STATUS st = NU_USB_HW_Flush_Pipe(hw, cb->func_address, address);
  const UINT16 saved_index = rd(cb, DM340F_REG_INDEX);
  wr(cb, DM340F_REG_INDEX, n);
  if (n == 0) {
    wr(cb, DM340F_REG_PER_CSR0, rd(cb, DM340F_REG_PER_CSR0) | CSR0_SENDSTALL);
  } else if (address & 0x80) {
    wr(cb, DM340F_REG_PER_TXCSR, rd(cb, DM340F_REG_PER_TXCSR) | TXCSR_SENDSTALL);
  } else {
    wr(cb, DM340F_REG_PER_RXCSR, rd(cb, DM340F_REG_PER_RXCSR) | RXCSR_SENDSTALL);
  }
  wr(cb, DM340F_REG_INDEX, saved_index);
  return st;
}

STATUS _NU_USBF_DM340_Unstall_Endp(NU_USBF_HW* hw, UINT8 address) {
  NU_USBF_DM340* cb = as_dm340(hw);
  const UINT8 n = address & 0x0F;
  if (n >= DM340_MAX_ENDPOINTS) return NU_USB_INVLD_ARG;
  const UINT16 saved_index = rd(cb, DM340F_REG_INDEX);
  wr(cb, DM340F_REG_INDEX, n);
  if (n == 0) {
    wr(cb, DM340F_REG_PER_CSR0, rd(cb, DM340F_REG_PER_CSR0) & ~CSR0_SENTSTALL);
  } else if (address & 0x80) {
    wr(cb, DM340F_REG_PER_TXCSR,
       rd(cb, DM340F_REG_PER_TXCSR) & ~(TXCSR_SENDSTALL | TXCSR_SENTSTALL));
  } else {
    wr(cb, DM340F_REG_PER_RXCSR,
       rd(cb, DM340F_REG_PER_RXCSR) & ~(RXCSR_SENDSTALL | RXCSR_SENTSTALL));
  }
  wr(cb, DM340F_REG_INDEX, saved_index);
  record_of(cb, address).halted = NU_FALSE;
  return NU_SUCCESS;
}

STATUS _NU_USBF_DM340_Get_Endp_Status(NU_USBF_HW* hw, UINT8 address, UINT16* status) {
  NU_USBF_DM340* cb = as_dm340(hw);
  if ((address & 0x0F) >= DM340_MAX_ENDPOINTS) return NU_USB_INVLD_ARG;
  *status = record_of(cb, address).halted ? 1 : 0;
  return NU_SUCCESS;
}

STATUS _NU_USBF_DM340_Open_Pipe(NU_USBF_HW* hw, UINT8, UINT8 address, UINT8 bmAttributes,
                                UINT8, UINT16 wMaxPacketSize, UINT32, UINT32) {
  NU_USBF_DM340* cb = as_dm340(hw);
  const UINT8 n = address & 0x0F;
  if (n >= DM340_MAX_ENDPOINTS) return NU_USB_MAX_EXCEEDED;
  if (n == 0) return NU_SUCCESS;
  const UINT16 saved_index = rd(cb, DM340F_REG_INDEX);
  wr(cb, DM340F_REG_INDEX, n);
  const UINT8 code = static_cast<UINT8>(
      rd(cb, (n == 1 || n == 3) ? DM340F_REG_RXFIFOSZ : DM340F_REG_TXFIFOSZ));
  if (code == 0) {
    wr(cb, DM340F_REG_INDEX, saved_index);
    return NU_USB_INVLD_ARG;
  }
  const bool in = address & 0x80;
  if (in) {
    wr(cb, DM340F_REG_PER_TXCSR, TXCSR_FLUSHFIFO);
    wr(cb, DM340F_REG_PER_TXCSR, TXCSR_MODE | TXCSR_CLRDATATOG | TXCSR_FLUSHFIFO);
  } else {
    wr(cb, DM340F_REG_RXMAXP, 512);
    wr(cb, DM340F_REG_PER_RXCSR, RXCSR_FLUSHFIFO);
    const bool hs_interrupt = (bmAttributes & 3) == 3 && cb->speed == USB_SPEED_HIGH;
    wr(cb, DM340F_REG_PER_RXCSR,
       RXCSR_CLRDATATOG | RXCSR_FLUSHFIFO | (hs_interrupt ? RXCSR_HS_INTR : 0));
  }
  wr(cb, DM340F_REG_INDEX, saved_index);
  USBF_DM340_ENDPOINT& e = cb->endp[n][in ? DM340_IN : DM340_OUT];
  e.double_buffered = (code & 0x10) != 0;
  e.fifo_size = wMaxPacketSize;
  e.transfer_type = bmAttributes & 3;
  e.new_trans = 0;
  e.interval = 255;
  e.transfer.irp = nullptr;
  e.enabled = NU_TRUE;
  return NU_SUCCESS;
}

STATUS _NU_USBF_DM340_Close_Pipe(NU_USBF_HW* hw, UINT8 function_address, UINT8 address) {
  NU_USBF_DM340* cb = as_dm340(hw);
  const UINT8 n = address & 0x0F;
  if (n >= DM340_MAX_ENDPOINTS) return NU_USB_MAX_EXCEEDED;
  if (n == 0) return NU_SUCCESS;
  const STATUS st = NU_USB_HW_Flush_Pipe(hw, function_address, address);
  if (st != NU_SUCCESS) return st;
  USBF_DM340_ENDPOINT& e = cb->endp[n][(address & 0x80) ? DM340_IN : DM340_OUT];
  e.enabled = NU_FALSE;
  e.double_buffered = NU_FALSE;
  e.fifo_size = 0;
  return NU_SUCCESS;
}

STATUS _NU_USBF_DM340_Modify_Pipe(NU_USBF_HW* hw, UINT8 function_address, UINT8 address,
                                  UINT8 bmAttributes, UINT8 speed, UINT16 wMaxPacketSize,
                                  UINT32 interval, UINT32 load) {
  const STATUS st = _NU_USBF_DM340_Close_Pipe(hw, function_address, address);
  if (st != NU_SUCCESS) return st;
  return _NU_USBF_DM340_Open_Pipe(hw, function_address, address, bmAttributes, speed,
                                  wMaxPacketSize, interval, load);
}

// The host's new address takes effect after the request's status stage: the next endpoint 0
// interrupt writes it.
STATUS _NU_USBF_DM340_Set_Address(NU_USBF_HW* hw, UINT8 address) {
  as_dm340(hw)->func_address = address;
  return NU_SUCCESS;
}

STATUS _NU_USBF_DM340_Get_Status(NU_USBF_HW*, UINT16* status) {
  *status = 1;  // self-powered
  return NU_SUCCESS;
}
