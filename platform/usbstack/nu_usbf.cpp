// The function stack's core: object bookkeeping, the dispatch through a controller's table,
// and endpoint 0's standard requests.

#include "platform/usbstack/nu_usbf.h"

#include <cstring>

#include "platform/port/addr.h"
#include "platform/port/byte_io.h"

NU_USBF* nu_usbf = nullptr;

namespace {

NU_USBF_HOOKS g_hooks{};


const UINT8* active_config_descriptor(const NU_USB_DEVICE* d, bool other_speed) {
  const bool high = (d->speed == USB_SPEED_HIGH) != other_speed;
  return high ? d->config_high_speed : d->config_full_speed;
}

NU_USB_DRVR* driver_of_interface(NU_USBF_STACK* s, UINT8 number) {
  for (UINT8 i = 0; i < s->num_drivers; ++i) {
    if (s->drivers[i]->interface_number == number) return s->drivers[i];
  }
  return nullptr;
}

// Closes the pipes of the active configuration and tells the drivers it has gone.
VOID unconfigure(NU_USBF_STACK* s) {
  NU_USB_DEVICE* d = s->device;
  if (!d || d->active_config == 0) return;
  for (UINT8 i = 0; i < s->num_pipes; ++i) {
    NU_USB_PIPE& p = s->pipes[i];
    if (p.open) s->hw->dispatch->Close_Pipe(s->hw, d->function_address, p.bEndpointAddress);
    p.open = NU_FALSE;
  }
  s->num_pipes = 0;
  d->active_config = 0;
  for (UINT8 i = 0; i < s->num_drivers; ++i) {
    NU_USB_DRVR* drv = s->drivers[i];
    if (drv->dispatch && drv->dispatch->Disconnect) drv->dispatch->Disconnect(drv, s, d);
  }
}

STATUS submit_ctrl(NU_USBF_STACK* s, UINT32 length, UINT32 flags) {
  NU_USB_IRP_Create(&s->ctrl_irp, length, s->ctrl_buffer, flags,
                    [](NU_USB_PIPE*, NU_USB_IRP*) {}, nullptr);
  return NU_USB_PIPE_Submit_IRP(&s->ctrl_pipe, &s->ctrl_irp);
}

STATUS get_descriptor(NU_USBF_STACK* s, NU_USB_SETUP_PKT* setup) {
  NU_USB_DEVICE* d = s->device;
  const UINT8 type = setup->wValue >> 8;
  const UINT8 index = setup->wValue & 0xFF;
  const UINT8* data = nullptr;
  UINT32 length = 0;
  UINT8 qualifier[10];
  UINT8 other[NU_USBF_CTRL_BUFFER];
  switch (type) {
    case USB_DT_DEVICE:
      data = d->device_descriptor;
      length = data ? data[0] : 0;
      break;
    case USB_DT_CONFIG:
    case USB_DT_OTHER_SPEED: {
      data = active_config_descriptor(d, type == USB_DT_OTHER_SPEED);
      if (!data || index != 0) return NU_USB_INVLD_ARG;
      length = byteio::le16(data + 2);
      if (type == USB_DT_OTHER_SPEED) {
        if (length > sizeof other) return NU_USB_INVLD_ARG;
        std::memcpy(other, data, length);
        other[1] = USB_DT_OTHER_SPEED;
        data = other;
      }
      break;
    }
    case USB_DT_QUALIFIER: {
      const UINT8* dev = d->device_descriptor;
      if (!dev || !d->config_full_speed || !d->config_high_speed) return NU_USB_INVLD_ARG;
      const UINT8 q[10] = {10, USB_DT_QUALIFIER, dev[2], dev[3], dev[4], dev[5], dev[6],
                           dev[7], dev[17], 0};
      std::memcpy(qualifier, q, sizeof q);
      data = qualifier;
      length = sizeof qualifier;
      break;
    }
    case USB_DT_STRING:
      if (index == 0xEE && d->os_string) {
        data = d->os_string;
      } else if (index < d->num_strings && d->strings[index]) {
        data = d->strings[index];
      } else {
        return NU_USB_INVLD_ARG;
      }
      length = data[0];
      break;
    default:
      return NU_USB_INVLD_ARG;
  }
  if (!data) return NU_USB_INVLD_ARG;
  return NU_USBF_STACK_Send_Ctrl_Data(s, data, length, setup->wLength);
}

STATUS feature(NU_USBF_STACK* s, NU_USB_SETUP_PKT* setup, bool set) {
  NU_USBF_HW* hw = s->hw;
  const UINT8 recipient = setup->bmRequestType & 0x1F;
  if (recipient == 2 && setup->wValue == 0) {  // ENDPOINT_HALT
    const UINT8 ep = setup->wIndex & 0xFF;
    NU_USB_PIPE* pipe = NU_USBF_STACK_Get_Pipe(s, ep);
    if ((ep & 0x7F) != 0 && !pipe) return NU_USB_INVLD_ARG;
    if (set) return hw->dispatch->Stall_Endp(hw, ep);
    const STATUS st = hw->dispatch->Unstall_Endp(hw, ep);
    NU_USB_DRVR* drv = pipe ? pipe->driver : nullptr;
    if (st == NU_SUCCESS && drv && drv->dispatch && drv->dispatch->Notify) {
      drv->dispatch->Notify(drv, s, s->device, USBF_EVENT_HALT_CLEARED);
    }
    return st;
  }
  if (recipient == 0 && setup->wValue == 1) return NU_SUCCESS;  // DEVICE_REMOTE_WAKEUP
  if (recipient == 0 && setup->wValue == 2 && set) {             // TEST_MODE, after the status
    const UINT8 selector = setup->wIndex >> 8;
    if (selector < 1 || selector > 4) return NU_USB_INVLD_ARG;
    hw->test_mode = selector;
    return NU_SUCCESS;
  }
  return NU_USB_INVLD_ARG;
}

STATUS standard_request(NU_USBF_STACK* s, NU_USB_SETUP_PKT* setup) {
  NU_USB_DEVICE* d = s->device;
  NU_USBF_HW* hw = s->hw;
  const UINT8 recipient = setup->bmRequestType & 0x1F;
  switch (setup->bRequest) {
    case USB_GET_STATUS: {
      UINT16 status = 0;
      if (recipient == 0) {
        hw->dispatch->Get_Status(hw, &status);
      } else if (recipient == 2) {
        const UINT8 ep = setup->wIndex & 0xFF;
        if ((ep & 0x7F) != 0 && !NU_USBF_STACK_Get_Pipe(s, ep)) return NU_USB_INVLD_ARG;
        hw->dispatch->Get_Endp_Status(hw, ep, &status);
      } else if (recipient != 1) {
        return NU_USB_INVLD_ARG;
      }
      UINT8 answer[2];
      byteio::put_le16(answer, status);
      return NU_USBF_STACK_Send_Ctrl_Data(s, answer, 2, setup->wLength);
    }
    case USB_CLEAR_FEATURE: return feature(s, setup, false);
    case USB_SET_FEATURE: return feature(s, setup, true);
    case USB_SET_ADDRESS:
      if (setup->wValue > 127) return NU_USB_INVLD_ARG;
      d->function_address = setup->wValue & 0x7F;
      return hw->dispatch->Set_Address(hw, d->function_address);
    case USB_GET_DESCRIPTOR: return get_descriptor(s, setup);
    case USB_GET_CONFIGURATION: {
      UINT8 value = d->active_config;
      if (g_hooks.Get_Configuration) {
        const STATUS st = g_hooks.Get_Configuration(s, d, &value);
        if (st != NU_SUCCESS) return st;
      }
      return NU_USBF_STACK_Send_Ctrl_Data(s, &value, 1, setup->wLength);
    }
    case USB_SET_CONFIGURATION: return usbf_set_configuration(s, d, setup);
    case USB_GET_INTERFACE: {
      if (d->active_config == 0) return NU_USB_INVLD_ARG;
      const UINT8 alt = 0;
      return NU_USBF_STACK_Send_Ctrl_Data(s, &alt, 1, setup->wLength);
    }
    case USB_SET_INTERFACE:
      return (d->active_config != 0 && setup->wValue == 0) ? NU_SUCCESS : NU_USB_INVLD_ARG;
    default:
      return NU_USB_INVLD_ARG;
  }
}

}  // namespace

VOID NU_USBF_Set_Hooks(const NU_USBF_HOOKS* hooks) { g_hooks = hooks ? *hooks : NU_USBF_HOOKS{}; }

// ---- IRPs and pipes -----------------------------------------------------------------------

STATUS NU_USB_IRP_Create(NU_USB_IRP* irp, UINT32 length, UINT8* buffer, UINT32 flags,
                         NU_USB_IRP_CALLBACK callback, VOID* callback_data) {
  if (!irp) return NU_USB_INVLD_ARG;
  *irp = NU_USB_IRP{buffer, length, 0, NU_SUCCESS, flags, callback, callback_data, nullptr};
  return NU_SUCCESS;
}

STATUS NU_USB_IRP_Get_Callback(NU_USB_IRP* irp, NU_USB_IRP_CALLBACK* callback) {
  if (!irp || !irp->callback) return NU_USB_INVLD_ARG;
  *callback = irp->callback;
  return NU_SUCCESS;
}

STATUS NU_USB_PIPE_Submit_IRP(NU_USB_PIPE* pipe, NU_USB_IRP* irp) {
  if (!pipe || !irp || !pipe->hw) return NU_USB_INVLD_ARG;
  irp->pipe = pipe;
  const UINT8 address = pipe->device ? pipe->device->function_address : 0;
  return pipe->hw->dispatch->Submit_Irp(pipe->hw, irp, address, pipe->bEndpointAddress);
}

STATUS NU_USB_PIPE_Flush(NU_USB_PIPE* pipe) {
  if (!pipe || !pipe->hw) return NU_USB_INVLD_ARG;
  return NU_USB_HW_Flush_Pipe(pipe->hw, pipe->device ? pipe->device->function_address : 0,
                              pipe->bEndpointAddress);
}

STATUS NU_USB_PIPE_Stall(NU_USB_PIPE* pipe) {
  if (!pipe || !pipe->hw) return NU_USB_INVLD_ARG;
  return pipe->hw->dispatch->Stall_Endp(pipe->hw, pipe->bEndpointAddress);
}

STATUS NU_USB_PIPE_Unstall(NU_USB_PIPE* pipe) {
  if (!pipe || !pipe->hw) return NU_USB_INVLD_ARG;
  return pipe->hw->dispatch->Unstall_Endp(pipe->hw, pipe->bEndpointAddress);
}

// ---- Hardware environment -----------------------------------------------------------------

STATUS _NU_USB_HWENV_Create(NU_USB_HWENV* env, NU_MEMORY_POOL* pool,
                            const NU_USB_HWENV_DISPATCH* dispatch) {
  if (!env || !dispatch) return NU_USB_INVLD_ARG;
  env->dispatch = dispatch;
  env->pool = pool;
  env->base_address = 0;
  return NU_SUCCESS;
}

UINT8 _NU_USB_HWENV_Read8(NU_USB_HWENV*, UINT32 address) {
  return *U32_TO_PTR(volatile UINT8*, address);
}
VOID _NU_USB_HWENV_Write8(NU_USB_HWENV*, UINT32 address, UINT8 value) {
  *U32_TO_PTR(volatile UINT8*, address) = value;
}
UINT32 _NU_USB_HWENV_Cpu_To_Bus_Addr_Space(NU_USB_HWENV*, UINT32 address) { return address; }
UINT32 _NU_USB_HWENV_Bus_To_Cpu_Addr_Space(NU_USB_HWENV*, UINT32 address) { return address; }

STATUS _NU_USB_HWENV_Install_ISR(NU_USB_HWENV*, INT vector, VOID (*lisr)(INT)) {
  VOID (*old)(INT) = nullptr;
  return NU_Register_LISR(vector, lisr, &old);
}

STATUS _NU_USB_HWENV_Deinstall_ISR(NU_USB_HWENV*, INT vector) {
  VOID (*old)(INT) = nullptr;
  return NU_Register_LISR(vector, NU_NULL, &old);
}

STATUS _NU_USB_HWENV_Delete(NU_USB_HWENV* env) {
  if (!env) return NU_USB_INVLD_ARG;
  env->dispatch = nullptr;
  return NU_SUCCESS;
}

STATUS NU_USB_HWENV_Initialize(NU_USB_HWENV* env, UINT32 base_address) {
  if (!env || !env->dispatch) return NU_USB_INVLD_ARG;
  env->base_address = base_address;
  return env->dispatch->Initialize(env, base_address);
}
STATUS NU_USB_HWENV_Uninitialize(NU_USB_HWENV* env) {
  if (!env || !env->dispatch) return NU_USB_INVLD_ARG;
  return env->dispatch->Uninitialize(env);
}
STATUS NU_USB_HWENV_Enable_Interrupt(NU_USB_HWENV* env) {
  if (!env || !env->dispatch) return NU_USB_INVLD_ARG;
  return env->dispatch->Enable_Interrupt(env);
}
STATUS NU_USB_HWENV_Disable_Interrupt(NU_USB_HWENV* env) {
  if (!env || !env->dispatch) return NU_USB_INVLD_ARG;
  return env->dispatch->Disable_Interrupt(env);
}
STATUS NU_USB_HWENV_Install_ISR(NU_USB_HWENV* env, INT vector, VOID (*lisr)(INT)) {
  if (!env || !env->dispatch) return NU_USB_INVLD_ARG;
  return env->dispatch->Install_ISR(env, vector, lisr);
}
STATUS NU_USB_HWENV_Deinstall_ISR(NU_USB_HWENV* env, INT vector) {
  if (!env || !env->dispatch) return NU_USB_INVLD_ARG;
  return env->dispatch->Deinstall_ISR(env, vector);
}

// ---- Hardware object ----------------------------------------------------------------------

STATUS _NU_USBF_HW_Create(NU_USBF_HW* cb, const CHAR* name, UINT32 capability, UINT8 speed,
                          UINT32 base_address, UINT8 num_irq, const INT* irq,
                          const NU_USBF_HW_DISPATCH* dispatch, NU_USB_HWENV* hwenv) {
  if (!cb || !dispatch || num_irq > NU_USBF_HW_MAX_IRQ) return NU_USB_INVLD_ARG;
  cb->dispatch = dispatch;
  cb->name = name;
  cb->capability = capability;
  cb->speed = speed;
  cb->base_address = base_address;
  cb->num_irq = num_irq;
  for (UINT8 i = 0; i < num_irq; ++i) cb->irq[i] = irq[i];
  cb->hwenv = hwenv;
  cb->stack = nullptr;
  cb->test_mode = 0;
  return NU_SUCCESS;
}

STATUS _NU_USBF_HW_Delete(VOID* cb) {
  if (!cb) return NU_USB_INVLD_ARG;
  static_cast<NU_USBF_HW*>(cb)->dispatch = nullptr;
  return NU_SUCCESS;
}

STATUS _NU_USBF_HW_Get_Name(VOID* cb, CHAR* name) {
  const CHAR* n = static_cast<NU_USBF_HW*>(cb)->name;
  std::strncpy(name, n ? n : "", 8);
  return NU_SUCCESS;
}

STATUS _NU_USBF_HW_Get_Object_Id(VOID* cb, UINT32* id) {
  *id = PTR_TO_U32(cb);
  return NU_SUCCESS;
}

STATUS _NU_USBF_HW_Initialize(NU_USBF_HW* cb, NU_USBF_STACK*) {
  if (!g_hooks.Register_LISR) return NU_USB_INVLD_ARG;
  for (UINT8 i = 0; i < cb->num_irq; ++i) {
    const STATUS st = g_hooks.Register_LISR(cb, cb->irq[i]);
    if (st != NU_SUCCESS) return st;
  }
  return NU_SUCCESS;
}

STATUS _NU_USBF_HW_Uninitialize(NU_USBF_HW* cb) {
  STATUS first = NU_SUCCESS;
  if (!g_hooks.Deregister_LISR) return NU_USB_INVLD_ARG;
  for (UINT8 i = 0; i < cb->num_irq; ++i) {
    const STATUS st = g_hooks.Deregister_LISR(cb, cb->irq[i]);
    if (first == NU_SUCCESS) first = st;
  }
  return first;
}

STATUS NU_USB_HW_ISR(NU_USBF_HW* cb) { return cb->dispatch->ISR(cb); }
STATUS NU_USB_HW_Enable_Interrupts(NU_USBF_HW* cb) { return cb->dispatch->Enable_Int(cb); }
STATUS NU_USB_HW_Disable_Interrupts(NU_USBF_HW* cb) { return cb->dispatch->Disable_Int(cb); }
STATUS NU_USB_HW_Flush_Pipe(NU_USBF_HW* cb, UINT8 function_address, UINT8 bEndpointAddress) {
  return cb->dispatch->Flush_Pipe(cb, function_address, bEndpointAddress);
}

// ---- Function layer -----------------------------------------------------------------------

STATUS NU_USBF_Create(NU_USBF* cb, const CHAR* name, NU_MEMORY_POOL* pool) {
  if (!cb) return NU_USB_INVLD_ARG;
  *cb = NU_USBF{};
  cb->name = name;
  cb->pool = pool;
  nu_usbf = cb;
  return NU_SUCCESS;
}

STATUS NU_USBF_Delete(NU_USBF* cb) {
  if (!cb) return NU_USB_INVLD_ARG;
  if (nu_usbf == cb) nu_usbf = nullptr;
  return NU_SUCCESS;
}

// ---- Drivers and users --------------------------------------------------------------------

STATUS NU_USB_DRVR_Register_User(NU_USB_DRVR* drvr, NU_USB_USER* user) {
  if (!drvr || !user || drvr->num_users >= NU_USB_MAX_USERS) return NU_USB_INVLD_ARG;
  drvr->users[drvr->num_users++] = user;
  return NU_SUCCESS;
}

STATUS NU_USB_DRVR_Deregister_User(NU_USB_DRVR* drvr, NU_USB_USER* user) {
  if (!drvr) return NU_USB_INVLD_ARG;
  for (UINT8 i = 0; i < drvr->num_users; ++i) {
    if (drvr->users[i] == user) {
      drvr->users[i] = drvr->users[--drvr->num_users];
      drvr->users[drvr->num_users] = nullptr;
      return NU_SUCCESS;
    }
  }
  return NU_NOT_REGISTERED;
}

STATUS NU_USBF_DRVR_New_Setup(NU_USB_DRVR* drvr, NU_USBF_STACK* stack, NU_USB_DEVICE* device,
                              NU_USB_SETUP_PKT* setup) {
  if (!drvr || !drvr->dispatch || !drvr->dispatch->New_Setup) return NU_USB_INVLD_ARG;
  return drvr->dispatch->New_Setup(drvr, stack, device, setup);
}

STATUS NU_USB_DEVICE_Set_Hw(NU_USB_DEVICE* device, NU_USBF_HW* hw) {
  if (!device) return NU_USB_INVLD_ARG;
  device->hw = hw;
  return NU_SUCCESS;
}

// ---- Stack --------------------------------------------------------------------------------

STATUS NU_USBF_STACK_Create(NU_USBF_STACK* cb, NU_USBF* usbf, const CHAR* name) {
  if (!cb) return NU_USB_INVLD_ARG;
  std::memset(cb, 0, sizeof *cb);
  cb->name = name;
  cb->usbf = usbf;
  return NU_SUCCESS;
}

STATUS _NU_USBF_STACK_Delete(NU_USBF_STACK* cb) {
  if (!cb) return NU_USB_INVLD_ARG;
  STATUS st = NU_SUCCESS;
  if (cb->hw) {
    unconfigure(cb);
    NU_USB_HW_Disable_Interrupts(cb->hw);
    st = cb->hw->dispatch->Uninitialize(cb->hw);
    cb->hw->stack = nullptr;
  }
  if (cb->device) cb->device->stack = nullptr;
  cb->hw = nullptr;
  cb->device = nullptr;
  cb->num_drivers = 0;
  return st;
}

STATUS NU_USB_STACK_Add_Hw(NU_USBF_STACK* cb, NU_USBF_HW* hw) {
  if (!cb || !hw || cb->hw) return NU_USB_INVLD_ARG;
  cb->hw = hw;
  hw->stack = cb;
  const STATUS st = hw->dispatch->Initialize(hw, cb);
  if (st != NU_SUCCESS) {
    cb->hw = nullptr;
    hw->stack = nullptr;
  }
  return st;
}

STATUS NU_USBF_STACK_Attach_Device(NU_USBF_STACK* cb, NU_USB_DEVICE* device) {
  if (!cb || !device || !cb->hw) return NU_USB_INVLD_ARG;
  cb->device = device;
  device->stack = cb;
  device->function_address = 0;
  device->active_config = 0;
  device->speed = cb->hw->speed;
  cb->ctrl_pipe = NU_USB_PIPE{cb->hw, device, 0, 0, 64, nullptr, NU_TRUE};
  return NU_USB_HW_Enable_Interrupts(cb->hw);
}

STATUS NU_USB_STACK_Register_Drvr(NU_USBF_STACK* cb, NU_USB_DRVR* drvr) {
  if (!cb || !drvr || cb->num_drivers >= NU_USBF_MAX_DRIVERS) return NU_USB_INVLD_ARG;
  cb->drivers[cb->num_drivers++] = drvr;
  return NU_SUCCESS;
}

STATUS NU_USBF_STACK_Notify(NU_USBF_STACK* cb, NU_USBF_HW*, UINT32 event) {
  if (!cb) return NU_USB_INVLD_ARG;
  NU_USB_DEVICE* d = cb->device;
  if (event == USBF_EVENT_RESET || event == USBF_EVENT_DISCONNECT) {
    unconfigure(cb);
    if (d) d->function_address = 0;
  }
  for (UINT8 i = 0; i < cb->num_drivers; ++i) {
    NU_USB_DRVR* drv = cb->drivers[i];
    if (drv->dispatch && drv->dispatch->Notify) drv->dispatch->Notify(drv, cb, d, event);
    for (UINT8 u = 0; u < drv->num_users; ++u) {
      if (drv->users[u]->Notify) drv->users[u]->Notify(drv->users[u], drv, event);
    }
  }
  return NU_SUCCESS;
}

STATUS NU_USBF_STACK_Speed_Change(NU_USBF_STACK* cb, NU_USBF_HW* hw, UINT8 speed) {
  if (!cb) return NU_USB_INVLD_ARG;
  if (hw) hw->speed = speed;
  if (cb->device) cb->device->speed = speed;
  return NU_SUCCESS;
}

STATUS NU_USBF_STACK_New_Setup(NU_USBF_STACK* cb, NU_USBF_HW*, NU_USB_SETUP_PKT* setup) {
  if (!cb || !cb->device || !setup) return NU_USB_INVLD_ARG;
  if ((setup->bmRequestType & 0x60) == 0) return standard_request(cb, setup);
  if (g_hooks.Process_Class_Specific) return g_hooks.Process_Class_Specific(cb, cb->device, setup);
  NU_USB_DRVR* drvr = nullptr;
  const STATUS st = usbf_find_driver(cb, setup->bmRequestType & 0x0F, setup->wIndex & 0xFF, &drvr);
  if (st != NU_SUCCESS) return st;
  return NU_USBF_DRVR_New_Setup(drvr, cb, cb->device, setup);
}

STATUS NU_USBF_STACK_New_Transfer(NU_USBF_STACK* cb, NU_USBF_HW*, UINT8 bEndpointAddress) {
  if (!cb) return NU_USB_INVLD_ARG;
  NU_USB_PIPE* pipe = NU_USBF_STACK_Get_Pipe(cb, bEndpointAddress);
  if (!pipe || !pipe->driver) return NU_SUCCESS;  // nobody to take it: the packet waits
  NU_USB_DRVR* drv = pipe->driver;
  if (!drv->dispatch || !drv->dispatch->New_Transfer) return NU_SUCCESS;
  return drv->dispatch->New_Transfer(drv, cb, cb->device, pipe);
}

NU_USB_PIPE* NU_USBF_STACK_Get_Pipe(NU_USBF_STACK* cb, UINT8 bEndpointAddress) {
  if (!cb) return nullptr;
  if ((bEndpointAddress & 0x7F) == 0) return &cb->ctrl_pipe;
  for (UINT8 i = 0; i < cb->num_pipes; ++i) {
    if (cb->pipes[i].open && cb->pipes[i].bEndpointAddress == bEndpointAddress) return &cb->pipes[i];
  }
  return nullptr;
}

STATUS usbf_find_driver(NU_USBF_STACK* cb, UINT8 recipient, UINT8 index, NU_USB_DRVR** drvr) {
  NU_USB_DRVR* found = nullptr;
  if (recipient == 1) {
    found = driver_of_interface(cb, index);
  } else if (recipient == 2) {
    NU_USB_PIPE* pipe = NU_USBF_STACK_Get_Pipe(cb, index);
    if (pipe && (index & 0x7F) != 0) found = pipe->driver;
  }
  if (!found) return NU_USB_INVLD_ARG;
  *drvr = found;
  return NU_SUCCESS;
}

// Opens every endpoint of the chosen configuration on the controller and gives each interface
// to its driver.
STATUS usbf_set_configuration(NU_USBF_STACK* cb, NU_USB_DEVICE* device, NU_USB_SETUP_PKT* setup) {
  if (!cb || !device) return NU_USB_INVLD_ARG;
  const UINT8 value = setup->wValue & 0xFF;
  const UINT8* config = active_config_descriptor(device, false);
  if (value == 0) {
    unconfigure(cb);
    return NU_SUCCESS;
  }
  if (!config || config[5] != value) return NU_USB_INVLD_ARG;
  if (device->active_config == value) return NU_SUCCESS;
  unconfigure(cb);
  NU_USBF_HW* hw = cb->hw;
  const UINT16 total = byteio::le16(config + 2);
  NU_USB_DRVR* current = nullptr;
  UINT8 interfaces[NU_USBF_MAX_DRIVERS];
  UINT8 num_interfaces = 0;
  for (UINT16 at = config[0]; at + 2 <= total && config[at] >= 2; at += config[at]) {
    const UINT8* desc = config + at;
    if (desc[1] == USB_DT_INTERFACE && desc[0] >= 9) {
      current = driver_of_interface(cb, desc[2]);
      if (num_interfaces < NU_USBF_MAX_DRIVERS) interfaces[num_interfaces++] = desc[2];
    } else if (desc[1] == USB_DT_ENDPOINT && desc[0] >= 7 && cb->num_pipes < NU_USBF_MAX_PIPES) {
      NU_USB_PIPE& p = cb->pipes[cb->num_pipes];
      p = NU_USB_PIPE{hw, device, desc[2], desc[3], byteio::le16(desc + 4), current, NU_FALSE};
      const STATUS st = hw->dispatch->Open_Pipe(hw, device->function_address, p.bEndpointAddress,
                                                p.bmAttributes, device->speed, p.wMaxPacketSize,
                                                desc[6], 0);
      if (st != NU_SUCCESS) {
        device->active_config = value;  // what was opened closes again
        unconfigure(cb);
        return st;
      }
      p.open = NU_TRUE;
      ++cb->num_pipes;
    }
  }
  device->active_config = value;
  for (UINT8 i = 0; i < num_interfaces; ++i) {
    NU_USB_DRVR* drv = driver_of_interface(cb, interfaces[i]);
    if (drv && drv->dispatch && drv->dispatch->Initialize_Interface) {
      drv->dispatch->Initialize_Interface(drv, cb, device, interfaces[i]);
    }
  }
  return NU_SUCCESS;
}

// A reply shorter than the host asked for ends with a short packet; when it is a multiple of
// the packet size that short packet is the zero-length one.
STATUS NU_USBF_STACK_Send_Ctrl_Data(NU_USBF_STACK* cb, const UINT8* data, UINT32 length,
                                    UINT16 wLength) {
  if (length > NU_USBF_CTRL_BUFFER) return NU_USB_INVLD_ARG;
  if (wLength == 0) return NU_SUCCESS;  // the host asked for nothing: no data stage
  if (length > wLength) length = wLength;
  std::memcpy(cb->ctrl_buffer, data, length);
  return submit_ctrl(cb, length, length < wLength ? USB_ZERO_PACKET : 0);
}
