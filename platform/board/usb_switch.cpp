// The USB switch: each device hears the host only while the lines reach it, and the PC hears
// only the device they reach.

#include "platform/board/usb_switch.h"

namespace board {

UsbSwitch::UsbSwitch(usbbus::DevicePort& application, usbbus::DevicePort& modem)
    : application_(application), modem_(modem) {
  application_.on_attach([this](bool attached) {
    if (!to_modem_ && on_attach_) on_attach_(attached);
  });
  modem_.on_attach([this](bool attached) {
    if (to_modem_ && on_attach_) on_attach_(attached);
  });
  application_.on_endpoint_change([this] {
    if (!to_modem_ && on_endpoint_change_) on_endpoint_change_();
  });
  modem_.on_endpoint_change([this] {
    if (to_modem_ && on_endpoint_change_) on_endpoint_change_();
  });
}

UsbSwitch::~UsbSwitch() {
  application_.on_attach(nullptr);
  modem_.on_attach(nullptr);
  application_.on_endpoint_change(nullptr);
  modem_.on_endpoint_change(nullptr);
}

void UsbSwitch::set_cable(bool present) {
  cable_ = present;
  reached().set_cable(present);
}

// The device that had the lines leaves the bus while they still count as its own, so the PC
// hears it go before it hears the other arrive.
void UsbSwitch::route_to_modem(bool modem) {
  if (modem == to_modem_) return;
  reached().set_cable(false);
  to_modem_ = modem;
  reached().set_cable(cable_);
}

}  // namespace board
