// The board's USB switch: the connector's data lines go either to the application processor's
// USB controller or to the modem side's own USB device; the bus power reaches both whatever
// the switch says. The modem side sets it. The PC on the cable sees only the device the lines
// reach: turning the switch takes the lines from one device (which leaves the bus) and gives
// them to the other.

#pragma once

#include <functional>

#include "platform/port/usb_bus.h"

namespace board {

class UsbSwitch : public usbbus::DevicePort {
 public:
  UsbSwitch(usbbus::DevicePort& application, usbbus::DevicePort& modem);
  ~UsbSwitch() override;
  UsbSwitch(const UsbSwitch&) = delete;
  UsbSwitch& operator=(const UsbSwitch&) = delete;

  // The lines to the modem side's device (true) or to the application processor (false, the
  // switch's rest position).
  void route_to_modem(bool modem);
  bool to_modem() const { return to_modem_; }

  void set_cable(bool present) override;
  bool attached() const override { return reached().attached(); }
  void on_attach(std::function<void(bool attached)> fn) override { on_attach_ = std::move(fn); }
  bool bus_reset(bool high_speed_host) override { return reached().bus_reset(high_speed_host); }
  usbbus::Handshake setup(uint8_t address, std::span<const uint8_t> packet) override {
    return reached().setup(address, packet);
  }
  usbbus::Handshake in(uint8_t address, uint8_t endpoint, std::vector<uint8_t>* data) override {
    return reached().in(address, endpoint, data);
  }
  usbbus::Handshake out(uint8_t address, uint8_t endpoint, std::span<const uint8_t> data) override {
    return reached().out(address, endpoint, data);
  }
  bool tells_endpoint_changes() const override { return reached().tells_endpoint_changes(); }
  void on_endpoint_change(std::function<void()> fn) override { on_endpoint_change_ = std::move(fn); }

 private:
  usbbus::DevicePort& reached() const { return to_modem_ ? modem_ : application_; }

  usbbus::DevicePort& application_;
  usbbus::DevicePort& modem_;
  bool to_modem_ = false;
  bool cable_ = false;
  std::function<void(bool)> on_attach_;
  std::function<void()> on_endpoint_change_;
};

}  // namespace board
