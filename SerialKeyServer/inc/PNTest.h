// The shell's test node: board bring-up and factory tests. Raw register reads and writes, the
// display windows and clock gates, camera power, preview and sensor registers, camera
// parameters, JPEG and animated-GIF decoding onto the display, the USB test modes and mode
// choice, Bluetooth headset requests, the screen hand-over messages and six numbered hardware
// tests. It keeps no state.

#pragma once

#include "SerialKeyServer/inc/SerialParser.h"
#include "base/ui_state.h"

class CPNTest : public CParserNode {
 public:
  void Parser(wstrvector words) override;
  void PrintCmd() override;

  void OnTest1();
  void OnTest2();
  void OnTest3();
  void OnTest4();
  void OnTest5();
  void OnTest6();
  void OnTestBtAvConnect();
  void OnTestBtAvDisconnect();
  void OnTestUSB(const std::u16string& mode);
  void OnTestReadCameraReg(const std::u16string& page, const std::u16string& reg);
  void OnTestWriteCameraReg(const std::u16string& page, const std::u16string& reg, const std::u16string& value);
  void OnTestCI_Control(const std::u16string& index, const std::u16string& value);
  void OnTestCamera(const std::u16string& word);
  void OnTestSelfStartPreview();
  void OnTestCameraDataDump();
  void OnTestImageDecode(const std::u16string& path, const std::u16string& width, const std::u16string& height);
  void OnTestAGifTest();
  void OnTestAGifTest2(const std::u16string& name);
  void OnTestQCamState();
  void OnTestRegRead(const std::u16string& address);
  void OnTestRegWrite(const std::u16string& address, const std::u16string& value);
  void OnTestOsdState();
  void OnTestStream(UI_STATE state);
};

// The file area of the image tests: a larger file is refused.
inline constexpr UINT32 kTestImageFileArea = 0x027C0000;
inline constexpr UINT32 kTestImageFileAreaSize = 0x00200000;

// Turns a width x height RGB565 picture a quarter clockwise into a height x width one: target
// pixel (row x, column height - 1 - y) takes source pixel (column x, row y). Any size up to
// 320 x 240 pixels in all; a larger one is left alone.
void fn_RGBRotate90(const UINT32* pSrc, UINT32* pDst, UINT16 width, UINT16 height);
